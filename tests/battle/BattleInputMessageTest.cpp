/*
 * Encodes battle input messages into a bit stream and decodes them again to check the body in both
 * directions. encodeBody writes the header fields and then commands from the front of the queue,
 * removes those it wrote and returns their number. After a stream reset, decodeBody fills a second
 * message from the same bits. Because encoding empties the queue, a test that compares whole
 * commands keeps its own copy.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "battle/BattleInputMessage.h"
#include "core/BitStream.h"

// The battle input message body: field layout, the 31-command cap with the rest kept queued, clamps, and
// a reader that stops cleanly on short input.

namespace ql::test {
namespace {

// The coordinates follow from the tick, so commands of different ticks differ in position too:
// tick 10 gives (1190, -290), tick 13 gives (1187, -287).
BattleInputCommand command(int32_t tick, int32_t kind) {
    BattleInputCommand c;
    c.tick = tick;
    c.kind = kind;
    c.x = 1200 - tick;
    c.y = -300 + tick;
    return c;
}

TEST(BattleInputMessageTest, AnEmptyMessageIsSeventyTwoBits) {
    BattleInputMessage message;
    message.sequence = 8000;
    BitStream stream(68);
    EXPECT_EQ(message.encodeBody(stream), 0);
    EXPECT_EQ(stream.getLength(), 10u); // 14 + 10 + 13 + 30 + 5 bits
    // The sequence wraps after 8000 and not at a power of two: 8000 is followed by 0.
    EXPECT_EQ(BattleInputMessage::nextSequence(8000), 0);
    EXPECT_EQ(BattleInputMessage::nextSequence(0), 1);
}

TEST(BattleInputMessageTest, CommandsOfEveryShapeRoundTrip) {
    BattleInputMessage message;
    message.snapshotTick = 4321;
    message.latency = 87;
    message.sequence = 17;
    message.probeCounter = 1022;
    BattleInputCommand plain = command(10, 1);
    BattleInputCommand reaction = command(11, BattleInputCommand::kKindReaction);
    reaction.reactionId = 5;
    BattleInputCommand choice = command(12, BattleInputCommand::kKindChoice);
    choice.choice = 200;
    BattleInputCommand placement = command(13, BattleInputCommand::kKindPlacement);
    placement.value1 = 3;
    placement.value2 = 270;
    BattleInputCommand aimed = command(14, 2);
    aimed.flagB = true;
    aimed.hasRow = true;
    aimed.row = 1000042;
    // flagB does not imply a row. hasRow travels apart from it, and both combinations must come
    // back equal.
    BattleInputCommand aimedWithoutRow = command(15, 2);
    aimedWithoutRow.flagB = aimedWithoutRow.flagC = true;
    const BattleInputCommand all[] = {plain, reaction, choice, placement, aimed, aimedWithoutRow};
    for (const BattleInputCommand& c : all) {
        message.commands.push_back(c);
    }
    BitStream stream(68);
    EXPECT_EQ(message.encodeBody(stream), 6);
    EXPECT_TRUE(message.commands.empty());
    // The stream is output and input in turn; without the reset, decodeBody would start behind the
    // last written bit.
    stream.reset();
    BattleInputMessage read;
    ASSERT_TRUE(read.decodeBody(stream));
    EXPECT_EQ(read.snapshotTick, 4321);
    EXPECT_EQ(read.latency, 87);
    EXPECT_EQ(read.sequence, 17);
    EXPECT_EQ(read.probeCounter, 1022);
    ASSERT_EQ(read.commands.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(read.commands[i], all[i]) << i;
    }
}

TEST(BattleInputMessageTest, AtMostThirtyOneCommandsTravelAndTheRestStayQueued) {
    BattleInputMessage message;
    for (int32_t i = 0; i < 40; ++i) {
        message.commands.push_back(command(i, 1));
    }
    BitStream first(68);
    EXPECT_EQ(message.encodeBody(first), 31);
    // Ticks 0 to 30 have left the queue, and ticks 31 to 39 wait for the next message.
    ASSERT_EQ(message.commands.size(), 9u);
    EXPECT_EQ(message.commands.front().tick, 31); // the oldest unsent command is next
    first.reset();
    BattleInputMessage read;
    ASSERT_TRUE(read.decodeBody(first));
    ASSERT_EQ(read.commands.size(), 31u);
    EXPECT_EQ(read.commands.back().tick, 30);
    BitStream second(68);
    EXPECT_EQ(message.encodeBody(second), 9);
    EXPECT_TRUE(message.commands.empty());
}

TEST(BattleInputMessageTest, OutOfRangeValuesAreClampedAndReported) {
    BattleInputMessage message;
    message.snapshotTick = 99999;
    message.latency = -5;
    BattleInputCommand c = command(40000, BattleInputCommand::kKindPlacement);
    c.x = -99999;
    c.value1 = 512;
    message.commands.push_back(c);
    BitStream stream(68);
    // Only the value1 clamp is reported. The snapshot tick, the latency, and the command's tick
    // and x are brought into range without an error.
    const int errors = errorsDuring([&] { message.encodeBody(stream); });
    EXPECT_EQ(errors, 1); // value 1 above 511
    stream.reset();
    BattleInputMessage read;
    ASSERT_TRUE(read.decodeBody(stream));
    EXPECT_EQ(read.snapshotTick, 16383);
    EXPECT_EQ(read.latency, 0);
    ASSERT_EQ(read.commands.size(), 1u);
    EXPECT_EQ(read.commands[0].tick, 32767);
    EXPECT_EQ(read.commands[0].x, -32767);
    EXPECT_EQ(read.commands[0].value1, 511);
}

TEST(BattleInputMessageTest, ATruncatedBodyFailsWithoutReadingPastItsEnd) {
    BattleInputMessage message;
    for (int32_t i = 0; i < 5; ++i) {
        message.commands.push_back(command(i, BattleInputCommand::kKindChoice));
    }
    BitStream full(68);
    message.encodeBody(full);
    const size_t length = full.getLength();
    // The cuts end one byte short of the full body, so a single missing byte must already make
    // decodeBody return false. Commands read before the cut may remain in the message, so the
    // result has to be checked before they are used.
    for (size_t cut = 0; cut < length; ++cut) {
        BitStream shortStream(full.getBuffer(), cut);
        BattleInputMessage read;
        EXPECT_FALSE(read.decodeBody(shortStream)) << cut;
        EXPECT_LE(read.commands.size(), 5u);
    }
}

} // namespace
} // namespace ql::test
