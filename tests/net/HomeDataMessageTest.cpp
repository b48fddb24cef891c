/*
 * Checks that the home data message survives a round trip and that a damaged one leaves nothing
 * behind. A filled message is encoded to bytes, a factory-made one decodes them, and its parts
 * move into a third message whose encoding must equal the first. The same bytes, cut at several
 * lengths, must fail to decode. The last test covers message 24106, whose body is empty.
 */
#include "net/HomeDataMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/MessageFactory.h"
#include "TestSupport.h"

namespace ql {
namespace {

// Returns a copy, since richBody's message is destroyed when that function returns.
std::vector<char> bodyBytes(const Message& message) {
    const ByteStream& s = message.stream();
    return std::vector<char>(s.getData(), s.getData() + s.getLength());
}

class HomeDataMessageTest : public ::testing::Test {
protected:
    // Loaded once for the whole suite, before the first fixture test builds its context and player
    // state.
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }

    static std::vector<char> richBody() {
        Message24101 sent;
        sent.body().setContext(home_fixture::makeContext(1));
        sent.body().setPlayerState(home_fixture::makePlayerState(1));
        // Two different values, one of them negative, so that swapped fields or a lost sign would
        // show.
        sent.body().setHomeValue(7);
        sent.body().setExtraValue(-2);
        sent.encode();
        return bodyBytes(sent);
    }
};

TEST_F(HomeDataMessageTest, FactoryMadeMessageReadsTheBodyAndHandsOverItsParts) {
    const std::vector<char> bytes = richBody();
    MessagePtr created = MessageFactory(0).createMessage(Message24101::kType);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->serviceId(), 9);
    created->setBody(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(created->decode());
    // The cast is unchecked; it holds because the factory was asked for this very type.
    auto& received = static_cast<Message24101&>(*created);
    EXPECT_EQ(received.body().getHomeValue(), 7);
    EXPECT_EQ(received.body().getExtraValue(), -2);

    // Written again, the same bytes.
    Message24101 again;
    // Taking moves the parts out, so the byte comparison below covers exactly what decode had
    // built.
    again.body().setContext(received.takeContext());
    again.body().setPlayerState(received.takePlayerState());
    again.body().setHomeValue(7);
    again.body().setExtraValue(-2);
    again.encode();
    EXPECT_EQ(bodyBytes(again), bytes);
    // What was taken is no longer the message's.
    EXPECT_EQ(received.body().getContext(), nullptr);
    received.clear();
}

TEST_F(HomeDataMessageTest, TruncatedBodiesAreRefusedAndKeepNothing) {
    const std::vector<char> bytes = richBody();
    // More than 16 bytes keeps the five cuts distinct and short of the end: for 17 they would be
    // 0, 1, 5, 8 and 16.
    ASSERT_GT(bytes.size(), 16u);
    for (size_t cut : {size_t{0}, size_t{1}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        Message24101 received;
        received.setBody(bytes.data(), static_cast<int32_t>(cut));
        EXPECT_FALSE(received.decode()) << "cut at " << cut;
        // Even when just the final byte is missing, parts that were already read must not stay in
        // the message.
        EXPECT_EQ(received.body().getContext(), nullptr);
        EXPECT_EQ(received.body().getPlayerState(), nullptr);
    }
}

TEST(HomeDataMessage24106, EmptyBodyFromTheFactory) {
    MessagePtr created = MessageFactory(0).createMessage(Message24106::kType);
    ASSERT_NE(created, nullptr);
    // No body is ever set here, and decoding still succeeds, unlike the cut at 0 above.
    created->encode();
    EXPECT_EQ(created->stream().getLength(), 0);
    EXPECT_TRUE(created->decode());
}

} // namespace
} // namespace ql
