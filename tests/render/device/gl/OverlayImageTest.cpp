/*
 * Draws the canvas, the log overlay and the statistics overlay into small offscreen targets, then
 * checks pixels or counters. The GL tests record between openFrame and finish: finish submits the
 * frame, waits for it and reads the target back for expectPixel. The tests after them run on a
 * null context and look at draw counts and stored values instead. The statistics test works on
 * process-wide state (the current device, the switch, the counters), so it puts the device and the
 * switch back at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/LogOverlay.h"
#include "render/device/OverlayCanvas.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/StatsOverlay.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Every glyph a solid 5 x 7 box on a 6-pixel advance, lines 8 pixels apart: pixels show where text went.
class BoxFont : public OverlayFont {
public:
    // The texture is 4 x 4 with 4 bytes a row, and all 16 bytes are 0xFF. Wherever a glyph samples
    // it the value is the same, so a glyph shows as a plain box in the text's colour.
    explicit BoxFont(ql3dContext& device) {
        TextureDesc desc;
        desc.width = desc.height = 4;
        desc.pixelFormat = 264;
        MappedBuffer pixels = MappedBuffer::createAnonymous(16);
        std::memset(pixels.data(), 0xFF, 16);
        texture_ = device.createTextureWithData(desc, pixels, 4);
    }
    int overlayLineHeight() const override { return 8; }
    int overlayBaseline() const override { return 7; }
    std::shared_ptr<GpuTexture> overlayTexture() const override { return texture_; }
    void layoutGlyphs(std::string_view text, std::vector<OverlayGlyph>& out, float& width,
                      float& height) const override {
        // The caller's vector and sizes are overwritten, not added to, so one vector can serve
        // several texts. Empty text yields no glyphs, width 0 and a height of one line, 8.
        out.clear();
        float x = 0, y = 0;
        width = 0;
        for (char c : text) {
            if (c == '\n') {
                x = 0;
                y += 8;
                continue;
            }
            // A space yields no glyph but still advances. "I I" gives two glyphs, at x 0 and x 12,
            // and a width of 18.
            if (c != ' ') out.push_back({x, y, x + 5, y + 7, 0, 0, 65535, 65535});
            x += 6;
            // The width is that of the longest line and includes the blank column after its last
            // glyph. A right-aligned "R" ending at x 63 is 6 wide, so it starts at 57 and fills
            // columns 57 to 61.
            width = std::max(width, x);
        }
        height = y + 8;
    }

private:
    std::shared_ptr<GpuTexture> texture_;
};

// Keeps one pass together from openFrame to finish. The target is held here because its pixels are
// read after the commands have run.
struct Frame {
    std::shared_ptr<ql3dFramebuffer> target;
    std::shared_ptr<CommandBuffer> commands;
    std::shared_ptr<ql3dRenderEncoder> encoder;
};

// Pixels no draw touches are read back as {0, 0, 0, 255}. The clear value therefore carries alpha
// in its low byte, while the drawing colours carry it in the high one: 0xFFFF0000 is opaque red.
Frame openFrame(ql3dContext& device, uint32_t size) {
    Frame f;
    f.target = device.createRenderTarget(size, size, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    f.commands = device.mainCommandQueue()->commandBuffer();
    f.encoder = f.commands->renderEncoder(device.createPassDescription(pass), f.target);
    return f;
}

// The order matters: the encoder ends before the commit, and the wait comes before the read, which
// would otherwise run ahead of the drawing. The cast holds for frames of a GL device, so the
// null-context tests don't call this.
test::RgbaImage finish(Frame& f, uint32_t size) {
    f.encoder->endEncoding();
    f.commands->commit();
    f.commands->waitUntilCompleted();
    test::RgbaImage image{size, size, std::vector<uint8_t>(size * size * 4)};
    auto* gl = static_cast<GlFramebuffer*>(f.target.get());
    EXPECT_TRUE(gl->readPixels(0, 0, size, size, image.pixels.data(), image.pixels.size(), size * 4));
    return image;
}

using test::expectPixel;

TEST(OverlayCanvasGl, RectanglesLinesAndTextLandWhereAsked) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        // This block closes before shutdown, so the canvas and the frame drop their hold on device
        // objects while the device still runs.
        OverlayCanvas canvas;
        canvas.setFont(std::make_shared<BoxFont>(*device));
        Frame f = openFrame(*device, 64);
        ASSERT_TRUE(canvas.begin(f.encoder));
        canvas.drawRect(0xFFFF0000u, 0, 0, 16, 16);
        canvas.drawRect(0x80FFFFFFu, 16, 0, 16, 16); // half-transparent white over black
        // y 40.5 is the centre of pixel row 40, so a thin line lands on that row and not on the
        // border between two.
        canvas.drawLine(0, 40.5f, 64, 40.5f, 0xFF00FF00u);
        canvas.drawText("I I", 0xFF0000FFu, 0, 50);
        canvas.drawText("R", 0xFFFFFFFFu, 63, 20, TextAlign::kRight);
        canvas.end();
        // Two rectangles, one line and two texts: each call took one draw, however many glyphs a
        // text has.
        EXPECT_EQ(canvas.takeDrawCount(), 5u);
        const auto image = finish(f, 64);
        expectPixel(image, 4, 4, {255, 0, 0, 255});
        // Source alpha is 128/255. Colour: 255 x 128/255 + 0 = 128. Alpha: 128 x 128/255 + 255 x
        // 127/255 = 64 + 127 = 191.
        expectPixel(image, 20, 4, {128, 128, 128, 191}); // alpha blends like colour
        expectPixel(image, 4, 24, {0, 0, 0, 255});
        expectPixel(image, 30, 40, {0, 255, 0, 255});
        expectPixel(image, 2, 53, {0, 0, 255, 255});  // first glyph
        expectPixel(image, 7, 53, {0, 0, 0, 255});    // the space
        expectPixel(image, 14, 53, {0, 0, 255, 255}); // third glyph
        expectPixel(image, 60, 23, {255, 255, 255, 255}); // right-aligned: ends at x 63
        expectPixel(image, 56, 23, {0, 0, 0, 255});
    }
    device->shutdown();
}

TEST(OverlayCanvasGl, ShapesAreProjectedOverTheEncodersViewport) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        OverlayCanvas canvas;
        Frame f = openFrame(*device, 64);
        f.encoder->setViewport(32, 0, 32, 64, 0, 1); // the right half
        ASSERT_TRUE(canvas.begin(f.encoder));
        // Were x counted from the viewport's left edge, this rectangle would begin at 64, outside
        // the target. It is expected in columns 32 to 39.
        canvas.drawRect(0xFFFF0000u, 32, 0, 8, 8); // target pixels, at the viewport's corner
        canvas.end();
        const auto image = finish(f, 64);
        expectPixel(image, 36, 4, {255, 0, 0, 255});
        expectPixel(image, 52, 4, {0, 0, 0, 255}); // not stretched over the viewport's width
    }
    device->shutdown();
}

TEST(OverlayCanvasGl, LogOverlayDrawsItsNewestLinesBelowTheHeader) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        LogOverlay overlay;
        overlay.canvas().setFont(std::make_shared<BoxFont>(*device));
        overlay.setEnabled(true);
        overlay.setHeader("H");
        // Line i has i glyphs, ten lines in all, far more than the target has room for.
        for (int i = 0; i < 10; ++i) overlay.addLine(std::string(static_cast<size_t>(i + 1), 'x'), 0xFF00FF00);
        Frame f = openFrame(*device, 32); // header + 3 lines fit
        // 32 pixels / 8 per line = 4 rows, and each row is one draw.
        EXPECT_EQ(overlay.draw(f.encoder), 4u);
        const auto image = finish(f, 32);
        expectPixel(image, 4, 3, {255, 255, 255, 255}); // header
        expectPixel(image, 8, 3, {0, 0, 0, 255});
        // Lines 8, 9 and 10 below it, glyphs from x 2 on a 6-pixel advance.
        expectPixel(image, 24, 11, {0, 255, 0, 255});
        // The first glyph covers columns 2 to 6, so column 7 is the gap before the next one at 8.
        expectPixel(image, 7, 11, {0, 0, 0, 255});
        expectPixel(image, 30, 27, {0, 255, 0, 255});
    }
    // A half-transparent line colour blends by its alpha over what is there: the text's colour is not
    // premultiplied, so a source factor of one would draw it at full strength.
    {
        LogOverlay overlay;
        overlay.canvas().setFont(std::make_shared<BoxFont>(*device));
        overlay.setEnabled(true);
        overlay.setHeader("H");
        overlay.addLine("xxxx", 0x80FF0000);
        Frame f = openFrame(*device, 32);
        overlay.draw(f.encoder);
        const auto image = finish(f, 32);
        expectPixel(image, 4, 11, {128, 0, 0, 191}); // alpha too: 0.5 x 0.5 + 1 x 0.5
    }
    device->shutdown();
}

// ---- Without a driver

std::shared_ptr<ql3dContext> nullDeviceWithShaders() {
    // The library directory is set globally, not per device. It points at the content folder just
    // for the load, then goes to "shaders" for whatever runs next.
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = createNullContext();
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    return device;
}

// 1500 glyphs split into 682 + 682 + 136, hence three draws. Two triangles a glyph make 3000
// primitives.
TEST(OverlayCanvas, LongTextsTakeSeveralDraws) {
    auto device = nullDeviceWithShaders();
    OverlayCanvas canvas;
    canvas.setFont(std::make_shared<BoxFont>(*device));
    Frame f = openFrame(*device, 64);
    ASSERT_TRUE(canvas.begin(f.encoder));
    canvas.drawText(std::string(1500, 'x'), 0xFFFFFFFFu, 0, 0);
    canvas.end();
    EXPECT_EQ(canvas.takeDrawCount(), 3u); // 682 glyphs fill the index block of a draw
    EXPECT_EQ(canvas.takePrimitiveCount(), 3000u);
}

// The 101st push overwrites "1" in slot 0. The write index and the start both move on to 1, and
// at(0) counts from the oldest line kept, "2". A ring of capacity 0 accepts a push and stays
// empty.
TEST(LineRing, KeepsTheLastHundredLines) {
    LineRing ring(100);
    for (int i = 1; i <= 101; ++i) ring.push({std::to_string(i), i});
    EXPECT_EQ(ring.count(), 100);
    EXPECT_EQ(ring.start(), 1);
    EXPECT_EQ(ring.writeIndex(), 1);
    EXPECT_EQ(ring.at(0).text, "2");
    EXPECT_EQ(ring.at(99).value, 101);
    LineRing none(0);
    none.push({"a", 1});
    EXPECT_EQ(none.count(), 0);
}

TEST(StatsOverlayDraw, DrawsOnlyWhileEnabledAndClearsTheCounters) {
    auto device = nullDeviceWithShaders();
    setCurrentDevice(device);
    StatsOverlay& overlay = StatsOverlay::instance();
    overlay.setUp(nullptr, nullptr, nullptr);
    overlay.canvas().setFont(std::make_shared<BoxFont>(*device));
    Frame f = openFrame(*device, 640);
    setStatsEnabled(false);
    EXPECT_EQ(overlay.draw(f.encoder), 0u);
    setStatsEnabled(true);
    // The counter has to be set before the sampling and the draw, since the draw resets it. A
    // value of 0 afterwards would prove nothing without the 60 put in here.
    setStatCounter(0, 60);
    overlay.sampleFrameStatistics();
    overlay.addProfiledScope({0, 1000, 5000, 0, 0});
    const uint32_t draws = overlay.draw(f.encoder);
    EXPECT_GT(draws, 10u);
    EXPECT_GT(statTextDrawCount(), 9u); // every text drawn is counted: names, numbers, object counts
    EXPECT_EQ(statCounter(0), 0);   // cleared by the draw
    EXPECT_TRUE(statCounterSet(0)); // still known as written
    EXPECT_EQ(overlay.scopeColour(0), overlay.scopeColour(0));
    // The top byte is alpha, as in the canvas colours: 0x77 of 0xFF leaves a scope's bar a little
    // under half opaque.
    EXPECT_EQ(overlay.scopeColour(7) >> 24, 0x77u);
    overlay.clearProfiledScopes();
    setStatsEnabled(false);
    EXPECT_EQ(statTextDrawCount(), 0u); // switching off zeroes it
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
