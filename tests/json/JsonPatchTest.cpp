#include "json/JsonPatch.h"

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/JsonPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "LogCapture.h"
#include "JsonTestText.h"

namespace ql {
namespace {

using test::errorsDuring;

std::unique_ptr<JsonNode> json(const char* text) {
    const String source(text);
    std::unique_ptr<JsonNode> node(parseJson(source));
    EXPECT_NE(node, nullptr) << text;
    return node;
}

std::unique_ptr<JsonObject> object(const char* text) {
    std::unique_ptr<JsonNode> node = json(text);
    if (node == nullptr || !node->isObject()) {
        ADD_FAILURE() << "not an object: " << text;
        return std::make_unique<JsonObject>();
    }
    return std::unique_ptr<JsonObject>(node.release()->asObject());
}

std::unique_ptr<JsonArray> array(const char* text) {
    std::unique_ptr<JsonNode> node = json(text);
    if (node == nullptr || !node->isArray()) {
        ADD_FAILURE() << "not an array: " << text;
        return std::make_unique<JsonArray>();
    }
    return std::unique_ptr<JsonArray>(node.release()->asArray());
}

// Applies a patch and says whether it succeeded and whether it reported anything.
struct Applied {
    bool ok;
    int errors;
};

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

const Pair kPairs[] = {
    {R"({})", R"({})"},
    {R"({"a":1})", R"({"a":1})"},
    {R"({"a":1,"b":2})", R"({"b":3,"c":4})"},
    {R"({"k":[1,2,3]})", R"({"k":[1]})"},
    {R"({"a":{"b":1}})", R"({"a":5})"},
    {R"({"a":3})", R"({"a":3.5})"},
    {R"({"a":[{"x":1},{"y":[1,2]}]})", R"({"a":[{"x":2},{"y":[2]},{"z":null}]})"},
    {R"({"a/b":1,"m~n":{"":2},"~1":3})", R"({"a/b":2,"m~n":{"":3},"~1":4,"/":5,"":6})"},
    {R"({"s":"x","t":true,"n":null})", R"({"s":"y","t":false,"n":0})"},
    {R"({"deep":{"a":{"b":{"c":[1,{"d":2}]}}}})", R"({"deep":{"a":{"b":{"c":[1,{"d":3,"e":[]}]}}}})"},
    {R"({"a":[1,[2,[3]]]})", R"({"a":[[1],2]})"},
    {R"({"big":9007199254740993})", R"({"big":9007199254740992})"},
    {R"({"o":{"x":1,"y":2,"z":3}})", R"({"o":{"z":3,"x":1}})"},
};

TEST(JsonPatchTest, ApplyingTheDiffTurnsOneDocumentIntoTheOther) {
    for (const Pair& pair : kPairs) {
        for (int direction = 0; direction < 2; ++direction) {
            const char* fromText = direction == 0 ? pair.from : pair.to;
            const char* toText = direction == 0 ? pair.to : pair.from;
            SCOPED_TRACE(std::string(fromText) + " -> " + toText);
            std::unique_ptr<JsonObject> from = object(fromText);
            std::unique_ptr<JsonObject> to = object(toText);
            std::unique_ptr<JsonArray> patch(makeJsonPatch(*from, *to));
            to.reset(); // the patch holds clones
            to = object(toText);
            const Applied applied = apply(from.get(), patch.get());
            EXPECT_TRUE(applied.ok) << compactJson(patch.get());
            EXPECT_EQ(applied.errors, 0);
            EXPECT_TRUE(from->equivalent(to.get())) << compactJson(patch.get()) << " gave " << compactJson(from.get());
        }
    }
}

struct DiffCase {
    const char* from;
    const char* to;
    const char* patch;
};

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
    {R"({"a/b":1,"m~n":2})", R"({"a/b":2,"m~n":3})",
     R"([{"op":"replace","path":"/a~1b","value":2},{"op":"replace","path":"/m~0n","value":3}])"},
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

// --- apply: RFC 6902 semantics ---

struct ApplyCase {
    const char* name;
    const char* document;
    const char* patch;
    const char* result; // null: the patch fails
};

const ApplyCase kApplyCases[] = {
    // The examples of RFC 6902, appendix A.
    {"add a member", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz","value":"qux"}])", R"({"baz":"qux","foo":"bar"})"},
    {"add an element", R"({"foo":["bar","baz"]})", R"([{"op":"add","path":"/foo/1","value":"qux"}])", R"({"foo":["bar","qux","baz"]})"},
    {"remove a member", R"({"baz":"qux","foo":"bar"})", R"([{"op":"remove","path":"/baz"}])", R"({"foo":"bar"})"},
    {"remove an element", R"({"foo":["bar","qux","baz"]})", R"([{"op":"remove","path":"/foo/1"}])", R"({"foo":["bar","baz"]})"},
    {"replace a value", R"({"baz":"qux","foo":"bar"})", R"([{"op":"replace","path":"/baz","value":"boo"}])", R"({"baz":"boo","foo":"bar"})"},
    {"move a value", R"({"foo":{"bar":"baz","waldo":"fred"},"qux":{"corge":"grault"}})",
     R"([{"op":"move","from":"/foo/waldo","path":"/qux/thud"}])", R"({"foo":{"bar":"baz"},"qux":{"corge":"grault","thud":"fred"}})"},
    {"move an element", R"({"foo":["all","grass","cows","eat"]})", R"([{"op":"move","from":"/foo/1","path":"/foo/3"}])",
     R"({"foo":["all","cows","eat","grass"]})"},
    {"test success", R"({"baz":"qux","foo":["a",2,"c"]})",
     R"([{"op":"test","path":"/baz","value":"qux"},{"op":"test","path":"/foo/1","value":2}])", R"({"baz":"qux","foo":["a",2,"c"]})"},
    {"test failure", R"({"baz":"qux"})", R"([{"op":"test","path":"/baz","value":"bar"}])", nullptr},
    {"add a nested member", R"({"foo":"bar"})", R"([{"op":"add","path":"/child","value":{"grandchild":{}}}])",
     R"({"foo":"bar","child":{"grandchild":{}}})"},
    {"unknown members are ignored", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz","value":"qux","xyz":123}])",
     R"({"foo":"bar","baz":"qux"})"},
    {"add to a missing parent", R"({"foo":"bar"})", R"([{"op":"add","path":"/baz/bat","value":"qux"}])", nullptr},
    {"escape order", R"({"/":9,"~1":10})", R"([{"op":"test","path":"/~01","value":10}])", R"({"/":9,"~1":10})"},
    {"string and number differ", R"({"/":9,"~1":10})", R"([{"op":"test","path":"/~01","value":"10"}])", nullptr},
    {"append with -", R"({"foo":["bar"]})", R"([{"op":"add","path":"/foo/-","value":["abc","def"]}])", R"({"foo":["bar",["abc","def"]]})"},
    // Objects.
    {"add over an existing member replaces it", R"({"a":1,"b":2})", R"([{"op":"add","path":"/a","value":3}])", R"({"b":2,"a":3})"},
    {"the empty key", R"({"":1})", R"([{"op":"replace","path":"/","value":2}])", R"({"":2})"},
    {"keys with escapes", R"({"a/b":{"c~d":1}})", R"([{"op":"replace","path":"/a~1b/c~0d","value":2}])", R"({"a/b":{"c~d":2}})"},
    {"replace a missing member", R"({"a":1})", R"([{"op":"replace","path":"/b","value":2}])", nullptr},
    {"remove a missing member", R"({"a":1})", R"([{"op":"remove","path":"/b"}])", nullptr},
    {"add under a scalar", R"({"a":1})", R"([{"op":"add","path":"/a/b","value":2}])", nullptr},
    // Arrays and their indices.
    {"add at index 0", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/0","value":0}])", R"({"a":[0,1,2]})"},
    {"add at the element count", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/2","value":3}])", R"({"a":[1,2,3]})"},
    {"add past the element count", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/3","value":3}])", nullptr},
    {"add at a negative index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/-1","value":3}])", nullptr},
    {"add at a signed index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/+1","value":3}])", nullptr},
    {"add at an index with a leading zero", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/01","value":3}])", nullptr},
    {"add at an index with trailing text", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/1x","value":3}])", nullptr},
    {"add at a huge index", R"({"a":[1,2]})", R"([{"op":"add","path":"/a/99999999999","value":3}])", nullptr},
    {"remove past the end", R"({"a":[1,2]})", R"([{"op":"remove","path":"/a/2"}])", nullptr},
    {"remove with -", R"({"a":[1,2]})", R"([{"op":"remove","path":"/a/-"}])", nullptr},
    {"replace an element in place", R"({"a":[1,2,3]})", R"([{"op":"replace","path":"/a/1","value":{"x":1}}])", R"({"a":[1,{"x":1},3]})"},
    {"index into an element", R"({"a":[{"b":[5]}]})", R"([{"op":"test","path":"/a/0/b/0","value":5}])", R"({"a":[{"b":[5]}]})"},
    // Copy and move.
    {"copy a member", R"({"a":{"b":1}})", R"([{"op":"copy","from":"/a","path":"/c"}])", R"({"a":{"b":1},"c":{"b":1}})"},
    {"copy the document into itself", R"({"a":1})", R"([{"op":"copy","from":"","path":"/b"}])", R"({"a":1,"b":{"a":1}})"},
    {"copy from a missing source", R"({"a":1})", R"([{"op":"copy","from":"/x","path":"/c"}])", nullptr},
    {"move onto itself", R"({"a":1})", R"([{"op":"move","from":"/a","path":"/a"}])", R"({"a":1})"},
    {"move into its own child", R"({"a":{"b":1}})", R"([{"op":"move","from":"/a","path":"/a/c"}])", nullptr},
    {"move to a sibling whose key extends it", R"({"a":{"b":1},"ab":{}})", R"([{"op":"move","from":"/a","path":"/ab/x"}])",
     R"({"ab":{"x":{"b":1}}})"},
    {"move the document", R"({"a":1})", R"([{"op":"move","from":"","path":"/b"}])", nullptr},
    // The document itself.
    {"test the document", R"({"a":1,"b":[2]})", R"([{"op":"test","path":"","value":{"b":[2],"a":1}}])", R"({"a":1,"b":[2]})"},
    {"replace the document", R"({"a":1})", R"([{"op":"replace","path":"","value":{"b":2}}])", R"({"b":2})"},
    {"replace the document by another kind", R"({"a":1})", R"([{"op":"replace","path":"","value":[1]}])", nullptr},
    {"remove the document", R"({"a":1})", R"([{"op":"remove","path":""}])", nullptr},
    // Comparisons.
    {"test numbers by value", R"({"a":3})", R"([{"op":"test","path":"/a","value":3.0}])", R"({"a":3})"},
    {"test a different number", R"({"a":3})", R"([{"op":"test","path":"/a","value":3.5}])", nullptr},
    {"test objects in any member order", R"({"o":{"x":1,"y":2}})", R"([{"op":"test","path":"/o","value":{"y":2,"x":1}}])",
     R"({"o":{"x":1,"y":2}})"},
    {"test arrays in order", R"({"a":[1,2]})", R"([{"op":"test","path":"/a","value":[2,1]}])", nullptr},
    {"test a missing target", R"({"a":1})", R"([{"op":"test","path":"/b","value":1}])", nullptr},
    // Malformed operations and paths.
    {"unknown operation", R"({"a":1})", R"([{"op":"merge","path":"/a","value":2}])", nullptr},
    {"no operation name", R"({"a":1})", R"([{"path":"/a","value":2}])", nullptr},
    {"operation that is not an object", R"({"a":1})", R"([1])", nullptr},
    {"no path", R"({"a":1})", R"([{"op":"remove"}])", nullptr},
    {"no value", R"({"a":1})", R"([{"op":"add","path":"/b"}])", nullptr},
    {"no from", R"({"a":1})", R"([{"op":"move","path":"/b"}])", nullptr},
    {"path without a leading slash", R"({"a":1})", R"([{"op":"remove","path":"a"}])", nullptr},
    {"bad escape in a path", R"({"a~2":1})", R"([{"op":"remove","path":"/a~2"}])", nullptr},
    {"escape cut off", R"({"a~":1})", R"([{"op":"remove","path":"/a~"}])", nullptr},
    {"empty patch", R"({"a":1})", R"([])", R"({"a":1})"},
};

