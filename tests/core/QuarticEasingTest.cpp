/*
 * Checks the quartic easing curves, where t is the time, b the start value, c the change and d the
 * duration.
 */
#include <gtest/gtest.h>

#include "core/Tween.h"

namespace ql {
namespace {

TEST(QuarticEasing, CurvesStartAndEndAtTheirValues) {
    const QuarticEasing e;
    struct Case {
        float t, b, c, d;
        float in, out, inOut;
    };
    // In the last case t / d is 0.25: easeIn gives 16 * 0.25^4 = 0.0625, and easeOut gives 16 * (1
    // - 0.75^4).
    const Case cases[] = {
        {0, 5, 10, 2, 5, 5, 5},
        {2, 5, 10, 2, 15, 15, 15},
        {1, 0, 1, 2, 0.0625f, 0.9375f, 0.5f},
        {0.5f, 0, 16, 2, 0.0625f, 16 - 16 * 0.31640625f, 0.5f},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(e.easeIn(k.t, k.b, k.c, k.d), k.in, 1e-5f) << k.t;
        EXPECT_NEAR(e.easeOut(k.t, k.b, k.c, k.d), k.out, 1e-4f) << k.t;
        EXPECT_NEAR(e.easeInOut(k.t, k.b, k.c, k.d), k.inOut, 1e-5f) << k.t;
    }
    // Time is not clamped.
    EXPECT_FLOAT_EQ(e.easeIn(4, 0, 1, 2), 16);
}

} // namespace
} // namespace ql
