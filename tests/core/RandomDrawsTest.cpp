#include <gtest/gtest.h>

#include <map>

#include "core/Easing.h"
#include "core/RandomDirection.h"

namespace ql {
namespace {

TEST(RandomDrawsTest, FractionFollowsTheSeedSteps) {
    randomSeed = 0;
    EXPECT_EQ(randomFraction(), 0.0f); // seed becomes 1, its 15 bits are 0
    EXPECT_EQ(randomSeed, 1u);
    const uint32_t next = 1u * 22695477u + 1u;
    EXPECT_FLOAT_EQ(randomFraction(), static_cast<float>((next >> 16) & 0x7FFFu) * 3.0518509e-5f);
    // 0x7FFF bits give exactly 1 (within float rounding of 1/32767).
    randomSeed = 0;
    for (int i = 0; i < 2000; ++i) {
        const float f = randomFraction();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const float s = randomSigned();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
    }
    seedRandomFromTime();
    EXPECT_LE(randomSeed, 0x7FFFu);
}

TEST(RandomDrawsTest, IntegersBetweenAndRolls) {
    randomSeed = 12345;
    std::map<int, int> counts;
    for (int i = 0; i < 20000; ++i) {
        ++counts[randomIntBetween(5, 1)]; // reversed ends work alike
    }
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 5);
    // The ends are half as likely as the inner values.
    EXPECT_NEAR(static_cast<double>(counts[1]) / counts[3], 0.5, 0.1);
    EXPECT_NEAR(static_cast<double>(counts[5]) / counts[3], 0.5, 0.1);
    const uint32_t before = randomSeed;
    EXPECT_EQ(randomIntBetween(3, 3), 3);
    EXPECT_NE(randomSeed, before);
    const uint32_t kept = randomSeed;
    EXPECT_EQ(randomIntBetweenOrEqual(7, 7), 7);
    EXPECT_EQ(randomSeed, kept); // no draw
    const int wide = randomIntBetween(INT32_MIN, INT32_MAX);
    (void)wide; // the span does not overflow

    int fallbackCalls = 0;
    const auto fallback = [&fallbackCalls] {
        ++fallbackCalls;
        return -1;
    };
    for (int i = 0; i < 200; ++i) {
        const int r = randomRollAtMost(3, 6, fallback);
        EXPECT_TRUE(r == -1 || (r > 3 && r <= 6)) << r;
    }
    EXPECT_GT(fallbackCalls, 0);
    EXPECT_GE(randomRollAtMost(6, 6, {}), 1); // an empty fallback gives the roll itself
    const auto d = randomDirection2();
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1], 1.0f, 1e-5f);
    const float f = randomFourDigitFraction();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
}

TEST(QuintEasingTest, FreeFunctionsAndTheFamilyAgree) {
    const QuinticEasing curve;
    struct Case {
        float t;
        float in, out, inOut;
    };
    // b = 2, c = 10, d = 4.
    const Case cases[] = {
        {0, 2, 2, 2},
        {2, 2 + 10 / 32.0f, 2 + 10 * (1 - 1 / 32.0f), 7},  // the middle: b + c / 2
        {4, 12, 12, 12},
        {1, 2 + 10 / 1024.0f, 2 + 10 * (1 - 243 / 1024.0f), 2 + 5 / 32.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(easeInQuint(c.t, 2, 10, 4), c.in);
        EXPECT_FLOAT_EQ(easeOutQuint(c.t, 2, 10, 4), c.out);
        EXPECT_FLOAT_EQ(easeInOutQuint(c.t, 2, 10, 4), c.inOut);
        EXPECT_EQ(curve.easeInOut(c.t, 2, 10, 4), easeInOutQuint(c.t, 2, 10, 4));
    }
    EXPECT_FLOAT_EQ(easeOutQuad01(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(easeOutQuad01(1), 1);
}

// The integer is min + int(bits / 32767 x (max - min) + 0.5) taken exactly; each seed is the one whose next step
// draws the given 15 bits. Bits 803 and 867 are where a single-precision fraction lands one above.
TEST(RandomDrawsTest, IntegerFollowsTheDrawnBitsExactly) {
    struct Case {
        uint32_t seed;
        int32_t low, high, expected;
    };
    const Case cases[] = {
        {0xedd1ebe3u, 0, 0xFF0000, 0x63fc6}, // bits 803
        {0xf511ebe3u, 0, 0xFF0000, 0x6bf47}, // bits 867
        {0xd6daebe3u, 0, 0xFF0000, 0},       // bits 0: the low end
        {0x42bdebe3u, 0, 0xFF0000, 0xFF0000}, // bits 32767: the high end
        {0x42bdebe3u, 1, 5, 5},
        {0xd6daebe3u, -3, 3, -3},
    };
    for (const Case& c : cases) {
        randomSeed = c.seed;
        EXPECT_EQ(randomIntBetween(c.low, c.high), c.expected) << std::hex << c.seed;
    }
}

} // namespace
} // namespace ql

