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
    const Case cases[] = {{EasingKind::Linear, true},
                          {EasingKind::Sine, true},
                          {EasingKind::Exponential, true},
                          {EasingKind::Elastic, false},
                          {EasingKind::Bounce, true}};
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
}

} // namespace
} // namespace ql
