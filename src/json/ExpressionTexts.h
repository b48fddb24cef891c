#pragma once

// The fixed texts of the integer expression language, kept in one place.

namespace ql::expression_texts {

// Boolean literals and built-in function names (identifiers, matched ignoring ASCII case).
inline constexpr const char kTrue[] = "true";
inline constexpr const char kFalse[] = "false";
inline constexpr const char kMin[] = "min";
inline constexpr const char kMax[] = "max";
inline constexpr const char kAbs[] = "abs";
inline constexpr const char kClamp[] = "clamp";
inline constexpr const char kSelect[] = "select";

// Compile errors: one debug-log line from kCompileError with the source (cut to 200 bytes), the 1-based
// character position and one of the messages below.
inline constexpr const char kCompileError[] = "Expression \"%.200s\", position %d: %s";
inline constexpr const char kMalformedNumber[] = "a number runs into a letter or '_'";
inline constexpr const char kNumberTooLarge[] = "number does not fit in 32 bits";
inline constexpr const char kExpectedCharacter[] = "expected '%c'";
inline constexpr const char kUnexpectedToken[] = "unexpected token";
inline constexpr const char kNoResolver[] = "no context to resolve '%.100s'";
inline constexpr const char kUnknownName[] = "unknown name '%.100s'";
inline constexpr const char kBadSignature[] = "invalid argument range (least %d) of '%.100s'";
inline constexpr const char kArgumentCount[] = "'%.100s' takes %d to %d arguments, not %d";
inline constexpr const char kTrailingText[] = "unexpected text after the expression";
inline constexpr const char kTooDeep[] = "nested too deeply";
inline constexpr const char kTooLong[] = "too long";

// Run-time and optimiser reports (reportError).
inline constexpr const char kUnknownOpcode[] = "Expression: unknown operation code %d";
inline constexpr const char kDivisionByZero[] = "Expression: division by zero";
inline constexpr const char kNoContext[] = "Expression: evaluated without a context";
inline constexpr const char kMalformedCode[] = "Expression: malformed code at %d";

} // namespace ql::expression_texts
