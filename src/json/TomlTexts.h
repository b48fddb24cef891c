#pragma once

#include <string_view>

// The fixed texts and character sets of the TOML reader and writer, kept in one place.

namespace ql::toml_texts {

// File names ending in this suffix are TOML documents.
inline constexpr const char kFileSuffix[] = ".toml";

// A quoted value whose content is exactly this text, written without escapes, reads as a null node; the
// writer writes null nodes so, and writes a string of this text with an escape so that it stays a string.
inline constexpr const char kNullText[] = "null";
inline constexpr const char kTrueText[] = "true";
inline constexpr const char kFalseText[] = "false";
// After an optional sign: the float infinity and not-a-number words (read ignoring ASCII case).
inline constexpr const char kInfinityText[] = "inf";
inline constexpr const char kNanText[] = "nan";

// Writer pieces.
inline constexpr const char kPathSeparator[] = ".";
inline constexpr const char kTableOpen[] = "[";
inline constexpr const char kTableClose[] = "]";
inline constexpr const char kArrayOfTablesOpen[] = "[[";
inline constexpr const char kArrayOfTablesClose[] = "]]";
inline constexpr int kWrapColumn = 79; // an inline array wraps after a comma once a row is longer than this

// Character sets.
// Bare keys: ASCII letters, digits, '_' and '-'.
inline bool isBareKeyChar(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
// Bare value words (numbers, booleans, inf, nan): the bare-key set plus '+' and '.'.
inline bool isBareWordChar(int c) { return isBareKeyChar(c) || c == '+' || c == '.'; }
// Dates and times: digits, separators, the time marker, zone letters and a space between date and time.
inline bool isDateTimeChar(int c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.' || c == '+' || c == 'T' || c == 't' ||
           c == 'Z' || c == 'z' || c == ' ';
}
// Between a line-ending backslash and the line feed.
inline bool isLineEndSpace(int c) { return c == ' ' || c == '\t' || c == '\r'; }
// The letters that may follow a backslash in a basic string (besides u and U and a line end).
inline constexpr const char kEscapeLetters[] = "btnfr\"\\";

// Reader errors (the line number is added by tomlReportError).
inline constexpr const char kUnexpectedToken[] = "unexpected %s";
inline constexpr const char kExpectedToken[] = "expected %s, found %s";
inline constexpr const char kExpectedEquals[] = "expected '=' after a key";
inline constexpr const char kExpectedKey[] = "expected a key, found %s";
inline constexpr const char kExtraAfterValue[] = "unexpected text after a value";
inline constexpr const char kExtraAfterHeader[] = "unexpected text after a table header";
inline constexpr const char kHeaderNotClosed[] = "a table header must end with ']'";
inline constexpr const char kArrayHeaderNotClosed[] = "an array-of-tables header must end with ']]'";
inline constexpr const char kTooManyHeaderKeys[] = "a table header has more than %d keys";
inline constexpr const char kTooDeep[] = "tables and arrays nested deeper than %d";
inline constexpr const char kKeyExists[] = "key '%.200s' is already defined";
inline constexpr const char kKeyNotTable[] = "key '%.200s' is already defined as a value, not a table";
inline constexpr const char kEmptyArrayInPath[] = "key '%.200s' names an empty array, which has no table to continue in";
inline constexpr const char kArrayEndNotTable[] = "the last element of the array '%.200s' is not a table";
inline constexpr const char kNewlineInInlineTable[] = "line end inside an inline table";
inline constexpr const char kBadBareKey[] = "bad character in the bare key '%.200s'";
inline constexpr const char kUnexpectedCharacter[] = "unexpected character 0x%02X";
inline constexpr const char kUnterminatedLiteral[] = "unterminated literal string";
inline constexpr const char kUnterminatedMultiLineLiteral[] = "unterminated multi-line literal string";
inline constexpr const char kUnterminatedString[] = "unterminated string";
inline constexpr const char kUnterminatedMultiLineString[] = "unterminated multi-line string";
inline constexpr const char kControlCharacter[] = "control character U+%04X in a string";
inline constexpr const char kBadEscape[] = "bad escape sequence '\\%c'";
inline constexpr const char kBackslashAtEnd[] = "backslash at the end of a string";
inline constexpr const char kHexDigitsExpected[] = "escape '\\%c' needs %d hexadecimal digits";
inline constexpr const char kBadCodePoint[] = "escape '\\%c' names no Unicode scalar value";
inline constexpr const char kBadLineEndBackslash[] = "a backslash followed by spaces must end the line";
inline constexpr const char kBadValue[] = "no value can start with '%.200s'";
inline constexpr const char kBadBoolean[] = "bad boolean '%.200s'";
inline constexpr const char kBadNumber[] = "malformed number '%.200s'";
inline constexpr const char kNumberReadAs[] = "malformed number '%.200s', read as %s";
inline constexpr const char kBadHexDigit[] = "escape '\\%c' holds '%c', not one of the digits 0-9 and A-F";
inline constexpr const char kEmptyQuotedKey[] = "a quoted key may not be empty";
inline constexpr const char kTripleApostropheInString[] = "three apostrophes in a row inside a one-line string";
inline constexpr const char kIntegerOutOfRange[] = "integer '%.200s' does not fit 64 bits";
inline constexpr const char kBadQuotedText[] = "malformed quoted text '%.200s'";
inline constexpr const char kQuotedTextForm[] = "a quoted text begins and ends with the same quote";
// No key may hold this text (a NUL character, which would cut the key short wherever it is used as C text).
inline constexpr std::string_view kForbiddenKeyText("\0", 1);
inline constexpr const char kBadQuotedKey[] = "the quoted key %.200s holds a NUL character";

// Joins a message with its line (listener) / makes a debug-log line (no listener).
inline constexpr const char kListenerFormat[] = "line %d: %s";
inline constexpr const char kDebugLogFormat[] = "TOML parse error at line %d: %s";

// Writer reports (reportError).
inline constexpr const char kWriterBadKind[] = "TOML: member '%.200s' has no TOML form (kind %d), left out";
inline constexpr const char kWriterBadElementKind[] = "TOML: array element %d has no TOML form (kind %d), left out";
inline constexpr const char kWriterDuplicateKey[] = "TOML: duplicate key '%.200s', the later member left out";
inline constexpr const char kWriterTooDeep[] = "TOML: member '%.200s' nested deeper than %d, left out";
inline constexpr const char kWriterElementTooDeep[] = "TOML: array element %d nested deeper than %d, left out";

} // namespace ql::toml_texts