TEST(JsonPatchTest, ApplyFollowsRfc6902) {
    for (const ApplyCase& c : kApplyCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<JsonObject> document = object(c.document);
        std::unique_ptr<JsonArray> patch = array(c.patch);
        const Applied applied = apply(document.get(), patch.get());
        if (c.result == nullptr) {
            EXPECT_FALSE(applied.ok);
            EXPECT_GE(applied.errors, 1);
            continue;
        }
        EXPECT_TRUE(applied.ok);
        EXPECT_EQ(applied.errors, 0);
        std::unique_ptr<JsonObject> expected = object(c.result);
        EXPECT_TRUE(document->equivalent(expected.get())) << compactJson(document.get());
    }
}

TEST(JsonPatchTest, AddOverAnExistingMemberLeavesOneMember) {
    std::unique_ptr<JsonObject> document = object(R"({"a":1,"b":2})");
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"add","path":"/a","value":3}])");
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    EXPECT_EQ(compactJson(document.get()), R"({"b":2,"a":3})");
}

TEST(JsonPatchTest, MoveTakesTheVeryNode) {
    std::unique_ptr<JsonObject> document = object(R"({"a":{"x":[1]},"b":[]})");
    const JsonNode* moved = document->find("a");
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"move","from":"/a","path":"/b/0"}])");
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    EXPECT_EQ(document->getArray("b")->get(0), moved);
    EXPECT_EQ(document->find("a"), nullptr);
}

