#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "render/device/GlslSources.h"
#include "render/device/gl/GlContext.h"
#include "LogCapture.h"
#include "PngImage.h"

// Shared pieces of the OpenGL ES tests: a device (tests skip with one line when the machine has no
// driver), a coloured-vertex pipeline and a helper that draws quads in one pass and reads the frame back.

namespace ql::test {

inline std::shared_ptr<GlContext> makeGlDevice(int allowed = GraphicsApi::kGles3) {
    SurfaceConfig config;
    config.allowedGraphicsApi = allowed;
    std::shared_ptr<ql3dContext> device;
    errorsDuring([&] { device = createGlContext(config); });
    return std::static_pointer_cast<GlContext>(device);
}

#define QL_REQUIRE_GL(device)                                                                                  \
    if (!(device)) {                                                                                           \
        GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";                         \
    }

// Clears a width x height RGBA8 target with a depth-stencil attachment to opaque black (and its depth; its
// stencil too when asked), lets `draw` record into that one pass, commits, waits and reads the frame back:
// the count `draw` returns (draws, submitted items) with the image. `draw` takes the encoder by reference or
// by its shared pointer.
template <typename Draw>
std::pair<uint32_t, RgbaImage> drawIntoClearedTarget(GlContext& device, uint32_t width, uint32_t height,
                                                     bool clearStencil, Draw&& draw) {
    auto target = device.createRenderTarget(width, height, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    pass.depthAttachment.loadAction = 2;
    if (clearStencil) {
        pass.stencilAttachment.loadAction = 2;
    }
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    uint32_t count = 0;
    if constexpr (std::is_invocable_v<Draw&, ql3dRenderEncoder&>) {
        count = static_cast<uint32_t>(draw(*encoder));
    } else {
        count = static_cast<uint32_t>(draw(encoder)); // a draw that keeps the encoder by its shared pointer
    }
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, width, height, image.pixels.data(), image.pixels.size(), width * 4));
    return {count, std::move(image)};
}

// The same on a side x side target, its stencil left as it is.
template <typename Draw>
std::pair<uint32_t, RgbaImage> drawIntoClearedFrame(GlContext& device, uint32_t side, Draw&& draw) {
    return drawIntoClearedTarget(device, side, side, false, std::forward<Draw>(draw));
}

// Loads a 2 x 2 RGBA8 target cleared, draws the six vertices of `vertices` with `pipeline` in one pass
// (after `bind` has set what else the draw reads), commits and waits: the target, or null (with a failed
// check) when the target or its encoder could not be made.
template <typename Bind>
auto drawSixVerticesInto2x2(GlContext& device, const std::shared_ptr<RenderPipelineState>& pipeline,
                            const std::shared_ptr<GpuBuffer>& vertices, Bind&& bind)
    -> decltype(device.createRenderTarget(2, 2, PixelFormat::kRgba8, 0, 2, 0, 1)) {
    auto target = device.createRenderTarget(2, 2, PixelFormat::kRgba8, 0, 2, 0, 1);
    EXPECT_NE(target, nullptr);
    if (!target) return nullptr;
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(passDesc), target);
    EXPECT_NE(encoder, nullptr);
    if (!encoder) return nullptr;
    encoder->setPipelineState(pipeline);
    encoder->setVertexBuffer(vertices, 0, 0);
    bind(*encoder);
    encoder->draw(4, 0, 6, 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    return target;
}

// Reads a 2 x 2 GL target back and expects each of its four pixels to be `expected` (RGBA).
template <typename Target>
void expectEveryPixelOf2x2(const Target& target, const uint8_t* expected, const char* what) {
    uint8_t pixels[2 * 2 * 4] = {};
    auto gl = glObjectOf<GlFramebuffer>(target);
    ASSERT_NE(gl, nullptr) << what;
    ASSERT_TRUE(gl->readPixels(0, 0, 2, 2, pixels, sizeof pixels, 8)) << what;
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(std::vector<uint8_t>(pixels + p * 4, pixels + p * 4 + 4), std::vector<uint8_t>(expected, expected + 4))
            << what << ", pixel " << p;
    }
}

constexpr const char* kColorVertexShader = glsl::kColouredVertex;
constexpr const char* kColorFragmentShader = glsl::kColouredFragment;

inline RenderPipelineDesc colorPipelineDesc(GlContext& device) {
    RenderPipelineDesc desc;
    desc.vertexFunction = device.createShaderFunction("color_vs", true, kColorVertexShader);
    desc.fragmentFunction = device.createShaderFunction("color_fs", false, kColorFragmentShader);
    VertexLayout layout;
    layout.stride = 24;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 31, 8, "color", 0});
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
    return desc;
}

// Gives `desc` one vertex stream of 2-D float positions (8 bytes a vertex), no culling and an RGBA8
// colour target: the state of the full-target quads most GL tests draw.
inline void usePositionQuadState(RenderPipelineDesc& desc) {
    VertexLayout layout;
    layout.stride = 8;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
}

struct Rgba {
    float r, g, b, a;
};

// Two triangles covering [x0, x1] x [y0, y1] in clip space (y up).
inline void appendQuad(std::vector<float>& v, float x0, float y0, float x1, float y1, Rgba c) {
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& p : corners) {
        v.insert(v.end(), {p[0], p[1], c.r, c.g, c.b, c.a});
    }
}

inline std::shared_ptr<GpuBuffer> vertexBuffer(GlContext& device, const std::vector<float>& v) {
    auto buffer = device.createBuffer(v.size() * sizeof(float), 0, 0);
    std::memcpy(buffer->map(0, 0, 2), v.data(), v.size() * sizeof(float));
    buffer->unmap();
    return buffer;
}

// Collects the texts of reported errors.
class ErrorTexts : public IDebugLogListener {
public:
    ErrorTexts() { setDebugLogListener(this); }
    ~ErrorTexts() override { setDebugLogListener(nullptr); }
    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.c_str()); }
    bool contains(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

} // namespace ql::test
