/*
 * Takes apart and builds short texts: paths and URLs, marked-up messages, player tags, version
 * numbers and lists of flag names. Most functions depend on their arguments alone and report bad
 * input through an empty text, false or -1. The tag functions form one chain: makeTagForId asks a
 * shared codec, whose makeTag packs an id into one number, writes it with encodeBase and reads it
 * back with decodeDigits before accepting it. decodeTag runs the same packing in reverse.
 */
#include "files/TextPaths.h"

#include "core/Array.h"
#include "core/Log.h"

namespace ql {

namespace {
constexpr char kSchemeMarker[] = "://";
constexpr char kEmptyText[] = "";
} // namespace

String parentPath(const String& path) {
    int index = path.lastIndexOf("/");
    // The backslash is tried only when there is no slash at all. A separator at index 0 leaves an
    // empty parent.
    if (index < 0) {
        index = path.lastIndexOf("\\");
    }
    return index < 0 ? String() : path.substring(0, index);
}

String parentPathSlash(const String& path) {
    const int index = path.lastIndexOf("/");
    return index <= 0 ? String() : path.substring(0, index);
}

String lastPathComponent(const String& path) {
    const int index = path.lastIndexOf("/");
    if (index <= 0) {
        return path.getCharacterCount() > 0 ? path.substring(1) : String();
    }
    return path.substring(index + 1);
}

// Compares text only; neither the disk nor "." and ".." parts are considered. An empty b contains
// nothing.
bool isPathUnder(const String& a, const String& b) {
    if (b.isEmpty()) {
        return false;
    }
    if (a.startsWith(b)) {
        return true;
    }
    // Lets a folder written without its closing slash count as under itself: a "data" with b
    // "data/".
    return b.getCharacterCount() == a.getCharacterCount() + 1 && b.startsWith(a) && b.endsWith("/");
}

bool isUrlUnder(const String& a, const String& b) {
    if (isPathUnder(a, b)) {
        return true;
    }
    const int markA = a.indexOf(kSchemeMarker);
    const int markB = b.indexOf(kSchemeMarker);
    if (markA < 0 && markB < 0) {
        return false;
    }
    // 3 is the length of kSchemeMarker.
    const String cutA = markA < 0 ? a : a.substring(markA + 3);
    const String cutB = markB < 0 ? b : b.substring(markB + 3);
    return isPathUnder(cutA, cutB);
}

// The result starts with the dot and points into path, so it is valid only while that string lives
// unchanged. Without a dot it is a constant empty text, never null.
const char* pathExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? kEmptyText : path.c_str() + dot;
}

void removePathExtensionInPlace(std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        path.erase(dot);
    }
}

std::string withBackslashes(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c == '/') {
            c = '\\';
        }
    }
    return result;
}

// Returns the text to show and puts the marked part, trimmed, in out. "Hi [b]Bob[/b]" gives out
// "Bob" and returns the name in double quotes. An opening mark without its closing one changes
// nothing, and out is empty when no pair is found.
String extractTaggedText(const String& text, String& out) {
    static const String kNameOpen("[b]");
    static const String kNameClose("[/b]");
    static const String kNameOpenReplacement("\"");
    static const String kNameCloseReplacement("\"");
    static const String kHiddenOpen("<hidden>");
    static const String kHiddenClose("</hidden>");

    out = String();
    String result = text;
    int open = text.indexOf(kNameOpen);
    if (open >= 0) {
        const int contentStart = open + kNameOpen.getCharacterCount();
        const int close = text.indexOf(kNameClose, contentStart);
        if (close >= 0) {
            out = text.substring(contentStart, close).trim();
            result = text.replace(kNameOpen, kNameOpenReplacement).replace(kNameClose, kNameCloseReplacement);
        }
    }
    // This pass starts again from text, not from result, so a hidden pair replaces what the first
    // pass found. "A<hidden>x</hidden>B" gives out "x" and returns "AB".
    open = text.indexOf(kHiddenOpen);
    if (open >= 0) {
        const int contentStart = open + kHiddenOpen.getCharacterCount();
        const int close = text.indexOf(kHiddenClose, contentStart);
        if (close >= 0) {
            out = text.substring(contentStart, close).trim();
            result = text.substring(0, open) + text.substring(close).replace(kHiddenClose, String());
        }
    }
    return result;
}