TEST(JsonPatchTest, AFailedMovePutsTheNodeBack) {
    std::unique_ptr<JsonObject> document = object(R"({"list":[1,2,3],"o":{}})");
    const JsonNode* element = document->getArray("list")->get(1);
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"move","from":"/list/1","path":"/o/missing/x"}])");
    EXPECT_FALSE(apply(document.get(), patch.get()).ok);
    EXPECT_EQ(compactJson(document.get()), R"({"list":[1,2,3],"o":{}})");
    EXPECT_EQ(document->getArray("list")->get(1), element);
}

TEST(JsonPatchTest, OperationsBeforeAFailureStayApplied) {
    std::unique_ptr<JsonObject> document = object(R"({"a":1})");
    std::unique_ptr<JsonArray> patch =
        array(R"([{"op":"add","path":"/x","value":1},{"op":"remove","path":"/missing"},{"op":"add","path":"/y","value":2}])");
    const Applied applied = apply(document.get(), patch.get());
    EXPECT_FALSE(applied.ok);
    EXPECT_EQ(applied.errors, 1);
    EXPECT_EQ(compactJson(document.get()), R"({"a":1,"x":1})");
}

TEST(JsonPatchTest, ValuesAreClonedIntoTheDocument) {
    std::unique_ptr<JsonObject> document = object(R"({})");
    std::unique_ptr<JsonArray> patch = array(R"([{"op":"add","path":"/a","value":{"b":1}}])");
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    EXPECT_TRUE(apply(document.get(), patch.get()).ok); // the patch is unchanged and can be applied again
    patch.reset();
    EXPECT_EQ(compactJson(document.get()), R"({"a":{"b":1}})");
}

