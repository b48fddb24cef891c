/*
 * Checks the safe area insets from three sides: the measured value per edge, the parsing of an
 * option text, and overrides that replace the measurement. The parser takes its numbers in a
 * different order from the one the struct keeps them in, so the expected values look rotated.
 * Overrides are set together and cleared edge by edge.
 */
#include "shell/SafeArea.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(SafeArea, TheLinuxWindowMeasuresNoInsetOnAnyEdge) {
    for (int edge : {-1, 0, 1, 2, 3, 4}) EXPECT_EQ(safeAreaInsetPixels(edge), 0.0) << edge;
}

TEST(SafeArea, OptionReadsLeftTopRightBottomAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        bool ok;
        SafeAreaInsets expected;  // top, right, bottom, left
    };
    // In the first case left 132, top 0, right 132 and bottom 63 become {0, 132, 63, 132} in the
    // struct's order. 65535 is the largest value accepted.
    const Case cases[] = {
        {"132,0,132,63", true, {0, 132, 63, 132}},
        {"1,2,3,4", true, {2, 3, 4, 1}},
        {"0,0,0,65535", true, {0, 0, 65535, 0}},
        {"0,0,0,65536", false, {}},
        {"0,0,0,000001", false, {}},  // more than five digits
        {"1,2,3", false, {}},
        {"1,2,3,4,5", false, {}},
        {"1,2,3,4 ", false, {}},
        {"-1,2,3,4", false, {}},
        {"1,,3,4", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        // The sevens show that a refused text leaves the caller's insets as they were.
        SafeAreaInsets out{7, 7, 7, 7};
        EXPECT_EQ(parseSafeAreaInsets(c.text, out), c.ok) << (c.text ? c.text : "null");
        const SafeAreaInsets want = c.ok ? c.expected : SafeAreaInsets{7, 7, 7, 7};
        EXPECT_EQ(out.top, want.top);
        EXPECT_EQ(out.right, want.right);
        EXPECT_EQ(out.bottom, want.bottom);
        EXPECT_EQ(out.left, want.left);
    }
}

TEST(SafeArea, OverridesWinOverTheMeasurementUntilCleared) {
    installSafeAreaQuery();
    overrideSafeAreaInsets({10, 20, 30, 40});
    const SafeAreaInsets insets = safeAreaInsets();
    EXPECT_EQ(insets.top, 10u);
    EXPECT_EQ(insets.right, 20u);
    EXPECT_EQ(insets.bottom, 30u);
    EXPECT_EQ(insets.left, 40u);
    // A value of -1 clears the override of one edge, so all four setters are needed before the
    // measurement shows on every edge.
    for (auto set : {&setSafeAreaTopOverride, &setSafeAreaRightOverride, &setSafeAreaBottomOverride,
                     &setSafeAreaLeftOverride})
        set(-1);
    const SafeAreaInsets measured = safeAreaInsets();
    EXPECT_EQ(measured.top + measured.right + measured.bottom + measured.left, 0u);
}

} // namespace
} // namespace ql
