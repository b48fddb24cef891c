#include "net/ClientEvent.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

struct GlobalManager {
    MessageManager manager;
    GlobalManager() { MessageManager::setGlobal(&manager); }
    ~GlobalManager() { MessageManager::setGlobal(nullptr); }
};

TEST(ClientEventTest, ValidityNeedsAManagerANameAndParameters) {
    auto event = std::make_unique<ClientEvent>(String("shop_open"));
    EXPECT_FALSE(event->isValid()); // no message manager yet
    GlobalManager global;
    EXPECT_TRUE(event->isValid());
    ClientEvent unnamed;
    EXPECT_FALSE(unnamed.isValid());
    ClientEvent cleared(String("x"));
    cleared.clear();
    EXPECT_FALSE(cleared.isValid());
    // Valid but not connected: the message is built, handed over and dropped; the event is gone.
    EXPECT_FALSE(ClientEvent::send(event));
    EXPECT_EQ(event, nullptr);
    // Not valid: the event stays with the caller.
    auto invalid = std::make_unique<ClientEvent>();
    EXPECT_FALSE(ClientEvent::send(invalid));
    EXPECT_NE(invalid, nullptr);
}

TEST(ClientEventTest, ParametersKeepTheirOrderAndRoundTrip) {
    ClientEvent empty(String("e"));
    EXPECT_STREQ(empty.paramsText().c_str(), "{}");

    auto event = std::make_unique<ClientEvent>(String("link"));
    event->setParam("value", "abc");
    event->setInt("count", 3);
    const int errors = getErrorCount();
    event->setInt("count", 4); // reported, kept twice
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_STREQ(event->paramsText().c_str(), "{\"value\":\"abc\",\"count\":3,\"count\":4}");

    Message10110 message(std::move(event));
    message.encode();
    Message10110 read;
    read.setBody(message.stream().getData(), message.stream().getLength());
    ASSERT_TRUE(read.decode());
    ASSERT_NE(read.event, nullptr);
    EXPECT_STREQ(read.event->name.c_str(), "link");
    EXPECT_EQ(read.event->params->size(), 3);
    message.clear();
    EXPECT_EQ(message.event, nullptr);

    Message10110 notJson;
    ByteStream body(32);
    body.writeString("n");
    body.writeString("[1]");
    notJson.setBody(body.getData(), body.getLength());
    EXPECT_FALSE(notJson.decode());
}

TEST(ClientEventTest, BooleansReplacedParametersAndDecoding) {
    ClientEvent event(String("e"));
    event.setBool("on", true);
    EXPECT_STREQ(event.paramsText().c_str(), "{\"on\":true}");
    auto* replacement = new JsonObject();
    event.setParameters(replacement);
    EXPECT_EQ(event.getParameters(), replacement);
    EXPECT_STREQ(event.paramsText().c_str(), "{}");
    const int errors = getErrorCount();
    event.setParameters(nullptr); // reported, stored
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(event.getParameters(), nullptr);

    const struct {
        const char* name;
        const char* text; // null: none on the wire
        bool truncated;
        bool decoded;
        bool withParameters;
    } cases[] = {
        {"a", "{\"k\":1}", false, true, true},
        {"b", "[1]", false, true, false},   // not an object: null parameters
        {"c", nullptr, false, true, false},
        {"d", "{}", true, false, true},     // the stream ends inside the text: the event keeps its own
    };
    for (const auto& c : cases) {
        ByteStream body(64);
        body.writeString(c.name);
        if (c.text != nullptr) {
            body.writeString(c.text);
        } else {
            body.writeStringReference(nullptr);
        }
        ByteStream read(body.getData(), c.truncated ? body.getLength() - 1 : body.getLength());
        ClientEvent decoded;
        test::errorsDuring([&] { EXPECT_EQ(decoded.decode(read), c.decoded) << c.name; });
        EXPECT_EQ(decoded.getParameters() != nullptr, c.withParameters) << c.name;
        if (c.decoded) {
            EXPECT_STREQ(decoded.name.c_str(), c.name);
        }
    }
}

} // namespace
} // namespace ql
