// A large document's containers that hold only numbers, booleans and nulls are deleted without visiting
// those children. Whatever is put into such a container afterwards must still be deleted with it: each case
// below puts a node that owns memory into one, and the sanitizer build's leak check fails the test if that
// node outlives the document.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "core/Task.h"

namespace ql {
namespace {

std::unique_ptr<JsonObject> parseLargeWith(const std::string& members) {
    std::string text = "{\"pad\":[";
    for (int i = 0; i < 3000; ++i) {
        text.append(i > 0 ? ",\"padding text\"" : "\"padding text\"");
    }
    text.append("],").append(members).append("}");
    return std::unique_ptr<JsonObject>(static_cast<JsonObject*>(parseJsonBytes(text.data(), text.size())));
}

constexpr const char* kLongText = "a text longer than the inline bytes";

TEST(JsonDocumentTeardownTest, NodesPutIntoScalarOnlyContainersGoWithTheDocument) {
    struct Case {
        const char* what;
        void (*change)(JsonObject& root);
        const char* expected; // the compact text of "nums" and "flags" afterwards
    };
    const Case cases[] = {
        {"array add", [](JsonObject& root) { root.getArray("nums")->addString(kLongText); },
         R"([1,2.5,true,null,"a text longer than the inline bytes"]{"a":1,"b":true,"c":null})"},
        {"array insert",
         [](JsonObject& root) {
             auto* inner = new JsonArray();
             inner->addString(kLongText);
             root.getArray("nums")->insertAt(1, inner);
         },
         R"([1,["a text longer than the inline bytes"],2.5,true,null]{"a":1,"b":true,"c":null})"},
        {"object add", [](JsonObject& root) { root.getObject("flags")->addString("d", kLongText); },
         R"([1,2.5,true,null]{"a":1,"b":true,"c":null,"d":"a text longer than the inline bytes"})"},
        {"object replace in place",
         [](JsonObject& root) { root.getObject("flags")->replaceNode("b", new JsonString(kLongText)); },
         R"([1,2.5,true,null]{"a":1,"b":"a text longer than the inline bytes","c":null})"},
        {"object member of another kind", [](JsonObject& root) { root.getObject("flags")->setString("a", kLongText); },
         R"([1,2.5,true,null]{"b":true,"c":null,"a":"a text longer than the inline bytes"})"},
        {"node taken from the same document",
         [](JsonObject& root) { root.getArray("nums")->add(root.remove("words")); },
         R"([1,2.5,true,null,["a text longer than the inline bytes"]]{"a":1,"b":true,"c":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<JsonObject> root = parseLargeWith(
            R"("nums":[1,2.5,true,null],"flags":{"a":1,"b":true,"c":null},"words":["a text longer than the inline bytes"])");
        ASSERT_NE(root, nullptr);
        c.change(*root);
        const std::string shown = std::string(JsonNode::toText(root->find("nums")).c_str()) +
                                  JsonNode::toText(root->find("flags")).c_str();
        EXPECT_EQ(shown, c.expected);
        root.reset();
    }
}

// A released document is freed by a task of the worker pool (the leak check fails if it is not); a null one
// queues nothing.
TEST(JsonDocumentTeardownTest, AReleasedDocumentIsFreedOnTheWorkerPool) {
    WorkerPool* pool = WorkerPool::getInstance();
    {
        WorkerPool::HeldWakeups held(pool);
        const int before = pool->queuedCount();
        releaseJsonDocument(static_cast<JsonNode*>(nullptr));
        EXPECT_EQ(pool->queuedCount(), before);
        releaseJsonDocument(parseLargeWith("\"s\":\"a text longer than the inline bytes\"").release());
        EXPECT_EQ(pool->queuedCount(), before + 1);
    }
    pool->runPendingTasks();
}

} // namespace
} // namespace ql
