// The hint bubble: its export follows the anchor's place on the screen, it sits at the anchor's centre in
// the floating-text layer, and its text part stays inside the usable width.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "TestPopupManager.h"
#include "screens/home/HintBubble.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Shows hints for anchors of known size on a 1024 by 576 stage and checks which export is chosen,
// where the bubble lands and when it is replaced. The helper makes a rectangle whose position is
// its top left corner, so its centre is easy to work out by hand. The fixture installs the stage
// before it makes the popup manager, whose layer holds the bubble. Repeated shows for one anchor
// keep the bubble; a hide, another anchor or the anchor's destruction ends that.
std::unique_ptr<Shape> anchorAt(float left, float top, float width, float height) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0.0f, 0.0f, width, height};
    shape->setItems({item});
    shape->setPosition(left, top);
    return shape;
}

class HintBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
    }
    // The children are detached while the shapes they point to still exist, since the fixture's
    // members are destroyed only after this. Each test's HintBubble is a local, so it is gone
    // before the popup manager it refers to is destroyed.
    void TearDown() override {
        stage.root().removeAllChildren();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Shape& place(float left, float top) {
        anchors.push_back(anchorAt(left, top, 40.0f, 20.0f));
        stage.root().addChild(anchors.back().get());
        return *anchors.back();
    }

    Stage stage;
    PopupManager* popups = nullptr;
    // Held by pointer so that the references place() hands out stay valid when the vector grows.
    std::vector<std::unique_ptr<Shape>> anchors;
};

TEST_F(HintBubbleTest, TheExportFollowsWhereTheAnchorIs) {
    // Each box is 40 by 20, so the last case spans 172 to 192 with its centre at 182. It still
    // counts as the upper part, which shows that the top edge is compared with 172.8 and not the
    // centre.
    const struct {
        float left, top;
        int exportIndex;
    } cases[] = {
        {10.0f, 400.0f, 0},  // centre x 30: the left edge wins over the lower part
        {800.0f, 300.0f, 1}, // lower part, right of the middle
        {300.0f, 300.0f, 2}, // lower part, left of the middle
        {500.0f, 100.0f, 3}, // upper part
        {500.0f, 172.0f, 3}, // 0.3 of 576 is 172.8: not below it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HintBubble::exportFor(c.left, c.top, c.left + 40.0f, c.top + 20.0f), c.exportIndex)
            << c.left << ", " << c.top;
    }
}

TEST_F(HintBubbleTest, TheBubbleSitsAtTheAnchorsCentreWithItsTextAndGoesWhenHidden) {
    HintBubble hint(*popups);
    Shape& anchor = place(500.0f, 100.0f);
    hint.show(&anchor, true, String("Tap here"), true);
    MovieClip* bubble = hint.bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(hint.shownExport(), 3);
    EXPECT_EQ(bubble->getParent(), &popups->layer(HintBubble::kLayer));
    float x = 0.0f;
    float y = 0.0f;
    // The bubble's origin is taken to stage coordinates: an anchor at 500, 100 has its centre at
    // 500 + 20 and 100 + 10.
    bubble->localToStage(0.0f, 0.0f, x, y);
    EXPECT_FLOAT_EQ(x, 520.0f);
    EXPECT_FLOAT_EQ(y, 110.0f);
    auto* part = static_cast<MovieClip*>(bubble->getChildByName(HintBubble::kTextPart));
    ASSERT_TRUE(part != nullptr && part->isMovieClip());
    TextField* text = part->findTextField(HintBubble::kTextField);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), String("Tap here"));
    EXPECT_TRUE(bubble->getChildByName(HintBubble::kTextPart)->isVisible());

    hint.show(&anchor, true, String("other"), true);
    EXPECT_EQ(hint.bubble(), bubble) << "the same anchor keeps its bubble";

    // The centre x is 320, left of the middle at 512, and the top is in the lower part, hence
    // export 2.
    Shape& second = place(300.0f, 300.0f);
    hint.show(&second, true, String(), true);
    ASSERT_NE(hint.bubble(), nullptr);
    EXPECT_EQ(hint.shownExport(), 2);
    EXPECT_FALSE(hint.bubble()->getChildByName(HintBubble::kTextPart)->isVisible()) << "no text, no text part";

    hint.show(&second, true, String("plain"), false);
    EXPECT_EQ(hint.shownExport(), 2) << "the same anchor: nothing changes";
    // Counted relative to the current number, so the check does not depend on what else the layer
    // holds.
    const int shownChildren = popups->layer(HintBubble::kLayer).getNumChildren();
    hint.show(&second, false, String(), false);
    EXPECT_EQ(hint.bubble(), nullptr);
    EXPECT_EQ(popups->layer(HintBubble::kLayer).getNumChildren(), shownChildren - 1) << "the bubble left its layer";
    // Hiding made the hint forget its anchor, so this show builds a new bubble and the final
    // false, ignored while the anchor stayed the same, now takes effect.
    hint.show(&second, true, String("plain"), false);
    EXPECT_EQ(hint.shownExport(), 4) << "the default export";
}

