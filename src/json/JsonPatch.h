#pragma once

#include "core/String.h"

// JSON patches in the manner of RFC 6902 on the program's JSON tree: a JsonArray of operation objects
// {"op": add|remove|replace|copy|move|test, "path": ..., "from": ..., "value": ...} whose paths are those of
// json/JsonPath.h (no escapes, array indices read by atoi).
//
// makeJsonPatch compares two documents into a patch that turns the first into the second (up to the
// order of object members: applyJsonPatch(makeJsonPatch(a, b), a) leaves a `equivalent` to b, as long as
// no key holds '/', which paths cannot name). Numbers compare by value (JsonNumber::equals): an integer 3
// and a float 3.0 give no operation, 3 and 3.5 a replace. A member whose key repeats an earlier key of its
// object is not looked at.
//
// applyJsonPatch takes the operations in order. An element that is not an object is an operation without
// members, and a missing string member reads as the empty text. Each operation first finds the parent of
// its path (json/JsonPath.h: the root for "" and for a path with one segment; a missing parent fails the
// operation) and the path's last segment as key, then:
// - add clones the value into the parent: a new member under key of an object (appended after a member
//   of the same key, which stays, and reported), an element inserted at the key's index of an array (0 to
//   the element count; "-" reads as 0). A parent of any other kind takes nothing and the add counts as done.
// - remove drops the child under key; replace drops it and puts a clone of the value in its place (an
//   object member moves to the end of the member order, an array element stays at its index).
// - copy puts a clone of the child the from path selects at the target as add does; move takes that very
//   child out of its parent and puts it there (the target parent was found before the node was taken out;
//   a target inside the moved node is refused, and a node the target does not take is destroyed).
// - test compares the value with the child under key by JsonNode::equals (the value is the receiver).
// - any other name does nothing.
// A missing child, value or source, or an array index outside the elements, fails the operation. The first
// failing operation is reported through reportError and ends the application with false; the operations
// before it stay applied (apply to a copy when all or nothing is needed). The patch is not changed.

namespace ql {

class JsonNode;
class JsonArray;
class JsonObject;

// A new patch (owned by the caller) that turns from into to.
JsonArray* makeJsonPatch(const JsonObject& from, const JsonObject& to);

// Append to patch the operations that turn the container at path ("" for the root) of from into to.
void diffJsonObjects(const JsonObject& from, const JsonObject& to, JsonArray& patch, const String& path);
void diffJsonArrays(const JsonArray& from, const JsonArray& to, JsonArray& patch, const String& path);

// Applies the operations in order; true when there were none or all succeeded. A null patch is empty.
bool applyJsonPatch(JsonNode* document, const JsonArray* patch);

} // namespace ql
