#pragma once

#include <string_view>

#include "core/String.h"

// Paths into the JSON tree, in the JSON Pointer form (RFC 6901): the empty path names the whole document;
// any other path is '/' followed by segments separated by '/'. Inside a segment "~1" stands for '/' and
// "~0" for '~' (any other '~' makes the path malformed). A segment selects an object member by its key
// (the first member of that key) or an array element by its index: decimal digits only, no sign, no
// leading zero except "0" itself, below the element count. A path of "/" names the member whose key is
// empty.
//
// Malformed paths are reported through reportError; a well-formed path that selects nothing gives null
// without a report.

namespace ql {

class JsonNode;
class StringBuilder;

// The segment form of a key: '~' as "~0" and '/' as "~1".
String escapeJsonPathSegment(std::string_view key);
// Appends '/' and the escaped key.
void appendJsonPathSegment(StringBuilder& out, std::string_view key);
// The path of a member or element below the node at path.
String jsonChildPath(const String& path, std::string_view key);
String jsonChildPath(const String& path, int index);

// The next segment of path: position starts at a '/' (0 for the first segment) and moves past the
// segment. 1 with the unescaped segment, 0 at the end of the path, -1 after a reported malformed path
// (a path that does not start with '/', a bad '~' escape).
int jsonPathNextSegment(const String& path, int& position, String& segment);

// The array index a segment names, or -1 when it is not a well-formed index (at most INT_MAX).
int jsonPathIndex(std::string_view segment);

// The child the segment selects: an object's member, an array's element at a well-formed index within
// the array; null for anything else.
JsonNode* jsonPathStep(JsonNode* node, std::string_view segment);

// The node at the path, or null.
JsonNode* jsonPathLookup(JsonNode* root, const String& path);

// The node at the path's parent (all segments but the last), with the last segment, unescaped, in
// lastSegment. Null for the empty path (which has no parent), a malformed path or a missing parent.
JsonNode* jsonPathParent(JsonNode* root, const String& path, String& lastSegment);

// True when path names a node strictly inside the node that prefix names (prefix + "/" starts path;
// every path lies inside the empty path except the empty path itself).
bool isJsonPathInside(const String& path, const String& prefix);

} // namespace ql
