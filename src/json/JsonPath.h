#pragma once

#include <string_view>

#include "core/String.h"

// Paths into the JSON tree: '/' followed by segments separated by '/', for example /a/0/b. A segment
// selects an object member by its exact key (the first member of that key) or an array element by the
// value C `atoi` reads from it (leading spaces and a sign are taken, then the leading digits; a segment
// without leading digits selects index 0), which must lie below the element count. There is no escape
// syntax: a key holding '/' cannot be named. The walk ends with the node reached at the end of the path
// or at an empty segment (a trailing or doubled '/'), so "" and "/" both name the root.
//
// The first character is taken as the leading separator; a path that starts with another character is
// reported through reportError and walked all the same. A path that selects nothing gives null.

namespace ql {

class JsonNode;

// The path of a member or element below the node at path: path, '/', then the key (not escaped) or the
// decimal index.
String jsonChildPath(const String& path, std::string_view key);
String jsonChildPath(const String& path, int index);

// The array index a segment names, read as C atoi reads it (saturated at the int range instead of
// overflowing).
int jsonPathIndex(std::string_view segment);

// The child the segment selects: an object's member, an array's element at the segment's index when it
// lies within the array; null for anything else.
JsonNode* jsonPathStep(JsonNode* node, std::string_view segment);

// The node at the path, or null.
JsonNode* jsonPathLookup(JsonNode* root, std::string_view path);

// The node at the path's parent, with the path's last segment in lastSegment. The parent path is the part
// before the last '/' (the root when that '/' is the first character or there is none); the last segment
// is the text after the last '/' (after the first character when the path has no '/').
JsonNode* jsonPathParent(JsonNode* root, std::string_view path, String& lastSegment);

} // namespace ql
