// The home screen drawn on the OpenGL ES device (Mesa): its backing fills the screen and the buttons of
// its layout parts stand where their stage bounds say, in their faces' colour.
#include <gtest/gtest.h>

#include <vector>

#include "StageRendererImage.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/Stage.h"

namespace ql {
namespace {

constexpr uint32_t kWidth = 512;
constexpr uint32_t kHeight = 288;
constexpr float kScale = 0.5f; // the 1024 x 576 design screen at half its size

TEST(HomeScreenImageTest, TheHomeScreenShowsItsBackingAndItsButtonsWhereTheirBoundsAre) {
    std::shared_ptr<GlContext> device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        Stage stage;
        stage.setScale(kScale);
        stage.setViewport(kWidth, kHeight);
        setMainStage(&stage);
        HomeLayoutScreen screen;
        stage.root().addChild(&screen);
        screen.update(0.016f);
        // The room buttons stand only with the home's stage open, which a screen without a home lacks; the
        // image shows the top part by one of them.
        if (Button* room = screen.findRoleButton(kHomeRoomButton2)) {
            room->setVisible(true);
        }

        const test::RgbaImage image = test::renderStageImage(device, stage, kWidth, kHeight);
        const std::vector<uint8_t>& pixels = image.pixels;
        auto pixel = [&](float x, float y) {
            const auto px = static_cast<size_t>(x * kScale);
            const auto py = static_cast<size_t>(y * kScale);
            return &pixels[(py * kWidth + px) * 4];
        };
        auto expectRgb = [&](float x, float y, unsigned rgb, const char* what) {
            const uint8_t* p = pixel(x, y);
            EXPECT_NEAR(p[0], rgb >> 16 & 0xFF, 3) << what;
            EXPECT_NEAR(p[1], rgb >> 8 & 0xFF, 3) << what;
            EXPECT_NEAR(p[2], rgb & 0xFF, 3) << what;
        };
        // An empty stretch of the left edge shows the backing.
        expectRgb(20.0f, 200.0f, sample_clips::kBackingRgb, "backing");
        // A button of every corner and edge part: its face at the centre of its stage bounds (off the label).
        for (int role : {kHomePlayButton, kHomeProfileButton, kHomeSideMenuButton, kHomeRoomButton2,
                         kHomeCharactersButton, kHomeButton5}) {
            Button* button = screen.findRoleButton(role);
            ASSERT_NE(button, nullptr) << homeName(role);
            const QuadRect box = button->getStageBounds();
            EXPECT_GT(box.right - box.left, 40.0f) << homeName(role);
            const float x = box.left + 4.0f;
            const float y = (box.top + box.bottom) * 0.5f;
            ASSERT_GE(x, 0.0f);
            ASSERT_LT(x, 1024.0f);
            ASSERT_GE(y, 0.0f);
            ASSERT_LT(y, 576.0f);
            expectRgb(x, y, sample_clips::kButtonFaceRgb, homeName(role));
        }
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
