/*
 * Builds small documents and patches from JSON text, runs the diff, patch and path functions on
 * them, and compares the compact text or the nodes that result. Patches go through apply, which
 * pairs the returned success with the number of reported errors. Applying changes the document in
 * place and stops at a failure without undoing earlier operations, so the tests look at the
 * document after failures too. Path segments are taken as they stand, without escapes, and array
 * indices are read leniently, which explains many of the expected results.
 */
#include "json/JsonPatch.h"

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/JsonPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include "LogCapture.h"
#include "JsonTestText.h"

namespace ql {
namespace {

using test::errorsDuring;

// A text that does not parse marks the test as failed but still returns null, so a caller that
// uses the node directly has to pass valid JSON.
std::unique_ptr<JsonNode> json(const char* text) {
    const String source(text);
    std::unique_ptr<JsonNode> node(parseJson(source));
    EXPECT_NE(node, nullptr) << text;
    return node;
}

// Gives a non-null object in every case, so tests can dereference the result. ADD_FAILURE is used
// because the ASSERT macros return without a value and do not compile in a function that returns
// one.
std::unique_ptr<JsonObject> object(const char* text) {
    std::unique_ptr<JsonNode> node = json(text);
    if (node == nullptr || !node->isObject()) {
        ADD_FAILURE() << "not an object: " << text;
        return std::make_unique<JsonObject>();
    }
    // The kind is checked before release(), since from then on the raw pointer is the only hold on
    // the node until the new unique_ptr takes it.
    return std::unique_ptr<JsonObject>(node.release()->asObject());
}

std::unique_ptr<JsonArray> array(const char* text) {
    std::unique_ptr<JsonNode> node = json(text);
    if (node == nullptr || !node->isArray()) {
        ADD_FAILURE() << "not an array: " << text;
        // As a patch, this empty array would succeed and change nothing, so the failure recorded
        // above is what makes the test fail.
        return std::make_unique<JsonArray>();
    }
    return std::unique_ptr<JsonArray>(node.release()->asArray());
}

// Applies a patch and says whether it succeeded and whether it reported anything.
struct Applied {
    bool ok;
    int errors;
};

// The two results come by different ways: the lambda writes ok through its reference to result,
// and errorsDuring returns the count. The patch is const and stays usable afterwards.
Applied apply(JsonNode* document, const JsonArray* patch) {
    Applied result{false, 0};
    result.errors = errorsDuring([&] { result.ok = applyJsonPatch(document, patch); });
    return result;
}

// --- diff, then apply ---

struct Pair {
    const char* from;
    const char* to;
};

// Each row is used in both directions, so one row covers adding as well as removing. The row with
// 9007199254740993, which is 2^53 + 1, differs from its partner by 1; as doubles the two would be
// equal, so the diff has to compare them as integers.
const Pair kPairs[] = {
    {R"({})", R"({})"},
    {R"({"a":1})", R"({"a":1})"},
    {R"({"a":1,"b":2})", R"({"b":3,"c":4})"},
    {R"({"k":[1,2,3]})", R"({"k":[1]})"},
    {R"({"a":{"b":1}})", R"({"a":5})"},
    {R"({"a":3})", R"({"a":3.5})"},
    {R"({"a":[{"x":1},{"y":[1,2]}]})", R"({"a":[{"x":2},{"y":[2]},{"z":null}]})"},
    {R"({"m~n":{"":2},"~1":3})", R"({"m~n":{"":3},"~1":4,"":6})"},
    {R"({"s":"x","t":true,"n":null})", R"({"s":"y","t":false,"n":0})"},
    {R"({"deep":{"a":{"b":{"c":[1,{"d":2}]}}}})", R"({"deep":{"a":{"b":{"c":[1,{"d":3,"e":[]}]}}}})"},
    {R"({"a":[1,[2,[3]]]})", R"({"a":[[1],2]})"},
    {R"({"big":9007199254740993})", R"({"big":9007199254740992})"},
    {R"({"o":{"x":1,"y":2,"z":3}})", R"({"o":{"z":3,"x":1}})"},
};

TEST(JsonPatchTest, ApplyingTheDiffTurnsOneDocumentIntoTheOther) {
    for (const Pair& pair : kPairs) {
        // Direction 0 goes from the left text to the right one, direction 1 back again.
        for (int direction = 0; direction < 2; ++direction) {
            const char* fromText = direction == 0 ? pair.from : pair.to;
            const char* toText = direction == 0 ? pair.to : pair.from;
            SCOPED_TRACE(std::string(fromText) + " -> " + toText);
            std::unique_ptr<JsonObject> from = object(fromText);
            std::unique_ptr<JsonObject> to = object(toText);
            std::unique_ptr<JsonArray> patch(makeJsonPatch(*from, *to));
            // Destroying the target before the patch is applied would expose a patch that still
            // pointed into it. The next line parses the target again for the comparison.
            to.reset(); // the patch holds clones
            to = object(toText);
            const Applied applied = apply(from.get(), patch.get());
            EXPECT_TRUE(applied.ok) << compactJson(patch.get());
            EXPECT_EQ(applied.errors, 0);
            // Equivalence is checked instead of text because member order may differ. In the last
            // row, removing y from x, y, z leaves x before z, while the target has z first.
            EXPECT_TRUE(from->equivalent(to.get())) << compactJson(patch.get()) << " gave " << compactJson(from.get());
        }
    }
}

struct DiffCase {
    const char* from;
    const char* to;
    // The exact compact text, so the order of the operations and of the members inside them counts
    // as well.
    const char* patch;
};

// Surplus elements are removed from the back: /k/2 goes before /k/1, because removing index 1
// first would move the last element down to 1 and leave nothing at 2. Additions run upward, each
// at the count reached so far. 3 and 3.0 are equal in value and give no operation, while "3" and 3
// differ in kind and give a replace.
const DiffCase kDiffCases[] = {
    {R"({"a":1,"b":[1,{"c":null}]})", R"({"a":1,"b":[1,{"c":null}]})", "[]"},
    {R"({"a":1,"b":2})", R"({"b":3,"c":4})",
     R"([{"op":"remove","path":"/a"},{"op":"replace","path":"/b","value":3},{"op":"add","path":"/c","value":4}])"},
    {R"({"k":[1,2,3]})", R"({"k":[1]})", R"([{"op":"remove","path":"/k/2"},{"op":"remove","path":"/k/1"}])"},
    {R"({"k":[1]})", R"({"k":[1,2,3]})", R"([{"op":"add","path":"/k/1","value":2},{"op":"add","path":"/k/2","value":3}])"},
    {R"({"a":{"b":1}})", R"({"a":5})", R"([{"op":"replace","path":"/a","value":5}])"},
    {R"({"a":3})", R"({"a":3.0})", "[]"},
    {R"({"a":3})", R"({"a":3.5})", R"([{"op":"replace","path":"/a","value":3.5}])"},
    {R"({"a":"3"})", R"({"a":3})", R"([{"op":"replace","path":"/a","value":3}])"},
    {R"({"a/b":1,"m~n":2})", R"({"a/b":2,"m~n":3})", // keys are not escaped
     R"([{"op":"replace","path":"/a/b","value":2},{"op":"replace","path":"/m~n","value":3}])"},
    {R"({"x":[{"y":1}]})", R"({"x":[{"y":2}]})", R"([{"op":"replace","path":"/x/0/y","value":2}])"},
};

TEST(JsonPatchTest, DiffProducesTheExpectedOperations) {
    for (const DiffCase& c : kDiffCases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        std::unique_ptr<JsonObject> from = object(c.from);
        std::unique_ptr<JsonObject> to = object(c.to);
        std::unique_ptr<JsonArray> patch(makeJsonPatch(*from, *to));
        EXPECT_EQ(compactJson(patch.get()), c.patch);
    }
}

// --- apply ---

struct ApplyCase {
    // Printed by SCOPED_TRACE when a check fails, so it should tell the row apart from the others.
    const char* name;
    // An object or an array; both kinds of root are accepted.
    const char* document;
    // Each operation sees the document that the ones before it left. For the array document [1,2],
    // adding 3 at "/-" gives [3,1,2], and adding 4 at the empty path then gives [4,3,1,2].
    const char* patch;
    // Success does not mean that something changed: an unknown operation is skipped, and an add
    // under a scalar has no effect. An unknown operation still fails when its parent path leads
    // nowhere, as with "/x/y" in {"a":1}, so the parent counts even when the name is not known.
    bool ok;
    // Checked after failures too, where the document need not be the original. Moving /l/0 to /l/3
    // in [1,2,3] takes out the 1 first; the array then has two elements, index 3 is past the
    // count, and [2,3] remains.
    const char* result; // the document afterwards, member order included
    // A patch can succeed and still report. The path "a/b" has the parent path "a", whose first
    // character should be the separator: that is reported, the walk ends at the root, and b is
    // added there.
    int reports = 0;    // reportError calls of a successful patch (a failing one reports at least once)
};

// Replacing a member removes it and appends the new one, so b moves behind c, whereas an array
// element keeps its place. A move within an array reads the target index after the source is gone:
// without "grass" three elements are left, and index 3 appends. The target's parent, however, is
// found before the source is taken: for /arr/1/k that is the object with n 1, which has become
// element 0 by the end.
const ApplyCase kApplyCases[] = {
    // The examples of RFC 6902, appendix A, where the forms agree.
    {"add a member", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz","value":"qux"}])", true, R"({"foo":"bar","baz":"qux"})"},
    {"add an element", R"({"foo":["bar","baz"]})", R"([{"op":"add","path":"/foo/1","value":"qux"}])", true,
     R"({"foo":["bar","qux","baz"]})"},
    {"remove a member", R"({"baz":"qux","foo":"bar"})", R"([{"op":"remove","path":"/baz"}])", true, R"({"foo":"bar"})"},
    {"remove an element", R"({"foo":["bar","qux","baz"]})", R"([{"op":"remove","path":"/foo/1"}])", true,
     R"({"foo":["bar","baz"]})"},
    {"move a value", R"({"foo":{"bar":"baz","waldo":"fred"},"qux":{"corge":"grault"}})",
     R"([{"op":"move","from":"/foo/waldo","path":"/qux/thud"}])", true,
     R"({"foo":{"bar":"baz"},"qux":{"corge":"grault","thud":"fred"}})"},
    {"move an element", R"({"foo":["all","grass","cows","eat"]})", R"([{"op":"move","from":"/foo/1","path":"/foo/3"}])",
     true, R"({"foo":["all","cows","eat","grass"]})"},
    {"test success", R"({"baz":"qux","foo":["a",2,"c"]})",
     R"([{"op":"test","path":"/baz","value":"qux"},{"op":"test","path":"/foo/1","value":2}])", true,
     R"({"baz":"qux","foo":["a",2,"c"]})"},
    {"test failure", R"({"baz":"qux"})", R"([{"op":"test","path":"/baz","value":"bar"}])", false, R"({"baz":"qux"})"},
    {"add a nested member", R"({"foo":"bar"})", R"([{"op":"add","path":"/child","value":{"grandchild":{}}}])", true,
     R"({"foo":"bar","child":{"grandchild":{}}})"},
    {"unknown members are ignored", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz","value":"qux","xyz":123}])", true,
     R"({"foo":"bar","baz":"qux"})"},
    {"add to a missing parent", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz/bat","value":"qux"}])", false,
     R"({"foo":"bar"})"},
    {"string and number differ", R"({"a":10})", R"([{"op":"test","path":"/a","value":"10"}])", false, R"({"a":10})"},
    // Objects.
    {"add under an existing key appends a second member", R"({"a":1,"b":2})", R"([{"op":"add","path":"/a","value":3}])",
     true, R"({"a":1,"b":2,"a":3})", 1},
    {"replace moves the member to the end", R"({"a":1,"b":2,"c":3})", R"([{"op":"replace","path":"/b","value":9}])", true,
     R"({"a":1,"c":3,"b":9})"},
    {"the empty key", R"({"":1})", R"([{"op":"replace","path":"/","value":2}])", true, R"({"":2})"},
    {"no escapes: '~' is part of the key", R"({"a~1b":{"c~0d":1}})", R"([{"op":"replace","path":"/a~1b/c~0d","value":2}])",
     true, R"({"a~1b":{"c~0d":2}})"},
    {"a key holding '/' cannot be named", R"({"a/b":1,"a":{"b":2}})", R"([{"op":"replace","path":"/a/b","value":3}])", true,
     R"({"a/b":1,"a":{"b":3}})"},
    {"replace a missing member", R"({"a":1})", R"([{"op":"replace","path":"/b","value":2}])", false, R"({"a":1})"},
    {"remove a missing member", R"({"a":1})", R"([{"op":"remove","path":"/b"}])", false, R"({"a":1})"},
    {"add under a scalar changes nothing", R"({"a":1})", R"([{"op":"add","path":"/a/b","value":2}])", true, R"({"a":1})"},
    {"replace under a scalar", R"({"a":1})", R"([{"op":"replace","path":"/a/b","value":2}])", false, R"({"a":1})"},
    // Arrays: indices read as atoi reads them.
    {"add at index 0", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/0","value":0}])", true, R"({"a":[0,1,2]})"},
    {"add at the element count", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/2","value":3}])", true, R"({"a":[1,2,3]})"},
    {"add with - inserts at 0", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/-","value":[3,4]}])", true,
     R"({"a":[[3,4],1,2]})"},
    {"add at a signed index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/+1","value":3}])", true, R"({"a":[1,3,2]})"},
    {"add at an index with a leading zero", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/01","value":3}])", true,
     R"({"a":[1,3,2]})"},
    {"add at an index with trailing text", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/1x","value":3}])", true,
     R"({"a":[1,3,2]})"},
    {"add at an index after spaces", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/ 2","value":3}])", true, R"({"a":[1,2,3]})"},
    {"add at an index without digits", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/x","value":3}])", true,
     R"({"a":[3,1,2]})"},
    {"add past the element count", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/3","value":3}])", false, R"({"a":[1,2]})"},
    {"add at a negative index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/-1","value":3}])", false, R"({"a":[1,2]})"},
    {"add at a huge index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/99999999999","value":3}])", false, R"({"a":[1,2]})"},
    {"remove with - removes element 0", R"({"a":[1,2]})", R"([{"op":"remove","path":"/a/-"}])", true, R"({"a":[2]})"},
    {"remove past the end", R"({"a":[1,2]})", R"([{"op":"remove","path":"/a/2"}])", false, R"({"a":[1,2]})"},
    {"replace an element in place", R"({"a":[1,2,3]})", R"([{"op":"replace","path":"/a/1","value":{"x":1}}])", true,
     R"({"a":[1,{"x":1},3]})"},
    {"index into an element", R"({"a":[{"b":[5]}]})", R"([{"op":"test","path":"/a/0/b/0","value":5}])", true,
     R"({"a":[{"b":[5]}]})"},
    // Path forms.
    {"a doubled '/' ends the walk", R"({"a":{"b":1}})", R"([{"op":"add","path":"/a//b/x","value":2}])", true,
     R"({"a":{"b":1,"x":2}})"},
    {"a path without '/' names a member of the root", R"({"a":1})", R"([{"op":"add","path":"xb","value":2}])", true,
     R"({"a":1,"b":2})"},
    {"the empty path names the root's empty key", R"({"a":1})", R"([{"op":"add","path":"","value":2}])", true,
     R"({"a":1,"":2})"},
    {"a parent path without a leading '/' is reported", R"({"a":1})", R"([{"op":"add","path":"a/b","value":2}])", true,
     R"({"a":1,"b":2})", 1},
    // Copy and move.
    {"copy a member", R"({"a":{"b":1}})", R"([{"op":"copy","from":"/a","path":"/c"}])", true, R"({"a":{"b":1},"c":{"b":1}})"},
    {"copy into its own child", R"({"a":{"b":1}})", R"([{"op":"copy","from":"/a","path":"/a/c"}])", true,
     R"({"a":{"b":1,"c":{"b":1}}})"},
    {"copy from the empty path", R"({"":5})", R"([{"op":"copy","from":"","path":"/c"}])", true, R"({"":5,"c":5})"},
    {"copy from a missing source", R"({"a":1})", R"([{"op":"copy","from":"/x","path":"/c"}])", false, R"({"a":1})"},
    {"copy from a missing source parent", R"({"a":1})", R"([{"op":"copy","from":"/x/y","path":"/c"}])", false, R"({"a":1})"},
    {"move onto itself moves to the end", R"({"a":1,"b":2})", R"([{"op":"move","from":"/a","path":"/a"}])", true,
     R"({"b":2,"a":1})"},
    {"move into its own child", R"({"a":{"b":1}})", R"([{"op":"move","from":"/a","path":"/a/c"}])", false, R"({"a":{"b":1}})"},
    {"move into its own grandchild", R"({"a":{"b":{}}})", R"([{"op":"move","from":"/a","path":"/a/b/c"}])", false,
     R"({"a":{"b":{}}})"},
    {"move to a sibling whose key extends it", R"({"a":{"b":1},"ab":{}})", R"([{"op":"move","from":"/a","path":"/ab/x"}])",
     true, R"({"ab":{"x":{"b":1}}})"},
    {"move finds the target parent before taking the source", R"({"arr":[{"n":0},{"n":1},{"n":2}]})",
     R"([{"op":"move","from":"/arr/0","path":"/arr/1/k"}])", true, R"({"arr":[{"n":1,"k":{"n":0}},{"n":2}]})"},
    {"move under a scalar drops the node", R"({"a":1,"b":2})", R"([{"op":"move","from":"/a","path":"/b/x"}])", true,
     R"({"b":2})"},
    {"move past the element count", R"({"l":[1,2,3]})", R"([{"op":"move","from":"/l/0","path":"/l/3"}])", false,
     R"({"l":[2,3]})"},
    {"move without from takes the empty key", R"({"":7,"a":1})", R"([{"op":"move","path":"/b"}])", true, R"({"a":1,"b":7})"},
    {"move without from", R"({"a":1})", R"([{"op":"move","path":"/b"}])", false, R"({"a":1})"},
    // Test compares by JsonNode::equals.
    {"test numbers by value", R"({"a":3})", R"([{"op":"test","path":"/a","value":3.0}])", true, R"({"a":3})"},
    {"test a different number", R"({"a":3})", R"([{"op":"test","path":"/a","value":3.5}])", false, R"({"a":3})"},
    {"test objects in member order", R"({"o":{"x":1,"y":2}})", R"([{"op":"test","path":"/o","value":{"x":1,"y":2}}])", true,
     R"({"o":{"x":1,"y":2}})"},
    {"test objects in another member order", R"({"o":{"x":1,"y":2}})",
     R"([{"op":"test","path":"/o","value":{"y":2,"x":1}}])", false, R"({"o":{"x":1,"y":2}})"},
    {"test arrays in order", R"({"a":[1,2]})", R"([{"op":"test","path":"/a","value":[2,1]}])", false, R"({"a":[1,2]})"},
    {"test a missing target", R"({"a":1})", R"([{"op":"test","path":"/b","value":1}])", false, R"({"a":1})"},
    {"test without a value", R"({"a":1})", R"([{"op":"test","path":"/a"}])", false, R"({"a":1})"},
    // Incomplete and unknown operations.
    {"unknown operation is skipped", R"({"a":1})", R"([{"op":"merge","path":"/a","value":2},{"op":"add","path":"/b","value":3}])",
     true, R"({"a":1,"b":3})"},
    {"unknown operation with a missing parent", R"({"a":1})", R"([{"op":"merge","path":"/x/y"}])", false, R"({"a":1})"},
    {"no operation name is skipped", R"({"a":1})", R"([{"path":"/a","value":2}])", true, R"({"a":1})"},
    {"an operation name that is not a string is skipped", R"({"a":1})", R"([{"op":5,"path":"/a"}])", true, R"({"a":1})"},
    {"an element that is not an object is skipped", R"({"a":1})", R"([1,"add",{"op":"add","path":"/b","value":2}])", true,
     R"({"a":1,"b":2})"},
    {"add without a path adds the empty key", R"({"a":1})", R"([{"op":"add","value":2}])", true, R"({"a":1,"":2})"},
    {"remove without a path", R"({"a":1})", R"([{"op":"remove"}])", false, R"({"a":1})"},
    {"add without a value", R"({"a":1})", R"([{"op":"add","path":"/b"}])", false, R"({"a":1})"},
    {"replace without a value", R"({"a":1})", R"([{"op":"replace","path":"/a"}])", false, R"({"a":1})"},
    {"empty patch", R"({"a":1})", R"([])", true, R"({"a":1})"},
    // Array documents.
    {"array document: - and the empty path insert at 0", R"([1,2])",
     R"([{"op":"add","path":"/-","value":3},{"op":"add","path":"","value":4}])", true, R"([4,3,1,2])"},
    {"array document: remove below an element", R"([1,{"k":[]}])", R"([{"op":"remove","path":"/1/k"}])", true, R"([1,{}])"},
};