TEST(JsonPatchTest, ArrayDocuments) {
    std::unique_ptr<JsonNode> document = json(R"([1,2])");
    std::unique_ptr<JsonArray> patch =
        array(R"([{"op":"add","path":"/-","value":3},{"op":"replace","path":"","value":[9,{"k":[]}]},{"op":"remove","path":"/1/k"}])");
    EXPECT_TRUE(apply(document.get(), patch.get()).ok);
    EXPECT_EQ(compactJson(document.get()), R"([9,{}])");
    EXPECT_TRUE(applyJsonPatch(document.get(), nullptr));
}

// --- paths ---

TEST(JsonPathTest, LookupWalksKeysAndIndices) {
    std::unique_ptr<JsonNode> root = json(R"({"a":[{"b":1},{"":2}],"":{"c":3},"x/y":{"~":4}})");
    EXPECT_EQ(jsonPathLookup(root.get(), ""), root.get());
    EXPECT_EQ(compactJson(jsonPathLookup(root.get(), "/")), R"({"c":3})");
    EXPECT_EQ(compactJson(jsonPathLookup(root.get(), "//c")), "3");
    EXPECT_EQ(compactJson(jsonPathLookup(root.get(), "/a/0/b")), "1");
    EXPECT_EQ(compactJson(jsonPathLookup(root.get(), "/a/1/")), "2");
    EXPECT_EQ(compactJson(jsonPathLookup(root.get(), "/x~1y/~0")), "4");
    EXPECT_EQ(jsonPathLookup(root.get(), "/a/2"), nullptr);
    EXPECT_EQ(jsonPathLookup(root.get(), "/a/00"), nullptr);
    EXPECT_EQ(jsonPathLookup(root.get(), "/a/0/b/c"), nullptr);
    EXPECT_EQ(jsonPathLookup(root.get(), "/missing/0"), nullptr);
    int errors = errorsDuring([&] { EXPECT_EQ(jsonPathLookup(root.get(), "a"), nullptr); });
    EXPECT_EQ(errors, 1);
    errors = errorsDuring([&] { EXPECT_EQ(jsonPathLookup(root.get(), "/x~1y/~2"), nullptr); });
    EXPECT_EQ(errors, 1);
}

