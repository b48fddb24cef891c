#pragma once

#include "core/String.h"

// JSON patches (RFC 6902) on the program's JSON tree: a JsonArray of operation objects
// {"op": add|remove|replace|copy|move|test, "path": ..., "from": ..., "value": ...} whose paths are JSON
// Pointers (json/JsonPath.h).
//
// makeJsonPatch compares two documents into a patch that turns the first into the second (up to the
// order of object members: applyJsonPatch(makeJsonPatch(a, b), a) leaves a `equivalent` to b). Numbers
// compare by value (JsonNumber::equals): an integer 3 and a float 3.0 give no operation, 3 and 3.5 a
// replace. A member whose key repeats an earlier key of its object is not looked at.
//
// applyJsonPatch follows RFC 6902: add into an object replaces an existing member of the key; add into an
// array inserts at an index from 0 to the element count, or appends for the last segment "-"; remove,
// replace and test need an existing target; copy and move need an existing source, and a node cannot move
// inside itself; test compares with `equivalent` (object members in any order). A replaced object member,
// and one added over an existing member, moves to the end of the member order. The empty path names the
// document: test and copy can read it, replace and add can give it the contents of a value of the same
// kind, remove and move cannot take it. Every value is cloned into the document; the patch is not changed.
//
// The first failing operation is reported through reportError and ends the application with false; the
// operations before it stay applied (apply to a copy when all or nothing is needed).

namespace ql {

class JsonNode;
class JsonArray;
class JsonObject;

// A new patch (owned by the caller) that turns from into to.
JsonArray* makeJsonPatch(const JsonObject& from, const JsonObject& to);

// Append to patch the operations that turn the container at path (a JSON Pointer, "" for the root) of
// from into to.
void diffJsonObjects(const JsonObject& from, const JsonObject& to, JsonArray& patch, const String& path);
void diffJsonArrays(const JsonArray& from, const JsonArray& to, JsonArray& patch, const String& path);

// Applies the operations in order; true when there were none or all succeeded. A null patch is empty.
bool applyJsonPatch(JsonNode* document, const JsonArray* patch);

} // namespace ql
