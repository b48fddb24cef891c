#include <gtest/gtest.h>

#include "core/Easing.h"

namespace ql {
namespace {

// Every family starts on b and ends on b + c; the symmetric ones pass b + c / 2 halfway in and out.
TEST(EasingTest, FamiliesStartAndEndOnTheirValues) {
    struct Case {
        EasingKind kind;
        bool symmetric;
    };
    const Case cases[] = {{EasingKind::Linear, true},  {EasingKind::Sine, true},     {EasingKind::Quintic, true},
                          {EasingKind::Quartic, true}, {EasingKind::Quad, true},     {EasingKind::Exponential, true},
                          {EasingKind::Elastic, false}, {EasingKind::Cubic, true},   {EasingKind::Circular, true},
                          {EasingKind::Bounce, true},  {EasingKind::Back, true}};
    const float b = 2.0f, c = 3.0f, d = 0.8f;
    for (const Case& e : cases) {
        const Easing& curve = easing(e.kind);
        const int kind = static_cast<int>(e.kind);
        EXPECT_NEAR(curve.easeIn(0, b, c, d), b, 1e-5f) << kind;
        EXPECT_NEAR(curve.easeOut(0, b, c, d), b, 1e-5f) << kind;
        EXPECT_NEAR(curve.easeInOut(0, b, c, d), b, 1e-5f) << kind;
        EXPECT_NEAR(curve.easeIn(d, b, c, d), b + c, 1e-5f) << kind;
        EXPECT_NEAR(curve.easeOut(d, b, c, d), b + c, 1e-5f) << kind;
        EXPECT_NEAR(curve.easeInOut(d, b, c, d), b + c, 1e-5f) << kind;
        if (e.symmetric) {
            EXPECT_NEAR(curve.easeInOut(d / 2, b, c, d), b + c / 2, 1e-5f) << kind;
        }
    }
    EXPECT_EQ(&easing(EasingKind::Sine), &easing(EasingKind::Sine)) << "one shared instance";
    // Sine in at a third of the time: c - c cos(pi / 6) + b.
    EXPECT_NEAR(easing(EasingKind::Sine).easeIn(d / 3, b, c, d), c - c * 0.8660254f + b, 1e-5f);
    // The cosine of a quarter turn is taken in double precision: a large change ends exactly on b + c.
    EXPECT_EQ(easing(EasingKind::Sine).easeIn(1, 0, 1e8f, 1), 1e8f);
}

// The shared instances stand in the order of the kinds; the new families follow the published equations.
TEST(EasingTest, ElevenFamiliesInKindOrderWithTheirCurves) {
    const auto& all = standardEasings();
    ASSERT_EQ(all.size(), 11u);
    for (int k = 0; k < kEasingKindCount; ++k) {
        EXPECT_EQ(all[static_cast<size_t>(k)], &easing(static_cast<EasingKind>(k))) << k;
    }
    EXPECT_NE(dynamic_cast<const LinearEasing*>(all[0]), nullptr);
    EXPECT_NE(dynamic_cast<const SineEasing*>(all[1]), nullptr);
    EXPECT_NE(dynamic_cast<const QuinticEasing*>(all[2]), nullptr);
    EXPECT_NE(dynamic_cast<const QuarticEasing*>(all[3]), nullptr);
    EXPECT_NE(dynamic_cast<const QuadEasing*>(all[4]), nullptr);
    EXPECT_NE(dynamic_cast<const ExponentialEasing*>(all[5]), nullptr);
    EXPECT_NE(dynamic_cast<const ElasticEasing*>(all[6]), nullptr);
    EXPECT_NE(dynamic_cast<const CubicEasing*>(all[7]), nullptr);
    EXPECT_NE(dynamic_cast<const CircularEasing*>(all[8]), nullptr);
    EXPECT_NE(dynamic_cast<const BounceEasing*>(all[9]), nullptr);
    EXPECT_NE(dynamic_cast<const BackEasing*>(all[10]), nullptr);

    // At a quarter of the time, b = 0, c = 1, d = 1.
    struct Case {
        EasingKind kind;
        float in, out, inOut;
    };
    const Case cases[] = {
        {EasingKind::Quintic, 0.0009765625f, 0.7626953125f, 0.015625f},
        {EasingKind::Cubic, 0.015625f, 0.578125f, 0.0625f},
        {EasingKind::Circular, 0.0317541634f, 0.6614378278f, 0.0669872981f},
        {EasingKind::Back, -0.0641365625f, 0.8174096875f, -0.0996818375f}, // in and in-out dip below b
    };
    for (const Case& c : cases) {
        const Easing& curve = easing(c.kind);
        const int kind = static_cast<int>(c.kind);
        EXPECT_NEAR(curve.easeIn(0.25f, 0, 1, 1), c.in, 1e-6f) << kind;
        EXPECT_NEAR(curve.easeOut(0.25f, 0, 1, 1), c.out, 1e-6f) << kind;
        EXPECT_NEAR(curve.easeInOut(0.25f, 0, 1, 1), c.inOut, 1e-6f) << kind;
    }
    EXPECT_LT(easing(EasingKind::Back).easeIn(1.0f / 3.0f, 0, 1, 1), 0.0f);
    EXPECT_GT(easing(EasingKind::Back).easeOut(2.0f / 3.0f, 0, 1, 1), 1.0f) << "overshoots before settling";
    EXPECT_EQ(easing(EasingKind::Circular).easeIn(1.5f, 0, 1, 1), 1.0f) << "no NaN past the end";
}

// The exponential curve meets its ends exactly, where the formula alone would miss them by c / 1024; the
// elastic curve overshoots its end before settling; a direction past in-out gives 0.
TEST(EasingTest, ExponentialEndsExactlyAndElasticOvershoots) {
    const Easing& expo = easing(EasingKind::Exponential);
    EXPECT_EQ(expo.easeIn(0, 5, 2048, 3), 5.0f);
    EXPECT_EQ(expo.easeOut(3, 5, 2048, 3), 2053.0f);
    EXPECT_EQ(expo.easeIn(3, 5, 2048, 3), 2053.0f);
    EXPECT_FLOAT_EQ(expo.easeIn(1.5f, 0, 1, 3), 0.03125f);
    EXPECT_FLOAT_EQ(expo.easeInOut(0.75f, 0, 1, 3), 0.5f * 0.03125f);

    const Easing& elastic = easing(EasingKind::Elastic);
    EXPECT_NEAR(elastic.easeOut(0.5f, 0, 1, 1), 1.015625f, 1e-6f);
    EXPECT_NEAR(elastic.easeIn(0.5f, 0, 1, 1), -0.015625f, 1e-6f);
    EXPECT_EQ(elastic.easeInOut(2, 4, 1, 2), 5.0f);

    for (int k = 0; k < kEasingKindCount; ++k) {
        const Easing& curve = easing(static_cast<EasingKind>(k));
        EXPECT_EQ(curve.evaluate(1, 0.4f, 2, 3, 1), curve.easeOut(0.4f, 2, 3, 1)) << k;
        EXPECT_EQ(curve.evaluate(3, 0.4f, 2, 3, 1), 0.0f) << k;
    }
}

} // namespace
} // namespace ql
