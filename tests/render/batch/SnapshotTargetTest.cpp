#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/SnapshotTarget.h"
#include "render/device/RenderEncoder.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

TEST(SnapshotTarget, NestedBeginsOpenOnePassAndTheOutermostEndClosesIt) {
    auto device = createNullContext();
    SnapshotTarget target(device, 32, 16);
    ASSERT_TRUE(target.valid());
    const int contexts = renderContextDepth();
    BatchRenderer* outer = target.begin(0);
    ASSERT_NE(outer, nullptr);
    BatchRenderer* inner = target.begin(0);
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(renderContextDepth(), contexts + 1);
    EXPECT_EQ(outer->width(), 32);
    EXPECT_EQ(outer->height(), 16);
    // The pass's viewport is the whole target, whatever the screen's was.
    float viewport[6] = {};
    currentRenderContext()->getViewport(viewport);
    EXPECT_EQ(std::vector<float>(viewport, viewport + 6), (std::vector<float>{0, 0, 32, 16, 0, 1}));
    EXPECT_EQ(outer->viewportPixels(), (std::array<int, 4>{0, 0, 32, 16}));
    EXPECT_FALSE(outer->setViewportPixels(0, 0, 0, 16)) << "an empty viewport is refused";
    EXPECT_EQ(outer->viewportPixels(), (std::array<int, 4>{0, 0, 32, 16}));
    target.end();
    EXPECT_EQ(target.depth(), 1);
    EXPECT_EQ(renderContextDepth(), contexts + 1);
    target.end();
    EXPECT_EQ(target.depth(), 0);
    EXPECT_EQ(renderContextDepth(), contexts);
    test::ErrorTexts errors;
    target.end(); // unbalanced: reported
    EXPECT_TRUE(errors.contains("without a begin"));
}

TEST(SnapshotTarget, PassesAreCachedPerKeyAndAFifthKeyReusesTheFirst) {
    SnapshotTarget target(createNullContext(), 8, 8);
    bool created = true;
    auto red = target.passFor(0xFF0000FFu, created);
    EXPECT_FALSE(created);
    EXPECT_EQ(target.cachedPasses(), 2u); // key 0 is always made first
    EXPECT_EQ(target.passFor(0xFF0000FFu, created), red);
    target.passFor(1, created);
    target.passFor(2, created);
    EXPECT_EQ(target.cachedPasses(), 4u);
    auto fifth = target.passFor(3, created);
    EXPECT_TRUE(created); // the caller fills the target itself
    EXPECT_EQ(fifth, target.passFor(0, created));
    EXPECT_EQ(target.cachedPasses(), 4u);
}

TEST(SnapshotTarget, DrawsIntoItsTextureAndReadsItBackTopRowFirst) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    BatchRenderer screen(device);
    std::shared_ptr<RenderPipelineState> pipeline;
    screen.setPipelineResolver([&](uint32_t, bool) {
        if (!pipeline) {
            RenderPipelineDesc desc = test::colorPipelineDesc(*device);
            desc.vertexLayouts[0].stride = sizeof(BatchVertex);
            desc.vertexLayouts[0].attributes[1].offset = 16;
            desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
            pipeline = device->createRenderPipeline(desc);
        }
        return pipeline;
    });
    {
        SnapshotTarget target(device, 16, 8, &screen);
        ASSERT_TRUE(target.render([](BatchRenderer& r) { r.addQuad(nullptr, 0, {0, 0, 16, 2}, {1, 0, 0, 1}); },
                                  0x0000FFFFu)); // cleared to blue
        std::vector<uint8_t> pixels(16 * 8 * 4);
        EXPECT_FALSE(target.readPixels(pixels.data(), pixels.size() - 1)); // too small
        ASSERT_TRUE(target.readPixels(pixels.data(), pixels.size()));
        auto at = [&](int x, int y) {
            const size_t i = static_cast<size_t>((y * 16 + x) * 4);
            return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        };
        EXPECT_EQ(at(3, 0), (std::array<int, 4>{255, 0, 0, 255})); // the red band at the top
        EXPECT_EQ(at(3, 1), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(at(3, 5), (std::array<int, 4>{0, 0, 255, 255})); // the clear colour below it
    }
    device->shutdown();
}

// Rows written into the texture come back top first: as stored where the device keeps rows top first
// (Metal, row-order property 2 set), reversed where it keeps them bottom first (OpenGL); quads show the
// texture upright with v running from 0 at the top on the first, from 1 on the second.
TEST(SnapshotTarget, ReadBackTurnsRowsByTheDevicesRowOrder) {
    struct Case {
        const char* name;
        std::shared_ptr<ql3dContext> device;
        uint64_t rowOrder;
        bool reversed;
        std::array<float, 4> upright;
    };
    const Case cases[] = {{"metal", createMetalContext(), 1, false, {0, 0, 1, 1}},
                          {"gl", test::makeGlDevice(), 0, true, {0, 1, 1, 0}}};
    for (const Case& c : cases) {
        if (!c.device) continue; // no GL on this machine
        EXPECT_EQ(c.device->deviceProperty(2), c.rowOrder) << c.name;
        {
            SnapshotTarget target(c.device, 2, 3);
            ASSERT_TRUE(target.texture()) << c.name;
            const QuadRect uv = target.uprightCoordinates();
            EXPECT_EQ((std::array<float, 4>{uv.left, uv.top, uv.right, uv.bottom}), c.upright) << c.name;
            std::vector<uint8_t> rows(2 * 3 * 4);
            for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i / 8 + 1); // row r holds r + 1
            MappedBuffer data = MappedBuffer::createAnonymous(rows.size());
            std::memcpy(data.data(), rows.data(), rows.size());
            auto source = c.device->createBufferWithData(data, 1, 2);
            auto commands = c.device->mainCommandQueue()->commandBuffer();
            auto blit = commands->blitEncoder();
            ASSERT_TRUE(source && blit) << c.name;
            blit->copyBufferToTexture(source, 0, 8, target.texture(), 0, 0, 0, 2, 3);
            blit->endEncoding();
            commands->commit();
            std::vector<uint8_t> pixels(rows.size());
            ASSERT_TRUE(target.readPixels(pixels.data(), pixels.size())) << c.name;
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(pixels[static_cast<size_t>(r) * 8], c.reversed ? 3 - r : r + 1) << c.name << " row " << r;
            }
        }
        c.device->shutdown();
    }
}

} // namespace
} // namespace ql
