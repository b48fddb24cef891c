#include "net/CommandMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "net/MessageFactory.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

std::unique_ptr<RewardEntry> reward(int32_t type, int32_t value, int32_t extra) {
    return std::make_unique<RewardEntry>(type, value, nullptr, extra);
}

std::vector<char> bodyOf(Message& message) {
    message.stream().reset();
    message.encode();
    return std::vector<char>(message.stream().getData(), message.stream().getData() + message.stream().getLength());
}

// A reply with two options (the second with every optional reward) and one extra reward.
std::unique_ptr<Message24123, MessageDeleter> sampleReply() {
    auto reply = makeMessage<Message24123>(77);
    auto first = std::make_unique<RewardOption>();
    first->a = 1;
    first->b = -2;
    first->c = 300;
    first->main = reward(14, 25, 0);
    reply->options.push_back(std::move(first));
    auto second = std::make_unique<RewardOption>();
    second->flag = true;
    second->main = reward(3, 1, 9);
    second->second = reward(4, 2, 0);
    second->third = reward(5, 3, 0);
    second->fourth = reward(6, 4, 1);
    reply->options.push_back(std::move(second));
    reply->extraB = reward(7, 500, 2);
    return reply;
}

void expectReward(const std::unique_ptr<RewardEntry>& entry, int32_t type, int32_t value, int32_t extra) {
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, type);
    EXPECT_EQ(entry->value, value);
    EXPECT_EQ(entry->extra, extra);
}

TEST(RequestReplyMessage, RoundTripsThroughTheFactoryWithAbsentAndPresentRewards) {
    auto reply = sampleReply();
    const std::vector<char> body = bodyOf(*reply);
    MessagePtr decoded = MessageFactory().createMessage(Message24123::kType);
    ASSERT_NE(decoded, nullptr);
    decoded->setBody(body.data(), static_cast<int32_t>(body.size()));
    ASSERT_TRUE(decoded->decode());
    auto& got = static_cast<Message24123&>(*decoded);
    EXPECT_EQ(got.requestId, 77);
    ASSERT_EQ(got.options.size(), 2u);
    const RewardOption& a = *got.options[0];
    EXPECT_EQ(a.a, 1);
    EXPECT_EQ(a.b, -2);
    EXPECT_EQ(a.c, 300);
    EXPECT_FALSE(a.flag);
    expectReward(a.main, 14, 25, 0);
    EXPECT_EQ(a.second, nullptr);
    EXPECT_EQ(a.fourth, nullptr);
    const RewardOption& b = *got.options[1];
    EXPECT_TRUE(b.flag);
    expectReward(b.main, 3, 1, 9);
    expectReward(b.second, 4, 2, 0);
    expectReward(b.third, 5, 3, 0);
    expectReward(b.fourth, 6, 4, 1);
    EXPECT_EQ(got.extraA, nullptr);
    expectReward(got.extraB, 7, 500, 2);
    EXPECT_EQ(bodyOf(got), body);

    got.clear();
    EXPECT_EQ(got.requestId, 0);
    EXPECT_TRUE(got.options.empty());
    EXPECT_EQ(got.extraB, nullptr);
}

TEST(RequestReplyMessage, AnEmptyReplyIsItsIdACountAndOneByteOfTwoFlags) {
    auto reply = makeMessage<Message24123>(5);
    const std::vector<char> body = bodyOf(*reply);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0], 5);
    EXPECT_EQ(body[1], 0);
    EXPECT_EQ(body[2], 0);
}

TEST(RequestReplyMessage, EveryShortenedBodyAndAnImpossibleCountIsRefusedWhole) {
    auto reply = sampleReply();
    const std::vector<char> body = bodyOf(*reply);
    for (size_t n = 0; n < body.size(); ++n) {
        Message24123 cut;
        cut.setBody(body.data(), static_cast<int32_t>(n));
        EXPECT_FALSE(cut.decode()) << n;
        EXPECT_TRUE(cut.options.empty()) << n;
        EXPECT_EQ(cut.extraA, nullptr) << n;
        EXPECT_EQ(cut.extraB, nullptr) << n;
    }
    for (int32_t count : {-1, Message24123::kMaxOptions + 1, 2000000000}) {
        Message24123 liar;
        liar.stream().writeVarInt(1);
        liar.stream().writeVarInt(count);
        const std::vector<char> bytes(liar.stream().getData(), liar.stream().getData() + liar.stream().getLength());
        Message24123 target;
        target.setBody(bytes.data(), static_cast<int32_t>(bytes.size()));
        test::errorsDuring([&] { EXPECT_FALSE(target.decode()) << count; });
        EXPECT_TRUE(target.options.empty());
    }
}

TEST(RequestReplyMessage, TheManagerKeepsAReplyOnlyForTheRequestThatWaitsForIt) {
    MessageManager manager;
    EXPECT_TRUE(manager.addPendingRequest(77));
    EXPECT_TRUE(manager.addPendingRequest(77)); // once per id
    EXPECT_EQ(manager.pendingRequests().size(), 1u);
    EXPECT_EQ(manager.takeRequestReply(77), nullptr); // nothing has arrived yet
    EXPECT_EQ(manager.findReply(77), nullptr);

    auto stranger = makeMessage<Message24123>(78);
    EXPECT_FALSE(manager.onRequestReply(stranger));
    EXPECT_NE(stranger, nullptr); // left to the caller, who drops it

    auto reply = sampleReply();
    EXPECT_TRUE(manager.onRequestReply(reply));
    EXPECT_EQ(reply, nullptr);
    auto second = makeMessage<Message24123>(77);
    EXPECT_FALSE(manager.onRequestReply(second)); // the record already holds its reply
    // Looking at the reply leaves it with its record; taking it removes both.
    ASSERT_NE(manager.findReply(77), nullptr);
    EXPECT_EQ(manager.findReply(77)->options.size(), 2u);
    EXPECT_EQ(manager.findReply(78), nullptr);
    EXPECT_EQ(manager.pendingRequests().size(), 1u);

    auto taken = manager.takeRequestReply(77);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->options.size(), 2u);
    EXPECT_TRUE(manager.pendingRequests().empty());
    EXPECT_EQ(manager.takeRequestReply(77), nullptr);
    EXPECT_EQ(manager.findReply(77), nullptr);

    for (int32_t id = 0; id < static_cast<int32_t>(MessageManager::kMaxPendingRequests); ++id) {
        ASSERT_TRUE(manager.addPendingRequest(id));
    }
    test::errorsDuring([&] { EXPECT_FALSE(manager.addPendingRequest(-5)); });
}

} // namespace
} // namespace ql