// Reads the digits most significant first, a digit being the character's position in the alphabet:
// with alphabet "0123", "12" gives 1 * 4 + 2 = 6. UINT64_MAX marks a foreign character, and an
// empty text gives 0.
uint64_t PlayerTagCodec::decodeDigits(const String& text) const {
    const uint64_t base = static_cast<uint64_t>(alphabet_.getCharacterCount());
    uint64_t value = 0;
    const int count = text.getCharacterCount();
    for (int i = 0; i < count; ++i) {
        const int digit = alphabet_.indexOfCharFrom(text.charAt(i), 0);
        if (digit < 0) {
            debugLog(String("player tag: character outside the alphabet in ") + text);
            return UINT64_MAX;
        }
        value = value * base + static_cast<uint64_t>(digit);
    }
    return value;
}

bool PlayerTagCodec::isValidTag(const String& text) const {
    const int count = text.getCharacterCount();
    if (count == 0 || count > kMaxTagLength) {
        return false;
    }
    // Starts at 1 because the first character is the prefix's place, which decodeTag drops as
    // well.
    for (int i = 1; i < count; ++i) {
        if (alphabet_.indexOfCharFrom(text.charAt(i), 0) < 0) {
            return false;
        }
    }
    return true;
}

void PlayerTagCodec::decodeTag(const String& tag, int32_t& high, int32_t& low) const {
    // Set before the checks, so that each early return leaves -1 in both halves.
    high = -1;
    low = -1;
    if (tag.getCharacterCount() > kMaxTagLength) {
        debugLog(String("player tag too long: ") + tag);
        return;
    }
    if (tag.isEmpty()) {
        return;
    }
    const uint64_t value = decodeDigits(tag.substring(1));
    if (value == UINT64_MAX) {
        return;
    }
    // Undoes the packing of makeTag: the lowest 8 bits are high and the next 31 are low. The value
    // 1282 (5 * 256 + 2) gives high 2 and low 5. The masks keep both results from being negative.
    high = static_cast<int32_t>(value & 0xFF);
    low = static_cast<int32_t>((value >> 8) & 0x7FFFFFFF);
}

std::optional<String> PlayerTagCodec::makeTag(const LongId& id) const {
    // high has to fit in 8 bits and neither half may be negative, or the packed number could not
    // be split again.
    if (id.high >= 256 || id.high < 0 || id.low < 0) {
        debugLog(String::format("player tag: the id %d-%d has no tag", id.high, id.low));
        return std::nullopt;
    }
    // Widened before multiplying, since low * 256 can exceed 32 bits.
    const int64_t value = static_cast<int64_t>(id.low) * 256 + (id.high & 0xFF);
    const String digits = encodeBase(alphabet_, value);
    // An empty result (no usable alphabet) or a cut one would read back as another id.
    if (digits.isEmpty() || decodeDigits(digits) != static_cast<uint64_t>(value)) {
        debugLog(String::format("player tag: the id %d-%d does not fit a tag", id.high, id.low));
        return std::nullopt;
    }
    return prefix_ + digits;
}

String PlayerTagCodec::encodeTag(int32_t high, int32_t low) const {
    std::optional<String> tag = makeTag(LongId(high, low));
    return tag.has_value() ? *tag : String();
}

// Writes value in the base given by the alphabet's length: 6 with "0123" gives 6 % 4 = 2, then 1,
// so "12". Failures give an empty text, which no valid value does.
String encodeBase(const String& alphabet, int64_t value) {
    if (value < 0) {
        debugLog(String("tag digits: negative value"));
        return String();
    }
    const int base = alphabet.getCharacterCount();
    if (base < 2) {
        debugLog(String("tag digits: the alphabet has fewer than two characters"));
        return String();
    }
    // Least significant first, from the end of a buffer of kMaxDigits.
    int digits[PlayerTagCodec::kMaxDigits];
    int first = PlayerTagCodec::kMaxDigits;
    // The test comes last so that 0 still yields one digit.
    do {
        const int digit = static_cast<int>(value % base);
        value /= base;
        // Checked before the store, which would otherwise write in front of the buffer.
        if (first == 0) {
            // Only the kMaxDigits least significant digits are kept.
            break;
        }
        digits[--first] = digit;
    } while (value != 0);
    String text;
    for (int i = first; i < PlayerTagCodec::kMaxDigits; ++i) {
        text = text + alphabet.substring(digits[i], digits[i] + 1);
    }
    return text;
}

