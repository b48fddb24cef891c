/*
 * Pins the battle random generator and the whole-degree integer trigonometry to exact results. The
 * generator is a single 32-bit state that a draw advances in place, so the tests compare the state
 * as well as the drawn values. Angles are whole degrees, and sines and cosines are scaled by 1024.
 * The shuffle draws from a state of the same kind and is checked by replaying its draws on a
 * second copy.
 */
#include "core/BattleRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace ql {
namespace {

TEST(BattleRandomTest, SequenceFromASeed) {
    // The sequence is part of every saved replay: it must never change.
    BattleRandom random(1);
    const int32_t states[] = {270369, 67601921, 1815334946, -792396775, -1481077510, 1926949577};
    const int32_t values[] = {369, 921, 946, 775, 510, 577};
    for (int i = 0; i < 6; ++i) {
        // The value is the remainder of the magnitude of the new state: -792396775 with a bound of
        // 1000 gives 775, not a negative number.
        EXPECT_EQ(random.next(1000), values[i]);
        EXPECT_EQ(random.state, states[i]);
    }
}

TEST(BattleRandomTest, ZeroStateBehavesAsMinusOne) {
    // Shifts and exclusive ors never lead away from 0, so a zero state is replaced by -1 before
    // the step and both end at 253983.
    int32_t zero = 0;
    int32_t minusOne = -1;
    EXPECT_EQ(BattleRandom::next(zero, 1000), BattleRandom::next(minusOne, 1000));
    EXPECT_EQ(zero, minusOne);
    EXPECT_EQ(zero, 253983);
}

TEST(BattleRandomTest, BoundsBelowOneDrawNothing) {
    BattleRandom random(12345);
    EXPECT_EQ(random.next(0), 0);
    EXPECT_EQ(random.next(-5), 0);
    EXPECT_EQ(random.state, 12345);
    EXPECT_EQ(random.next(1), 0);
    EXPECT_NE(random.state, 12345); // a bound of 1 still advances
    for (int i = 0; i < 1000; ++i) {
        const int32_t value = random.next(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
}

TEST(BattleRandomTest, FixedAtan2) {
    struct Case {
        int32_t x, y, degrees;
    };
    // The arguments are x, then y, the reverse of std::atan2. (1000, -1) points just short of 360
    // and must wrap to 0. INT_MIN has no positive counterpart in 32 bits, so plainly negating it
    // would overflow.
    const Case cases[] = {
        {0, 0, 0},      {1, 0, 0},     {0, 1, 90},   {-1, 0, 180},    {0, -1, 270},   {5, 5, 45},
        {-1, 1, 135},   {-1, -1, 225}, {1, -1, 315}, {1000, -1, 0},  {1, -1000, 270}, {-1000, 1, 180},
        {INT_MAX, INT_MAX, 45}, {INT_MIN, 0, 180}, {0, INT_MIN, 270},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedAtan2(c.x, c.y), c.degrees) << c.x << ", " << c.y;
    }
    // Within a degree of the true direction all the way round.
    for (int degrees = 0; degrees < 360; ++degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const int32_t x = static_cast<int32_t>(std::lround(10000 * std::cos(radians)));
        const int32_t y = static_cast<int32_t>(std::lround(10000 * std::sin(radians)));
        const int32_t got = fixedAtan2(x, y);
        ASSERT_GE(got, 0);
        ASSERT_LT(got, 360);
        ASSERT_LE(angleDifference(got, degrees), 1) << degrees;
    }
}

TEST(BattleRandomTest, AngleDifference) {
    EXPECT_EQ(angleDifference(10, 350), 20);
    EXPECT_EQ(angleDifference(350, 10), 20);
    EXPECT_EQ(angleDifference(0, 180), 180);
    EXPECT_EQ(angleDifference(180, 0), 180);
    // 725 wraps to 5 and -5 to 355, which are 10 apart across zero.
    EXPECT_EQ(angleDifference(725, -5), 10);
    const int32_t far = angleDifference(INT_MIN, INT_MAX);
    EXPECT_GE(far, 0);
    EXPECT_LE(far, 180);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(FixedTrigonometry, SineCosineAndRotationOfWholeDegrees) {
    struct Case {
        int32_t degrees;
        int32_t sin;
        int32_t cos;
    };
    // Values are rounded to the nearest step: 1024 * cos 30 is 886.8 and gives 887.
    const Case cases[] = {{0, 0, 1024}, {90, 1024, 0}, {-90, -1024, 0}, {450, 1024, 0}, {180, 0, -1024},
                          {30, 512, 887}, {270, -1024, 0}, {-1, -18, 1024}, {359, -18, 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(fixedSin(c.degrees), c.sin) << c.degrees;
        EXPECT_EQ(fixedCos(c.degrees), c.cos) << c.degrees;
    }
    // (x, y) = (100, 0) turned by 90: first = (x sin + y cos) / 1024, second = (x cos - y sin) / 1024.
    EXPECT_EQ(fixedRotate(100, 0, 90), 100);
    EXPECT_EQ(fixedRotateSecond(100, 0, 90), 0);
    // 100 * 887 / 1024 is 86.6, and the fraction is dropped.
    EXPECT_EQ(fixedRotate(0, 100, 30), 86);
    EXPECT_EQ(fixedRotateSecond(0, 100, 30), -50);
}

TEST(FixedTrigonometry, ShuffleDrawsOncePerPositionAndKeepsTheEntries) {
    int32_t entries[5] = {1, 2, 3, 4, 5};
    int32_t state = 12345;
    int32_t replay = 12345;
    shuffleEntries(entries, 5, state);
    // Five entries take four draws, with bounds 5, 4, 3 and 2. Another number of draws would shift
    // whatever is drawn later from the same state.
    for (int32_t i = 5; i >= 2; --i) {
        BattleRandom::next(replay, i);
    }
    EXPECT_EQ(state, replay);
    int32_t sum = 0;
    for (const int32_t e : entries) {
        sum += e;
    }
    EXPECT_EQ(sum, 15);
    int32_t one[1] = {7};
    int32_t untouched = 99;
    shuffleEntries(one, 1, untouched);
    EXPECT_EQ(untouched, 99);
}

} // namespace
} // namespace ql
