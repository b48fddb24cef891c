#include "app/GameInstance.h"

#include <gtest/gtest.h>

#include "render/ScreenMetrics.h"
#include "ui/Stage.h"

namespace ql {
namespace {

// What the platform reports, edge by edge (top, right, bottom, left).
double gMeasured[4] = {};
double measured(int edge) { return edge >= 0 && edge < 4 ? gMeasured[edge] : 0.0; }

void resetInsets(double top, double right, double bottom, double left) {
    gMeasured[0] = top;
    gMeasured[1] = right;
    gMeasured[2] = bottom;
    gMeasured[3] = left;
    setSafeAreaMeasure(&measured);
    setSafeAreaTopOverride(-1);
    setSafeAreaRightOverride(-1);
    setSafeAreaBottomOverride(-1);
    setSafeAreaLeftOverride(-1);
}

struct SafeAreaReduction : ::testing::Test {
    ~SafeAreaReduction() override {
        resetInsets(0, 0, 0, 0);
        setSafeAreaMeasure(nullptr);
    }
};

TEST_F(SafeAreaReduction, ANotchedScreenKeepsSeventyPercentOfItsSidesAndNoTopOrBottom) {
    struct Case {
        double measured[4];        // top, right, bottom, left as reported
        uint32_t afterwards[4];    // the queries after the reduction
    };
    const Case cases[] = {
        {{0, 132, 63, 132}, {0, 92, 0, 92}},
        {{44, 132.9, 34, 0}, {0, 92, 0, 0}},      // measured inset truncated before the 70%
        {{0, 1, 0, 1}, {0, 0, 0, 0}},             // 0.7 truncates to 0
        {{0, 3000000000.0, 0, 10}, {0, 2100000000, 0, 7}},
    };
    for (const Case& c : cases) {
        resetInsets(c.measured[0], c.measured[1], c.measured[2], c.measured[3]);
        GameInstance game;
        game.reduceSafeAreaInsets();
        // The report changes afterwards; a second call and every query keep the reduced values.
        for (double& edge : gMeasured) edge = 500;
        game.reduceSafeAreaInsets();
        const SafeAreaInsets frozen = safeAreaInsets();
        EXPECT_EQ(frozen.top, c.afterwards[0]);
        EXPECT_EQ(frozen.right, c.afterwards[1]);
        EXPECT_EQ(frozen.bottom, c.afterwards[2]);
        EXPECT_EQ(frozen.left, c.afterwards[3]);
    }
}

TEST_F(SafeAreaReduction, WithoutARightInsetTheEdgesStayMeasuredAndTheNextCallTriesAgain) {
    resetInsets(20, 0, 10, 30);
    GameInstance game;
    game.reduceSafeAreaInsets();
    SafeAreaInsets insets = safeAreaInsets();
    EXPECT_EQ(insets.top, 20u);
    EXPECT_EQ(insets.bottom, 10u);
    EXPECT_EQ(insets.left, 30u);
    gMeasured[1] = 100;  // the screen turns: now the right edge has the notch
    game.reduceSafeAreaInsets();
    insets = safeAreaInsets();
    EXPECT_EQ(insets.top, 0u);
    EXPECT_EQ(insets.right, 70u);
    EXPECT_EQ(insets.bottom, 0u);
    EXPECT_EQ(insets.left, 21u);
}

// The start takes the top and bottom insets away whatever the screen reports; the sides stay measured
// while there is no right inset, and a surface the shell sized before the start is laid out at once.
TEST_F(SafeAreaReduction, TheStartZeroesTopAndBottomAndLaysOutTheSizedSurface) {
    resetInsets(44, 0, 34, 30);
    GameInstance game;
    game.onResize(1334, 750);
    game.start(nullptr);
    SafeAreaInsets insets = safeAreaInsets();
    EXPECT_EQ(insets.top, 0u);
    EXPECT_EQ(insets.bottom, 0u);
    EXPECT_EQ(insets.left, 30u);
    gMeasured[3] = 40; // still measured live
    EXPECT_EQ(safeAreaLeftInsetPixels(), 40u);
    ASSERT_NE(game.getStage(), nullptr);
    EXPECT_FLOAT_EQ(game.getStage()->viewport().right, 1334.0f);
    EXPECT_FLOAT_EQ(game.getStage()->insetTop(), 0.0f);
    EXPECT_FLOAT_EQ(game.getStage()->insetLeft(), 30.0f);
    EXPECT_FLOAT_EQ(game.getStage()->scale(), computeUiScale(1334, 750, 30, 0));
    // The laid-out size is the screen the helpers report: a landscape phone is not a tall screen.
    EXPECT_EQ(getScreenWidth(), 1334);
    EXPECT_EQ(getScreenHeight(), 750);
    EXPECT_EQ(getScreenRect().width, 1334);
    EXPECT_FALSE(isTallScreen());
    EXPECT_TRUE(isNotTallScreen());
}

TEST_F(SafeAreaReduction, AnOverriddenRightInsetIsReducedLikeAMeasuredOne) {
    resetInsets(0, 0, 0, 0);
    setSafeAreaRightOverride(132);
    setSafeAreaLeftOverride(132);
    GameInstance game;
    game.onResize(2436, 1125);
    const SafeAreaInsets insets = safeAreaInsets();
    EXPECT_EQ(insets.right, 92u);
    EXPECT_EQ(insets.left, 92u);
    EXPECT_FLOAT_EQ(computeUiScale(2436, 1125, insets.left, insets.right), 1.953125f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A resize lays the started game's stage out at once: the view's size, the reduced insets and the scale
// they give.
TEST_F(SafeAreaReduction, AResizeLaysTheStageOutWithTheReducedInsets) {
    resetInsets(0, 132, 63, 132);
    GameInstance game;
    game.start(nullptr);
    ASSERT_NE(game.getStage(), nullptr);
    game.onResize(2436, 1125);
    const Stage& stage = *game.getStage();
    EXPECT_FLOAT_EQ(stage.viewport().right, 2436.0f);
    EXPECT_FLOAT_EQ(stage.viewport().bottom, 1125.0f);
    EXPECT_FLOAT_EQ(stage.insetLeft(), 92.0f);
    EXPECT_FLOAT_EQ(stage.insetRight(), 92.0f);
    EXPECT_FLOAT_EQ(stage.insetTop(), 0.0f);
    EXPECT_FLOAT_EQ(stage.insetBottom(), 0.0f);
    EXPECT_FLOAT_EQ(stage.scale(), computeUiScale(2436, 1125, 92, 92));
}

} // namespace
} // namespace ql
