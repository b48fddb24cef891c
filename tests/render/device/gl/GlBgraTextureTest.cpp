#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"

namespace ql {
namespace {

constexpr uint32_t kBgraSide = 4;
// One pixel in memory order: a BGRA level's bytes run B, G, R, A; the screen's run R, G, B, A.
using BgraPixel = std::array<uint8_t, 4>;
constexpr BgraPixel kRedAsBgra = {0, 0, 255, 255};
constexpr BgraPixel kBlueAsBgra = {255, 0, 0, 255};
constexpr BgraPixel kRedAsRgba = {255, 0, 0, 255};
constexpr BgraPixel kBlueAsRgba = {0, 0, 255, 255};

// Reads `level` of a GL texture back (rows kBgraSide >> level pixels wide); empty when the read is refused.
std::vector<uint8_t> bgraReadLevel(GlContext& device, GpuTexture& texture, uint32_t level) {
    const uint32_t side = kBgraSide >> level;
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4, 0x55);
    bool read = false;
    EXPECT_TRUE(device.runOnGlThread(
        [&] { read = static_cast<GlTexture&>(texture).readRegion(level, 0, 0, side, side, out.data(), out.size(), side * 4); }));
    if (!read) out.clear();
    return out;
}

// GLSL ES 1.00, so that one pipeline samples on both API levels.
constexpr const char* kBgraSampledVertex = R"(#version 100
attribute vec2 position;
attribute vec2 uv;
varying vec2 v_uv;
void main() { v_uv = uv; gl_Position = vec4(position, 0.0, 1.0); }
)";
constexpr const char* kBgraSampledFragment = R"(#version 100
precision mediump float;
uniform sampler2D texture0;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(texture0, v_uv); }
)";

// Draws `texture` over a kBgraSide-square RGBA8 target, texel for pixel, and reads the target back (4 bytes
// a pixel, R, G, B, A); empty when the target, pipeline or read-back fails.
std::vector<uint8_t> bgraSampledOntoScreen(GlContext& device, const std::shared_ptr<GpuTexture>& texture) {
    auto target = device.createRenderTarget(kBgraSide, kBgraSide, PixelFormat::kRgba8, 0, 2, 0, 1);
    RenderPipelineDesc desc;
    desc.vertexFunction = device.createShaderFunction("bgra_sampled_vs", true, kBgraSampledVertex);
    desc.fragmentFunction = device.createShaderFunction("bgra_sampled_fs", false, kBgraSampledFragment);
    VertexLayout layout;
    layout.stride = 16;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
    auto pipeline = device.createRenderPipeline(desc);
    const std::vector<float> quad = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    auto vertices = test::vertexBuffer(device, quad);
    if (!target || !pipeline || !vertices) return {};
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    if (!encoder) return {};
    encoder->setPipelineState(pipeline);
    encoder->setVertexBuffer(vertices, 0, 0);
    encoder->setFragmentTexture(texture, 0);
    encoder->draw(4, 0, 6, 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> image(static_cast<size_t>(kBgraSide) * kBgraSide * 4);
    if (!static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, kBgraSide, kBgraSide, image.data(), image.size(),
                                                               kBgraSide * 4)) {
        image.clear();
    }
    return image;
}

// Expects the left half of a side-wide, tightly packed image to hold `left` and the right half `right`.
void expectHalves(const std::vector<uint8_t>& pixels, uint32_t side, const BgraPixel& left, const BgraPixel& right,
                  const char* what) {
    ASSERT_EQ(pixels.size(), static_cast<size_t>(side) * side * 4) << what;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * side + x) * 4;
            const BgraPixel& want = x < side / 2 ? left : right;
            EXPECT_EQ((BgraPixel{p[0], p[1], p[2], p[3]}), want) << what << ": pixel " << x << "," << y;
        }
    }
}

// Pure red drawn over the left half and pure blue over the right half of a BGRA8 render target (single- and
// multisampled on OpenGL ES 3, on OpenGL ES 2): its read-back bytes run B, G, R, A, and sampled onto an RGBA
// screen it shows red on the left and blue on the right.
TEST(GlBgraTexture, DrawnColoursReadBackAndShowInTheirOwnOrder) {
    const struct {
        int api;
        uint32_t samples;
    } cases[] = {{GraphicsApi::kGles3, 1}, {GraphicsApi::kGles3, 4}, {GraphicsApi::kGles2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "api " << c.api << ", samples " << c.samples);
        auto device = test::makeGlDevice(c.api);
        QL_REQUIRE_GL(device);
        auto target = device->createRenderTarget(kBgraSide, kBgraSide, PixelFormat::kBgra8, 0, 2, 0, c.samples);
        ASSERT_NE(target, nullptr);
        RenderPipelineDesc desc = test::colorPipelineDesc(*device);
        desc.colorAttachments[0].pixelFormat = PixelFormat::kBgra8;
        desc.sampleCount = target->sampleCount();
        auto pipeline = device->createRenderPipeline(desc);
        ASSERT_NE(pipeline, nullptr);
        std::vector<float> halves;
        test::appendQuad(halves, -1, -1, 0, 1, {1, 0, 0, 1});
        test::appendQuad(halves, 0, -1, 1, 1, {0, 0, 1, 1});
        auto vertices = test::vertexBuffer(*device, halves);
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        ASSERT_NE(encoder, nullptr);
        encoder->setPipelineState(pipeline);
        encoder->setVertexBuffer(vertices, 0, 0);
        encoder->draw(4, 0, 12, 1);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        auto color = target->colorAttachment(0);
        ASSERT_NE(color, nullptr);
        expectHalves(bgraReadLevel(*device, *color, 0), kBgraSide, kRedAsBgra, kBlueAsBgra, "read back");
        expectHalves(bgraSampledOntoScreen(*device, color), kBgraSide, kRedAsRgba, kBlueAsRgba,
                     "sampled onto the screen");
        pipeline.reset();
        vertices.reset();
        target.reset();
        device->shutdown();
    }
}

