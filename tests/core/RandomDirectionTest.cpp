/*
 * Checks random unit vectors and a linear blend of two points. The vectors are drawn from the
 * global randomSeed, so each test that draws sets it first and does not depend on what ran before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/RandomDirection.h"

namespace ql {
namespace {

TEST(RandomDirectionTest, UnitVectorsRepeatFromTheSameSeedAndCoverTheSphere) {
    randomSeed = 12345;
    std::vector<std::array<float, 3>> first;
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        first.push_back(randomUnitVector());
        const auto& p = first.back();
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0, 1e-5);
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    for (int c = 0; c < 3; ++c) EXPECT_LT(std::fabs(sum[c] / 4000.0), 0.05) << c; // no side preferred
    randomSeed = 12345;
    for (const auto& p : first) EXPECT_EQ(randomUnitVector(), p);
}

TEST(RandomDirectionTest, SeedAdvancesTwoStepsPerAttempt) {
    // Seed 0: s1 = 1, s2 = 22695478; both give u, v near -1 (q >= 1): rejected, then two more steps.
    randomSeed = 0;
    randomUnitVector();
    uint32_t seed = 0;
    int attempts = 0;
    for (;;) {
        // From seed 0, s1 is 1, whose upper bits are 0, so u is -1 and the first pair is rejected.
        // The unsigned arithmetic wraps at 32 bits, which the sequence relies on.
        const uint32_t s1 = seed * 22695477u + 1u, s2 = s1 * 22695477u + 1u;
        seed = s2;
        ++attempts;
        const float u = 2.0f * (((s1 >> 16) & 0x7FFF) * (1.0f / 32767.0f)) - 1.0f;
        const float v = 2.0f * (((s2 >> 16) & 0x7FFF) * (1.0f / 32767.0f)) - 1.0f;
        if (u * u + v * v < 1.0f) break;
    }
    EXPECT_GE(attempts, 2);
    EXPECT_EQ(randomSeed, seed);
}

TEST(RandomDirectionTest, BlendEnds) {
    const std::array<float, 2> a{1.0f, -2.0f}, b{5.0f, 6.0f};
    EXPECT_EQ(blend2(a, b, 0.0f), a);
    EXPECT_EQ(blend2(a, b, 1.0f), b);
    EXPECT_EQ(blend2(a, b, 0.5f), (std::array<float, 2>{3.0f, 2.0f}));
}

} // namespace
} // namespace ql
