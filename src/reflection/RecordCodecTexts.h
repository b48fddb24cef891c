#pragma once

// Stored texts of the record visitors (JSON record reader and writer, the three byte-stream forms) and the
// record codecs: member keys, name formats and messages, kept in one place.

namespace ql::record_texts {

// Member keys.
inline constexpr const char* kVersionKey = "version";  // the version visitVersioned transfers first
inline constexpr const char* kTypeIdKey = "typeId";    // type id of a polymorphic element in JSON
inline constexpr const char* kTypeNameKey = "typeName"; // type name of a shared polymorphic object
inline constexpr const char* kIntListKey = "ints";      // buildIntListJson
// JSON record writer, mode 1: the name under which a value equal to its default is written.
inline constexpr const char* kDefaultNameFormat = "%s.default";

// Misuse of the visitors (reportError).
inline constexpr const char* kUnsupportedRoot = "Record visitor: the root node has kind %d, not an object or an array";
inline constexpr const char* kNoRoot = "Record visitor: no root node";
inline constexpr const char* kUnbalanced = "Record visitor: reset with %d containers still open";
inline constexpr const char* kUnbalancedAtEnd = "Record visitor: destroyed with %d containers still open";
inline constexpr const char* kNoCurrentObject = "Record visitor: no current object for '%s'";
inline constexpr const char* kNoCurrentArray = "Record visitor: no current array";
inline constexpr const char* kNoContainerToLeave = "Record visitor: end of a container that was not begun";
inline constexpr const char* kBadSavedContainer = "Record visitor: saved container of kind %d";
inline constexpr const char* kRowWithoutId = "Record writer: data row of '%s' has no id";
inline constexpr const char* kPolymorphicTypeMismatch = "Record writer: element of type %d where type %d is expected";
inline constexpr const char* kIdOutOfRange = "Record ids: id %lld is outside the range of kinds";
inline constexpr const char* kIdKindMismatch = "Record ids: id %lld has kind %lld, expected %d";
inline constexpr const char* kUnequalIdQueues = "Record reader: %d id arrays queued against %d target arrays";
inline constexpr const char* kUnequalIdPair = "Record reader: %d ids queued against %d targets";

inline constexpr const char* kBadCurveKind = "Record writer: curve '%s' has kind %d";

// Malformed input (debug log; the read fails).
inline constexpr const char* kWrongMarker = "Record stream: byte %d where marker %d is expected";
inline constexpr const char* kCountPastEnd = "Record stream: count %d of '%s' needs more than the %d bytes left";
inline constexpr const char* kTooDeep = "Record reader: records nested deeper than %d";
inline constexpr const char* kUnknownTypeId = "Record reader: no class with type id %d";
inline constexpr const char* kBadCompressedJson = "Record reader: the JSON value of '%s' does not decode";
inline constexpr const char* kBadJsonText = "Record reader: the JSON text of '%s' does not parse";
inline constexpr const char* kReadIdKindMismatch = "Record reader: id %lld of '%s' has kind %lld, expected %d";
inline constexpr const char* kBadHexDigit = "Record reader: '%s' holds a character that is not a hex digit";
inline constexpr const char* kFixedCountMismatch = "Record reader: '%s' holds %d elements, expected %d";
inline constexpr const char* kNoTypeForName = "Record reader: no described type named '%s'";
inline constexpr const char* kAlternativeTypeMismatch =
    "Versioned record: descriptor %s for stored version %d does not describe the type of its version";

} // namespace ql::record_texts
