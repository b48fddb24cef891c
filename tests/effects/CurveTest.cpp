/*
 * Checks the numeric core of the effects: curves that ease between a start and an end value, their
 * import from JSON, the solver that finds t for a given x, and the seeded random numbers and
 * noise. Sampling runs the position through the easing and blends start and end with the result.
 * The random tests compare against values rebuilt from hashMix and unitValue, so a change to the
 * hash inputs or to the draw order breaks the replay of a seed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <memory>

#include "LogCapture.h"
#include "core/String.h"
#include "effects/ParticleRandom.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "effects/ScalarCurve.h"
#include "reflection/EasingCurve.h"

namespace ql {
namespace {

TEST(CurveTest, SamplesAlongTheEasing) {
    struct Case {
        float x1, y1, x2, y2, start, end, s, expected;
    };
    // Equal start and end give 7 at any position. The default controls act as a straight line, so
    // 0.25 between 0 and 10 gives 2.5; the controls (0, 0) and (1, 1) are symmetric, so 0.5
    // between 2 and 6 gives 4.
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

TEST(CurveTest, ImportedParametersReadFromJson) {
    struct Case {
        const char* json;
        int32_t mode;
        float at0, at1;
        int errors;
    };
    // A number is a constant, two elements are start and end, and six are the four control values
    // followed by start and end. Four elements are reported and leave the constant 0, while an
    // absent key leaves the same default without an error.
    const Case cases[] = {
        {"{\"k\": 5}", 1, 5, 5, 0},
        {"{\"k\": [0, 10]}", 2, 0, 10, 0},
        {"{\"k\": {\"start\": 2, \"end\": 4}}", 3, 2, 4, 0},
        {"{\"k\": [0.25, 0.1, 0.25, 1.0, 1, 3]}", 3, 1, 3, 0},
        {"{\"k\": [1, 2, 3, 4]}", 1, 0, 0, 2},
        {"{\"other\": 1}", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<JsonNode> root(parseJson(String(c.json)));
        FloatBezierEasing curve;
        EXPECT_EQ(test::errorsDuring([&] { readEasingFromJson(curve, root.get(), "k"); }), c.errors) << c.json;
        EXPECT_EQ(curve.form, c.mode) << c.json;
        EXPECT_NEAR(curve.sample(0.0f), c.at0, 1e-5f) << c.json;
        EXPECT_NEAR(curve.sample(1.0f), c.at1, 1e-5f) << c.json;
    }
    const BezierEasing e = BezierEasing::fromControls(0.25f, 0.25f);
    // The cubic is a t^3 + b t^2 + c t with c = 3 * 0.25 = 0.75, b = 3 * (0.25 - 0.25) - 0.75 =
    // -0.75 and a = 1 - c - b = 1.
    EXPECT_FLOAT_EQ(e.a, 1.0f);
    EXPECT_FLOAT_EQ(e.b, -0.75f);
    EXPECT_FLOAT_EQ(e.c, 0.75f);
    std::unique_ptr<JsonNode> vector(parseJson(String("{\"v\": {\"mode\": 2, \"x1\": 0.3333333, \"y1\": 0.3333333, "
                                                      "\"x2\": 0.6666667, \"y2\": 0.6666667, \"start\": {\"x\": 1}, "
                                                      "\"end\": {\"z\": 2}}}")));
    VectorBezierEasing v;
    // Components left out of the JSON count as 0, so the curve runs from (1, 0, 0) to (0, 0, 2)
    // and its middle has x 0.5 and z 1.
    readEasingFromJson(v, vector.get(), "v");
    float mid[3];
    v.sampleInto(0.5f, mid);
    EXPECT_NEAR(mid[0], 0.5f, 1e-3f);
    EXPECT_NEAR(mid[2], 1.0f, 1e-3f);
}

TEST(CurveTest, SolveTEndsOnFlatEasings) {
    // Slope 3 (2t - 1)^2 vanishes at 0.5: Newton runs away, the bounded bisection still lands.
    const BezierEasing flat = BezierEasing::fromControls(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(flat.solveT(0.5f, 0.0f, 1.0f, kCurveSampleTolerance), 0.5f);
    for (float x : {0.45f, 0.499f, 0.52f, 0.9f}) {
        const float t = flat.solveT(x, 0.0f, 1.0f, kCurveSampleTolerance);
        // Compares x and not t: here x - 0.5 = 4 (t - 0.5)^3, so near the middle an x error of
        // 0.001 already means about 0.06 in t.
        EXPECT_NEAR(flat.x(t), x, 1e-3f) << x;
    }
    // A tolerance that cannot be met returns instead of spinning; bad bounds return x or an end.
    EXPECT_TRUE(std::isfinite(flat.solveT(0.37f, 0.0f, 1.0f, 0.0f)));
    // Reversed bounds return the first one, equal bounds that value, an x beyond the range the
    // upper end, and a NaN bound gives x back.
    EXPECT_EQ(flat.solveT(0.4f, 1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(flat.solveT(0.4f, 0.3f, 0.3f, 0.0f), 0.3f);
    EXPECT_EQ(flat.solveT(1.5f, 0.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(flat.solveT(0.4f, NAN, 1.0f, 0.0f), 0.4f);
}

TEST(RandomTest, SeededSequencesReplay) {
    // The largest input maps to exactly 1, so the range of draw() includes both ends.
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
    // One draw advances the counter by one, so seed and counter together fix the next value.
    EXPECT_EQ(a.counter, 100u);
    ParticleRandom one{1, 0};
    ParticleRandom two{2, 0};
    EXPECT_NE(one.draw(), two.draw());
}

TEST(RandomTest, NoiseGradientAtLatticeAndContinuity) {
    // At a lattice point the fade slopes vanish: the gradient is the corner gradient.
    const Vector3 g = noise3(0, 3.0f, -2.0f, 5.0f);
    // The cell coordinates are combined in unsigned arithmetic, where -2 and the products wrap
    // modulo 2^32 without undefined behaviour. Hashes of base and base + 1 give x and y, stretched
    // from 0..1 to -1..1.
    const uint32_t n = static_cast<uint32_t>(3) + static_cast<uint32_t>(-2) * 198491317u + 5u * 6542989u;
    const uint32_t base = n * kRandomSequenceStep;
    EXPECT_FLOAT_EQ(g.x, 2.0f * unitValue(hashMix(base)) - 1.0f);
    EXPECT_FLOAT_EQ(g.y, 2.0f * unitValue(hashMix(base + 1)) - 1.0f);
    // Continuous across a cell border, with floor cells for negative coordinates.
    const Vector3 left = noise3(7, -1.0001f, 0.3f, 0.6f);
    // The points lie on both sides of -1, in cells -2 and -1; truncating toward zero would pick -1
    // and 0 instead.
    const Vector3 right = noise3(7, -0.9999f, 0.3f, 0.6f);
    EXPECT_NEAR(left.x, right.x, 0.05f);
    EXPECT_NEAR(left.y, right.y, 0.05f);
    // Nothing is expected of the value; the call just has to return for huge and NaN coordinates.
    const Vector3 far = noise3(0, 1e30f, NAN, -1e30f);
    (void)far;
}

} // namespace
} // namespace ql