TEST_F(HintBubbleTest, TheTextPartIsKeptInsideTheUsableWidth) {
    HintBubble hint(*popups);
    // The anchors' centres are at 1020 and -10, at or beyond the two edges, so an unshifted text
    // part would overflow. The near check wants the part flush with the edge it crossed, not
    // merely somewhere inside.
    for (float left : {1000.0f, -30.0f}) {
        SCOPED_TRACE(left);
        Shape& anchor = place(left, 100.0f);
        hint.show(&anchor, true, String("A long hint"), true);
        ASSERT_NE(hint.bubble(), nullptr);
        const QuadRect box = hint.bubble()->getChildByName(HintBubble::kTextPart)->getStageBounds();
        EXPECT_NEAR(left > 0.0f ? box.right : box.left, left > 0.0f ? 1024.0f : 0.0f, 1e-3f) << "moved by its overflow";
        EXPECT_LE(box.right, 1024.0f + 1e-3f);
        EXPECT_GE(box.left, -1e-3f);
    }
}

// A destroyed anchor is forgotten: an anchor made afterwards in the very same storage is a new anchor and
// gets its own bubble, placed over it.
TEST_F(HintBubbleTest, AnAnchorMadeWhereADestroyedOneWasGetsItsOwnBubble) {
    HintBubble hint(*popups);
    // An optional builds its value in its own storage, so both sprites have the same address and
    // comparing pointers alone could not tell them apart.
    std::optional<Sprite> storage;
    storage.emplace();
    storage->addChild(&place(100.0f, 100.0f));
    stage.root().addChild(&*storage);
    hint.show(&*storage, true, String("first"), true);
    ASSERT_NE(hint.bubble(), nullptr);
    const float firstX = hint.bubble()->getX();
    EXPECT_EQ(hint.anchor(), &*storage);
    stage.root().removeChild(&*storage);
    storage->removeAllChildren();
    storage.reset();
    EXPECT_EQ(hint.anchor(), nullptr) << "the destroyed anchor is let go";
    storage.emplace();
    storage->addChild(&place(600.0f, 100.0f));
    stage.root().addChild(&*storage);
    hint.show(&*storage, true, String("second"), true);
    ASSERT_NE(hint.bubble(), nullptr);
    EXPECT_EQ(hint.anchor(), &*storage);
    // The anchors' centres are at x 120 and 620; a bubble kept from the first one would give a
    // difference of 0.
    EXPECT_FLOAT_EQ(hint.bubble()->getX() - firstX, 500.0f) << "placed over the new anchor";
    // The sprite is a local that dies before TearDown clears the stage, so it has to leave the
    // root here.
    stage.root().removeChild(&*storage);
    storage->removeAllChildren();
}

} // namespace
} // namespace ql::test
