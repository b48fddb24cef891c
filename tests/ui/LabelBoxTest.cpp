/*
 * Checks what a label box does with a text too big for its field: the text wraps, the background
 * grows and the parts around it move. The results come from measured text, so the fixture installs
 * a font first and takes the font manager and glyph cache down afterwards. Each case builds a new
 * box, notes places and sizes before setText, and compares the changes with the growth it works
 * out from the measured text.
 */
#include <gtest/gtest.h>

#include "UiTestFont.h"

#include <cstdio>

#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/LabelBox.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class LabelBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        ready = true;
    }
    void TearDown() override {
        if (ready) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }
    // Set last in SetUp. GoogleTest runs TearDown even after a skip or a failed assert there, so
    // this flag keeps it from destroying what was not installed.
    bool ready = false;
};

TEST_F(LabelBoxTest, LongTextsWrapAndPushTheNeighboursAside) {
    struct Case {
        const char* text;
        bool alignLeft;
        bool wraps;
        bool grows;
    };
    const Case cases[] = {
        {"Hi", true, false, false},
        {"A label much wider than the box it sits in", true, true, true},
        {"A label much wider than the box it sits in", false, true, true},
        {"Two\nlines", true, true, true},
    };
    for (const Case& c : cases) {
        LabelBox box;
        MovieClip* clip = box.getClip();
        ASSERT_NE(clip, nullptr);
        TextField* field = box.label();
        ASSERT_NE(field, nullptr);
        // Read before setText, since the growth is counted from the old box.
        const float oldWidth = field->getBoxWidth(), oldHeight = field->getBoxHeight();
        DisplayObject* icon = clip->getChildByName(LabelBox::kNeighbours[0]);
        DisplayObject* shine = clip->getChildByName(LabelBox::kParts[0]);
        DisplayObject* background = clip->getChildByName(LabelBox::kBackground);
        const float iconX = icon->getX(), iconY = icon->getY(), shineX = shine->getX(), shineY = shine->getY();
        const QuadRect back = background->getBounds();
        ASSERT_TRUE(box.setText(String(c.text), c.alignLeft));
        EXPECT_EQ(field->isMultiline(), c.wraps) << c.text;
        EXPECT_EQ(field->getText(), String(c.text));
        if (c.wraps) {
            EXPECT_LE(field->measureTextWidth(), 0.75f * 160.0f + 0.5f) << c.text; // wrapped inside 3/4 of the back
        }
        // A text that fits gives 0, not a negative growth, so nothing moves. A text 100 wide in a
        // field of 60 gives 40: the icon goes 40 to the right when aligned left, 40 to the left
        // otherwise, and the shine goes half as far.
        const float grownX = std::max(0.0f, field->measureTextWidth() - oldWidth);
        const float grownY = std::max(0.0f, field->measureTextHeight() - oldHeight);
        EXPECT_EQ(grownX > 0.0f || grownY > 0.0f, c.grows) << c.text;
        const float dx = c.alignLeft ? grownX : -grownX;
        EXPECT_FLOAT_EQ(icon->getX(), iconX + dx) << c.text;
        EXPECT_FLOAT_EQ(icon->getY(), iconY + grownY) << c.text;
        EXPECT_FLOAT_EQ(shine->getX(), shineX + dx * 0.5f) << c.text;
        EXPECT_FLOAT_EQ(shine->getY(), shineY + grownY * 0.5f) << c.text;
        // The background takes the whole growth whichever way the text is aligned, so sizes are
        // compared here and not positions.
        const QuadRect now = background->getBounds();
        EXPECT_NEAR(now.right - now.left, back.right - back.left + grownX, 0.01f) << c.text;
        EXPECT_NEAR(now.bottom - now.top, back.bottom - back.top + grownY, 0.01f) << c.text;
        EXPECT_GE(field->getBoxHeight(), field->measureTextHeight() - 0.01f) << c.text;
    }
}

} // namespace
} // namespace ql::test
