#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "render/DebugOverlays.h"
#include "render/device/LogOverlay.h"
#include "render/device/RenderEncoder.h"
#include "render/device/StatsOverlay.h"

namespace ql {
namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 280;

int countPixels(const test::RgbaImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                std::array<int, 3> rgb) {
    int n = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (std::abs(p[0] - rgb[0]) <= 2 && std::abs(p[1] - rgb[1]) <= 2 && std::abs(p[2] - rgb[2]) <= 2) ++n;
        }
    }
    return n;
}

// The frame loop's path: a frame cleared blue, then the overlays drawn in a pass of their own over it.
TEST(DebugOverlayImage, TheFrameLoopDrawsStatisticsAndLogWithTheShippedFont) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    enableDebugOverlays(test::sourcePath("content/fonts/debug.fnt"), "HEADER");
    LogOverlay::instance().addLine("RED LINE", static_cast<int32_t>(0xFFFF0000u));
    setStatCounter(5, 3); // a counter written this frame is drawn with its graph
    StatsOverlay::instance().sampleFrameStatistics();
    setStatCounter(5, 3);

    auto target = device->createRenderTarget(kWidth, kHeight, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                             0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    RenderPassDesc clear;
    clear.colorAttachments[0].loadAction = 2;
    clear.colorAttachments[0].storeAction = 1;
    clear.colorAttachments[0].clearValue = 0x0000FFFFu;
    commands->renderEncoder(device->createPassDescription(clear), target)->endEncoding();
    const uint32_t draws = drawDebugOverlays(*commands, target);
    commands->commit();
    commands->waitUntilCompleted();
    test::RgbaImage image{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 4)};
    ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kWidth, kHeight, image.pixels.data(), image.pixels.size(), kWidth * 4));
    disableDebugOverlays();
    setOverlayFontProvider(nullptr);

    EXPECT_GT(draws, 20u);
    // Header "HEADER" in white from x 2, the log line in red one line (9 pixels) below.
    EXPECT_GT(countPixels(image, 0, 0, 40, 8, {255, 255, 255}), 40);
    EXPECT_GT(countPixels(image, 0, 9, 50, 17, {255, 0, 0}), 40);
    EXPECT_EQ(countPixels(image, 0, 20, 50, 40, {255, 0, 0}), 0);
    // The statistics cells at the right edge darken the blue (alpha 0x77 black).
    EXPECT_GT(countPixels(image, kWidth - 300, 0, kWidth, kHeight, {0, 0, 136}), 1000);
    const std::string reference = test::sourcePath("tests/render/batch/images/debug_overlays.png");
    test::RgbaImage expected;
    if (!test::readPng(reference, &expected)) {
        ASSERT_TRUE(test::writePng(reference, image));
        std::printf("reference %s written: review it by eye\n", reference.c_str());
    } else {
        ASSERT_EQ(expected.pixels.size(), image.pixels.size());
        int worst = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<int>(image.pixels[i]) - static_cast<int>(expected.pixels[i])));
        }
        if (worst > 2) test::writePng(reference.substr(0, reference.size() - 4) + ".actual.png", image);
        EXPECT_LE(worst, 2);
    }
    const int leaks = test::errorsDuring([&] { device->shutdown(); });
    EXPECT_EQ(leaks, 0); // the overlays let go of the device's objects when it shuts down
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