TEST(JsonPatchTest, ApplyTakesTheOperationsInOrder) {
    for (const ApplyCase& c : kApplyCases) {
        SCOPED_TRACE(c.name);
        // Uses json() and not object(), since some of the documents are arrays.
        std::unique_ptr<JsonNode> document = json(c.document);
        std::unique_ptr<JsonArray> patch = array(c.patch);
        // A missing path or from acts like an empty text and names the root's empty key.
        // {"op":"move","path":"/b"} therefore takes the 7 out of {"":7,"a":1} but fails on
        // {"a":1}.
        const Applied applied = apply(document.get(), patch.get());
        EXPECT_EQ(applied.ok, c.ok);
        if (c.ok) {
            // A successful row must match the number of reports exactly, so an unexpected report
            // fails it. For a failing row one report is enough, since the number may depend on how
            // far the operation got.
            EXPECT_EQ(applied.errors, c.reports);
        } else {
            EXPECT_GE(applied.errors, 1);
        }
        EXPECT_EQ(compactJson(document.get()), c.result);
    }
}

TEST(JsonPatchTest, AddUnderAnExistingKeyKeepsTheFirstMember) {
    std::unique_ptr<JsonObject> document = object(R"({"a":1,"b":2})");
    // The address is kept to tell later whether the same node is still found, which the value
    // alone would not prove.
    const JsonNode* first = document->find("a");
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"add","path":"/a","value":3}])");
    const Applied applied = apply(document.get(), patch.get());
    EXPECT_TRUE(applied.ok);
    EXPECT_EQ(applied.errors, 1); // the repeated key is reported
    // Lookup returns the first member with the key, so after the add the old node is still the one
    // found, and the new value 3 appears in the text only.
    EXPECT_EQ(document->find("a"), first);
    EXPECT_EQ(compactJson(document.get()), R"({"a":1,"b":2,"a":3})");
}

