#pragma once

// The fixed texts of JSON patches and paths, kept in one place.

namespace ql::json_patch_texts {

// Members of an operation object.
inline constexpr const char kOpKey[] = "op";
inline constexpr const char kPathKey[] = "path";
inline constexpr const char kFromKey[] = "from";
inline constexpr const char kValueKey[] = "value";

// Operation names.
inline constexpr const char kAdd[] = "add";
inline constexpr const char kRemove[] = "remove";
inline constexpr const char kReplace[] = "replace";
inline constexpr const char kCopy[] = "copy";
inline constexpr const char kMove[] = "move";
inline constexpr const char kTest[] = "test";

// Path reports (reportError).
inline constexpr const char kPathMustStartWithSlash[] = "JSON path '%s' must be empty or start with '/'";

// Patch reports (reportError): the operation's index and name, then the reason.
inline constexpr const char kOperationFailed[] = "JSON patch: operation %d (%s) failed: %s";
inline constexpr const char kMissingValue[] = "no value";
inline constexpr const char kNoTarget[] = "nothing at the path";
inline constexpr const char kNoParent[] = "the parent of the path is missing";
inline constexpr const char kBadIndex[] = "the array index is out of range";
inline constexpr const char kNoSource[] = "nothing at the from path";
inline constexpr const char kMoveIntoItself[] = "a node cannot move inside itself";
inline constexpr const char kTestFailed[] = "the value differs";

} // namespace ql::json_patch_texts
