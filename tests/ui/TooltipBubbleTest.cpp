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

} // namespace
} // namespace ql::test
