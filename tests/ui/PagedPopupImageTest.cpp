/*
 * Draws a paged popup on a small stage through a GL device and samples pixels to see which page is
 * visible, first with one page, then with a second above it, then after going back. Each change of
 * pages is run to its end before the stage is rendered. The first picture is also compared with a
 * stored reference. Without a device or the test font there is nothing to draw with, so the test
 * is skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "StageRendererImage.h"
#include "UiTestFont.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PagedPopup.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// A page showing one coloured panel, titled with its name.
class ColourPage final : public TabPage {
public:
    ColourPage(int id, const char* title, std::array<float, 4> rgba) : TabPage(id), title_(title) {
        ShapeItem item;
        item.rect = {-400, -200, 400, 240};
        item.rgba = rgba;
        body_.setItems({item});
        addChild(&body_);
    }
    // The body is a member and not a heap child. It is destroyed before the base class, so it must
    // be detached here while it still exists.
    ~ColourPage() override { removeAllChildren(); }
    void fillTitle(TextField* field) override {
        if (field != nullptr) field->setText(String(title_));
    }
    void fillSubtitle(TextField* field) override {
        if (field != nullptr) field->setText(String::format("page %d", getPageId()));
    }

private:
    // The text is not copied, so the caller has to pass a string that outlives the page, such as a
    // literal.
    const char* title_;
    Shape body_;
};

class PagedPopupImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }
    std::shared_ptr<GlContext> device_;
};

TEST_F(PagedPopupImageTest, APageUnderTheTitleBarThenTheOneAboveItAndBackAgain) {
    QL_REQUIRE_GL(device_);
    if (!test::haveUiTestFont()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_TRUE(test::installUiTestFont(14, 512));
    {
        // The design screen drawn at half its size.
        Stage stage;
        stage.setScale(0.5f);
        // At scale 0.5 the 512 by 288 viewport covers 1024 by 576 design units, the units in which
        // the pixels below are addressed.
        stage.setViewport(512, 288);
        setMainStage(&stage);
        PagedPopup popup;
        popup.setAnimatesOpen(false);
        stage.root().addChild(&popup);
        auto settle = [&] {
            // The loop is bounded so that a change that never ends fails the checks instead of
            // hanging. One more update follows after the change is over.
            for (int i = 0; i < 100 && popup.inTransition(); ++i) popup.update(0.05f);
            popup.update(0.05f);
        };
        popup.push(std::make_unique<ColourPage>(1, "Members", std::array<float, 4>{0.15f, 0.55f, 0.55f, 1.0f}));
        settle();
        test::RgbaImage image = test::renderStageImage(device_, stage, 512, 288);
        auto pixel = [&](float x, float y) {
            // Design units are halved to image pixels: (512, 400) reads column 256 of row 200. The
            // image is captured by reference, so later calls read the newest rendering.
            const auto px = static_cast<size_t>(x * 0.5f), py = static_cast<size_t>(y * 0.5f);
            return &image.pixels[(py * 512 + px) * 4];
        };
        // The title bar spans the top, the back button at its left end, the close button at its right;
        // the page fills the middle below it.
        EXPECT_NEAR(pixel(200, 20)[2], 84, 3);
        EXPECT_NEAR(pixel(30, 20)[2], 200, 3);
        EXPECT_NEAR(pixel(994, 20)[0], 200, 3);
        // The page's green is 0.55 * 255, about 140; the second page's red, 0.85 * 255, is about
        // 217.
        EXPECT_NEAR(pixel(512, 400)[1], 140, 3);
        EXPECT_NEAR(pixel(60, 560)[1], 0, 3); // beside the page: nothing
        test::compareWithReference("tests/ui/images", "paged_popup_first_page", image);

        // A second page covers the first; back returns to it.
        popup.push(std::make_unique<ColourPage>(2, "Profile", std::array<float, 4>{0.85f, 0.5f, 0.15f, 1.0f}));
        settle();
        image = test::renderStageImage(device_, stage, 512, 288);
        EXPECT_NEAR(pixel(512, 400)[0], 217, 3);
        EXPECT_EQ(std::string(popup.titleField()->getText().c_str()), "Profile");
        popup.goBack();
        // Going back only marks the page as closing. This frame acts on it, so that settle finds a
        // running change to wait for.
        popup.update(0.05f);
        settle();
        image = test::renderStageImage(device_, stage, 512, 288);
        EXPECT_EQ(popup.pageCount(), 1);
        EXPECT_NEAR(pixel(512, 400)[1], 140, 3);
        EXPECT_EQ(std::string(popup.titleField()->getText().c_str()), "Members");
        // The popup is a local, so it leaves the stage's tree before either is destroyed, and the
        // main stage pointer is cleared while the stage still exists.
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    FontManager::destroy();
    releaseGlyphAtlasTexture();
    GlyphCache::destroy();
}

} // namespace
} // namespace ql
