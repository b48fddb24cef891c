#include "core/TextUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "core/TextUtilityTexts.h"
#include "core/Utf8.h"

namespace ql {

namespace texts = text_utility_texts;

namespace {

bool replaceTextMarkupFlag = true;

constexpr int kMaxInt64Characters = 20;

// Removes (replaces) every occurrence of the token until none is left. The replacement must not contain
// the token.
String replaceAll(String text, const String& token, const String& replacement) {
    while (text.indexOf(token) >= 0) {
        text = text.replace(token, replacement);
    }
    return text;
}

const uint8_t* bytesOf(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

// Byte offset of character target, walking forward from position (which must not lie past it).
int walkTo(const Utf8View& view, Utf8Position& position, int target) {
    int offset = position.byteOffset;
    const int walked = utf8::skipCharacters(view.data(), view.byteLength(), offset, target - position.characterIndex);
    position.characterIndex += walked;
    position.byteOffset = offset;
    return offset;
}

bool bytesMatch(const Utf8View& view, int offset, const String& pattern) {
    return view.byteLength() - offset >= pattern.length() &&
           std::memcmp(view.data() + offset, pattern.c_str(), static_cast<size_t>(pattern.length())) == 0;
}

} // namespace

void setReplaceTextMarkup(bool replace) {
    replaceTextMarkupFlag = replace;
}

bool getReplaceTextMarkup() {
    return replaceTextMarkupFlag;
}

String removeTextMarkup(const String& text) {
    return removeTextMarkupBody(text, replaceTextMarkupFlag);
}

String removeTextMarkupBody(const String& text, bool keepSpacing) {
    static const String breakHint(texts::kBreakHintToken);
    static const String spacing(texts::kSpacingToken);
    static const String spacingReplacement(texts::kSpacingReplacement);
    static const String empty;
    String result = replaceAll(text, breakHint, empty);
    result = replaceAll(result, spacing, keepSpacing ? spacingReplacement : empty);
    // Removing a spacing mark can bring the two halves of a hint together again.
    return replaceAll(result, breakHint, empty);
}

String stripTagMarkup(const String& text) {
    static const String openMarker(texts::kTagOpenMarker);
    static const String closeMarker(texts::kTagCloseMarker);
    static const String empty;
    const int firstBracket = text.indexOf('<');
    if (firstBracket < 0 ||
        (text.indexOf(openMarker, firstBracket) < 0 && text.indexOf(closeMarker, firstBracket) < 0)) {
        return text;
    }
    String result = text;
    String scan = text;
    for (;;) {
        const int open = scan.indexOf(openMarker);
        const int close = scan.indexOf(closeMarker);
        if (open < 0 && close < 0) {
            break;
        }
        int tagStart;
        int tagEnd; // exclusive, in characters
        if (open < 0 || (close >= 0 && close < open)) {
            tagStart = close;
            tagEnd = close + closeMarker.getCharacterCount();
        } else {
            tagStart = open;
            tagEnd = open + openMarker.getCharacterCount();
            const int bracket = scan.indexOfCharFrom('>', open);
            if (bracket >= 0 && (close < 0 || bracket < close)) {
                tagEnd = bracket + 1;
            }
        }
        const String tag = scan.substring(tagStart, tagEnd);
        result = result.replace(tag, empty);
        scan = scan.substring(0, tagStart) + scan.substring(tagEnd);
    }
    return result;
}

String formatNumberRange(int first, int second, bool grouped) {
    static const String firstPlaceholder(texts::kRangeFirstPlaceholder);
    static const String secondPlaceholder(texts::kRangeSecondPlaceholder);
    static const String padding(texts::kGroupedRangePadding);
    String firstText = formatNumber(first, grouped);
    String secondText = formatNumber(second, grouped);
    if (grouped) {
        firstText += padding;
        secondText = padding + secondText;
    }
    const String* pattern = getLocalizedText(texts::kNumberRangeKey);
    return pattern->replace(firstPlaceholder, firstText).replace(secondPlaceholder, secondText);
}

String int64PlusString(int64_t value, const String& text) {
    StringBuilder builder(24 + text.length());
    builder.appendInt64(value);
    builder.append(text);
    return builder.toString();
}

int64_t parseInt64Range(const String& text, int first, int end) {
    const int64_t n = int64_t{end} - first;
    if (n <= 0) {
        debugLog(texts::kParseInt64Empty);
        return 0;
    }
    const String range = text.substring(first, end);
    if (n > kMaxInt64Characters) {
        debugLog(String(texts::kParseInt64TooLong) + range);
        return 0;
    }
    // Only the sign and ASCII digits are accepted, so bytes and characters agree.
    const char* bytes = range.c_str();
    const int length = range.length();
    const int digitsStart = (length > 0 && bytes[0] == '-') ? 1 : 0;
    bool valid = first >= 0 && length == n && length > digitsStart;
    for (int i = digitsStart; valid && i < length; ++i) {
        valid = bytes[i] >= '0' && bytes[i] <= '9';
    }
    if (!valid) {
        debugLog(String(texts::kParseInt64NotANumber) + range);
        return 0;
    }
    return std::strtoll(bytes, nullptr, 10); // saturates past the 64-bit range
}

int64_t parseInt64(const String& text) {
    return parseInt64Range(text, 0, text.getCharacterCount());
}

int32_t decodeAt(const String& text, int position) {
    if (position < 0 || position >= text.length()) {
        return -1;
    }
    return utf8::decodeNext(bytesOf(text.c_str()), text.length(), position);
}

bool matchesAt(const String& text, const String& pattern, int index) {
    if (index < 0 || index > text.getCharacterCount()) {
        return false;
    }
    const int offset = text.byteOffsetOfCharacter(index);
    return text.length() - offset >= pattern.length() &&
           std::memcmp(text.c_str() + offset, pattern.c_str(), static_cast<size_t>(pattern.length())) == 0;
}

Utf8View sliceUtf8View(const Utf8View& view, int first, int end, Utf8Position& cache) {
    if (first < 0 || first > end || end > view.characterCount()) {
        return Utf8View(view.data(), 0);
    }
    if (view.characterCount() == view.byteLength()) {
        return Utf8View(view.data() + first, end - first);
    }
    if (first < cache.characterIndex || cache.byteOffset > view.byteLength()) {
        cache = Utf8Position{};
    }
    const int startByte = walkTo(view, cache, first);
    const int endByte = walkTo(view, cache, end);
    return Utf8View(view.data() + startByte, endByte - startByte);
}

int indexOfText(const Utf8View& view, const String& pattern, int from, Utf8Position& cache) {
    const int count = view.characterCount();
    if (from < 0) {
        from = 0;
    }
    if (pattern.isEmpty()) {
        return from < count ? from : count;
    }
    if (pattern.getCharacterCount() > count - from) {
        return -1;
    }
    const uint8_t* data = view.data();
    if (count == view.byteLength()) {
        for (int i = from; i < view.byteLength() && data[i] != 0; ++i) {
            if (bytesMatch(view, i, pattern)) {
                return i;
            }
        }
        return -1;
    }
    if (from < cache.characterIndex || cache.byteOffset > view.byteLength()) {
        cache = Utf8Position{};
    }
    int index = cache.characterIndex;
    int position = cache.byteOffset;
    while (position < view.byteLength() && data[position] != 0) {
        if (index >= from && bytesMatch(view, position, pattern)) {
            cache = Utf8Position{index, position};
            return index;
        }
        utf8::decodeNext(data, view.byteLength(), position);
        ++index;
    }
    return -1;
}

String bracedCharList(const Array<int32_t>& codePoints) {
    StringBuilder builder;
    builder.append(texts::kCharListName);
    builder.append(texts::kCharListOpen);
    for (int i = 0; i < codePoints.count(); ++i) {
        builder.append(texts::kCharListSeparator);
        builder.appendCodePoint(codePoints.data()[i]);
    }
    builder.append(texts::kCharListClose);
    return builder.toString();
}

namespace {

BlockedSequenceFilter& filterState() {
    static BlockedSequenceFilter filter;
    return filter;
}

} // namespace

void setBlockedSequenceFilter(const BlockedSequenceFilter& filter) { filterState() = filter; }

const BlockedSequenceFilter& blockedSequenceFilter() { return filterState(); }

String stripBlockedCodePointSequence(const String& text) {
    const BlockedSequenceFilter& filter = filterState();
    if (!filter.enabled || text.length() == 0) {
        return text;
    }
    // Most texts do not hold the sequence's first character at all.
    char first[8] = {};
    const int firstLength = encodeScalarUtf8(filter.sequence[0], first);
    if (firstLength <= 0 || text.view().find(std::string_view(first, static_cast<size_t>(firstLength))) == std::string_view::npos) {
        return text;
    }
    // The characters with the byte each starts at (one past the last: the end).
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    const int byteLength = text.length();
    std::vector<int32_t> codePoints;
    std::vector<int> starts;
    for (int position = 0; position < byteLength;) {
        starts.push_back(position);
        codePoints.push_back(utf8::decodeNext(bytes, byteLength, position));
    }
    starts.push_back(byteLength);
    const size_t n = codePoints.size();
    constexpr size_t kLength = 5;
    // Kept characters go to the output; a match is skipped whole and the scan goes on where it ended, so the
    // characters before and after a cut are compared again as one text.
    std::vector<size_t> kept;
    kept.reserve(n);
    bool cut = false;
    for (size_t i = 0; i < n; ++i) {
        kept.push_back(i);
        if (kept.size() < kLength) {
            continue;
        }
        const size_t from = kept.size() - kLength;
        bool match = true;
        for (size_t k = 0; k < kLength && match; ++k) {
            match = static_cast<uint32_t>(codePoints[kept[from + k]]) == filter.sequence[k];
        }
        if (match) {
            kept.resize(from);
            cut = true;
        }
    }
    if (!cut) {
        return text;
    }
    std::string out;
    out.reserve(static_cast<size_t>(byteLength));
    for (size_t i : kept) {
        out.append(reinterpret_cast<const char*>(bytes) + starts[i], static_cast<size_t>(starts[i + 1] - starts[i]));
    }
    if (out.empty()) {
        return filter.replacement;
    }
    return String(out.data(), static_cast<int>(out.size()));
}


} // namespace ql
