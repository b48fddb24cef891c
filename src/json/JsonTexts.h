#pragma once

// The fixed texts of the JSON tree, reader and writers, kept in one place.

namespace ql::json_texts {

// Literals.
inline constexpr const char kNullLiteral[] = "null";
inline constexpr const char kTrueLiteral[] = "true";
inline constexpr const char kFalseLiteral[] = "false";

// Accessor reports (debug log). Arguments: actual kind code, then the key or the index.
inline constexpr const char kWrongKindForKey[] = "JSON: member '%s' has kind %d, expected %d";
inline constexpr const char kWrongKindAtIndex[] = "JSON: element %d has kind %d, expected %d";
inline constexpr const char kWrongKindOfNode[] = "JSON: node has kind %d, expected %d";
inline constexpr const char kIndexOutOfRange[] = "JSON: element index %d outside an array of %d";
inline constexpr const char kNotANumberElement[] = "JSON: array element %d of '%s' is not a number, read as 0";
inline constexpr const char kNotANumberElementAt[] = "JSON: element %d of the array at %d is not a number, read as 0";

// Tree misuse (reportError).
inline constexpr const char kDuplicateKey[] = "JSON: duplicate key '%s'";
inline constexpr const char kNodeAlreadyOwned[] = "JSON: node added under '%s' already belongs to a container";
inline constexpr const char kNodeAlreadyOwnedInArray[] = "JSON: node appended to an array already belongs to a container";
inline constexpr const char kNullNodeAdded[] = "JSON: null node added under '%s'";
inline constexpr const char kNullNodeInArray[] = "JSON: null node appended to an array";
inline constexpr const char kBadInsertIndex[] = "JSON: insert index %d outside 0..%d";
inline constexpr const char kBadRemoveIndex[] = "JSON: remove index %d outside an array of %d";
inline constexpr const char kNullOutput[] = "JSON: null output array for '%s'";
inline constexpr const char kNullOutputAt[] = "JSON: null output array for the element %d";
inline constexpr const char kNullPairOutput[] = "JSON: null output pair for '%s'";
inline constexpr const char kNullPairOrOutput[] = "JSON: null output pair (with defaults) for '%s'";
inline constexpr const char kMissingMember[] = "JSON: missing member ";
inline constexpr const char kMissingBoolean[] = "JSON: missing boolean ";
inline constexpr const char kMissingString[] = "JSON: missing string ";
inline constexpr const char kNonFiniteFloat[] = "JSON: a non-finite float was written as null";
inline constexpr const char kLoadFailed[] = "JSON: cannot load the JSON object document ";

// Member-name suffixes of the integer pairs and the bit strings.
inline constexpr const char kLongIdHighSuffix[] = "Hi"; // setLongId, getIntPair
inline constexpr const char kLongIdLowSuffix[] = "Lo";
inline constexpr const char kPairFirstSuffix[] = "X"; // addIntPair, getIntPairOr, hasIntPair, newIntPair
inline constexpr const char kPairSecondSuffix[] = "Y";
inline constexpr const char kBitCountSuffix[] = "Count"; // count member of a bit string: key + suffix

// arrayHasValueOrWildcard.
inline constexpr const char kWildcard[] = "*";

// Reader errors.
inline constexpr const char kValueError[] = "JSON: no value can start here in '%s'";
inline constexpr const char kObjectError[] = "JSON: malformed object";
inline constexpr const char kArrayError[] = "JSON: malformed array";
inline constexpr const char kStringTextError[] = "JSON: string expected in '%s'";
inline constexpr const char kStringError[] = "JSON: malformed or unterminated string";
inline constexpr const char kEscapeError[] = "JSON: invalid escape sequence";
inline constexpr const char kBooleanError[] = "JSON: malformed boolean";
inline constexpr const char kNullError[] = "JSON: malformed null";
inline constexpr const char kDepthError[] = "JSON: nesting deeper than the limit";
inline constexpr const char kIntegerOverflow[] = "JSON: integer outside 64 bits, kept as a float";
inline constexpr const char kFloatOverflow[] = "JSON: number outside the float range";
// Joins a message with the byte offset (listener) / makes a debug-log line (no listener).
inline constexpr const char kListenerFormat[] = "%s at byte %d";
inline constexpr const char kDebugLogFormat[] = "JSON parse error: %s at byte %d";

// Pretty writer pieces (the indent unit is one tab; lines inside a container start with indent + tab).
inline constexpr const char kIndentUnit[] = "\t";
inline constexpr const char kEmptyArray[] = "[]";
inline constexpr const char kEmptyObject[] = "{}";
inline constexpr const char kObjectOpen[] = "{";
inline constexpr const char kArrayOpen[] = "[";
inline constexpr const char kMemberSeparator[] = ",";
inline constexpr const char kKeySeparator[] = ":";
inline constexpr const char kPrettyKeySeparator[] = ": "; // writePretty of the containers

inline constexpr const char kRequiredFileMissing[] = "JSON: the required file %s could not be read";

} // namespace ql::json_texts
