/*
 * Draws quads into an 8x8 target on an OpenGL ES 2 device and reads pixels back to learn which
 * bytes reached the shaders' uniform arrays. The vertex array places the quad on the left or right
 * half and the fragment array colours it, so a stale or missing upload shows up as a wrong colour
 * in a known half. Each drawing test goes from pipeline to encoder, then commits and waits before
 * reading. The remaining tests query device state, or compare the shader source and array count of
 * library stages with and without uniform buffers.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "GlTestSupport.h"
#include "render/device/ShaderLibrary.h"

// OpenGL ES 2 (level 1): the vertex array object of the OES extension, and uniform blocks sent as plain
// vec4 arrays from the uniform buffers bound at their slots.

namespace ql {
namespace {

// Element 0 holds the scale and element 1 the offset, each in xy. With scale (0.5, 1) and offset
// (-0.5, 0), x from -1..1 becomes -1..0, the left half; offset 0.5 gives 0..1, the right half. The
// digit ending the array's name matches the slot the tests bind its buffer to.
constexpr const char* kArrayVertex = R"(#version 100
attribute vec2 position;
uniform vec4 VertexUniforms1[2];
void main() { gl_Position = vec4(position * VertexUniforms1[0].xy + VertexUniforms1[1].xy, 0.0, 1.0); }
)";

// The colour is one vec4, so a draw needs 16 bytes at fragment slot 0. The precision line is
// required: fragment shaders in this language version have no default float precision and would
// not compile without it.
constexpr const char* kArrayFragment = R"(#version 100
precision mediump float;
uniform vec4 FragmentUniforms0[1];
void main() { gl_FragColor = FragmentUniforms0[0]; }
)";

// Makes a buffer whose values begin skip bytes in; those leading bytes are left unwritten. Eight
// floats with a skip of 32 give 32 + 8 * 4 = 64 bytes.
std::shared_ptr<GpuBuffer> floats(GlContext& device, const std::vector<float>& values, uint64_t skip = 0) {
    auto buffer = device.createBuffer(skip + values.size() * sizeof(float), 0, 0);
    std::memcpy(buffer->map(skip, values.size() * sizeof(float), 2), values.data(), values.size() * sizeof(float));
    buffer->unmap();
    return buffer;
}

TEST(GlLevelOneTest, TheExtensionVertexArrayObjectStaysBound) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    ASSERT_EQ(device->apiLevel(), 1);
    EXPECT_FALSE(device->capabilities().hasUniformBuffers);
    if (!device->capabilities().hasOesVertexArrayObject) {
        // GTEST_SKIP returns from the test at once, so the device has to be shut down before it.
        device->shutdown();
        GTEST_SKIP() << "the driver offers no vertex array object extension at OpenGL ES 2";
    }
    EXPECT_TRUE(device->capabilities().has(1));
    ASSERT_NE(device->vertexArrayObject(), 0u);
    GLint bound = 0;
    // GL queries need the thread that owns the context. The lambda writes to a local by reference,
    // and the check below relies on it having run by the time the call returns.
    ASSERT_TRUE(device->runOnGlThread([&] { glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound); }));
    EXPECT_EQ(static_cast<uint32_t>(bound), device->vertexArrayObject());
    device->shutdown();
    EXPECT_EQ(device->vertexArrayObject(), 0u);
}

TEST(GlLevelOneTest, UniformArraysTakeTheBytesOfTheBuffersAtTheirSlots) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction("array_vs", true, kArrayVertex);
    desc.fragmentFunction = device->createShaderFunction("array_fs", false, kArrayFragment);
    test::usePositionQuadState(desc);
    // The cast is unchecked but passes null through, so a pipeline that failed to build is still
    // caught by the assertion.
    auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(desc));
    ASSERT_NE(pipeline, nullptr);
    // One entry per array, not per vec4: VertexUniforms1 has two elements and FragmentUniforms0
    // one, and together they count as 2.
    ASSERT_EQ(pipeline->uniformArrays().size(), 2u);

    auto target = std::static_pointer_cast<GlFramebuffer>(device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    // A unit quad over the whole target; the vertex arrays scale it to the left half, then the right half.
    auto quad = floats(*device, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    // Binding this buffer with offset 32 proves the offset is honoured: the scale and offset do
    // not start at byte 0, so a draw that ignored it would read the unwritten part.
    auto left = floats(*device, {0.5f, 1, 0, 0, -0.5f, 0, 0, 0}, 32); // at offset 32
    auto right = floats(*device, {0.5f, 1, 0, 0, 0.5f, 0, 0, 0});
    auto red = floats(*device, {1, 0, 0, 1});
    auto blue = floats(*device, {0, 0, 1, 1});
    auto shortBuffer = floats(*device, {0, 1}); // 8 bytes: the colour keeps its value

    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    // Opaque black, which matches neither drawn colour, so a half that no draw reached cannot pass
    // for red or blue.
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
    encoder->setPipelineState(pipeline);
    encoder->setVertexBuffer(quad, 0, 0);
    encoder->setVertexUniformBuffer(left, 32, 1);
    encoder->setFragmentUniformBuffer(red, 0, 0);
    encoder->draw(4, 0, 6, 1);
    // Only the position changes properly between the two draws. The 8 bytes bound as colour fall
    // short of the 16 the array takes, so the right half must come out red like the left; a
    // partial upload would have changed the red and green components.
    encoder->setVertexUniformBuffer(right, 0, 1);
    encoder->setFragmentUniformBuffer(shortBuffer, 0, 0);
    encoder->draw(4, 0, 6, 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> image(8 * 8 * 4);
    ASSERT_TRUE(target->readPixels(0, 0, 8, 8, image.data(), image.size(), 32));
    // Captures the image by reference, so the same helper sees the new pixels after the second
    // read. Rows are 32 bytes: pixel (6, 4) starts at byte (4 * 8 + 6) * 4 = 152.
    const auto pixel = [&](int x, int y) { return std::vector<uint8_t>(image.begin() + (y * 8 + x) * 4, image.begin() + (y * 8 + x) * 4 + 4); };
    EXPECT_EQ(pixel(1, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 4), (std::vector<uint8_t>{255, 0, 0, 255})) << "a short buffer leaves the colour as it was";

    // The next command buffer sends new bytes for the same program.
    auto again = device->mainCommandQueue()->commandBuffer();
    // This pass sets no clear and draws only the right half. The left pixel must still be red from
    // the first command buffer, while the right one turns blue.
    auto second = again->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    second->setPipelineState(pipeline);
    second->setVertexBuffer(quad, 0, 0);
    second->setVertexUniformBuffer(right, 0, 1);
    second->setFragmentUniformBuffer(blue, 0, 0);
    second->draw(4, 0, 6, 1);
    second->endEncoding();
    again->commit();
    again->waitUntilCompleted();
    ASSERT_TRUE(target->readPixels(0, 0, 8, 8, image.data(), image.size(), 32));
    EXPECT_EQ(pixel(1, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    device->shutdown();
}

// Two pipelines of one stage pair (with different blending) share one program, and so what the program holds
// in its uniform arrays: after the second pipeline sent blue, the first one's red must be sent again.
TEST(GlLevelOneTest, PipelinesOfOneStagePairShareTheProgramAndWhatItsArraysHold) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction("array_vs", true, kArrayVertex);
    desc.fragmentFunction = device->createShaderFunction("array_fs", false, kArrayFragment);
    test::usePositionQuadState(desc);
    auto first = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(desc));
    RenderPipelineDesc blended = desc;
    // Blending is the only difference between the descriptions; the shader functions are the same
    // objects, which is what lets the program be shared.
    blended.colorAttachments[0].destinationRgbBlendFactor = 1; // additive
    auto second = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(blended));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->program(), second->program());
    EXPECT_EQ(first->sharedProgram(), second->sharedProgram());
    // The count shows that building the second pipeline left no extra program alive.
    EXPECT_EQ(device->liveProgramCount(), 1u);

    auto target = std::static_pointer_cast<GlFramebuffer>(device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    auto quad = floats(*device, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    auto left = floats(*device, {0.5f, 1, 0, 0, -0.5f, 0, 0, 0});
    auto right = floats(*device, {0.5f, 1, 0, 0, 0.5f, 0, 0, 0});
    auto red = floats(*device, {1, 0, 0, 1});
    auto blue = floats(*device, {0, 0, 1, 1});
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
    encoder->setVertexBuffer(quad, 0, 0);
    encoder->setPipelineState(first);
    encoder->setVertexUniformBuffer(left, 0, 1);
    encoder->setFragmentUniformBuffer(red, 0, 0);
    encoder->draw(4, 0, 6, 1);
    encoder->setPipelineState(second);
    encoder->setVertexUniformBuffer(right, 0, 1);
    encoder->setFragmentUniformBuffer(blue, 0, 0);
    encoder->draw(4, 0, 6, 1);
    // The right-half vertex buffer is not bound again, so the binding has to survive the pipeline
    // switch. Pixel (6, 4) tells the outcomes apart: red when the colour is resent and blending is
    // off, blue when the upload is skipped, magenta when additive blending stays on.
    encoder->setPipelineState(first); // over the blue half, not blended
    encoder->setFragmentUniformBuffer(red, 0, 0);
    encoder->draw(4, 0, 6, 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> image(8 * 8 * 4);
    ASSERT_TRUE(target->readPixels(0, 0, 8, 8, image.data(), image.size(), 32));
    const auto pixel = [&](int x, int y) { return std::vector<uint8_t>(image.begin() + (y * 8 + x) * 4, image.begin() + (y * 8 + x) * 4 + 4); };
    EXPECT_EQ(pixel(1, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 4), (std::vector<uint8_t>{255, 0, 0, 255})) << "red is sent again after the other pipeline's blue";
    device->shutdown();
}

// Stages built from the shader library: without uniform buffers each block is one vec4 array named after
// the block, which the pipeline finds at the block's slot; with them the blocks stay blocks.
TEST(GlLevelOneTest, LibraryStagesFlattenTheirBlocksWithoutUniformBuffers) {
    // The two search texts cannot match each other's form: the array declaration has vec4 between
    // uniform and the name, the block declaration does not.
    const struct {
        int api;
        const char* block;
        size_t arrays;
    } cases[] = {
        {GraphicsApi::kGles2, "uniform vec4 SpriteTransform[", 2},
        {GraphicsApi::kGles3, "uniform SpriteTransform", 0},
    };
    for (const auto& c : cases) {
        auto device = test::makeGlDevice(c.api);
        QL_REQUIRE_GL(device);
        // The directory is set outside the device, so it is put back right after loading; later
        // code in the process then sees the usual path. The load must stay between the two calls.
        setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
        device->loadShaderLibraries();
        setShaderLibraryDirectory("shaders");
        auto library = device->shaderLibrary();
        RenderPipelineDesc desc;
        desc.vertexFunction = library->getProgramByName("sprite_vert");
        desc.fragmentFunction = library->getProgramByName("sprite_frag");
        ASSERT_TRUE(desc.vertexFunction && desc.fragmentFunction) << c.block;
        EXPECT_NE(desc.vertexFunction->code().find(c.block), std::string::npos) << desc.vertexFunction->code();
        VertexLayout layout;
        // The attributes start at bytes 0, 8 and 16 of a 32-byte vertex, which leaves 8, 8 and 16
        // bytes for them.
        layout.stride = 32;
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
        layout.attributes.push_back(VertexAttribute{2, 31, 16, "color", 0});
        desc.vertexLayouts.push_back(layout);
        desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
        auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(desc));
        ASSERT_NE(pipeline, nullptr) << c.block;
        EXPECT_EQ(pipeline->uniformArrays().size(), c.arrays) << c.block;
        // The pipeline, the shader functions held by the description and the library are released
        // here, so the test keeps no reference to them when the device shuts down and the next
        // case starts with its own.
        pipeline.reset();
        desc = RenderPipelineDesc{};
        library.reset();
        device->shutdown();
    }
}

} // namespace
} // namespace ql
