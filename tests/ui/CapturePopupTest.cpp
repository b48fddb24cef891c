/*
 * Checks a popup that captures its own content as an image and hands the pixels to a share
 * service. A press of the capture button only marks the capture as pending; the next draw does the
 * work, calls the service and closes the popup. The image test therefore draws real frames on a GL
 * device, while the other tests never draw and cover the ways a press ends without an image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/RenderEncoder.h"
#include "ui/Button.h"
#include "ui/CapturePopup.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

constexpr uint32_t kSize = 64;

// Records what the share service receives. The service keeps a pointer to it, so each test
// declares it before the popup, which is then destroyed first.
struct Shared {
    int calls = 0;
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Two bands, red above blue, filling the box (10, 10) - (50, 20).
std::unique_ptr<DisplayObject> bands() {
    auto shape = std::make_unique<Shape>();
    ShapeItem red;
    red.rect = {10, 10, 50, 15};
    red.rgba = {1, 0, 0, 1};
    ShapeItem blue;
    blue.rect = {10, 15, 50, 20};
    blue.rgba = {0, 0, 1, 1};
    shape->setItems({red, blue});
    return shape;
}

// A null record leaves the service function empty, which gives a popup without a share service.
std::unique_ptr<CapturePopup> popupSharingTo(Shared* shared) {
    CapturePopup::ShareService share;
    if (shared != nullptr) {
        share = [shared](const String& name, int width, int height, std::vector<uint8_t> pixels) {
            ++shared->calls;
            shared->name = name.c_str();
            shared->width = width;
            shared->height = height;
            shared->pixels = std::move(pixels);
        };
    }
    return std::make_unique<CapturePopup>(bands(), std::make_unique<Button>(), std::move(share));
}

class CapturePopupImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    // The renderer was made on the device and goes before the device is shut down. The device is
    // tested because SetUp may have got none, and TearDown runs all the same.
    void TearDown() override {
        renderer_.reset();
        if (device_) device_->shutdown();
    }

    void frame(Stage& stage) {
        // Made at the first frame and kept, so later frames draw through the same renderer; the
        // render target is new for each frame.
        if (!renderer_) renderer_ = std::make_unique<StageRenderer>(device_);
        auto target =
            device_->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        renderer_->draw(stage, encoder, kSize, kSize, 1.0f / 60.0f);
        encoder->endEncoding();
        commands->commit();
        // Waits for the GPU, so that the frame's work is complete when the caller looks at the
        // results.
        commands->waitUntilCompleted();
    }

    std::shared_ptr<GlContext> device_;
    std::unique_ptr<StageRenderer> renderer_;
};

TEST_F(CapturePopupImageTest, ThePressedCaptureButtonHandsOnTheContentTopRowsFirstOnceThenCloses) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    stage.setViewport(static_cast<float>(kSize), static_cast<float>(kSize));
    Shared shared;
    auto popup = popupSharingTo(&shared);
    // The offset shows that the capture follows the content's box and not its place on the stage:
    // the size stays 50 - 10 = 40 by 20 - 10 = 10.
    Matrix2x3 place;
    place.tx = 3;
    place.ty = 5;
    popup->setMatrix(place);
    stage.root().addChild(popup.get());
    frame(stage);
    EXPECT_EQ(popup->getRenderContext(), nullptr); // only during a draw

    // Pressing alone must not call the service, because capturing needs the renderer that the
    // popup has only during a draw.
    popup->onButtonPressed(*popup->captureButton());
    EXPECT_TRUE(popup->isCapturePending());
    EXPECT_EQ(shared.calls, 0);
    frame(stage);
    ASSERT_EQ(shared.calls, 1);
    EXPECT_TRUE(popup->hasCaptured());
    EXPECT_TRUE(popup->isClosed());
    EXPECT_EQ(shared.name, CapturePopup::kCaptureName);
    ASSERT_EQ(shared.width, 40);
    ASSERT_EQ(shared.height, 10);
    ASSERT_EQ(shared.pixels.size(), 40u * 10u * 4u);
    // Rows are tightly packed with four bytes to a pixel: (39, 5) starts at (5 * 40 + 39) * 4 =
    // 956.
    const auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 4;
        return std::vector<int>{shared.pixels[i], shared.pixels[i + 1], shared.pixels[i + 2], shared.pixels[i + 3]};
    };
    // Rows 0 to 4 are red and 5 to 9 blue. Rows 4 and 5 pin the edge between the bands, and red at
    // row 0 shows that the image is not upside down.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(39, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(0, 9), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(39, 5), (std::vector<int>{0, 0, 255, 255}));

    // A popup that has captured takes no second image, even when pressed and drawn again.
    popup->onButtonPressed(*popup->captureButton());
    frame(stage);
    EXPECT_EQ(shared.calls, 1);
    // The test owns the popup and the stage got only a raw pointer, so the popup is taken off
    // before it is destroyed.
    stage.root().removeChild(popup.get());
}

// Without a draw there is no renderer to capture with; the popup still closes and hands on nothing.
TEST(CapturePopupTest, APressThatCannotCaptureStillCloses) {
    struct Case {
        const char* name;
        bool shareService;
        int updatesAfterPress;
        bool closed;
        bool pending;
    };
    // With a service, the first update after the press still waits for a draw and the second gives
    // up: the popup closes and the pending mark is cleared. Without one there is nothing to wait
    // for, so no update is needed.
    const Case cases[] = {
        {"no share service: closes at once", false, 0, true, false},
        {"waiting for a draw", true, 1, false, true},
        {"never drawn: closed after two updates", true, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shared shared;
        auto popup = popupSharingTo(c.shareService ? &shared : nullptr);
        popup->onButtonPressed(*popup->captureButton());
        for (int i = 0; i < c.updatesAfterPress; ++i) {
            popup->update(1.0f / 60.0f);
        }
        EXPECT_EQ(popup->isClosed(), c.closed);
        EXPECT_EQ(popup->isCapturePending(), c.pending);
        EXPECT_FALSE(popup->hasCaptured());
        EXPECT_EQ(shared.calls, 0);
    }
}

TEST(CapturePopupTest, OtherButtonsAreThePopupsOwn) {
    Shared shared;
    auto popup = popupSharingTo(&shared);
    // An action may have no handler; pressing it then does nothing the test can see, and the count
    // stays at the one press of the other button.
    Button* other = popup->addAction(std::make_unique<Button>(), 2, nullptr);
    int pressed = 0;
    Button* counted = popup->addAction(std::make_unique<Button>(), 3, [&pressed](int) { ++pressed; });
    popup->onButtonPressed(*counted);
    popup->onButtonPressed(*other);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(popup->isCapturePending());
    EXPECT_FALSE(popup->isClosed());
}

} // namespace
} // namespace ql
