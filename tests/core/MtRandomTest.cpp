/*
 * Pins the generator's exact output, so that a change in seeding, shifting or the timing of
 * regeneration shows up as a different number. Seeding fills the state words, the first draw of a
 * round regenerates them, and index then counts the words handed out. nextBelow reduces one draw
 * to a range, and randomBelow does the same on a generator shared by the whole process.
 */
#include "core/MtRandom.h"

#include <gtest/gtest.h>

#include <memory>

namespace ql {
namespace {

// Golden values from an independent model of the generator (Python integers, arithmetic shifts, results
// wrapped to signed 32 bits).
constexpr int32_t kFirstDraws[8] = {229986253, 663204973, 208508040, 1622861040,
                                    1739247627, 1079763521, 1224410160, 1377352750};

TEST(MtRandomTest, ConstructionFillsStateFromTheFixedSeed) {
    const auto random = std::make_unique<MtRandom>();
    EXPECT_EQ(random->state[0], 324876476);
    EXPECT_EQ(random->state[1], -800094319);
    EXPECT_EQ(random->state[2], 1612442315);
    EXPECT_EQ(random->state[623], 292708316);
    // Construction only seeds: the first regeneration waits for the first draw.
    EXPECT_EQ(random->index, 0);
    EXPECT_EQ(random->regenerationCount, 0);
}

TEST(MtRandomTest, DrawsMatchTheReferenceSequence) {
    MtRandom random;
    for (int32_t expected : kFirstDraws) {
        EXPECT_EQ(random.next(), expected);
    }
    EXPECT_EQ(random.regenerationCount, 1);
    EXPECT_EQ(random.index, 8);
}

TEST(MtRandomTest, RegeneratesEvery624Draws) {
    MtRandom random;
    // The last draw of a round already sets index back to 0, but the words are regenerated by the
    // draw after it. That is why the count is 2 after 1248 draws and becomes 3 on the next one.
    for (int i = 0; i < 2 * MtRandom::kStateWords; ++i) {
        random.next();
    }
    EXPECT_EQ(random.regenerationCount, 2);
    EXPECT_EQ(random.index, 0);
    EXPECT_EQ(random.next(), 610018798); // the first word of the third round
    EXPECT_EQ(random.regenerationCount, 3);
    EXPECT_EQ(random.index, 1);
}

TEST(MtRandomTest, SeedingMatchesConstructionButKeepsTheRegenerationCount) {
    MtRandom fresh;
    MtRandom reseeded;
    // 700 draws are one full round of 624 and 76 more, so the generator is in the middle of its
    // second round when it is seeded again.
    for (int i = 0; i < 700; ++i) {
        reseeded.next();
    }
    reseeded.seed(MtRandom::kDefaultSeed);
    EXPECT_EQ(reseeded.regenerationCount, 2);
    EXPECT_EQ(reseeded.index, 0);
    for (int i = 0; i < MtRandom::kStateWords; ++i) {
        ASSERT_EQ(reseeded.state[i], fresh.state[i]) << "word " << i;
    }
    EXPECT_EQ(reseeded.next(), kFirstDraws[0]);
}

TEST(MtRandomTest, NegativeSeedUsesArithmeticShifts) {
    MtRandom random;
    random.seed(-1);
    EXPECT_EQ(random.state[1], 1812433253); // (-1 ^ -1) * m + m: the shift copied the sign bit
    // Each state word derives from the one before, so the last word also confirms the steps
    // between.
    EXPECT_EQ(random.state[623], -566417615);
    const int32_t expected[4] = {2087590654, 1355712299, 1402632984, 793236374};
    for (int32_t value : expected) {
        EXPECT_EQ(random.next(), value);
    }
}

TEST(MtRandomTest, NextBelowTakesTheMaskedDrawModuloN) {
    struct Case {
        int32_t n;
        int32_t expected;
    };
    // One draw per case, in order, from a fresh generator.
    const Case cases[] = {{1, 0}, {2, 1}, {10, 0}, {100, 40}, {1000, 627}, {2147483647, 1079763521}};
    MtRandom random;
    for (const Case& c : cases) {
        EXPECT_EQ(random.nextBelow(c.n), c.expected) << "n = " << c.n;
    }
}

TEST(MtRandomTest, NextBelowOfNonPositiveBoundDrawsNothing) {
    MtRandom random;
    EXPECT_EQ(random.nextBelow(0), 0);
    EXPECT_EQ(random.nextBelow(-5), 0);
    // A bound with no valid result must not advance the sequence, so the next draw is still the
    // first one.
    EXPECT_EQ(random.index, 0);
    EXPECT_EQ(random.regenerationCount, 0);
    EXPECT_EQ(random.next(), kFirstDraws[0]);
}

TEST(MtRandomTest, DamagedIndexStartsAFreshRound) {
    MtRandom random;
    // An index beyond the 624 words counts as a finished round instead of being used to read
    // outside the state.
    random.index = 5000;
    random.next();
    EXPECT_EQ(random.index, 1);
    EXPECT_EQ(random.regenerationCount, 1);
}

TEST(MtRandomTest, RandomBelowDrawsFromTheGlobalGenerator) {
    // The generator outlives this test, so it is seeded first to make the result independent of
    // earlier draws. 229986253 % 100 gives 53.
    globalRandom().seed(MtRandom::kDefaultSeed);
    EXPECT_EQ(randomBelow(100), kFirstDraws[0] % 100);
    EXPECT_EQ(globalRandom().index, 1);
    EXPECT_EQ(randomBelow(0), 0);
    EXPECT_EQ(globalRandom().index, 1);
}

} // namespace
} // namespace ql
