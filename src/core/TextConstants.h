#pragma once

// The fixed texts of the string classes and text helpers, kept in one place.

namespace ql::text_constants {

// Appended by StringBuilder::append(const char*) for a null pointer.
inline constexpr const char kNullText[] = "(null)";
// StringBuilder::appendBool.
inline constexpr const char kTrueText[] = "true";
inline constexpr const char kFalseText[] = "false";
// Decimal texts of the smallest integers, which cannot be negated.
inline constexpr const char kMinInt32Text[] = "-2147483648";
inline constexpr const char kMinInt64Text[] = "-9223372036854775808";
// Group separator of formatNumber.
inline constexpr const char kNumberGroupSeparator[] = ",";
// Formats of the float and double concatenations.
inline constexpr const char kFloatFormat[] = "%g";
inline constexpr const char kDoubleFormat[] = "%g";
// Prefixes that String::isHexNumber skips.
inline constexpr const char kHexPrefixLower[] = "0x";
inline constexpr const char kHexPrefixUpper[] = "0X";
// String::toBool: two words for true, three for false (compared ignoring ASCII case).
inline constexpr const char* const kTrueWords[] = {"true", "yes"};
inline constexpr const char* const kFalseWords[] = {"false", "no", "0"};
// Debug-log lines of String::parseIntRange.
inline constexpr const char kParseIntEmpty[] = "toInt: empty range";
inline constexpr const char kParseIntTooLong[] = "toInt: too many characters: ";
inline constexpr const char kParseIntNotANumber[] = "toInt: not a number: ";
inline constexpr const char kParseIntOutOfRange[] = "toInt: out of the 32-bit range: ";
// Base64 alphabet (the standard one).
inline constexpr const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// getFileExtension: the query part starts at the first kQuerySeparator, the extension after the last
// kExtensionSeparator of the last path component.
inline constexpr char kQuerySeparator = '?';
inline constexpr char kExtensionSeparator = '.';
inline constexpr char kPathSeparator = '/';
// Text-field helpers (core/TextLines.h).
inline constexpr const char kLineSeparator[] = "\n";      // longestLineLength
inline constexpr const char kLineBreak[] = "\n";          // first break text of longestTextLine
inline constexpr const char kHyphenBreak[] = "-";         // second break text (the line ends just after it)
inline constexpr const char kAlternativeBreak[] = "\r";   // replaced by kLineBreak before splitting
inline constexpr const char kSpanMarker[] = "[/c]";       // 4-character marker of removeMarkedSpans
inline constexpr const char kSpanOpen[] = "[";            // opening delimiter before a marker
inline constexpr const char kSpanClose[] = "]";           // closing delimiter
inline constexpr const char kSizeTagOpen[] = "<size=";    // takeSizeTag: opening tag text
inline constexpr const char kSizeTagClose[] = ">";        // closing tag text
inline constexpr int kLongestTextLineMaxLines = 100;
inline constexpr int kSizeTagMaxTags = 1000;

} // namespace ql::text_constants
