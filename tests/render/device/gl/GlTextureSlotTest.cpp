/*
 * Draws textured quads into 2 x 2 targets and reads the colour back to learn which texture a slot
 * delivered. Solid one-texel textures make the answer plain, because a wrong texture gives a wrong
 * colour whatever the coordinates or filter. The first test sets fragment and vertex textures on
 * one slot in different orders; the second ties samplers with free names to slots through
 * reflection. In both, the work sits in a lambda so that its GPU objects are gone before the
 * device is shut down.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlTestSupport.h"

// GL has one texture unit per slot for both stages: a slot that holds a fragment texture samples it in the
// fragment stage, whatever vertex texture was set to the same slot and in whichever order.

namespace ql {
namespace {

// Both fragment shaders below pair with this stage; its locations 0 and 1 match the two attributes
// of slotUvLayout.
constexpr const char* kSlotVertex = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 vUv;
void main() { vUv = uv; gl_Position = vec4(position, 0.0, 1.0); }
)";

// No reflection is set for this sampler, unlike the named ones further down. The textures it
// should read are set to slot 0.
constexpr const char* kSlotFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(texture0, vUv); }
)";

// Takes a reference to an array of four, so a colour of another length does not compile. One texel
// fills the whole texture.
std::shared_ptr<GpuTexture> solidTexture(GlContext& device, const uint8_t (&rgba)[4]) {
    TextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    desc.pixelFormat = PixelFormat::kRgba8;
    desc.mipLevels = 1;
    MappedBuffer bytes = MappedBuffer::createAnonymous(4);
    std::memcpy(bytes.data(), rgba, 4);
    return device.createTextureWithData(desc, bytes, 4);
}

// A stream of 2-D positions with texture coordinates (16 bytes a vertex).
VertexLayout slotUvLayout() {
    // Each attribute is two floats: position at bytes 0 to 7, uv at 8 to 15, so the stride is 16.
    VertexLayout layout;
    layout.stride = 16;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
    return layout;
}

// Two triangles covering the target in that stream, the texture's corners on the target's.
std::shared_ptr<GpuBuffer> slotUvQuad(GlContext& device) {
    // Six vertices of four floats, 96 bytes, which is the count drawSixVerticesInto2x2 draws. Each
    // uv is (position + 1) / 2: (-1, 1) gets (0, 1).
    return test::vertexBuffer(device, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1});
}

TEST(GlTextureSlotTest, TheFragmentTextureOfASlotWinsOverItsVertexTexture) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // Every GPU object of the test goes before the device shuts down.
    [&] {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    auto fragmentTexture = solidTexture(*device, red);
    auto vertexTexture = solidTexture(*device, green);
    ASSERT_NE(fragmentTexture, nullptr);
    ASSERT_NE(vertexTexture, nullptr);

    RenderPipelineDesc pipelineDesc;
    pipelineDesc.vertexFunction = device->createShaderFunction("slot_vs", true, kSlotVertex);
    pipelineDesc.fragmentFunction = device->createShaderFunction("slot_fs", false, kSlotFragment);
    const VertexLayout layout = slotUvLayout();
    pipelineDesc.vertexLayouts.push_back(layout);
    pipelineDesc.cullMode = 0;
    pipelineDesc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
    auto pipeline = device->createRenderPipeline(pipelineDesc);
    ASSERT_NE(pipeline, nullptr);
    auto vertices = slotUvQuad(*device);

    // A case is a list of setter calls replayed in order, so the same two textures can be set in
    // either order.
    enum Step { kFragment, kVertex };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const uint8_t* expected;
    };
    // Green in the second row shows the shared unit: with no fragment texture in the slot, the
    // fragment stage samples the vertex one. Each case records its own pass, and the first row's
    // fragment texture must not linger, or the second would turn red.
    const Case cases[] = {
        {"fragment texture only", {kFragment}, red},
        {"vertex texture only", {kVertex}, green},
        {"vertex texture set after the fragment one", {kFragment, kVertex}, red},
        {"fragment texture set after the vertex one", {kVertex, kFragment}, red},
    };
    for (const Case& c : cases) {
        auto target = test::drawSixVerticesInto2x2(*device, pipeline, vertices, [&](ql3dRenderEncoder& encoder) {
            for (Step step : c.steps) {
                if (step == kFragment) {
                    encoder.setFragmentTexture(fragmentTexture, 0);
                } else {
                    encoder.setVertexTexture(vertexTexture, 0);
                }
            }
        });
        ASSERT_NE(target, nullptr);
        test::expectEveryPixelOf2x2(target, c.expected, c.what);
    }
    }();
    // A failed ASSERT inside the lambda returns from the lambda alone, so the wait and the
    // shutdown still run.
    device->waitUntilIdle();
    device->shutdown();
}

// The pick uniform is a placeholder: the test swaps its declaration for a constant before
// compiling, so no uniform has to be set for the draw.
constexpr const char* kNamedSamplersFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D albedo;
uniform sampler2D mask;
uniform int pick;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = pick == 0 ? texture(albedo, vUv) : texture(mask, vUv); }
)";

// Samplers named by the shader's author take the unit of the slot their reflection gives; the program a
// pipeline is made under stays current.
TEST(GlTextureSlotTest, AReflectedSamplerSamplesTheTextureOfItsSlot) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    [&] {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    auto slot2 = solidTexture(*device, red);
    auto slot5 = solidTexture(*device, blue);
    ASSERT_NE(slot2, nullptr);
    ASSERT_NE(slot5, nullptr);
    const VertexLayout layout = slotUvLayout();
    auto vertices = slotUvQuad(*device);
    struct Case {
        int pick;
        const uint8_t* expected;
    };
    const Case cases[] = {{0, red}, {1, blue}};
    for (const Case& c : cases) {
        RenderPipelineDesc pipelineDesc;
        pipelineDesc.vertexFunction = device->createShaderFunction("named_vs", true, kSlotVertex);
        std::string fragment = kNamedSamplersFragment;
        // 17 is the length of "uniform int pick;". If that declaration changes in the shader, find
        // returns npos and replace throws std::out_of_range.
        fragment.replace(fragment.find("uniform int pick;"), 17, "const int pick = " + std::to_string(c.pick) + ";");
        pipelineDesc.fragmentFunction = device->createShaderFunction("named_fs", false, fragment);
        SampledImageBinding albedo;
        albedo.name = "albedo";
        albedo.binding = 2;
        SampledImageBinding mask;
        mask.name = "mask";
        mask.binding = 5;
        // The reflection is set before the pipeline is made. As pick is constant, the compiler may
        // drop the sampler that is not read, so one of these names can be absent from the linked
        // program.
        pipelineDesc.fragmentFunction->setReflection({}, 0, nullptr, {}, {}, {albedo, mask}, {});
        pipelineDesc.vertexLayouts.push_back(layout);
        pipelineDesc.cullMode = 0;
        pipelineDesc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
        // Made on the GL thread while another program is current: that one is current again afterwards.
        std::shared_ptr<RenderPipelineState> pipeline;
        GLint before = -1;
        GLint after = -1;
        // The copy shares the vertex stage and layout; replacing its fragment function leaves
        // pipelineDesc as it was.
        RenderPipelineDesc otherDesc = pipelineDesc;
        otherDesc.fragmentFunction = device->createShaderFunction("slot_fs", false, kSlotFragment);
        auto otherPipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(otherDesc));
        ASSERT_NE(otherPipeline, nullptr);
        const auto other = static_cast<GLuint>(otherPipeline->program());
        // glUniform1i writes to the current program, so assigning sampler units can mean switching
        // programs. Doing everything in one GL-thread task puts both reads right around the
        // creation; before holds the other pipeline's program, and after must equal it.
        ASSERT_TRUE(device->runOnGlThread([&] {
            glUseProgram(other);
            glGetIntegerv(GL_CURRENT_PROGRAM, &before);
            pipeline = device->createRenderPipeline(pipelineDesc);
            glGetIntegerv(GL_CURRENT_PROGRAM, &after);
            glUseProgram(0);
        }));
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(after, before);
        // Slots 2 and 5 avoid 0, the unit a sampler uniform starts with, so a sampler that was
        // never assigned would find neither texture. With pick 0 albedo reads slot 2 and gives
        // red; with pick 1 mask reads slot 5 and gives blue.
        auto target = test::drawSixVerticesInto2x2(*device, pipeline, vertices, [&](ql3dRenderEncoder& encoder) {
            encoder.setFragmentTexture(slot2, 2);
            encoder.setFragmentTexture(slot5, 5);
        });
        ASSERT_NE(target, nullptr);
        test::expectEveryPixelOf2x2(target, c.expected, c.pick == 0 ? "albedo at slot 2" : "mask at slot 5");
    }
    }();
    device->waitUntilIdle();
    device->shutdown();
}

} // namespace
} // namespace ql
