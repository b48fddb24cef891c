#include "app/PendingChangeRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PeerServer.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

TEST(PendingChangeRequest, AnswersApplyOrDropThePendingTexts) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.port = peer.start();
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connection.isConnected() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(connection.isConnected());
    MessageManager manager(&connection);
    MessageManager::setGlobal(&manager);

    const struct {
        int32_t answer;
        bool applied;
        bool stillPending;
    } cases[] = {
        {0, true, false}, {2, false, false}, {7, false, true}, // an unknown code changes nothing
    };
    for (const auto& c : cases) {
        PendingChangeRequest change;
        change.currentFirst = "old";
        ASSERT_TRUE(change.request(String("new"), String("second"), true));
        EXPECT_FALSE(change.request(String("other"), String("x"), true)); // one change at a time
        change.onAnswer(c.answer);
        EXPECT_EQ(change.currentFirst, String(c.applied ? "new" : "old")) << c.answer;
        EXPECT_EQ(change.hasPending(), c.stillPending) << c.answer;
    }
    // The log-in answer's text is the one the server holds: naming the pending change, that change was
    // made before the connection dropped; any other text is the current one, and nothing waits any more.
    const struct {
        bool pending; // "renamed" / "b" asked for before the log-in
        const char* loginText;
        const char* first;
        const char* second;
    } logins[] = {
        {true, "renamed", "renamed", "b"},
        {true, "something else", "something else", "kept"},
        {false, "held", "held", "kept"}, // a fresh log-in: the server's text is taken
        {false, "", "", "kept"},
    };
    for (const auto& c : logins) {
        SCOPED_TRACE(c.loginText);
        PendingChangeRequest change;
        change.currentFirst = "old";
        change.currentSecond = "kept";
        if (c.pending) {
            ASSERT_TRUE(change.request(String("renamed"), String("b"), false));
        }
        change.onLoginText(String(c.loginText));
        EXPECT_FALSE(change.hasPending());
        EXPECT_EQ(change.currentFirst, String(c.first));
        EXPECT_EQ(change.currentSecond, String(c.second));
        EXPECT_TRUE(change.request(String("next"), String("c"), false)) << "a new change can be asked for";
    }
    MessageManager::setGlobal(nullptr);

    PendingChangeRequest offline; // no connection: nothing pending
    EXPECT_FALSE(offline.request(String("a"), String("b"), false));
    EXPECT_FALSE(offline.hasPending());
}

} // namespace
} // namespace ql
