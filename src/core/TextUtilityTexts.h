#pragma once

// Stored texts of the text utilities (core/TextUtilities.h), kept in one place.

namespace ql::text_utility_texts {

// removeTextMarkupBody: a word-break hint that is always removed, and a spacing mark that becomes
// kSpacingReplacement or is removed.
inline constexpr const char kBreakHintToken[] = "{wb}";
inline constexpr const char kSpacingToken[] = "{sp}";
inline constexpr const char kSpacingReplacement[] = " ";
// stripTagMarkup: the opening marker (two characters) and the closing marker (four characters) of tags.
inline constexpr const char kTagOpenMarker[] = "<c";
inline constexpr const char kTagCloseMarker[] = "</c>";
// formatNumberRange: the localized key, its two placeholders, and the padding put after the first and
// before the second number when digits are grouped.
inline constexpr const char kNumberRangeKey[] = "TID_NUMBER_RANGE";
inline constexpr const char kRangeFirstPlaceholder[] = "<first>";
inline constexpr const char kRangeSecondPlaceholder[] = "<second>";
inline constexpr const char kGroupedRangePadding[] = " ";
// bracedCharList: the two leading texts, the separator before each element, the closing brace.
inline constexpr const char kCharListName[] = "chars";
inline constexpr const char kCharListOpen[] = "{";
inline constexpr const char kCharListSeparator[] = " ";
inline constexpr const char kCharListClose[] = "}";
// parseInt64Range debug-log lines.
inline constexpr const char kParseInt64Empty[] = "toInt64: empty range";
inline constexpr const char kParseInt64TooLong[] = "toInt64: too many characters: ";
inline constexpr const char kParseInt64NotANumber[] = "toInt64: not a number: ";

} // namespace ql::text_utility_texts