TEST(JsonPatchTest, MoveTakesTheVeryNode) {
    std::unique_ptr<JsonObject> document = object(R"({"a":{"x":[1]},"b":[]})");
    // A plain pointer without ownership; the node stays alive because the move hands it from one
    // place in the document to another.
    const JsonNode* moved = document->find("a");
    // The target array is empty, so index 0 equals the element count and the move appends.
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"move","from":"/a","path":"/b/0"}])");
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    // The same address proves that the node itself was moved with its content, not cloned and
    // deleted.
    EXPECT_EQ(document->getArray("b")->get(0), moved);
    EXPECT_EQ(document->find("a"), nullptr);
}

// Guards the order of the steps in a move. If the source were taken first, a missing target parent
// would leave the list without its element, and the node would have nowhere to go.
TEST(JsonPatchTest, AMoveWithAMissingTargetParentTakesNothing) {
    std::unique_ptr<JsonObject> document = object(R"({"list":[1,2,3],"o":{}})");
    const JsonNode* element = document->getArray("list")->get(1);
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"move","from":"/list/1","path":"/o/missing/x"}])");
    EXPECT_FALSE(apply(document.get(), patch.get()).ok);
    EXPECT_EQ(compactJson(document.get()), R"({"list":[1,2,3],"o":{}})");
    // The text above would also match if a copy had been put back; the address shows that the
    // element was not touched.
    EXPECT_EQ(document->getArray("list")->get(1), element);
}

