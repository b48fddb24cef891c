#include "net/BattleInputMessage.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(BattleInputMessageTest, EmptyBatchIsSeventyTwoBits) {
    Message10555 message;
    message.value1 = 16383;
    message.probeId = 1023;
    message.encode();
    EXPECT_EQ(message.stream().getLength(), 9);
    Message10555 read;
    read.setBody(message.stream().getData(), 9);
    ASSERT_TRUE(read.decode());
    EXPECT_EQ(read.value1, 16383);
    EXPECT_EQ(read.probeId, 1023);
    EXPECT_TRUE(read.inputs.empty());
}

TEST(BattleInputMessageTest, InputsRoundTripWithClampsAndVariableWidths) {
    struct Case {
        BattleInput in;
        BattleInput out; // what is read back
    };
    BattleInput basic;
    basic.value = 12;
    basic.kind = 3;
    basic.x = -5;
    basic.y = 40000; // clamped to 32767
    basic.flagB = true;
    BattleInput basicOut = basic;
    basicOut.y = 32767;
    BattleInput zero;
    zero.kind = 11;
    zero.variable = 0;
    BattleInput wide = zero;
    wide.variable = 300; // clamped to 255: width field 7, eight bits
    BattleInput wideOut = wide;
    wideOut.variable = 255;
    BattleInput extra;
    extra.kind = 15;
    extra.extraA = 511;
    extra.extraB = 3;
    extra.hasRow = true;
    extra.rowPresent = true;
    extra.row = 29 * 1'000'000 + 1234;
    BattleInput extraOut = extra;
    extraOut.row = 1234;
    BattleInput small;
    small.kind = 9;
    small.small = 5;
    small.hasRow = true; // row flag without a row
    const Case cases[] = {{basic, basicOut}, {zero, zero}, {wide, wideOut}, {extra, extraOut}, {small, small}};
    Message10555 message;
    for (const Case& c : cases) {
        message.addInput(c.in);
    }
    message.encode();
    Message10555 read;
    read.setBody(message.stream().getData(), message.stream().getLength());
    ASSERT_TRUE(read.decode());
    ASSERT_EQ(read.inputs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const BattleInput& got = read.inputs[i];
        const BattleInput& want = cases[i].out;
        EXPECT_EQ(got.value, want.value) << i;
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.x, want.x) << i;
        EXPECT_EQ(got.y, want.y) << i;
        EXPECT_EQ(got.flagB, want.flagB) << i;
        EXPECT_EQ(got.variable, want.variable) << i;
        EXPECT_EQ(got.extraA, want.extraA) << i;
        EXPECT_EQ(got.extraB, want.extraB) << i;
        EXPECT_EQ(got.small, want.small) << i;
        EXPECT_EQ(got.rowPresent, want.rowPresent) << i;
        EXPECT_EQ(got.row, want.row) << i;
    }
}

TEST(BattleInputMessageTest, AtMostThirtyOneInputsTravelAndShortBodiesFail) {
    Message10555 message;
    for (int i = 0; i < 40; ++i) {
        BattleInput input;
        input.value = i;
        message.addInput(input);
    }
    message.encode();
    Message10555 read;
    read.setBody(message.stream().getData(), message.stream().getLength());
    ASSERT_TRUE(read.decode());
    EXPECT_EQ(read.inputs.size(), 31u);
    EXPECT_EQ(read.inputs.back().value, 30);
    Message10555 cut;
    cut.setBody(message.stream().getData(), 20);
    EXPECT_FALSE(cut.decode());
}

} // namespace
} // namespace ql