// BGRA8 bytes uploaded (left half red, right half blue) into a texture only sampled and into one that can
// be drawn into, then one column overwritten by a region upload (blue over the leftmost column): either way
// the bytes read back as uploaded and the texture samples in true colours.
TEST(GlBgraTexture, UploadedBytesReadBackAsUploadedAndSampleInTrueColours) {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < kBgraSide; ++y) {
        for (uint32_t x = 0; x < kBgraSide; ++x) {
            const BgraPixel& p = x < kBgraSide / 2 ? kRedAsBgra : kBlueAsBgra;
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    }
    // The leftmost column as blue, rows 8 bytes apart (a padded pitch).
    std::vector<uint8_t> column;
    for (uint32_t y = 0; y < kBgraSide; ++y) column.insert(column.end(), {255, 0, 0, 255, 9, 9, 9, 9});
    const struct {
        int api;
        uint32_t usage;
    } cases[] = {{GraphicsApi::kGles3, 1}, {GraphicsApi::kGles3, 5}, {GraphicsApi::kGles2, 1}, {GraphicsApi::kGles2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "api " << c.api << ", usage " << c.usage);
        auto device = test::makeGlDevice(c.api);
        QL_REQUIRE_GL(device);
        TextureDesc desc;
        desc.width = desc.height = kBgraSide;
        desc.pixelFormat = PixelFormat::kBgra8;
        desc.usage = c.usage;
        MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
        std::memcpy(data.data(), bytes.data(), bytes.size());
        auto texture = device->createTextureWithData(desc, data, 0);
        ASSERT_NE(texture, nullptr);
        expectHalves(bgraReadLevel(*device, *texture, 0), kBgraSide, kRedAsBgra, kBlueAsBgra, "read back");
        expectHalves(bgraSampledOntoScreen(*device, texture), kBgraSide, kRedAsRgba, kBlueAsRgba,
                     "sampled onto the screen");
        ASSERT_TRUE(texture->replaceRegion(0, 0, 0, 1, kBgraSide, column.data(), column.size(), 8));
        const std::vector<uint8_t> read = bgraReadLevel(*device, *texture, 0);
        const std::vector<uint8_t> shown = bgraSampledOntoScreen(*device, texture);
        ASSERT_EQ(shown.size(), bytes.size());
        ASSERT_EQ(read.size(), bytes.size());
        for (uint32_t y = 0; y < kBgraSide; ++y) {
            const size_t at = static_cast<size_t>(y) * kBgraSide * 4;
            EXPECT_EQ((BgraPixel{read[at], read[at + 1], read[at + 2], read[at + 3]}), kBlueAsBgra) << "row " << y;
            const uint8_t* s = shown.data() + at;
            EXPECT_EQ((BgraPixel{s[0], s[1], s[2], s[3]}), kBlueAsRgba) << "shown row " << y;
            const uint8_t* next = shown.data() + at + 4;
            EXPECT_EQ((BgraPixel{next[0], next[1], next[2], next[3]}), kRedAsRgba) << "shown row " << y;
        }
        texture.reset();
        device->shutdown();
    }
}

// Levels made from a drawn BGRA8 target keep its colours: red drawn over all of a target with mip levels,
// the levels generated, level 1 reads back as red in B, G, R, A order.
TEST(GlBgraTexture, GeneratedLevelsOfADrawnTargetKeepItsColours) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto target = device->createRenderTarget(kBgraSide, kBgraSide, PixelFormat::kBgra8, 0, 2, 0x2, 1);
    ASSERT_NE(target, nullptr);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0xFF0000FFu; // red, opaque (R, G, B, A from the high byte)
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    ASSERT_NE(encoder, nullptr);
    encoder->endEncoding();
    auto color = target->colorAttachment(0);
    ASSERT_NE(color, nullptr);
    auto blit = commands->blitEncoder();
    ASSERT_NE(blit, nullptr);
    blit->generateMipmaps(color);
    blit->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    expectHalves(bgraReadLevel(*device, *color, 0), kBgraSide, kRedAsBgra, kRedAsBgra, "level 0");
    expectHalves(bgraReadLevel(*device, *color, 1), kBgraSide / 2, kRedAsBgra, kRedAsBgra, "level 1");
    target.reset();
    device->shutdown();
}

// A BGRA8 texture made only to be sampled cannot be a colour attachment (it keeps its bytes in BGRA order,
// so drawn colours would land swapped): the framebuffer is refused with one report; with the render-target
// usage it is made.
TEST(GlBgraTexture, OnlySampledTexturesAreRefusedAsColourAttachments) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    for (uint32_t usage : {1u, 5u}) {
        SCOPED_TRACE(testing::Message() << "usage " << usage);
        TextureDesc texture;
        texture.width = texture.height = kBgraSide;
        texture.pixelFormat = PixelFormat::kBgra8;
        texture.usage = usage;
        FramebufferDesc desc;
        desc.width = desc.height = kBgraSide;
        desc.colorFormat = PixelFormat::kBgra8;
        desc.colorTextures[0] = device->createTextureWithData(texture, MappedBuffer(), 0);
        ASSERT_NE(desc.colorTextures[0], nullptr);
        std::shared_ptr<ql3dFramebuffer> made;
        EXPECT_EQ(test::errorsDuring([&] { made = device->makeFramebuffer(desc, 0); }), usage == 1 ? 1 : 0);
        EXPECT_EQ(made != nullptr, usage == 5);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
