#include "screens/RowModelView.h"

#include <gtest/gtest.h>

#include <memory>

#include "ModelViewportFixture.h"
#include "app/ModelViewportDisplay.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

TEST_F(ScreenModelViewportTest, ARowModelViewReplacesThePlaceholderOfTheModelFrame) {
    struct Case {
        const char* placed;
        const char* shown;
        float x, z;
        int next;    // the animation that follows 7 (-1: none)
        float speed; // of the instance's clock
    };
    const Case cases[] = {
        {"placed", "moving", (0.50f + 0.25f) * 34.4f, (-0.10f + 0.0f) * 34.4f, 7, 1.0f}, // 25.8 and -3.44
        {nullptr, "still", 0.0f, 0.40f * 34.4f, -1, 0.0f},                                // held at its first pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::unique_ptr<MovieClip> card = instantiatePopupPart("row_model_card");
        ASSERT_NE(card, nullptr);
        MovieClip* frame = card->findMovieClip("model_frame");
        ASSERT_NE(frame, nullptr);
        DisplayObject* placeholder = frame->getChildByName("model_placeholder");
        ASSERT_NE(placeholder, nullptr);
        const int at = frame->getChildIndex(placeholder);
        const QuadRect box = placeholder->getBoundsIn(placeholder);

        std::unique_ptr<ModelViewportDisplay> view =
            createRowModelView(c.placed != nullptr ? item(c.placed) : nullptr, item(c.shown), card.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParent(), frame);
        EXPECT_EQ(frame->getChildIndex(view.get()), at + 1);
        EXPECT_FALSE(placeholder->isVisible());
        EXPECT_FLOAT_EQ(view->localBounds().right - view->localBounds().left, box.right - box.left);
        EXPECT_FLOAT_EQ(view->localBounds().bottom - view->localBounds().top, box.bottom - box.top);
        const ModelView& model = *view->firstModel();
        EXPECT_EQ(model.scaleKind, 7);
        EXPECT_NEAR(model.node.scale.x, 1.7f, 1e-6f);
        EXPECT_EQ(model.animation, 7);
        EXPECT_EQ(model.nextAnimation, c.next);
        EXPECT_FLOAT_EQ(model.clock.speed, c.speed);
        EXPECT_NEAR(model.node.position.x, c.x, 1e-4f);
        EXPECT_FLOAT_EQ(model.node.position.y, 0.0f);
        EXPECT_NEAR(model.node.position.z, c.z, 1e-4f);
        EXPECT_FLOAT_EQ(model.node.getScalar(), 34.4f);
        EXPECT_EQ(model.updates, 1); // the one random start advance
        // Drawn where the placeholder was, inside its box on the screen.
        DrawContext context;
        context.viewport = {0, 0, 800, 600};
        Matrix2x3 middle;
        middle.tx = 400;
        middle.ty = 300;
        card->draw(context, middle, ColorTransform{}, 0, 0.0f);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->frames, 1);
        const QuadRect placed = placeholder->getBoundsIn(card.get());
        EXPECT_NEAR(content->viewport.left, 400 + placed.left, 0.5f);
        EXPECT_NEAR(content->viewport.top, 300 + placed.top, 0.5f);
        EXPECT_NEAR(content->viewport.right, 400 + placed.right, 0.5f);
        EXPECT_NEAR(content->viewport.bottom, 300 + placed.bottom, 0.5f);
    }
}

TEST_F(ScreenModelViewportTest, WithoutTheModelFrameItsPlaceholderOrTheModelRowNothingIsMade) {
    std::unique_ptr<MovieClip> card = instantiatePopupPart("row_model_card");
    DisplayObject* placeholder = card->findMovieClip("model_frame")->getChildByName("model_placeholder");
    std::unique_ptr<MovieClip> other = instantiatePopupPart("row_fallback");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(createRowModelView(item("placed"), nullptr, card.get()), nullptr);
    EXPECT_EQ(createRowModelView(item("placed"), item("moving"), nullptr), nullptr);
    EXPECT_EQ(createRowModelView(item("placed"), item("moving"), other.get()), nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(card->findMovieClip("model_frame")->getNumChildren(), 1);
    EXPECT_TRUE(loads.empty());
}

} // namespace
} // namespace ql
