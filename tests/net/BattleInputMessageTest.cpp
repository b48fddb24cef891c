/*
 * Encodes a Message10555, checks single header and input fields straight from the bits, then feeds
 * encoded bytes to another message and compares what comes back. bodyOf gives the body as plain
 * bytes and bitsAt reads a field at a bit offset in them, so a changed field width or order shows
 * here even when encode and decode still agree with each other. The round trips also fix what is
 * clamped, what is refused and how many inputs fit.
 */
#include "net/BattleInputMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/BitStream.h"
#include "core/ByteStream.h"
#include "net/MessageFactory.h"

namespace ql {
namespace {

// The stream is reset before encoding so the bytes are those of this encode alone. The result is a
// copy, because the stream belongs to the message.
std::vector<uint8_t> bodyOf(Message10555& message) {
    message.stream().reset();
    message.encode();
    const ByteStream& body = message.stream();
    const auto* data = reinterpret_cast<const uint8_t*>(body.getData());
    return std::vector<uint8_t>(data, data + body.getLength());
}

// The bits of one input after the 72 header bits, starting at its kind-specific part.
uint32_t bitsAt(const std::vector<uint8_t>& bytes, int skip, int n) {
    BitStream in(bytes.data(), bytes.size());
    in.readBits(skip > 32 ? 32 : skip);
    // One read returns at most 32 bits, so a longer skip goes in steps: 126 is skipped as 32, 32,
    // 32 and 30.
    for (int left = skip - 32; left > 0; left -= 32) {
        in.readBits(left > 32 ? 32 : left);
    }
    return in.readBits(n);
}

TEST(BattleInputMessageTest, AnEmptyBatchIsSeventyTwoBits) {
    Message10555 message;
    message.snapshotTick = 16383;
    message.latency = 1023;
    message.sequence = 8000;
    message.probeCounter = 1022;
    const std::vector<uint8_t> bytes = bodyOf(message);
    EXPECT_EQ(bytes.size(), 10u); // the bit block's length: the byte after the last written bit counts
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(bitsAt(bytes, 0, 14), 16383u);
    EXPECT_EQ(bitsAt(bytes, 24, 13), 8000u);
    EXPECT_EQ(bitsAt(bytes, 67, 5), 0u);
}

// width is the 3-bit field holding the number of value bits less one, and bits is the value after
// it. 5 is 101 in binary, three bits, so width is 2; 300 is clamped to 255, which takes eight bits
// and so width 7; -4 is clamped to 0.
struct VariableCase {
    int32_t choice;
    uint32_t width;
    uint32_t bits;
};

TEST(BattleInputMessageTest, TheVariableWidthValueOfKind11) {
    // Header 72 bits; input: tick 15, kind 4, x 16, y 16, three flags: 54 bits before the width field.
    const VariableCase cases[] = {{0, 0, 0}, {1, 0, 1}, {5, 2, 5}, {255, 7, 255}, {300, 7, 255}, {-4, 0, 0}};
    for (const VariableCase& c : cases) {
        Message10555 message;
        BattleInput input;
        input.kind = BattleInput::kKindChoice;
        input.choice = c.choice;
        message.addInput(input);
        const std::vector<uint8_t> bytes = bodyOf(message);
        EXPECT_EQ(bitsAt(bytes, 72 + 54, 3), c.width) << c.choice;
        EXPECT_EQ(bitsAt(bytes, 72 + 57, static_cast<int>(c.width) + 1), c.bits) << c.choice;
    }
}

TEST(BattleInputMessageTest, InputsRoundTripAndOutOfRangeValuesAreClamped) {
    Message10555 sent;
    sent.snapshotTick = 20000; // clamped to 16383
    sent.modeValue = 7;
    BattleInput a;
    a.tick = 321;
    a.kind = BattleInput::kKindPlacement;
    a.x = -40000; // clamped to -32767
    a.y = 12;
    a.value1 = 511;
    a.value2 = 3;
    a.flagB = true;
    a.hasRow = true;
    a.row = 16'000'042;
    BattleInput b;
    b.kind = BattleInput::kKindReaction;
    b.reactionId = 6;
    b.flagA = b.flagC = true;
    b.flagB = true;
    BattleInput c;
    c.kind = BattleInput::kKindChoice;
    c.choice = 77;
    sent.addInput(a);
    sent.addInput(b);
    sent.addInput(c);
    const std::vector<uint8_t> bytes = bodyOf(sent);

    const MessageFactory factory(0);
    MessagePtr created = factory.createMessage(Message10555::kType);
    ASSERT_NE(created, nullptr);
    auto& received = static_cast<Message10555&>(*created);
    received.setBody(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(received.decode());
    EXPECT_EQ(received.snapshotTick, 16383);
    EXPECT_EQ(received.modeValue, 7);
    a.x = -32767;
    a.row = 1'000'042; // only the row index travels; it comes back as the character's object id
    ASSERT_EQ(received.commands.size(), 3u);
    EXPECT_EQ(received.commands[0], a);
    EXPECT_EQ(received.commands[1], b);
    EXPECT_EQ(received.commands[2], c);

    // Cut short anywhere, the batch is refused whole.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Message10555 partial;
        partial.setBody(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(cut));
        EXPECT_FALSE(partial.decode()) << cut;
        EXPECT_TRUE(partial.commands.empty());
        // The 14-bit tick fits in the first two bytes, so with a later cut it could already be
        // read; a refused batch must still not keep it.
        EXPECT_EQ(partial.snapshotTick, 0);
    }
}

TEST(BattleInputMessageTest, AtMostThirtyOneInputsTravel) {
    Message10555 sent;
    for (int i = 0; i < 40; ++i) {
        BattleInput input;
        input.tick = i;
        sent.addInput(input);
    }
    const std::vector<uint8_t> bytes = bodyOf(sent);
    EXPECT_EQ(sent.commands.size(), 40u); // encoding leaves the message as it was
    Message10555 received;
    received.setBody(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(received.decode());
    // The count field has five bits, so 31 is the largest number it can hold. The first 31 inputs
    // go out, ticks 0 to 30, and the other nine are left out.
    ASSERT_EQ(received.commands.size(), 31u);
    EXPECT_EQ(received.commands.back().tick, 30);
}

} // namespace
} // namespace ql
