#include <gtest/gtest.h>

#include <vector>

#include "screens/home/LayoutOps.h"
#include "ui/DisplayObject.h"
#include "ui/Stage.h"

namespace ql {
namespace {

TEST(LayoutOpsTest, TheNineSliceGridKeepsTheMiddleAndScalesTheEdgesUpToTheCentre) {
    const QuadRect inner{20.0f, 10.0f, 80.0f, 50.0f};
    const QuadRect outer{0.0f, 0.0f, 100.0f, 60.0f};
    const struct {
        float v, k, x, y;
    } cases[] = {
        {10.0f, 1.0f, 10.0f, 10.0f},  // k = 1: every point stays
        {90.0f, 1.0f, 90.0f, 55.0f},  // (y: 55 past inner's bottom, kept at k = 1)
        {10.0f, 0.0f, 0.0f, 0.0f},    // k = 0: left of inner.left maps to outer.left
        {90.0f, 0.0f, 100.0f, 60.0f}, // and right of inner.right to outer.right
        {50.0f, 0.0f, 50.0f, 30.0f},  // the middle stays
        {10.0f, 8.0f, 50.0f, 30.0f},  // never past inner's centre
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(nineSliceX(inner, outer, c.v, c.k), c.x) << c.v << " k " << c.k;
    }
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 55.0f, 1.0f), 55.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 5.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 55.0f, 0.0f), 60.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 5.0f, 9.0f), 30.0f);
}

TEST(LayoutOpsTest, ListAndBitHelpers) {
    const std::vector<int> list = {4, 7, 7, 9};
    EXPECT_EQ(indexOfValue(list, 7), 1);
    EXPECT_EQ(indexOfValue(list, 4), 0);
    EXPECT_EQ(indexOfValue(list, 5), -1);
    EXPECT_EQ(indexOfValue(std::vector<int>{}, 5), -1);
    EXPECT_EQ(lowSevenBits(0x1FF), 0x7F);
    EXPECT_EQ(lowSevenBits(0x80), 0);
    EXPECT_EQ(lowSevenBits(-1), 0x7F);
}

TEST(LayoutOpsTest, AnObjectThatDrawsNothingMeasuresAsAPointAndABubbleAnchorsOverATarget) {
    Stage stage;
    stage.setViewport(1024, 576);
    Sprite empty;
    empty.setPosition(30.0f, 40.0f);
    empty.setVisible(false);
    stage.root().addChild(&empty);
    float width = -1.0f;
    float height = -1.0f;
    measureOwnSize(empty, width, height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    EXPECT_FALSE(empty.isVisible()) << "its visible flag is put back";
    float x = 0.0f;
    float y = 0.0f;
    bubbleAnchorPoint(empty, x, y);
    EXPECT_FLOAT_EQ(x, empty.getStageBounds().left);
    EXPECT_FLOAT_EQ(y, empty.getStageBounds().top);
    stage.root().removeChild(&empty);
}

} // namespace
} // namespace ql