TEST(JsonPatchTest, OperationsBeforeAFailureStayApplied) {
    std::unique_ptr<JsonObject> document = object(R"({"a":1})");
    // The second operation fails because nothing is called missing. The third would work on its
    // own, so the absence of y in the result shows that the run ended at the failure.
    std::unique_ptr<JsonArray> patch =
        array(R"([{"op":"add","path":"/x","value":1},{"op":"remove","path":"/missing"},{"op":"add","path":"/y","value":2}])");
    const Applied applied = apply(document.get(), patch.get());
    EXPECT_FALSE(applied.ok);
    // One failing operation gives one report; the call does not add a second one for the patch as
    // a whole.
    EXPECT_EQ(applied.errors, 1);
    // There is no rollback. A caller that needs all or nothing has to apply the patch to a copy of
    // the document.
    EXPECT_EQ(compactJson(document.get()), R"({"a":1,"x":1})");
}

TEST(JsonPatchTest, ValuesAreClonedIntoTheDocument) {
    std::unique_ptr<JsonObject> document = object(R"({})");
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"add","path":"/a","value":{"b":1}}])");
    // The first add finds no member a. The second run finds one, appends another under the same
    // key and still succeeds.
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    EXPECT_TRUE(apply(document.get(), patch.get()).ok); // the patch is unchanged and can be applied again
    // With the patch destroyed, the text below can be written only if the document owns its
    // values.
    patch.reset();
    EXPECT_EQ(compactJson(document.get()), R"({"a":{"b":1},"a":{"b":1}})");
    // Each application makes its own clone. One node held by two members would otherwise be
    // deleted twice.
    EXPECT_NE(document->childAt(0), document->childAt(1));
}

