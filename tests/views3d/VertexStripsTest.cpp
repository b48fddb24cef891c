/*
 * Tests drawVertexStrips from two sides: by the counters of a null device, and by the pixels read
 * back from an OpenGL ES device. overlayOn prepares the target, pass, pipeline and uniform pool,
 * while triangleStrip uploads a triangle and returns the strip that points at it. Both go into
 * drawVertexStrips, whose result tells whether a pass was encoded and how many strips were drawn.
 * The strips' vertex pool is created apart from the overlay and added to its fencedPools before
 * drawing.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "render/RenderToolkit.h"
#include "render/device/PipelineCache.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "views3d/VertexStrips.h"

namespace ql {
namespace {

constexpr uint32_t kVertexUsage = 1;
constexpr uint32_t kUniformUsage = 4;

// A pass that clears a colour target to opaque black, with the overlay pipeline over it.
StripOverlayPass overlayOn(const std::shared_ptr<ql3dContext>& device, uint32_t size) {
    StripOverlayPass overlay;
    overlay.target = device->createRenderTarget(size, size, PixelFormat::kRgba8, 0, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    // Alpha sits in the lowest byte, so this is red, green and blue 0 with alpha 255; the pixel
    // test relies on red being 0 wherever no strip lands.
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    overlay.pass = device->createPassDescription(pass);
    // The target has to exist by now, since the pipeline is created for it.
    overlay.pipeline = createStripOverlayPipeline(device, overlay.target.get());
    overlay.uniforms = createUploadBufferPool(device, 4096, kUniformUsage);
    return overlay;
}

// One triangle in target pixels (three 3-float positions).
VertexStrip triangleStrip(UploadBufferPool& pool, std::array<float, 6> xy) {
    const float v[9] = {xy[0], xy[1], 0.0f, xy[2], xy[3], 0.0f, xy[4], xy[5], 0.0f};
    // Each triangle takes 9 floats, 36 bytes; the strip needs the offset as well as the buffer to
    // find its own vertices in the pool.
    const UploadBufferPool::Placed placed = pool.upload(v, sizeof v);
    return {placed.buffer, placed.offset, 3};
}

TEST(VertexStrips, EveryCallIsOnePassAndOnlyStripsWithVerticesAreDrawn) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    auto& record = static_cast<NullContext&>(*device).record();
    StripOverlayPass overlay = overlayOn(device, 16);
    ASSERT_NE(overlay.pipeline, nullptr);
    auto vertices = createUploadBufferPool(device, 4096, kVertexUsage);
    overlay.fencedPools.push_back(vertices);
    const VertexStrip a = triangleStrip(*vertices, {0, 0, 8, 0, 0, 8});
    const VertexStrip b = triangleStrip(*vertices, {8, 8, 16, 8, 8, 16});
    struct Case {
        const char* what;
        std::vector<VertexStrip> strips;
        bool withPipeline;
        uint32_t draws;
    };
    const Case cases[] = {
        {"an empty list still opens and ends its pass", {}, true, 0},
        {"two strips, each drawn once", {a, b}, true, 2},
        {"a strip without a buffer or without vertices is passed over", {a, {}, {b.buffer, b.offset, 0}}, true, 1},
        {"without a pipeline the pass is made and nothing drawn", {a, b}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Work on a copy: dropping the pipeline for one case must not take it from the shared
        // overlay that the other cases start from.
        StripOverlayPass used = overlay;
        if (!c.withPipeline) {
            used.pipeline.reset();
        }
        // The counters run on through the cases and are never reset here, so each case compares
        // differences from the values before its own call.
        const uint64_t passes = record.renderPasses.load();
        const uint64_t commits = record.commits.load();
        const uint64_t draws = record.drawCalls.load();
        const StripOverlayDraw drawn = drawVertexStrips(device, used, c.strips);
        // encoded speaks of the pass, not of the strips: it is true even when the list is empty or
        // the pipeline is gone.
        EXPECT_TRUE(drawn.encoded);
        EXPECT_EQ(drawn.draws, c.draws);
        EXPECT_EQ(record.renderPasses.load() - passes, 1u);
        EXPECT_EQ(record.commits.load() - commits, 1u);
        EXPECT_EQ(record.drawCalls.load() - draws, c.draws);
    }
}

TEST(VertexStrips, NothingIsEncodedWithoutADeviceOrATarget) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    auto& record = static_cast<NullContext&>(*device).record();
    StripOverlayPass overlay = overlayOn(device, 16);
    EXPECT_FALSE(drawVertexStrips(nullptr, overlay, {}).encoded);
    overlay.target.reset();
    // Taken after the null-device call, so the comparison below covers just the call without a
    // target.
    const uint64_t commits = record.commits.load();
    EXPECT_FALSE(drawVertexStrips(device, overlay, {}).encoded);
    EXPECT_EQ(record.commits.load(), commits);
}

// On the device: the strips land at their pixel places (y down from the target's top) in white over the
// cleared target; the target's own transform moves the whole picture.
TEST(VertexStrips, DrawsTheStripsAtTheirPixelPlaces) {
    constexpr uint32_t kSize = 32;
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto readPixels = [&](const StripOverlayPass& overlay) {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // The drawing has to be finished before its pixels are read back.
        device->waitUntilIdle();
        EXPECT_TRUE(static_cast<GlFramebuffer*>(overlay.target.get())
                        ->readPixels(0, 0, kSize, kSize, pixels.data(), pixels.size(), kSize * 4));
        return pixels;
    };
    // The target's rows come top row first.
    auto redAt = [&](const std::vector<uint8_t>& pixels, int x, int y) {
        // Four bytes a pixel with red first: (20, 4) is at (4 x 32 + 20) x 4 = 592. Red alone
        // tells the white strips from the black clear.
        return pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
    };
    {
        StripOverlayPass overlay = overlayOn(device, kSize);
        ASSERT_NE(overlay.pipeline, nullptr);
        auto vertices = createUploadBufferPool(device, 4096, kVertexUsage);
        overlay.fencedPools.push_back(vertices);
        // A square of the top-left quarter (two strips) and nothing elsewhere.
        const std::vector<VertexStrip> strips = {triangleStrip(*vertices, {0, 0, 16, 0, 0, 16}),
                                                 triangleStrip(*vertices, {16, 0, 16, 16, 0, 16})};
        EXPECT_EQ(drawVertexStrips(device, overlay, strips).draws, 2u);
        const std::vector<uint8_t> plain = readPixels(overlay);
        // One sample for each strip: they meet along x + y = 16, so (4, 4) with sum 8 lies in the
        // first and (12, 12) with sum 24 in the second. The three samples after them stand for the
        // other quarters.
        EXPECT_GT(redAt(plain, 4, 4), 200);
        EXPECT_GT(redAt(plain, 12, 12), 200);
        EXPECT_EQ(redAt(plain, 20, 4), 0);
        EXPECT_EQ(redAt(plain, 4, 20), 0);
        EXPECT_EQ(redAt(plain, 28, 28), 0);

        // Moved by half the clip space to the right: the square covers the top-right quarter.
        overlay.targetTransform = Matrix4::fromTranslation(1.0f, 0.0f, 0.0f);
        const std::vector<VertexStrip> again = {triangleStrip(*vertices, {0, 0, 16, 0, 0, 16}),
                                                triangleStrip(*vertices, {16, 0, 16, 16, 0, 16})};
        EXPECT_EQ(drawVertexStrips(device, overlay, again).draws, 2u);
        const std::vector<uint8_t> moved = readPixels(overlay);
        // Clip space is 2 units wide over 32 pixels, so a shift of 1 is 16 pixels and what was at
        // (4, 4) is now at (20, 4). Black at the old place also shows that the second pass cleared
        // the first picture.
        EXPECT_EQ(redAt(moved, 4, 4), 0);
        EXPECT_GT(redAt(moved, 20, 4), 200);
        EXPECT_EQ(redAt(moved, 20, 20), 0);
    }
}

} // namespace
} // namespace ql
