/*
 * Renders a question popup above a full-screen gallery panel into an offscreen target and checks
 * the picture. The fixture owns the device and turns a stage into an RGBA image; the test sets up
 * fonts and glyph cache, builds the scene, probes single pixels at known places and then compares
 * the whole image with a stored reference. The scene lives in an inner block so that it is gone
 * before the font and glyph services are taken down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/RenderEncoder.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class PopupImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        // There may be no device, in which case the test is skipped but this still runs.
        if (device_) device_->shutdown();
    }

    // Records one pass into a new target, submits it and copies the pixels back.
    test::RgbaImage draw(Stage& stage, uint32_t width, uint32_t height) {
        auto target =
            device_->createRenderTarget(width, height, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device_);
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, width, height, 0.0f);
        encoder->endEncoding();
        commands->commit();
        // The pixels may be read only once the device has finished the submitted work.
        commands->waitUntilCompleted();
        // Four bytes per pixel; the cast comes first so that the product is computed in size_t.
        test::RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        // A fatal assertion is not possible in a function that returns a value, so a failed read
        // is recorded and the image is returned anyway.
        EXPECT_TRUE(gl->readPixels(0, 0, width, height, image.pixels.data(), image.pixels.size(), width * 4));
        return image;
    }

    std::shared_ptr<GlContext> device_;
};

TEST_F(PopupImageTest, AQuestionOverAFullScreenPanelWithItsBackdropAndHeader) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The file is opened only to learn whether it can be read; the font loader opens it by path
    // later.
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_NE(GlyphCache::create(512, 512), nullptr);
    FontManager::create()->registerFont(Font::createFromFile(String(sans), 14), String("ui"));
    {
        // A screen 200 units wider than the 1024-unit design, drawn at a quarter of its size.
        Stage stage;
        stage.setScale(0.25f);
        // 306 / 0.25 = 1224 units across and 160 / 0.25 = 640 down, so the centre of the screen is
        // at 612, 320.
        stage.setViewport(306, 160);
        setMainStage(&stage);
        GalleryPanel gallery;
        gallery.addEntry(String("Pieces"), String("20"));
        gallery.addEntry(String("Coins"), String("200"));
        QuestionPopup question(String("Sell back?"), String("Sell the jar for 150 coins?"), nullptr);
        // With no opening animation, one short update is enough before the picture is taken.
        question.setAnimatesOpen(false);
        stage.root().addChild(&gallery);
        // Added after the gallery, so it is drawn above it.
        stage.root().addChild(&question);
        gallery.update(0.016f);
        question.update(0.016f);
        const test::RgbaImage image = draw(stage, 306, 160);
        // Takes stage units and gives the four channels of the pixel there, red first. The point
        // 612, 4 becomes column 153, row 1, at byte (306 + 153) * 4.
        auto pixel = [&](float x, float y) {
            const auto px = static_cast<size_t>(x * 0.25f), py = static_cast<size_t>(y * 0.25f);
            return &image.pixels[(py * 306 + px) * 4];
        };
        // The backdrop fills the corners; the header bar spans the top with the home button at the right
        // edge and the back button at the left edge (both moved out by 100 units).
        EXPECT_NEAR(pixel(4, 600)[2], 64, 3);
        EXPECT_NEAR(pixel(1220, 600)[2], 64, 3);
        EXPECT_NEAR(pixel(612, 4)[2], 96, 3);
        // 476 is the distance from the centre in the 1024-unit design, and 100 is half of the 200
        // extra units: 1188 here and 36 on the other side.
        EXPECT_NEAR(pixel(612 + 476 + 100, 24)[0], 230, 3);
        EXPECT_NEAR(pixel(612 - 476 - 100, 24)[2], 200, 3);
        // The question's ok button (green) and its close button (red) at the top edge of its content.
        EXPECT_NEAR(pixel(612 + 85, 320 + 67)[1], 160, 3);
        EXPECT_NEAR(pixel(612 + 160, 320 - 82 - 32)[0], 200, 3);
        test::compareWithReference("tests/ui/images", "question_over_gallery", image);
        // The popups are destroyed before the stage, so they leave its root first.
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    FontManager::destroy();
    // The atlas texture is released while the device still exists, since the fixture shuts the
    // device down only after the test body.
    releaseGlyphAtlasTexture();
    GlyphCache::destroy();
}

} // namespace
} // namespace ql
