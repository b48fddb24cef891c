// Large documents are read into one block of document memory. These tests hold the tree to the rules of
// every other tree: nodes taken out outlive the document, and a document can be changed like any tree.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "JsonTestText.h"

namespace ql {
namespace {

// A document large enough to be read into document memory, ending in the given members.
std::string largeDocument(const std::string& members) {
    std::string text = "{\"pad\":[";
    for (int i = 0; i < 3000; ++i) {
        text.append(i > 0 ? ",\"padding text\"" : "\"padding text\"");
    }
    text.append("],").append(members).append("}");
    return text;
}

std::unique_ptr<JsonObject> parseLarge(const std::string& members) {
    const std::string text = largeDocument(members);
    return std::unique_ptr<JsonObject>(static_cast<JsonObject*>(parseJsonBytes(text.data(), text.size())));
}

const char* const kMembers =
    R"("obj":{"a":1,"b":"a text longer than a few bytes","c":[1,2.5,true,null]},)"
    R"("arr":[{"x":1},[2,3],"s",{"deep":{"er":[{"est":"value of the deepest member"}]}}])";

TEST(JsonDocumentMemoryTest, NodesTakenOutOutliveTheirDocument) {
    struct Case {
        const char* what;
        JsonNode* (*take)(JsonObject& root);
        const char* expected;
    };
    const Case cases[] = {
        {"object member by key", [](JsonObject& root) { return root.remove("obj"); },
         R"({"a":1,"b":"a text longer than a few bytes","c":[1,2.5,true,null]})"},
        {"object member by node",
         [](JsonObject& root) -> JsonNode* {
             JsonNode* node = root.getObject("obj")->find("c");
             return root.getObject("obj")->remove(node) ? node : nullptr;
         },
         "[1,2.5,true,null]"},
        {"array element", [](JsonObject& root) { return root.getArray("arr")->removeAt(3); },
         R"({"deep":{"er":[{"est":"value of the deepest member"}]}})"},
        {"scalar", [](JsonObject& root) { return root.getObject("obj")->remove("b"); },
         R"("a text longer than a few bytes")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<JsonObject> root = parseLarge(kMembers);
        ASSERT_NE(root, nullptr);
        std::unique_ptr<JsonNode> taken(c.take(*root));
        ASSERT_NE(taken, nullptr);
        EXPECT_FALSE(taken->hasOwner());
        root.reset();
        EXPECT_EQ(compactJson(taken.get()), c.expected);
        // It can join another tree, which then owns it.
        JsonObject holder;
        holder.add("kept", taken.release());
        EXPECT_EQ(compactJson(holder.find("kept")), c.expected);
    }
}

TEST(JsonDocumentMemoryTest, TakenNodesAndTheirDocumentGoInAnyOrder) {
    std::unique_ptr<JsonObject> root = parseLarge(kMembers);
    ASSERT_NE(root, nullptr);
    std::unique_ptr<JsonNode> deep(root->getArray("arr")->getObject(3)->remove("deep"));
    std::unique_ptr<JsonNode> inner(deep->asObject()->getArray("er")->removeAt(0));
    std::unique_ptr<JsonNode> array(root->remove("arr"));
    deep.reset();
    root.reset();
    EXPECT_EQ(compactJson(array.get()), R"([{"x":1},[2,3],"s",{}])");
    array.reset();
    EXPECT_EQ(compactJson(inner.get()), R"({"est":"value of the deepest member"})");

    // Taken out and put back into the same document, then the document deleted.
    root = parseLarge(kMembers);
    JsonNode* obj = root->remove("obj");
    root->getArray("arr")->add(obj);
    root.reset();
}

TEST(JsonDocumentMemoryTest, DocumentsChangeLikeAnyTree) {
    std::unique_ptr<JsonObject> root = parseLarge(kMembers);
    ASSERT_NE(root, nullptr);
    JsonObject* obj = root->getObject("obj");
    JsonArray* arr = root->getArray("arr");
    obj->addInt("d", 4);                         // grows the member storage
    obj->setString("a", "now a text, not a number"); // replaces a node of another kind
    obj->setString("b", "changed in place");
    obj->getArray("c")->clear();
    obj->getArray("c")->addBool(false);
    EXPECT_TRUE(arr->insertAt(0, new JsonNumber(0)));
    arr->getArray(2)->addInt(4);
    obj->replaceNode("d", new JsonNull());
    std::unique_ptr<JsonNode> moved(arr->removeAt(1));
    arr->add(moved.release());
    EXPECT_TRUE(root->deleteMember("pad"));
    EXPECT_EQ(compactJson(root.get()),
              R"({"obj":{"b":"changed in place","c":[false],"d":null,"a":"now a text, not a number"},)"
              R"("arr":[0,[2,3,4],"s",{"deep":{"er":[{"est":"value of the deepest member"}]}},{"x":1}]})");
    std::unique_ptr<JsonNode> copy(root->clone());
    root.reset();
    EXPECT_EQ(compactJson(copy.get()),
              R"({"obj":{"b":"changed in place","c":[false],"d":null,"a":"now a text, not a number"},)"
              R"("arr":[0,[2,3,4],"s",{"deep":{"er":[{"est":"value of the deepest member"}]}},{"x":1}]})");
}

TEST(JsonDocumentMemoryTest, TakenNodesAreDeletedOnOtherThreads) {
    std::string members;
    for (int i = 0; i < 64; ++i) {
        members.append(i > 0 ? "," : "").append("\"m").append(std::to_string(i)).append("\":{\"v\":[").append(std::to_string(i)).append("]}");
    }
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<JsonObject> root = parseLarge(members);
        ASSERT_NE(root, nullptr);
        std::vector<std::unique_ptr<JsonNode>> taken;
        for (int i = 0; i < 64; ++i) {
            taken.emplace_back(root->remove(("m" + std::to_string(i)).c_str()));
        }
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&taken, t] {
                for (int i = t; i < 64; i += 4) {
                    taken[static_cast<size_t>(i)].reset();
                }
            });
        }
        root.reset();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

TEST(JsonDocumentMemoryTest, LargeTextsThatFailGiveNothing) {
    const std::string text = largeDocument(kMembers);
    const char* const breaks[] = {"\"arr\":[", "\"est\":", "\"c\":[1,"};
    for (const char* cut : breaks) {
        SCOPED_TRACE(cut);
        const std::string broken = text.substr(0, text.find(cut) + std::string(cut).size()) + "}";
        JsonQuietErrorsScope quiet;
        EXPECT_EQ(parseJsonBytes(broken.data(), broken.size()), nullptr);
        EXPECT_EQ(parseJsonStrict(broken.data(), broken.size()), nullptr);
    }
    // Trailing bytes refuse a strict read after the tree was made.
    const std::string trailing = text + " x";
    EXPECT_EQ(parseJsonStrict(trailing.data(), trailing.size()), nullptr);
}

} // namespace
} // namespace ql
