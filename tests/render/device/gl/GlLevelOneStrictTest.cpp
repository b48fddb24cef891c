#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GlTestSupport.h"

extern char** environ;

// OpenGL ES 2 (level 1) with nothing of OpenGL ES 3: Mesa serves a newer context to an OpenGL ES 2 request,
// so the test runs itself again in a child process whose driver is held to OpenGL ES 2.0
// (MESA_GLES_VERSION_OVERRIDE, read once per process); there every OpenGL ES 3 entry point is an error, and
// the driver's debug output counts the errors while textures are made, uploaded with a pitch, drawn into a
// depth-stencil target and read back.

namespace ql {
namespace {

constexpr const char* kChildVariable = "QL_GL_STRICT_CHILD";

std::atomic<int> glErrors{0};
std::string firstError;

void GL_APIENTRY countErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR_KHR) return;
    if (glErrors.fetch_add(1) == 0) firstError = message;
}

constexpr const char* kTexturedVertex = R"(#version 100
attribute vec2 position;
attribute vec2 uv;
varying vec2 v_uv;
void main() { v_uv = uv; gl_Position = vec4(position, 0.0, 1.0); }
)";

constexpr const char* kTexturedFragment = R"(#version 100
precision mediump float;
uniform sampler2D texture0;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(texture0, v_uv); }
)";

// Runs this test in a child held to OpenGL ES 2.0; true when it passed (or skipped) within the bound.
bool runChild(const std::string& filter) {
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
    variables.emplace_back(std::string(kChildVariable) + "=1");
    variables.emplace_back("MESA_GLES_VERSION_OVERRIDE=2.0");
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filterArgument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the OpenGL ES 2.0 child did not finish within 60 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::shared_ptr<GpuBuffer> strictFloats(GlContext& device, const std::vector<float>& values) {
    auto buffer = device.createBuffer(values.size() * sizeof(float), 0, 0);
    std::memcpy(buffer->map(0, values.size() * sizeof(float), 2), values.data(), values.size() * sizeof(float));
    buffer->unmap();
    return buffer;
}

MappedBuffer bytesOf(const std::vector<uint8_t>& bytes) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

std::vector<uint8_t> readTexture(GlContext& device, GpuTexture& texture, uint32_t side) {
    std::vector<uint8_t> out(side * side * 4);
    bool ok = false;
    device.runOnGlThread([&] {
        ok = static_cast<GlTexture&>(texture).readRegion(0, 0, 0, side, side, out.data(), out.size(), side * 4);
    });
    return ok ? out : std::vector<uint8_t>();
}

TEST(GlLevelOneStrictTest, OpenGlEs2AloneMakesUploadsDrawsAndReadsBack) {
    if (std::getenv(kChildVariable) == nullptr) {
        auto probe = test::makeGlDevice(GraphicsApi::kGles2);
        QL_REQUIRE_GL(probe);
        probe->shutdown();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        EXPECT_TRUE(runChild(std::string(info->test_suite_name()) + "." + info->name()));
        return;
    }
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    ASSERT_EQ(device->apiLevel(), 1);
    std::string version;
    bool debugOutput = false;
    ASSERT_TRUE(device->runOnGlThread([&] {
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        version = text != nullptr ? text : "";
        auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(eglGetProcAddress("glDebugMessageCallbackKHR"));
        if (callback == nullptr) return;
        glEnable(GL_DEBUG_OUTPUT_KHR);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
        callback(countErrors, nullptr);
        debugOutput = true;
    }));
    if (version.find("OpenGL ES 2.0") == std::string::npos || !debugOutput) {
        device->shutdown();
        GTEST_SKIP() << "the driver could not be held to OpenGL ES 2.0 with debug output (" << version << ")";
    }

    // Texels: each a distinct colour. The RGBA level arrives 20 bytes a row (4 bytes of padding).
    std::vector<uint8_t> texels(16 * 4);
    for (int i = 0; i < 16; ++i) {
        const uint8_t t[4] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 8), static_cast<uint8_t>(i * 5), 255};
        std::memcpy(&texels[i * 4], t, 4);
    }
    std::vector<uint8_t> padded(20 * 4, 0xEE);
    for (int row = 0; row < 4; ++row) std::memcpy(&padded[row * 20], &texels[row * 16], 16);
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.pixelFormat = PixelFormat::kRgba8;
    desc.mipLevels = 1;
    auto rgba = device->createTextureWithData(desc, bytesOf(padded), 20);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(readTexture(*device, *rgba, 4), texels);
    // BGRA: the same colours given blue first; they read back as given and draw as the RGBA ones.
    std::vector<uint8_t> swapped = texels;
    for (size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
    desc.pixelFormat = 80;
    auto bgra = device->createTextureWithData(desc, bytesOf(swapped), 0);
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(readTexture(*device, *bgra, 4), swapped);
    // A mip chain shorter than the full one, and a region replaced with a pitch.
    desc.pixelFormat = PixelFormat::kRgba8;
    desc.mipLevels = 2;
    auto mipped = device->createTextureWithData(desc, bytesOf(texels), 0);
    ASSERT_NE(mipped, nullptr);
    const uint8_t white[2 * 12] = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0,
                                   255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
    EXPECT_TRUE(mipped->replaceRegion(1, 0, 0, 2, 2, white, sizeof white, 12));

    RenderPipelineDesc pipelineDesc;
    pipelineDesc.vertexFunction = device->createShaderFunction("textured_vs", true, kTexturedVertex);
    pipelineDesc.fragmentFunction = device->createShaderFunction("textured_fs", false, kTexturedFragment);
    VertexLayout layout;
    layout.stride = 16;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
    pipelineDesc.vertexLayouts.push_back(layout);
    pipelineDesc.cullMode = 0;
    auto pipeline = device->createRenderPipeline(pipelineDesc);
    ASSERT_NE(pipeline, nullptr);
    // uv (0, 0) is the first uploaded row; it lands on the bottom row of the target (GL's origin).
    auto quad = strictFloats(*device, {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1});

    const bool packedDepthStencil = device->capabilities().hasPackedDepthStencil;
    for (const std::shared_ptr<GpuTexture>& texture : {rgba, bgra}) {
        // The view's framebuffer (pooled), with a packed depth-stencil texture when the driver has them.
        auto target = device->viewFramebuffer(4, 4, PixelFormat::kRgba8, packedDepthStencil ? 255u : 0u);
        ASSERT_NE(target, nullptr);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.depthAttachment.loadAction = 2;
        passDesc.stencilAttachment.loadAction = 2;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
        encoder->setPipelineState(pipeline);
        encoder->setVertexBuffer(quad, 0, 0);
        encoder->setFragmentTexture(texture, 0);
        encoder->draw(4, 0, 6, 1);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::vector<uint8_t> image(4 * 4 * 4);
        ASSERT_TRUE(target->readPixels(0, 0, 4, 4, image.data(), image.size(), 16));
        // readPixels gives the top row first: the texture's last row.
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(std::vector<uint8_t>(image.begin() + row * 16, image.begin() + row * 16 + 16),
                      std::vector<uint8_t>(texels.begin() + (3 - row) * 16, texels.begin() + (3 - row) * 16 + 16))
                << "row " << row;
        }
    }
    EXPECT_EQ(device->viewFramebufferPool().createdCount(), 1u) << "the view framebuffer came back from its pool";
    device->waitUntilIdle();
    EXPECT_EQ(glErrors.load(), 0) << "first: " << firstError;
    device->shutdown();
}

} // namespace
} // namespace ql