TEST(JsonPathTest, ParentAndLastSegment) {
    std::unique_ptr<JsonNode> root = json(R"({"a":{"b~/":[1]}})");
    String last;
    EXPECT_EQ(jsonPathParent(root.get(), "/a/b~0~1/0", last), jsonPathLookup(root.get(), "/a/b~0~1"));
    EXPECT_EQ(last, String("0"));
    EXPECT_EQ(jsonPathParent(root.get(), "/a", last), root.get());
    EXPECT_EQ(last, String("a"));
    EXPECT_EQ(jsonPathParent(root.get(), "", last), nullptr);
    EXPECT_EQ(jsonPathParent(root.get(), "/x/y", last), nullptr);
}

TEST(JsonPathTest, SegmentsAndIndices) {
    EXPECT_EQ(escapeJsonPathSegment("a/b~c"), String("a~1b~0c"));
    EXPECT_EQ(escapeJsonPathSegment("~1"), String("~01"));
    EXPECT_EQ(jsonChildPath(String("/a"), "x/y"), String("/a/x~1y"));
    EXPECT_EQ(jsonChildPath(String(""), 12), String("/12"));

    struct IndexCase {
        const char* segment;
        int index;
    };
    const IndexCase cases[] = {{"0", 0}, {"7", 7}, {"10", 10}, {"2147483647", 2147483647}, {"2147483648", -1},
                               {"", -1}, {"00", -1}, {"01", -1}, {"-1", -1}, {"+1", -1}, {"1a", -1}, {" 1", -1}, {"-", -1}};
    for (const IndexCase& c : cases) {
        EXPECT_EQ(jsonPathIndex(c.segment), c.index) << c.segment;
    }

    EXPECT_TRUE(isJsonPathInside(String("/a/b"), String("/a")));
    EXPECT_TRUE(isJsonPathInside(String("/a"), String("")));
    EXPECT_FALSE(isJsonPathInside(String("/ab"), String("/a")));
    EXPECT_FALSE(isJsonPathInside(String("/a"), String("/a")));
}

} // namespace
} // namespace ql
