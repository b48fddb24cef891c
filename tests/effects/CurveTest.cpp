#include <gtest/gtest.h>

#include <cmath>

#include "effects/ParticleRandom.h"
#include "effects/ScalarCurve.h"
#include "reflection/EasingCurve.h"

namespace ql {
namespace {

TEST(CurveTest, SamplesAlongTheEasing) {
    struct Case {
        float x1, y1, x2, y2, start, end, s, expected;
    };
    const Case cases[] = {
        {kCurveDefaultLow, kCurveDefaultLow, kCurveDefaultHigh, kCurveDefaultHigh, 7.0f, 7.0f, 0.3f, 7.0f},
        {kCurveDefaultLow, kCurveDefaultLow, kCurveDefaultHigh, kCurveDefaultHigh, 0.0f, 10.0f, 0.25f, 2.5f},
        {0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 6.0f, 0.0f, 2.0f},
        {0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 6.0f, 1.0f, 6.0f},
        {0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 6.0f, 0.5f, 4.0f},
    };
    for (const Case& c : cases) {
        const ScalarCurve curve(c.x1, c.y1, c.x2, c.y2, c.start, c.end);
        EXPECT_NEAR(curve.sample(c.s), c.expected, 1e-4f) << c.s;
        EXPECT_EQ(curve.form, -1);
    }
    // The imported-parameter curve shares the core but starts as a constant.
    EXPECT_EQ(FloatBezierEasing().form, 1);
}

TEST(CurveTest, SolveTEndsOnFlatEasings) {
    // Slope 3 (2t - 1)^2 vanishes at 0.5: Newton runs away, the bounded bisection still lands.
    const BezierEasing flat = BezierEasing::fromControls(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(flat.solveT(0.5f, 0.0f, 1.0f, kCurveSampleTolerance), 0.5f);
    for (float x : {0.45f, 0.499f, 0.52f, 0.9f}) {
        const float t = flat.solveT(x, 0.0f, 1.0f, kCurveSampleTolerance);
        EXPECT_NEAR(flat.x(t), x, 1e-3f) << x;
    }
    // A tolerance that cannot be met returns instead of spinning; bad bounds return x or an end.
    EXPECT_TRUE(std::isfinite(flat.solveT(0.37f, 0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(flat.solveT(0.4f, 1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(flat.solveT(0.4f, 0.3f, 0.3f, 0.0f), 0.3f);
    EXPECT_EQ(flat.solveT(1.5f, 0.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(flat.solveT(0.4f, NAN, 1.0f, 0.0f), 0.4f);
}

TEST(RandomTest, SeededSequencesReplay) {
    EXPECT_EQ(unitValue(0xFFFFFFFFu), 1.0f);
    ParticleRandom a{1234, 0};
    ParticleRandom b{1234, 0};
    ParticleRandom zero;
    EXPECT_EQ(zero.draw(), unitValue(hashMix(0)));
    for (int i = 0; i < 100; ++i) {
        const float v = a.draw();
        EXPECT_EQ(v, b.draw());
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(a.counter, 100u);
    ParticleRandom one{1, 0};
    ParticleRandom two{2, 0};
    EXPECT_NE(one.draw(), two.draw());
}

TEST(RandomTest, NoiseGradientAtLatticeAndContinuity) {
    // At a lattice point the fade slopes vanish: the gradient is the corner gradient.
    const Vector3 g = noise3(0, 3.0f, -2.0f, 5.0f);
    const uint32_t n = static_cast<uint32_t>(3) + static_cast<uint32_t>(-2) * 198491317u + 5u * 6542989u;
    const uint32_t base = n * kRandomSequenceStep;
    EXPECT_FLOAT_EQ(g.x, 2.0f * unitValue(hashMix(base)) - 1.0f);
    EXPECT_FLOAT_EQ(g.y, 2.0f * unitValue(hashMix(base + 1)) - 1.0f);
    // Continuous across a cell border, with floor cells for negative coordinates.
    const Vector3 left = noise3(7, -1.0001f, 0.3f, 0.6f);
    const Vector3 right = noise3(7, -0.9999f, 0.3f, 0.6f);
    EXPECT_NEAR(left.x, right.x, 0.05f);
    EXPECT_NEAR(left.y, right.y, 0.05f);
    const Vector3 far = noise3(0, 1e30f, NAN, -1e30f);
    (void)far;
}

} // namespace
} // namespace ql
