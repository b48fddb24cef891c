/*
 * Builds side banners from records and checks what the record decides: the first number turns
 * touches on, the second adds an extra clip that plays along, and the mirrored flag flips the clip
 * and its hit area to the other side. The banners are locals looked at right after construction
 * and are not shown through the manager, which is there to give the usable screen size. A font is
 * optional, as just the centring test has to measure text.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/SideBanner.h"
#include "ui/TextField.h"
#include "UiTestFont.h"

namespace ql::test {
namespace {

class SideBannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PopupManager::createInstance();
        // The font is installed only if it was found, and TearDown destroys the font manager and
        // the glyph cache only if both steps worked.
        fonts = haveUiTestFont() && installUiTestFont();
    }
    void TearDown() override {
        if (fonts) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
        PopupManager::destroyInstance();
    }
    // Gives null for a banner without a clip, a clip without a child of that name and a child that
    // is no text field, so the cast is reached just for a real one.
    static TextField* nameField(const SideBanner& banner) {
        DisplayObject* object = banner.getClip() != nullptr ? banner.getClip()->getChildByName("name") : nullptr;
        return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
    }
    bool fonts = false;
};

TEST_F(SideBannerTest, TheRecordDecidesTouchesAnimationAndSide) {
    float width = 0.0f, height = 0.0f;
    // The expected hit areas follow the screen size the manager reports instead of fixed numbers.
    PopupManager::usableScreen(width, height);
    // Mirroring scales the clip by -1 in x, so its hit area runs the other way: with a width of
    // 1000 it goes from -1000 to 0 instead of from 0 to 1000. The touch and extra columns follow
    // the two numbers whichever way the banner faces.
    const struct {
        int first, second;
        bool mirrored;
        bool interactive, extra;
        float hitLeft, hitRight, scaleX;
    } cases[] = {
        {0, 0, false, false, false, 0.0f, width, 1.0f},
        {1, 0, false, true, false, 0.0f, width, 1.0f},
        {1, 1, false, true, true, 0.0f, width, 1.0f},
        {0, 1, true, false, true, -width, 0.0f, -1.0f},
        {1, 0, true, true, false, -width, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        // Packs the case into one number: first 1, second 0 and mirrored is traced as 101.
        SCOPED_TRACE(c.first * 100 + c.second * 10 + (c.mirrored ? 1 : 0));
        SideBannerRecord record;
        record.name = "Arena open";
        record.ids = {4, 9, 11};
        record.ints = {c.first, c.second, 7};
        record.mirrored = c.mirrored;
        SideBanner banner(record);
        ASSERT_NE(banner.getClip(), nullptr);
        EXPECT_EQ(banner.getPopupKind(), 2);
        EXPECT_EQ(banner.getAnimationState(), Panel::kOpen) << "no bounce";
        EXPECT_FALSE(banner.animatesOpen());
        EXPECT_FALSE(banner.closesOnOutsideTap());
        EXPECT_EQ(banner.isModal(), c.interactive);
        EXPECT_EQ(banner.isInteractive(), c.interactive);
        EXPECT_EQ(banner.ids(), (std::vector<int32_t>{4, 9, 11}));
        EXPECT_FLOAT_EQ(banner.hitRectangle().left, c.hitLeft);
        EXPECT_FLOAT_EQ(banner.hitRectangle().right, c.hitRight);
        EXPECT_FLOAT_EQ(banner.hitRectangle().bottom - banner.hitRectangle().top, height);
        EXPECT_FLOAT_EQ(banner.getClip()->getScaleX(), c.scaleX);
        EXPECT_EQ(banner.extraClip() != nullptr, c.extra);
        const int enter = banner.getClip()->getFrameIndexByLabel(SideBanner::kEnterLabel);
        const int hold = banner.getClip()->getFrameIndexByLabel(SideBanner::kHoldLabel);
        // Asserted because the two labels have to lie in this order for a clip to play forwards
        // from one to the other.
        ASSERT_LT(enter, hold);
        if (c.extra) {
            // Both clips play from "enter" towards "hold"; the extra clip sits in the slot.
            EXPECT_EQ(banner.getClip()->getCurrentFrame(), enter);
            EXPECT_EQ(banner.extraClip()->getCurrentFrame(), enter);
            EXPECT_EQ(banner.extraClip()->getParent(), banner.getClip()->findMovieClip("extra_slot"));
        } else {
            // Without an extra clip the banner must not be standing on the "enter" frame just
            // after it was built.
            EXPECT_NE(banner.getClip()->getCurrentFrame(), enter);
        }
        TextField* name = nameField(banner);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getText(), String("Arena open"));
        EXPECT_TRUE(name->isMarkup());
        // The field's own -1 cancels the -1 of the clip around it.
        EXPECT_FLOAT_EQ(name->getScaleX(), c.mirrored ? -1.0f : 1.0f) << "the text reads the right way round";
    }
}

TEST_F(SideBannerTest, TheNameIsCentredFortyPointsFromItsField) {
    if (!fonts) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    for (const bool mirrored : {false, true}) {
        SideBannerRecord record;
        record.name = "Weekend event";
        record.mirrored = mirrored;
        SideBanner banner(record);
        TextField* name = nameField(banner);
        ASSERT_NE(name, nullptr);
        const float width = name->measureTextWidth();
        // With a width of 0 both expected positions below would be the same, and the check would
        // tell nothing.
        ASSERT_GT(width, 0.0f);
        // Mirrored, the text is flipped back and moved by half its width.
        EXPECT_FLOAT_EQ(name->getX(), mirrored ? SideBanner::kNameOffset : SideBanner::kNameOffset - width * 0.5f) << mirrored;
    }
}

TEST_F(SideBannerTest, AMissingExportLeavesAnEmptyBanner) {
    SideBannerRecord record;
    record.exportName = "no_such_banner";
    // Asks for touches and for the extra clip, to show that no extra clip is made when the
    // banner's own clip cannot be found.
    record.ints = {1, 1, 0};
    SideBanner banner(record);
    EXPECT_EQ(banner.getClip(), nullptr);
    EXPECT_EQ(banner.extraClip(), nullptr);
    EXPECT_EQ(banner.getPopupKind(), 2);
}

} // namespace
} // namespace ql::test
