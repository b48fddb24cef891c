// The GPU skinning path against the CPU kernel on Mesa: the joint palette's texture read by a vertex shader
// that deforms each vertex and writes it into one RGBA32F pixel, compared with skinVertices.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "render/device/gl/GlContext.h"
#include "render/graph/JointPalette.h"
#include "render/graph/ModelInstance.h"

namespace ql {
namespace {

// Vertex i lands on pixel i of a one-row target; its deformed position is the pixel's colour.
constexpr const char* kPaletteVertex = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 joints;
layout(location = 2) in vec4 weights;
uniform highp sampler2D texture13;
out highp vec4 skinned;
highp vec4 paletteRow(int slot, int r) {
    return texelFetch(texture13, ivec2((slot % 256) * 3 + r, slot / 256), 0);
}
void main() {
    highp vec4 p = vec4(position, 1.0);
    highp vec3 s = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        highp float w = weights[k];
        if (w == 0.0) break;
        int slot = int(joints[k]);
        s += w * vec3(dot(paletteRow(slot, 0), p), dot(paletteRow(slot, 1), p), dot(paletteRow(slot, 2), p));
    }
    skinned = vec4(s, 1.0);
    gl_Position = vec4((float(gl_VertexID) + 0.5) / 4.0 * 2.0 - 1.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
)";

constexpr const char* kPaletteFragment = R"(#version 300 es
precision highp float;
in highp vec4 skinned;
out vec4 colour;
void main() {
    colour = skinned;
}
)";

TEST(GpuSkinning, PaletteShaderMatchesTheCpuKernelThroughAFloatTarget) {
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> made;
    test::errorsDuring([&] { made = createGlContext(config); });
    auto device = std::static_pointer_cast<GlContext>(made);
    if (!device) {
        GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine";
    }
    if (!setGpuSkinningEnabled(true, device.get())) {
        device->shutdown();
        GTEST_SKIP() << "the device reads no RGBA32F textures";
    }
    // Two joints: the second turned 90 degrees about z and moved by (2, 0, 0); the palette's first slots
    // are taken by another part first, so the shader must add the offset.
    Matrix4 moved = Matrix4::fromTranslation(2, 0, 0);
    moved.multiply(Matrix4::rotationDegrees({0, 0, 1}, 90));
    const std::vector<Matrix4> joints{Matrix4::fromUniformScale(1.5f), moved};
    const std::vector<Matrix4> other(300, Matrix4::fromTranslation(9, 9, 9));
    auto palette = JointPalette::create();
    PaletteAllocation first;
    PaletteAllocation part;
    ASSERT_EQ(palette->allocate(other.data(), nullptr, other.size(), first), PaletteResult::kWritten);
    ASSERT_EQ(palette->allocate(joints.data(), nullptr, joints.size(), part), PaletteResult::kWritten);
    ASSERT_EQ(part.paletteOffset, 300); // slot 300 lies on the texture's second row

    const std::vector<Vector3> positions{{1, 0, 0}, {0, 1, 0}, {3, 4, 5}, {1, 1, 1}};
    const std::vector<std::array<float, 4>> weights{{{1, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}}, {{1, 0, 0, 0}}, {{0.25f, 0.75f, 0, 0}}};
    const std::vector<std::array<uint16_t, 4>> jointIndices{{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 0, 0}}, {{1, 0, 0, 0}}};
    // CPU: the kernel.
    SkinVertexSource source;
    source.vertexCount = positions.size();
    source.positions = &positions[0].x;
    source.joints = jointIndices.data();
    source.weights = weights.data();
    std::vector<float> cpu(positions.size() * 3);
    skinVertices(source, joints.data(), nullptr, joints.size(), SkinVertexTarget{cpu.data(), 3, 0, -1, -1});

    // GPU: per vertex the position, the palette slots (offset added) and the weights.
    std::vector<float> vertices;
    for (size_t i = 0; i < positions.size(); ++i) {
        vertices.insert(vertices.end(), {positions[i].x, positions[i].y, positions[i].z});
        for (int k = 0; k < 4; ++k) vertices.push_back(float(part.paletteOffset + jointIndices[i][size_t(k)]));
        for (int k = 0; k < 4; ++k) vertices.push_back(weights[i][size_t(k)]);
    }
    auto buffer = device->createBuffer(vertices.size() * sizeof(float), 0, 0);
    std::memcpy(buffer->map(0, 0, 2), vertices.data(), vertices.size() * sizeof(float));
    buffer->unmap();
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction("palette_vs", true, kPaletteVertex);
    desc.fragmentFunction = device->createShaderFunction("palette_fs", false, kPaletteFragment);
    VertexLayout layout;
    layout.stride = 11 * sizeof(float);
    layout.attributes.push_back(VertexAttribute{0, 30, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 31, 12, "joints", 0});
    layout.attributes.push_back(VertexAttribute{2, 31, 28, "weights", 0});
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.colorAttachments[0].pixelFormat = kJointPaletteFormat;
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_NE(pipeline, nullptr);
    auto target = device->createRenderTarget(4, 1, kJointPaletteFormat, 0, 2, 0, 1);
    ASSERT_NE(target, nullptr);
    SamplerDesc nearest; // texel fetches of a float texture: no filtering
    auto sampler = device->createSampler(nearest);
    RenderPassDesc clear;
    clear.colorAttachments[0].loadAction = 2;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(clear), target);
    encoder->setPipelineState(pipeline);
    ASSERT_TRUE(palette->bind(*device, *encoder, *commands));
    encoder->setFragmentSamplerState(sampler, kJointPaletteTextureSlot);
    encoder->setVertexBuffer(buffer, 0, 0);
    encoder->draw(0, 0, 4, 1);
    encoder->endEncoding();
    EXPECT_EQ(palette->inFlight(), 1);
    PaletteAllocation busy;
    EXPECT_EQ(palette->allocate(joints.data(), nullptr, 2, busy), PaletteResult::kRefused); // frame on the GPU
    commands->commit();
    commands->waitUntilCompleted();
    // The completion handlers may run on the device's thread just after the wait: bounded poll.
    for (int i = 0; i < 200 && palette->inFlight() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(palette->inFlight(), 0);

    std::vector<float> gpu(4 * 4, -7.0f);
    const GLuint framebuffer = glObjectOf<GlFramebuffer>(target)->name();
    device->runOnGlThread([&] {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, 4, 1, GL_RGBA, GL_FLOAT, gpu.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    });
    for (size_t i = 0; i < positions.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(gpu[i * 4 + size_t(c)], cpu[i * 3 + size_t(c)], 1e-5f) << "vertex " << i << " component " << c;
        }
    }
    // Hand-computed: (1,0,0) on joint 1 goes to (2,1,0); (3,4,5) on the scaled joint 0 to (4.5,6,7.5).
    EXPECT_NEAR(cpu[0], 2.0f, 1e-6f);
    EXPECT_NEAR(cpu[1], 1.0f, 1e-6f);
    EXPECT_NEAR(cpu[6], 4.5f, 1e-6f);
    EXPECT_NEAR(cpu[8], 7.5f, 1e-6f);
    setGpuSkinningEnabled(false, nullptr);
    encoder.reset();
    commands.reset();
    palette.reset();
    pipeline.reset();
    desc = RenderPipelineDesc();
    buffer.reset();
    target.reset();
    sampler.reset();
    device->shutdown();
}

} // namespace
} // namespace ql
