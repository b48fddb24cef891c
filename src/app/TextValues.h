#pragma once

#include <cstdint>
#include <span>

#include "core/String.h"

// Small texts the screens share: a count inside a localized sentence, the names of the kinds a data row
// enables, a player's name colour and the reward type of a name. Main thread (the localized lookups).

namespace ql {

class Table29Data;

namespace text_values {
// The sentence formatCountText fills and the placeholder it replaces.
inline constexpr const char kCountTextKey[] = "TID_COUNT_TEXT";
inline constexpr const char kCountPlaceholder[] = "<COUNT>";
// The localization keys of kinds 0 to 8.
inline constexpr int kKindCount = 9;
inline constexpr const char* kKindKeys[kKindCount] = {"TID_KIND_0", "TID_KIND_1", "TID_KIND_2",
                                                      "TID_KIND_3", "TID_KIND_4", "TID_KIND_5",
                                                      "TID_KIND_6", "TID_KIND_7", "TID_KIND_8"};
// The separators of the two joined forms, and the key in front of prefixedKindNames.
inline constexpr const char kKindSeparator[] = ", ";
inline constexpr const char kKindLineSeparator[] = "\n";
inline constexpr const char kKindPrefixKey[] = "TID_KINDS_PREFIX";
// The text nameColour digests: the trimmed name, then the id's low half without its sign bit.
inline constexpr const char kNameColourFormat[] = "%s#%d";
// The names rewardTypeIndex looks a name up in (positions 1 to 21; the 22nd is empty): the animations a
// reward item view may play on an item's model, by the item's animation name.
inline constexpr int kRewardTypeNameCount = 21;
inline constexpr const char* kRewardTypeNames[kRewardTypeNameCount] = {
    "cheer", "wave",  "spin",    "bow",   "jump", "dance", "flex",  "point", "salute", "clap",  "shrug",
    "laugh", "taunt", "stretch", "kneel", "sit",  "float", "roar",  "swing", "aim",    "guard"};
} // namespace text_values

// The localized count sentence with its placeholder replaced by the number in decimal.
String formatCountText(int number);

// The key of kind index (0 to 8); the shared empty String for any other index.
const String& kindKeyForIndex(int index);
// The key of the n-th kind whose bit is set in the nine-bit kind mask (from 0, lowest bit first); the
// shared empty String when n is 9 or more, negative, or there are fewer set bits.
const String& nthEnabledKindKey(int32_t kindMask, int n);
// The localized names of the mask's kinds in bit order, at most nine, separated by kKindSeparator (the
// line form: kKindLineSeparator); stops at the first missing kind.
String joinEnabledKindNames(int32_t kindMask);
String joinEnabledKindNamesByLines(int32_t kindMask);
// The localized prefix followed by joinEnabledKindNames of the mask at the index; the prefix alone for an
// index outside the list.
String prefixedKindNames(std::span<const int32_t> kindMasks, int index);
// The same over an item row: its nine-bit kind mask is the keyword mask of its Keywords column
// (Table29Data::getKeywordMask); a list entry that is null counts as a row without kinds.
const String& nthEnabledKindKey(const Table29Data& row, int n);
String joinEnabledKindNames(const Table29Data& row);
String joinEnabledKindNamesByLines(const Table29Data& row);
String prefixedKindNames(std::span<const Table29Data* const> rows, int index);

// A player's name colour 0xRRGGBB: the MD5 digest of kNameColourFormat filled with the name without
// leading and trailing control characters and spaces and the id's low half with its sign bit cleared;
// red, green and blue are digest bytes 13, 14 and 15.
uint32_t nameColour(const String& name, int64_t id);

// The position (1 to 22) of the first reward type name equal to name ignoring ASCII case, the 22nd being
// the empty name; 23 when there is none.
int rewardTypeIndex(const String& name);

} // namespace ql
