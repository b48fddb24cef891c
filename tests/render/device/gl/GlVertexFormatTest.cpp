/*
 * Feeds known bytes to a vertex shader in several attribute formats and lets the shader judge what
 * it received. Each case builds a quad, a pipeline whose layout names the format, and one draw,
 * then reads a pixel back: green means the value matched. The comparison runs in the shader, so
 * the format code, the integer flag and the input type in the shader text must agree within a
 * case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"

// Vertex attributes of every integer and half-float format reach the shader: a quad's second attribute
// is given in one format per case, and the shader turns the value it reads into green (right) or red.

namespace ql {
namespace {

constexpr const char* kFormatVertexFloat = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 value;
const vec4 expected = vec4(1.0, -1.0, 0.0, 1.0);
out vec4 vColor;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vColor = all(lessThan(abs(value - expected), vec4(0.01))) ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1);
}
)";

// Integers are compared exactly. 300 does not fit 8 bits and 70000 does not fit 16, so a narrower
// read fails: 70000 cut to 16 bits is 4464.
constexpr const char* kFormatVertexInteger = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in uvec4 value;
out vec4 vColor;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vColor = value == uvec4(7u, 300u, 70000u, 1u) ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1);
}
)";

constexpr const char* kFormatFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

TEST(GlVertexFormatTest, IntegerNormalisedAndHalfFloatAttributesReachTheShader) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    [&] {
        struct Case {
            const char* what;
            uint32_t format;
            uint8_t integerFlag;
            // All cases use 16 bytes so that one stride serves them; the 8-byte formats leave the
            // second half zero.
            std::vector<uint8_t> bytes; // the attribute's value, padded to 16 bytes
            const char* vertexShader;
        };
        const uint32_t uintValues[4] = {7, 300, 70000, 1};
        std::vector<uint8_t> uints(16);
        std::memcpy(uints.data(), uintValues, 16);
        // Normalising divides by 32767, so -32767 gives exactly -1.
        const int16_t shortValues[4] = {32767, -32767, 0, 32767}; // (1, -1, 0, 1) normalised
        std::vector<uint8_t> shorts(16);
        std::memcpy(shorts.data(), shortValues, 8);
        // 0x3C00 has exponent bits 15, equal to the bias, and a zero fraction: 2^0 = 1. 0xBC00
        // adds the sign bit.
        const uint16_t halfValues[4] = {0x3C00, 0xBC00, 0x0000, 0x3C00}; // 1, -1, 0, 1
        std::vector<uint8_t> halves(16);
        std::memcpy(halves.data(), halfValues, 8);
        const Case cases[] = {
            {"unsigned int4 as integers", 39, 1, uints, kFormatVertexInteger},
            {"normalised short4", 24, 0, shorts, kFormatVertexFloat},
            {"half4", 27, 0, halves, kFormatVertexFloat},
        };
        for (const Case& c : cases) {
            // Six vertices: position (2 floats) then the attribute's 16 bytes.
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            // 144 bytes in all. Vertex 1 has its position at byte 24 and its value at 32 to 47,
            // which is offset 8 within the 24-byte stride.
            std::vector<uint8_t> vertices(6 * 24);
            for (int v = 0; v < 6; ++v) {
                std::memcpy(&vertices[v * 24], corners[v], 8);
                std::memcpy(&vertices[v * 24 + 8], c.bytes.data(), 16);
            }
            auto buffer = device->createBuffer(vertices.size(), 0, 0);
            std::memcpy(buffer->map(0, 0, 2), vertices.data(), vertices.size());
            buffer->unmap();

            RenderPipelineDesc desc;
            desc.vertexFunction = device->createShaderFunction("format_vs", true, c.vertexShader);
            desc.fragmentFunction = device->createShaderFunction("format_fs", false, kFormatFragment);
            VertexLayout layout;
            layout.stride = 24;
            layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
            // The flag is 1 just for the uvec4 shader. OpenGL ES sets up integer inputs through a
            // separate call, and an integer input fed as floats has undefined values.
            layout.attributes.push_back(VertexAttribute{1, c.format, 8, "value", c.integerFlag});
            desc.vertexLayouts.push_back(layout);
            desc.cullMode = 0;
            desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
            auto pipeline = device->createRenderPipeline(desc);
            ASSERT_NE(pipeline, nullptr) << c.what;
            // The shaders read nothing beyond the two attributes, so there is nothing to bind.
            auto target = test::drawSixVerticesInto2x2(*device, pipeline, buffer, [](ql3dRenderEncoder&) {});
            ASSERT_NE(target, nullptr);
            uint8_t pixels[2 * 2 * 4] = {};
            auto framebuffer = glObjectOf<GlFramebuffer>(target);
            ASSERT_NE(framebuffer, nullptr);
            ASSERT_TRUE(framebuffer->readPixels(0, 0, 2, 2, pixels, sizeof pixels, 8)) << c.what;
            const uint8_t green[4] = {0, 255, 0, 255};
            // All six vertices carry the same value, so the quad is one flat colour and the first
            // pixel can speak for it.
            EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), std::vector<uint8_t>(green, green + 4)) << c.what;
        }
    }();
    // Reached even when an ASSERT left the lambda early; by then the buffers, pipelines and
    // targets it held have been released.
    device->waitUntilIdle();
    device->shutdown();
}

} // namespace
} // namespace ql
