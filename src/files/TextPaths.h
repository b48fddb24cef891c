#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// Small text and path operations shared by the account bridge, friends, the web view and data loading.
// String versions work on character indices; the std::string ones on bytes. None fails or throws.

namespace ql {

// Text before the last '/', or before the last '\\' when there is no '/'; empty when there is neither.
String parentPath(const String& path);
// Text before the last '/'; empty when there is none or it is the first character.
String parentPathSlash(const String& path);
// Text after the last '/'; with no '/' (or only a leading one) the text from the second character on.
String lastPathComponent(const String& path);
// a starts with b, or b is a plus the trailing separator '/' (a folder given without it). False for empty b.
bool isPathUnder(const String& a, const String& b);
// isPathUnder, else the same question with both texts cut after their "://" scheme marker.
bool isUrlUnder(const String& a, const String& b);

// Points into path at its last '.' (searching the whole path); a constant empty text when there is none.
const char* pathExtension(const std::string& path);
// Erases path from its last '.' to the end; unchanged when it has none.
void removePathExtensionInPlace(std::string& path);
// Copy with every '/' replaced by '\\'.
std::string withBackslashes(const std::string& text);

// Takes marked-up parts out of a text. "[b]...[/b]" marks a highlighted name: out gets the trimmed text
// inside and the tags become quotes. "<hidden>...</hidden>" marks text meant only for out: out gets the
// trimmed text inside and the result is the text without it. out is emptied first.
String extractTaggedText(const String& text, String& out);

// Three version numbers as "1.4.27"; parseVersionText reads such a text back (up to three numbers, each
// 0..999999; missing ones are 0). False, with the numbers 0, for a text that is no version.
struct VersionNumbers {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
};
String formatVersionText(const VersionNumbers& version);
bool parseVersionText(const char* text, VersionNumbers& out);

// The bit number 0 to 8 of one of the nine message flag names (kMessageFlagNames), -1 for any other name.
inline constexpr const char* const kMessageFlagNames[] = {"chat",  "clan", "friend", "battle", "shop",
                                                          "mail",  "event", "news",  "system"};
int32_t flagNameToBit(const String& name);
// A flag mask from a list of names separated by ',' (each trimmed): bit flagNameToBit(name) for every known
// name; unknown names are ignored.
int32_t parseFlagList(const String& text);
// The same with a caller's name table: bit n for a name found at index n of names (indices 0 to 8 count).
int32_t parseFlagList(const String& text, const std::vector<String>& names);
// values[index + 1] = value (the first element is a header); false, unchanged, outside the array.
bool setDoubleAt(std::vector<double>& values, int index, double value);
// The name without the leading prefix (the name itself without it).
String stripNamePrefix(const String& name, const String& prefix);
// True when the name, without firstPrefix, does not start with secondPrefix; otherwise featureOn.
bool isNameOutsidePrefix(const String& name, const String& firstPrefix, const String& secondPrefix, bool featureOn);
// indexOf from index 0.
inline int indexOfFromStart(const String& text, const String& needle) { return text.indexOf(needle, 0); }

// The text at index of the list, or the fallback outside 0 <= index < size.
const String& getListTextOr(const std::vector<String>& list, int index, const String& fallback);

// Player, room and map tags: a one-character prefix followed by the digits of an id in an alphabet's base,
// most significant first. The id (high, low) is written as the value low * 256 + high; reading keeps the
// low 8 bits of the value as high and the next 31 bits as low. An id that no tag can carry exactly (high
// outside 0..255, low below 0, or a value of more than kMaxDigits digits) has no tag: nothing is written
// that would read back as another id.
class PlayerTagCodec {
public:
    static constexpr int kMaxTagLength = 13;
    static constexpr int kMaxDigits = 12;
    static constexpr const char* kDefaultAlphabet = "0289PYLQGRJCUV";
    static constexpr const char* kDefaultPrefix = "#";

    explicit PlayerTagCodec(String alphabet = String(kDefaultAlphabet))
        : prefix_(kDefaultPrefix), alphabet_(static_cast<String&&>(alphabet)) {}
    PlayerTagCodec(String prefix, String alphabet)
        : prefix_(static_cast<String&&>(prefix)), alphabet_(static_cast<String&&>(alphabet)) {}

    // The digits' value; a character outside the alphabet gives uint64 max (-1) with a debug line. Digits
    // beyond 64 bits wrap.
    uint64_t decodeDigits(const String& text) const;
    // Not empty, at most 13 characters, and every character after the first is in the alphabet.
    bool isValidTag(const String& text) const;
    // The (high, low) pair of a whole tag: high = low 8 bits of the value, low = the next 31 bits;
    // (-1, -1) for a tag that is too long or cannot be decoded.
    void decodeTag(const String& tag, int32_t& high, int32_t& low) const;
    // The tag of an id: the prefix and the digits of low * 256 + high; none (with a debug line) for an id
    // that has no tag.
    std::optional<String> makeTag(const LongId& id) const;
    // makeTag's text, empty for an id without a tag.
    String encodeTag(int32_t high, int32_t low) const;

    const String& prefix() const { return prefix_; }
    const String& alphabet() const { return alphabet_; }

private:
    String prefix_;
    String alphabet_;
};

// The value in the alphabet's base (its length in characters), most significant digit first: at most
// PlayerTagCodec::kMaxDigits digits, the least significant ones when more would be needed. Empty (with a
// debug line) for a negative value or an alphabet of fewer than two characters.
String encodeBase(const String& alphabet, int64_t value);

// The tag of an id with the game's codec (the prefix and alphabet every tag of the game uses); empty when
// the id has no tag.
String makeTagForId(const LongId& id);
// makeTagForId of the first id when given, else of the second, else empty.
String tagOfEitherId(const LongId* first, const LongId* second);

} // namespace ql
