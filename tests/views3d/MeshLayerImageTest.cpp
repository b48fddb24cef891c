#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "core/MappedBuffer.h"
#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"
#include "views3d/MeshLayer.h"

namespace ql {
namespace {

constexpr uint32_t kStripTargetSide = 32;
constexpr uint32_t kStripVertexUsage = 1;
constexpr uint32_t kStripUniformUsage = 4;

// A 4 x 4 texture of one opaque colour.
std::shared_ptr<GpuTexture> solidStripTexture(ql3dContext& device, std::array<uint8_t, 4> rgba) {
    MappedBuffer data = MappedBuffer::createAnonymous(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) std::memcpy(data.data() + i * 4, rgba.data(), 4);
    TextureDesc desc;
    desc.width = desc.height = 4;
    return device.createTextureWithData(desc, data, 4 * 4);
}

// Strips whose draw state has no program of their own (plain textured or flat quads of an effect) are
// drawn in the layer's 3-D space through its camera: a quad of -1 .. 1 units at z 0 under a camera that
// halves it covers the middle of the target only, and moved by the camera it moves on the target. (A 2-D
// program reading the positions as clip space would fill the whole target.)
TEST(MeshLayerImage, PlainStripsAreDrawnThroughTheLayersCamera) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto vertices = createUploadBufferPool(device, 65536, kStripVertexUsage);
    auto uniforms = createUploadBufferPool(device, 4096, kStripUniformUsage);
    BatchRenderer renderer(device);
    DrawList list(device);
    MeshLayer layer(vertices, uniforms);
    const std::shared_ptr<GpuTexture> green = solidStripTexture(*device, {0, 255, 0, 255});
    ASSERT_NE(green, nullptr);
    auto target = device->createRenderTarget(kStripTargetSide, kStripTargetSide, PixelFormat::kRgba8, 0, 2, 0, 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    auto pass = device->createPassDescription(passDesc);

    // One quad: textured (white vertex colour over the green texels) or flat (the vertex colour).
    auto drawQuad = [&](const Matrix4& camera, const std::shared_ptr<GpuTexture>& texture, std::array<float, 4> rgba) {
        layer.sink.requestNewBatch();
        layer.sink.beginTextureHolder(texture, 0, QuadRect{-1, -1, 1, 1});
        layer.sink.announceQuad();
        layer.sink.addPoint({-1.0f, -1.0f, 0.0f}, 0, 0, rgba);
        layer.sink.addPoint({1.0f, -1.0f, 0.0f}, 1, 0, rgba);
        layer.sink.addPoint({-1.0f, 1.0f, 0.0f}, 0, 1, rgba);
        layer.sink.addPoint({1.0f, 1.0f, 0.0f}, 1, 1, rgba);
        layer.segments = {{0, 0, 1}};
        layer.camera = &camera;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(pass, target);
        encoder->setViewport(0, 0, kStripTargetSide, kStripTargetSide, 0, 1);
        const MeshDrawCounts counts = layer.draw(*encoder, list, {}, nullptr, 0, 1, &renderer);
        encoder->endEncoding();
        vertices->fenceFrame(commands);
        uniforms->fenceFrame(commands);
        commands->commit();
        std::vector<uint8_t> pixels(kStripTargetSide * kStripTargetSide * 4);
        device->waitUntilIdle();
        EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, kStripTargetSide, kStripTargetSide, pixels.data(), pixels.size(), kStripTargetSide * 4));
        EXPECT_EQ(counts.draws, 1u);
        return pixels;
    };
    auto at = [](const std::vector<uint8_t>& pixels, int x, int y, int channel) {
        return static_cast<int>(pixels[(static_cast<size_t>(y) * kStripTargetSide + static_cast<size_t>(x)) * 4 + static_cast<size_t>(channel)]);
    };

    const Matrix4 half = Matrix4::fromScale({0.5f, 0.5f, 0.5f});
    const std::vector<uint8_t> middle = drawQuad(half, green, {1, 1, 1, 1});
    EXPECT_NEAR(at(middle, 16, 16, 1), 255, 2);
    EXPECT_NEAR(at(middle, 16, 16, 0), 0, 2);
    EXPECT_NEAR(at(middle, 9, 9, 1), 255, 2); // inside 8 .. 24
    EXPECT_EQ(at(middle, 3, 3, 1), 0);        // outside the halved quad
    EXPECT_EQ(at(middle, 28, 16, 1), 0);

    // The camera moves it half the clip space to the right: columns 16 .. 32.
    const Matrix4 right = Matrix4::fromTranslation(0.5f, 0.0f, 0.0f) * half;
    const std::vector<uint8_t> moved = drawQuad(right, nullptr, {1, 0, 0, 1});
    EXPECT_NEAR(at(moved, 24, 16, 0), 255, 2); // a flat strip: the vertex colour
    EXPECT_NEAR(at(moved, 24, 16, 1), 0, 2);
    EXPECT_EQ(at(moved, 12, 16, 0), 0);
    EXPECT_EQ(at(moved, 24, 4, 0), 0);
}

} // namespace
} // namespace ql
