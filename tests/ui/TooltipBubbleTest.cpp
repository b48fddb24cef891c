#include <gtest/gtest.h>

#include "ui/Stage.h"
#include "ui/TooltipBubble.h"

namespace ql::test {
namespace {

class TooltipBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
    }
    void TearDown() override {
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    Stage stage;
};

TEST_F(TooltipBubbleTest, OpensWithAFadeAndClosesBackwards) {
    TooltipBubble bubble(0, false, 7, 100, 100);
    bubble.update(0.05f); // progress 0.3
    EXPECT_NEAR(bubble.openProgress(), 0.3f, 1e-5);
    EXPECT_NEAR(bubble.body().getAlpha(), 0.5f, 0.01f);
    bubble.update(0.2f);
    EXPECT_FLOAT_EQ(bubble.openProgress(), 1.0f);
    EXPECT_FLOAT_EQ(bubble.body().getAlpha(), 1.0f);
    bubble.close();
    bubble.update(0.2f);
    EXPECT_TRUE(bubble.isClosed());
    EXPECT_EQ(bubble.getTag(), 7);
}

TEST_F(TooltipBubbleTest, ABubbleAboveTheTopEdgeGoesBelowItsAnchor) {
    TooltipBubble bubble(0, true, -1, 200, 20);
    bubble.setContentSize(100, 60);
    bubble.setActive(true);
    stage.root().addChild(&bubble);
    bubble.update(0.1f);
    EXPECT_EQ(bubble.getSide(), 2);
    EXPECT_GE(bubble.body().getStageBounds().top, 20.0f);
}

TEST_F(TooltipBubbleTest, ABodyPastTheLeftEdgeSlidesBackWithinTheArrowLimit) {
    TooltipBubble bubble(0, true, -1, 30, 200);
    bubble.setContentSize(200, 40);
    bubble.setActive(true);
    stage.root().addChild(&bubble);
    bubble.update(0.1f);
    EXPECT_EQ(bubble.getSide(), 0);
    // The overflow is 70 (the body spans -70..130); the arrow limit is |100 - 48| = 52.
    EXPECT_FLOAT_EQ(bubble.bodyShift(), 52.0f);
}

TEST_F(TooltipBubbleTest, ABubbleThatLeavesTheScreenTriesTheOtherSidesInTurn) {
    // Screen 400 x 300, arrow size 16 (the body 32 from the anchor), tolerance 8 round the screen.
    struct Case {
        int side;
        float anchorX, anchorY, width, height;
        int expectedSide;
        float x, y; // where the bubble ends up
    } cases[] = {
        {0, 200, 20, 100, 290, 3, 200, 20}, // below leaves the bottom: right of the anchor
        {0, 350, 20, 100, 290, 1, 350, 20}, // right leaves the right edge: left of it
        {0, 150, 20, 300, 290, 3, 76, 20},  // too wide for both, anchor in the left half: right, moved left
        {0, 300, 20, 300, 290, 1, 324, 20}, // anchor in the right half: left, moved right
        {4, 200, 10, 100, 60, 4, 200, 22},  // beside the anchor: moved down into the screen
        {4, 200, 290, 100, 60, 4, 200, 278}, // and up
    };
    for (const Case& c : cases) {
        TooltipBubble bubble(c.side, true, -1, c.anchorX, c.anchorY);
        bubble.setContentSize(c.width, c.height);
        bubble.setActive(true);
        stage.root().addChild(&bubble);
        bubble.update(0.1f);
        EXPECT_EQ(bubble.getSide(), c.expectedSide) << c.anchorX << " " << c.width;
        EXPECT_FLOAT_EQ(bubble.getX(), c.x) << c.anchorX << " " << c.width;
        EXPECT_FLOAT_EQ(bubble.getY(), c.y) << c.anchorX << " " << c.width;
        stage.root().removeAllChildren();
    }
}

TEST_F(TooltipBubbleTest, ResizingTheBackgroundWrapsTheContentAndItsMarginsAtOnce) {
    struct Case {
        int side;
        QuadRect body; // arrow size 10: the body sits 20 from the anchor
    } cases[] = {{0, {-54, -94, 57, -16}}, {2, {-54, 14, 57, 92}}, {1, {-124, -40, -13, 38}}, {3, {16, -40, 127, 38}}};
    for (const Case& c : cases) {
        TooltipBubble bubble(c.side, false, -1, 0, 0);
        bubble.setArrowSize(10);
        bubble.setMargins(6, 4, 7, 4); // the body is 111 x 78 round a 100 x 68 content
        bubble.resizeBackground(100, 68);
        const QuadRect b = bubble.bodyRect();
        EXPECT_FLOAT_EQ(b.left, c.body.left) << c.side;
        EXPECT_FLOAT_EQ(b.top, c.body.top) << c.side;
        EXPECT_FLOAT_EQ(b.right, c.body.right) << c.side;
        EXPECT_FLOAT_EQ(b.bottom, c.body.bottom) << c.side;
        EXPECT_FLOAT_EQ(b.right - b.left, 111.0f);
        EXPECT_FLOAT_EQ(b.bottom - b.top, 78.0f);
        // The content keeps its place inside the margins.
        EXPECT_FLOAT_EQ(bubble.content().getX(), b.left + 4);
        EXPECT_FLOAT_EQ(bubble.content().getY(), b.top + 6);
    }
}

} // namespace
} // namespace ql::test