TEST(JsonPatchTest, ANullPatchOrDocument) {
    std::unique_ptr<JsonNode> document = json(R"([1,2])");
    // No patch counts as nothing to do and succeeds, the same as an empty one.
    EXPECT_TRUE(applyJsonPatch(document.get(), nullptr));
    // Against [1,2] this test would hold, since element 0 is 1. The failure below thus comes from
    // the null document.
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"test","path":"/0","value":1}])");
    EXPECT_FALSE(apply(nullptr, patch.get()).ok);
    std::unique_ptr<JsonArray> empty = array("[]");
    // Without operations the document is not needed, so null is accepted here.
    EXPECT_TRUE(apply(nullptr, empty.get()).ok);
}

// --- paths ---

TEST(JsonPathTest, LookupWalksKeysAndIndices) {
    // The root has a member with an empty key on purpose: the cases show that a lookup stops at
    // the root for "/" and "//c" and does not enter that member.
    std::unique_ptr<JsonNode> root = json(R"({"a":[{"b":1},{"":2}],"":{"c":3},"x~1y":{"~":4}})");
    struct LookupCase {
        const char* path;
        const char* found; // null: nothing
    };
    // The walk ends at the first empty segment and returns the node reached so far, so "/a//b"
    // gives the whole array a. Index segments are read leniently: "00" is 0, "1x" is 1 and "-" is
    // 0. An index outside the array or a step below a scalar finds nothing.
    const LookupCase cases[] = {
        {"", R"({"a":[{"b":1},{"":2}],"":{"c":3},"x~1y":{"~":4}})"},
        {"/", R"({"a":[{"b":1},{"":2}],"":{"c":3},"x~1y":{"~":4}})"}, // an empty segment ends the walk
        {"//c", R"({"a":[{"b":1},{"":2}],"":{"c":3},"x~1y":{"~":4}})"},
        {"/a//b", R"([{"b":1},{"":2}])"},
        {"/a/0/b", "1"},
        {"/a/1/", R"({"":2})"},
        {"/a/00/b", "1"},
        {"/a/1x", R"({"":2})"},
        {"/a/-", R"({"b":1})"},
        {"/x~1y/~", "4"},
        {"/a/2", nullptr},
        {"/a/-1", nullptr},
        {"/a/0/b/c", nullptr},
        {"/missing/0", nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.path);
        const JsonNode* found = nullptr;
        // A path that leads nowhere gives null without a report, so lookups can be used to ask
        // whether something exists.
        EXPECT_EQ(errorsDuring([&] { found = jsonPathLookup(root.get(), c.path); }), 0);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(compactJson(found), c.found);
        }
    }
    // The first character is the separator; another one is reported.
    const JsonNode* found = nullptr;
    // Whatever the first character is, it is dropped. Here x is reported once and the walk goes on
    // with a, 0 and b, which reaches the 1.
    EXPECT_EQ(errorsDuring([&] { found = jsonPathLookup(root.get(), "xa/0/b"); }), 1);
    EXPECT_EQ(compactJson(found), "1");
}