namespace {

// The game's tag codec, made once from its two literals.
const PlayerTagCodec& gameTagCodec() {
    static const PlayerTagCodec codec{String(PlayerTagCodec::kDefaultPrefix), String(PlayerTagCodec::kDefaultAlphabet)};
    return codec;
}

} // namespace

String makeTagForId(const LongId& id) {
    std::optional<String> tag = gameTagCodec().makeTag(id);
    return tag.has_value() ? *tag : String();
}

// The first id that is present decides: when it has no tag the result is empty, and the second is
// not tried.
String tagOfEitherId(const LongId* first, const LongId* second) {
    if (first != nullptr) {
        return makeTagForId(*first);
    }
    if (second != nullptr) {
        return makeTagForId(*second);
    }
    return String();
}

String formatVersionText(const VersionNumbers& version) {
    return String::format("%d.%d.%d", version.major, version.minor, version.build);
}

// Accepts one to three numbers separated by dots; missing ones are 0, so "1.2" gives 1, 2, 0. out
// is filled only after the whole text has passed, and holds the defaults on failure.
bool parseVersionText(const char* text, VersionNumbers& out) {
    out = VersionNumbers{};
    if (text == nullptr || *text == '\0') {
        return false;
    }
    int32_t numbers[3] = {0, 0, 0};
    int count = 0;
    const char* p = text;
    for (;;) {
        // Each round must begin with a digit, which refuses "1..2" and a dot at the end; the count
        // test refuses a fourth number before it is stored past the array.
        if (*p < '0' || *p > '9' || count == 3) {
            return false;
        }
        int32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            // Six digits at most, 999999, keep the value well inside 32 bits.
            if (++digits > 6) {
                return false;
            }
            value = value * 10 + (*p - '0');
            ++p;
        }
        numbers[count++] = value;
        if (*p == '\0') {
            break;
        }
        if (*p != '.') {
            return false;
        }
        ++p;
    }
    out.major = numbers[0];
    out.minor = numbers[1];
    out.build = numbers[2];
    return true;
}

// Returns a reference to the list's element or to fallback itself, so a temporary passed as
// fallback must not be used through the result after the calling statement.
const String& getListTextOr(const std::vector<String>& list, int index, const String& fallback) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : fallback;
}

int32_t flagNameToBit(const String& name) {
    for (int32_t bit = 0; bit < 9; ++bit) {
        if (name == String(kMessageFlagNames[bit])) {
            return bit;
        }
    }
    return -1;
}

// Unknown names are skipped and repeated ones change nothing. Names at positions 0 and 2 of the
// table give 1 | 4 = 5.
int32_t parseFlagList(const String& text) {
    int32_t mask = 0;
    StringArray pieces = splitString(text, String(","), true);
    for (int i = 0; i < pieces.count(); ++i) {
        const int32_t bit = flagNameToBit(pieces.at(i));
        if (bit >= 0) {
            mask |= 1 << (bit % 32);
        }
    }
    return mask;
}

int32_t parseFlagList(const String& text, const std::vector<String>& names) {
    int32_t mask = 0;
    StringArray pieces = splitString(text, String(","), true);
    for (int i = 0; i < pieces.count(); ++i) {
        const String& piece = pieces.at(i);
        // Only the first nine names can set a bit, and where a name occurs twice the lower
        // position wins.
        for (size_t n = 0; n < names.size() && n <= 8; ++n) {
            if (names[n] == piece) {
                mask |= 1 << (n % 32);
                break;
            }
        }
    }
    return mask;
}

// Values are stored one place after the index, leaving element 0 untouched: a list of three takes
// indexes 0 and 1. The list is never grown.
bool setDoubleAt(std::vector<double>& values, int index, double value) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= values.size()) {
        return false;
    }
    values[static_cast<size_t>(index) + 1] = value;
    return true;
}

// A name equal to the prefix gives an empty text.
String stripNamePrefix(const String& name, const String& prefix) {
    if (prefix.isEmpty() || !name.startsWith(prefix)) {
        return name;
    }
    return name.substring(prefix.getCharacterCount());
}

// The second prefix is looked for after the first is removed, if present. With "a_" and "b_", both
// "a_b_x" and "b_x" are inside, and for those the answer is featureOn; other names give true.
bool isNameOutsidePrefix(const String& name, const String& firstPrefix, const String& secondPrefix, bool featureOn) {
    if (!stripNamePrefix(name, firstPrefix).startsWith(secondPrefix)) {
        return true;
    }
    return featureOn;
}

} // namespace ql
