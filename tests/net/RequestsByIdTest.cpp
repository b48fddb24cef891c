/*
 * Checks how MessageManager keeps its requests by id: which calls send something, when an entry
 * holds a reply and when it goes away. One test talks to a PeerServer over a real connection and
 * pumps the incoming queue by hand through deliverReplies; the others use a manager without a
 * connection, or plain messages, and need no waiting. findEntryById answers null both for an
 * unknown id and for an entry still without its reply, so pendingRequests is what tells these two
 * apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "LogCapture.h"
#include "PeerServer.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

using Clock = std::chrono::steady_clock;

// Polls about once a millisecond. The call after the loop gives a condition that came true during
// the last sleep one more chance, so done runs at least once even with a timeout of 0.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// What the session does with a received 24123: the entry of its id keeps it, anything else is dropped.
void deliverReplies(ServerConnection& connection, MessageManager& manager, int& dropped) {
    MessagePtr message;
    while (connection.popIncoming(message)) {
        if (message->messageType() != Message24123::kType) {
            continue;
        }
        // The cast relies on the type check above. reply owns the message from here on, so
        // whatever the manager leaves in it is freed at the end of the pass.
        std::unique_ptr<Message24123, MessageDeleter> reply(static_cast<Message24123*>(message.release()));
        if (!manager.onRequestReply(reply)) {
            ++dropped;
        }
    }
}

TEST(RequestsByIdTest, OneRequestPerIdUntilForcedAgainstThePeer) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.port = peer.start();
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    // connect just starts the attempt; the requests below need the finished handshake to be sent.
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    MessageManager manager(&connection);
    int dropped = 0;

    EXPECT_TRUE(manager.requestById(2, false));
    EXPECT_FALSE(manager.requestById(2, false)) << "the entry exists: nothing is sent";
    EXPECT_TRUE(manager.requestById(1, false));
    ASSERT_TRUE(waitUntil([&] {
        deliverReplies(connection, manager, dropped);
        return manager.findEntryById(2) != nullptr && manager.findEntryById(1) != nullptr;
    }));
    // The two ids are answered with different numbers of options, three for 2 and two for 1, so a
    // reply filed under the wrong id would show here.
    EXPECT_EQ(manager.findEntryById(2)->options.size(), 3u);
    EXPECT_EQ(manager.findEntryById(2)->options[0]->a, 20);
    EXPECT_EQ(manager.findEntryById(1)->options.size(), 2u);
    ASSERT_EQ(manager.pendingRequests().size(), 2u);
    EXPECT_EQ(manager.pendingRequests()[0].requestId, 2) << "entries in the order of their first request";
    EXPECT_EQ(manager.findEntryById(3), nullptr);

    // A forced request drops the held reply at once; the new one takes its place when it arrives.
    EXPECT_TRUE(manager.requestById(2, true));
    EXPECT_EQ(manager.findEntryById(2), nullptr);
    EXPECT_NE(manager.findEntryById(1), nullptr) << "other ids keep theirs";
    ASSERT_EQ(manager.pendingRequests().size(), 2u);
    EXPECT_EQ(manager.pendingRequests()[1].requestId, 2) << "the new entry is appended";
    ASSERT_TRUE(waitUntil([&] {
        deliverReplies(connection, manager, dropped);
        return manager.findEntryById(2) != nullptr;
    }));
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.requestsById.size() == 3; }, 2000));
    // Four calls were made but three requests arrive: the second call for 2 found its entry and
    // left no trace on the wire.
    EXPECT_EQ(peer.stats().requestsById, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(manager.requestsByIdSent(), 3);
}

// Options at their defaults are as small as an option gets: the reply still reads back whole.
TEST(RequestsByIdTest, RepliesOfSmallestOptionsReadBack) {
    for (int count : {0, 1, 3, 8}) {
        auto reply = makeMessage<Message24123>(5);
        for (int n = 0; n < count; ++n) {
            reply->options.push_back(std::make_unique<RewardOption>());
        }
        reply->encode();
        auto read = makeMessage<Message24123>();
        read->setBody(reply->stream().getData(), reply->stream().getLength());
        ASSERT_TRUE(read->decode()) << count;
        EXPECT_EQ(read->requestId, 5);
        EXPECT_EQ(read->options.size(), static_cast<size_t>(count));
        // Ending exactly at the length shows that decode consumed what encode wrote; a field read
        // with the wrong width could still give the right option count.
        EXPECT_EQ(read->stream().getPosition(), read->stream().getLength());
    }
}

TEST(RequestsByIdTest, WithoutAConnectionTheEntryWaitsAndTheListIsBounded) {
    MessageManager manager(nullptr);
    EXPECT_FALSE(manager.requestById(7, false)) << "nothing could be sent";
    EXPECT_EQ(manager.pendingRequests().size(), 1u) << "the entry waits for a later forced request";
    EXPECT_FALSE(manager.requestById(7, false));
    EXPECT_EQ(manager.findEntryById(7), nullptr);
    // Ids from 100 on do not collide with 7, so each call adds one entry until the list is full,
    // with 7 among them.
    for (int32_t id = 100; manager.pendingRequests().size() < MessageManager::kMaxPendingRequests; ++id) {
        manager.requestById(id, false);
    }
    // sent starts as true so that the check fails if the call never ran. The id -1 is new, so its
    // refusal comes from the full list and not from an existing entry.
    bool sent = true;
    test::errorsDuring([&] { sent = manager.requestById(-1, false); });
    EXPECT_FALSE(sent);
    EXPECT_EQ(manager.pendingRequests().size(), MessageManager::kMaxPendingRequests);
}

// A dropped entry takes its reply with it; the id may then be asked for anew, other ids keep theirs.
TEST(RequestsByIdTest, ADroppedEntryGoesWithItsReplyAndCanBeAskedForAgain) {
    MessageManager manager(nullptr);
    manager.requestById(4, false);
    manager.requestById(5, false);
    // The request for 4 was never sent, yet its entry exists, and that is enough for the manager
    // to take the reply.
    auto reply = makeMessage<Message24123>(4);
    ASSERT_TRUE(manager.onRequestReply(reply));
    ASSERT_NE(manager.findEntryById(4), nullptr);
    EXPECT_TRUE(manager.dropEntryById(4));
    EXPECT_EQ(manager.findEntryById(4), nullptr);
    EXPECT_FALSE(manager.dropEntryById(4)) << "no entry left";
    ASSERT_EQ(manager.pendingRequests().size(), 1u);
    EXPECT_EQ(manager.pendingRequests()[0].requestId, 5);
    manager.requestById(4, false);
    EXPECT_EQ(manager.pendingRequests().size(), 2u) << "the id waits again";
}

} // namespace
} // namespace ql
