/*
 * Checks where the popup widgets put themselves on screen and what text they show. The arrow tests
 * give a bubble one box as its body and another as its arrow, then lay both out against an anchor
 * and compare exact coordinates. The countdown and announcement tests call the function that
 * builds the widget and then read back the fields of the clip it returns. Expected positions that
 * depend on the screen are worked out from the usable screen size, not fixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenWidgets.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql::test {
namespace {

// Makes a shape whose bounds are exactly the given rectangle. The rectangle may lie around the
// origin, as the arrow's does, so that the shape turns about its middle.
std::unique_ptr<Shape> screenWidgetsTestBox(float left, float top, float right, float bottom) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {left, top, right, bottom};
    item.rgba = {1, 1, 1, 1};
    shape->setItems({item});
    return shape;
}

TEST(TransientPopupArrow, EachSidePlacesTheBubbleAndTurnsTheArrow) {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // Side 0 is above the anchor, 1 right, 2 below and 3 left. The bubble is centred on the anchor
    // along the other axis: above, x = 420 - 50 = 370 and y = 300 - 8 - 40 = 252. The arrow sits
    // at the middle of the bubble's edge facing the anchor, one unit inside it for side 0.
    const struct {
        int side;
        float x, y;       // the bubble's position
        float arrowX, arrowY;
        float a, b;       // the arrow's rotation
    } cases[] = {
        // The anchor spans 400..440 x 300..320; the bubble 100 x 40 from its origin; gap 2 x 4.
        {0, 370, 252, 50, 39, 1, 0},
        {1, 448, 290, 0, 20, 0, -1},
        {2, 370, 328, 50, 0, -1, 0},
        {3, 292, 290, 100, 20, 0, 1},
    };
    for (const auto& c : cases) {
        Sprite layer;
        auto anchor = screenWidgetsTestBox(0, 0, 40, 20);
        anchor->setPosition(400, 300);
        layer.addChild(anchor.get());
        TransientPopup bubble(2, 1);
        bubble.addListItem(screenWidgetsTestBox(0, 0, 100, 40));
        // The arrow is a child of the bubble too, but must not count towards its size: with the
        // arrow's -6 included, the bubble would no longer centre at 370.
        DisplayObject* arrow = bubble.addListItem(screenWidgetsTestBox(-6, -6, 6, 6));
        ASSERT_TRUE(bubble.layoutArrow(*arrow, *anchor, c.side, 4.0f));
        EXPECT_FLOAT_EQ(bubble.getX(), c.x) << c.side;
        EXPECT_FLOAT_EQ(bubble.getY(), c.y) << c.side;
        EXPECT_FLOAT_EQ(arrow->getX(), c.arrowX) << c.side;
        EXPECT_FLOAT_EQ(arrow->getY(), c.arrowY) << c.side;
        EXPECT_FLOAT_EQ(arrow->getMatrix().a, c.a) << c.side;
        EXPECT_FLOAT_EQ(arrow->getMatrix().b, c.b) << c.side;
    }
}

TEST(TransientPopupArrow, TheBubbleStaysOnScreenAndAnotherSideMovesNothing) {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    auto anchor = screenWidgetsTestBox(0, 0, 40, 20);
    anchor->setPosition(2, 2); // at the top-left corner: above it there is no room
    TransientPopup bubble(2, 1);
    bubble.addListItem(screenWidgetsTestBox(0, 0, 100, 40));
    DisplayObject* arrow = bubble.addListItem(screenWidgetsTestBox(-6, -6, 6, 6));
    // Unconstrained, the bubble would land at x = 22 - 50 = -28 and y = 2 - 8 - 40 = -46, so both
    // axes have to be pushed back.
    ASSERT_TRUE(bubble.layoutArrow(*arrow, *anchor, 0, 4.0f));
    EXPECT_GE(bubble.getX(), 0.0f);
    EXPECT_GE(bubble.getY(), 0.0f);
    bubble.setPosition(7, 9);
    // Sides run from 0 to 3; for 4 the call returns false before it moves the bubble.
    EXPECT_FALSE(bubble.layoutArrow(*arrow, *anchor, 4, 4.0f));
    EXPECT_FLOAT_EQ(bubble.getX(), 7.0f);
}

TEST(CountdownBubble, NamesWhatIsStillMissingAndWidensItsBoxToALongText) {
    // The number is target minus current, grouped by thousands, and it may go negative. In the
    // last row the true difference is one below the 32-bit minimum, so it is held at that minimum
    // instead of wrapping to a positive number.
    const struct {
        int target;
        int current;
        const char* text;
    } cases[] = {{30, 12, "18 more to go"}, {1000000, 0, "1,000,000 more to go"}, {5, 9, "-4 more to go"}, {INT32_MIN, 1, "-2,147,483,648 more to go"}};
    for (const auto& c : cases) {
        TransientPopup bubble(2, 1);
        MovieClip* clip = showCountdownBubble(bubble, c.target, c.current);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getParent(), &bubble);
        TextField* field = clip->findTextField(countdown_bubble::kField);
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->getText().c_str(), c.text);
        EXPECT_EQ(field->getLayoutOption(), 1);
        const float measured = field->measureTextWidth();
        // The box is 120 wide or as wide as the text, whichever is greater. Text width depends on
        // the font, so the test asks the field which case applies.
        if (measured > 120.0f) {
            EXPECT_FLOAT_EQ(field->getBoxWidth(), measured);
        } else {
            EXPECT_FLOAT_EQ(field->getBoxWidth(), 120.0f);
        }
    }
}

TEST(Announcement, PlaysOnceWithItsSoundAndCentresItsEmptiedTexts) {
    registerPopupParts();
    std::vector<std::string> sounds;
    auto clip = showAnnouncement(String(Popup::kPopupClipFile), [&](const String& name) { sounds.emplace_back(name.c_str()); });
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(sounds, std::vector<std::string>{announcement::kSound});
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    TextField* top = clip->findTextField(announcement::kTopField);
    TextField* bottom = clip->findTextField(announcement::kBottomField);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(top->getText().isEmpty());
    EXPECT_TRUE(bottom->getText().isEmpty());
    // The box is in the field's own units, so its left edge is added to the field's position. The
    // texts centre in a 400-wide area whose left edge is rounded down: a width of 1025 gives 312 +
    // 200 = 512.
    EXPECT_FLOAT_EQ(top->getX() + top->getBox().left + top->getBoxWidth() * 0.5f, std::floor((width - 400.0f) * 0.5f) + 200.0f);
    EXPECT_FLOAT_EQ(top->getY() + top->getBox().top, 0.0f);
    EXPECT_FLOAT_EQ(bottom->getY() + bottom->getBox().bottom, height);
    EXPECT_EQ(top->getAlignFlags(), 0x22);
    EXPECT_EQ(showAnnouncement(String("builtin/none.qc"), nullptr), nullptr);
}

} // namespace
} // namespace ql::test