TEST(JsonPathTest, ParentAndLastSegment) {
    std::unique_ptr<JsonNode> root = json(R"({"a":{"b":[1]}})");
    struct ParentCase {
        const char* path;
        // Null means that no parent is found, while the empty text stands for the root, because
        // looking up "" returns the root.
        const char* parent; // path of the parent, null: no parent
        const char* last;
    };
    // The path is split at its last '/': "/a/b/0" gives the parent "/a/b" and the segment "0".
    // Without any '/', as in "ab", the first character is taken for the separator and b names a
    // member of the root. In "/a/b/0/" the parent is the number 1, so a parent need not be a
    // container.
    const ParentCase cases[] = {
        {"/a/b/0", "/a/b", "0"}, {"/a", "", "a"},  {"/", "", ""},   {"", "", ""},     {"ab", "", "b"},
        {"/a/", "/a", ""},       {"/a//b", "/a", "b"}, {"/x/y", nullptr, "y"}, {"/a/b/0/", "/a/b/0", ""},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.path);
        // A non-empty start value shows that the function always sets last, also when the segment
        // is empty and when "/x/y" has no parent.
        String last("previous");
        const JsonNode* parent = jsonPathParent(root.get(), c.path, last);
        // The nodes are compared by address, so the parent must be the one in the tree and not an
        // equal copy.
        EXPECT_EQ(parent, c.parent != nullptr ? jsonPathLookup(root.get(), c.parent) : nullptr);
        EXPECT_EQ(last, String(c.last));
    }
}

