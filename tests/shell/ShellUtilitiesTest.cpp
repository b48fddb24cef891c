/*
 * Checks number parsing from text and the bounce easing curves, each against known values.
 */
#include "shell/ShellUtilities.h"

#include <gtest/gtest.h>

#include "core/Log.h"

namespace ql {
namespace {

TEST(ShellUtilitiesTest, NumberTexts) {
    struct Case {
        const char* text;
        bool number;
        float value;
    };
    // An empty text and a lone sign count as numbers of value 0, and an exponent without digits is
    // ignored, so "3e" is 3. Refused texts parse as 0.
    const Case cases[] = {
        {"1.5e-3", true, 0.0015f}, {"+2", true, 2.0f}, {"7.", true, 7.0f},  {"", true, 0.0f}, {"-", true, 0.0f},
        {"3e", true, 3.0f},        {"1e2.5", false, 0}, {"1..2", false, 0}, {"--1", false, 0}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNumberText(String(c.text)), c.number) << c.text;
        // Counted after isNumberText has run, so the difference below covers parseFloat alone: one
        // log entry for a refused text, none for a number.
        const int logged = getDebugLogCount();
        ::testing::internal::CaptureStdout();
        EXPECT_FLOAT_EQ(parseFloat(String(c.text)), c.value) << c.text;
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(getDebugLogCount() - logged, c.number ? 0 : 1) << c.text;
    }
    // A range inside a text, and one that reaches past its end.
    EXPECT_FLOAT_EQ(parseFloatRange(String("x12.5y"), 1, 5), 12.5f);
    // The range above runs from 1 up to but not including 5, which cuts "12.5" out of "x12.5y";
    // here the end at 1000 stops at the end of the text.
    EXPECT_TRUE(isNumberText(String("42"), 0, 1000));
}

TEST(ShellUtilitiesTest, BounceStartsAndEndsOnItsValues) {
    BounceEasing bounce;
    const float d = 0.8f;
    EXPECT_NEAR(bounce.easeOut(d, 0.0f, 1.0f, d), 1.0f, 1e-5f);
    EXPECT_NEAR(bounce.easeOut(0.0f, 0.0f, 1.0f, d), 0.0f, 1e-6f);
    EXPECT_NEAR(bounce.easeIn(0.0f, 2.0f, 3.0f, d), 2.0f, 1e-5f);
    // The third argument is the change and not the final value: 2 + 3 gives 5.
    EXPECT_NEAR(bounce.easeIn(d, 2.0f, 3.0f, d), 5.0f, 1e-5f);
    EXPECT_NEAR(bounce.easeInOut(d / 2.0f, 0.0f, 1.0f, d), 0.5f, 1e-5f);
    // The curve's first arc lands exactly on the value at 1/2.75 of the time.
    EXPECT_NEAR(bounce.easeOut(d / 2.75f, 0.0f, 1.0f, d), 1.0f, 1e-4f);
}

} // namespace
} // namespace ql