TEST(JsonPathTest, SegmentsAndIndices) {
    // Keys are joined as they are, without escaping '/' or '~', so the result for "x/y~" reads
    // like two segments when it is walked.
    EXPECT_EQ(jsonChildPath(String("/a"), "x/y~"), String("/a/x/y~"));
    EXPECT_EQ(jsonChildPath(String(""), 12), String("/12"));

    struct IndexCase {
        const char* segment;
        int index;
    };
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // is not a digit. No digits at all gives 0, so "x1" and "" mean the first element and not an
    // error. Values outside int are held at the nearest limit: 2147483648 gives 2147483647 and
    // does not wrap to a negative index.
    const IndexCase cases[] = {{"0", 0},   {"7", 7},       {"10", 10}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
                               {"", 0},    {"00", 0},      {"01", 1},  {"-1", -1},                 {"+1", 1},
                               {"1a", 1},  {" \t1", 1},    {"-", 0},   {"x1", 0},                  {"-99999999999", INT_MIN}};
    for (const IndexCase& c : cases) {
        // A negative result is passed on as it is. It is up to the caller to refuse it, as the
        // lookup of "/a/-1" does by finding nothing.
        EXPECT_EQ(jsonPathIndex(c.segment), c.index) << c.segment;
    }
}

} // namespace
} // namespace ql
