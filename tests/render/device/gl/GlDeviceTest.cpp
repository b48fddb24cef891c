/*
 * Drives the OpenGL ES device through its public calls and checks the outcome in pixels, byte
 * counters, reported errors and counted GL calls. Most tests follow one path: make a device,
 * record encoders into a command buffer, commit it, wait for the GL thread to replay it, then read
 * back. What is checked while recording and what is checked at replay differs, so the place where
 * a test counts errors matters. The selection tests share the process-wide current device and
 * clear it before they shut a device down. Where no GL driver is present, the tests that need one
 * are skipped.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "GlTestSupport.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "port/metal/RecordingMetal.h"

namespace ql {
namespace {

using test::Rgba;

// The device may be null on a machine without a driver, which is why each test starts with the
// skip macro and TearDown checks the pointer. TearDown also runs after a skip or a failed
// assertion, so tests built on this fixture need no shutdown of their own.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }
    std::shared_ptr<GlContext> device_;
};

TEST_F(GlDeviceTest, StartUpProbesTheDriverOnce) {
    QL_REQUIRE_GL(device_);
    EXPECT_EQ(device_->kind(), DeviceKind::kGles3);
    EXPECT_FALSE(device_->deviceName().empty());
    EXPECT_EQ(device_->deviceLimit(0), 300u); // shading-language version
    EXPECT_GE(device_->deviceLimit(1), 2048u);
    EXPECT_EQ(device_->preferredColorFormat(), PixelFormat::kRgba8);
    const GlCapabilities& caps = device_->capabilities();
    EXPECT_GE(caps.majorVersion, 3);
    EXPECT_TRUE(caps.level3Features);
    EXPECT_FALSE(caps.useVertexArrayObject);
    EXPECT_EQ(device_->vertexArrayObject(), 0u); // OpenGL ES 3 draws with its default vertex array
    EXPECT_TRUE(caps.hasUniformBuffers);
    EXPECT_GE(caps.maxUniformBufferBindings, 8);
    const struct {
        int code;
        // The rows for codes 1 and 8 take their expectation from the probed fields, since these
        // differ between drivers; has() must agree with the field. The other rows are fixed for
        // this level, and -1 checks that a code below the range is answered with false.
        bool held;
    } capabilityCodes[] = {{0, true},  {2, true},  {3, true},  {5, true},  {1, caps.useVertexArrayObject},
                           {8, caps.hasProgramBinary}, {4, false}, {6, false}, {9, false}, {-1, false}};
    for (const auto& c : capabilityCodes) {
        EXPECT_EQ(caps.has(c.code), c.held) << "capability " << c.code;
    }
    // Codes between the ASTC ranges are no formats, whatever extensions the driver lists; the ASTC codes come as
    // one set.
    for (uint32_t gap : {191u, 201u, 202u, 203u, 209u}) {
        EXPECT_FALSE(device_->supportsPixelFormat(gap)) << "code " << gap;
    }
    for (uint32_t astc : {186u, 190u, 192u, 200u, 204u, 208u, 210u, 218u}) {
        // Whether the driver has ASTC is not known in advance, so each code is compared with the
        // answer for 186 instead of with true. The codes are the first and last of each of the
        // four ranges, with 200 and 204 next to the gaps tested above.
        EXPECT_EQ(device_->supportsPixelFormat(astc), device_->supportsPixelFormat(186)) << "code " << astc;
    }
    const struct {
        uint32_t code;
        bool supported;
    } features[] = {{1, true}, {2, true}, {4, true}, {13, true}, {8, true}, {6, false}, {9, false}, {99, false}};
    for (const auto& f : features) {
        EXPECT_EQ(device_->supportsFeature(f.code), f.supported) << "feature " << f.code;
    }
    const struct {
        uint32_t format;
        bool supported;
    } formats[] = {{70, true}, {80, true}, {255, true}, {252, true}, {260, true}, {10, true}, {180, true},
                   {71, true}, {264, true}, {9999, false}};
    for (const auto& f : formats) {
        EXPECT_EQ(device_->supportsPixelFormat(f.format), f.supported) << "format " << f.format;
    }
    // Luminance formats are native here.
    EXPECT_EQ(device_->deviceProperties().at(101).first, 1u);
}

TEST(GlDeviceLevelTest, AnOpenGlEs2RequestIsServedAsLevelOne) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    EXPECT_EQ(device->kind(), DeviceKind::kGles2);
    EXPECT_EQ(device->deviceLimit(0), 100u);
    EXPECT_FALSE(device->supportsFeature(4));
    EXPECT_FALSE(device->supportsPixelFormat(252));
    EXPECT_EQ(device->createSampler(SamplerDesc{}), nullptr); // no sampler objects at this level
    // An instanced draw is dropped at recording: no packet, no count.
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1);
    ASSERT_NE(target, nullptr);
    auto commands = std::static_pointer_cast<GlCommandBuffer>(device->mainCommandQueue()->commandBuffer());
    // Draw takes the primitive type, the first vertex, the vertex count and the instance count, so
    // the two draws below differ only in 3 instances against 1. The packet count is read after the
    // encoder is opened, because opening it records packets of its own.
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    const size_t before = commands->packetCount();
    encoder->draw(4, 0, 6, 3);
    EXPECT_EQ(commands->packetCount(), before);
    encoder->draw(4, 0, 6, 1);
    EXPECT_EQ(commands->packetCount(), before + 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    device->shutdown();
}

TEST(GlDeviceSelectionTest, SelectionMakesTheGlDeviceWhenAllowed) {
    setCurrentDevice(nullptr);
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> device;
    // Errors are collected here so that a machine without a driver ends in the skip below. The
    // returned count is not checked, because a failed selection is a valid outcome.
    test::errorsDuring([&] { device = selectRenderDevice(config); });
    if (!device) GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
    EXPECT_EQ(device->kind(), DeviceKind::kGles3);
    EXPECT_EQ(currentDevice(), device);
    // Selection has made this device the current one. It is taken out of that place before the
    // shutdown, so that no later test finds a device that has already been shut down.
    setCurrentDevice(nullptr);
    device->shutdown();
}

// A platform that cannot make its context current, as when the driver refuses the surface.
class NoContext final : public GlPlatformContext {
public:
    // The base class gets a default configuration. The failure comes from makeCurrent alone, which
    // lets a test reach the failure path on a machine whose driver works.
    NoContext() : GlPlatformContext(SurfaceConfig{}) {}
    bool makeCurrent() override { return false; }
    void flush() override {}
    void* nativeContext() const override { return nullptr; }
};

TEST(GlDeviceSelectionTest, NoPlatformContextMakesNoDevice) {
    // A platform that could not make a context: no device, one reported error, no crash.
    std::shared_ptr<ql3dContext> device;
    EXPECT_EQ(test::errorsDuring([&] { device = createGlContext(SurfaceConfig{}, std::make_unique<NoContext>()); }), 1);
    EXPECT_EQ(device, nullptr);
}

TEST(GlDeviceSelectionTest, AGivenPlatformContextIsAdoptedInsteadOfANewOne) {
    // The window's context is handed to the selection: a platform that cannot make a context yields no
    // device, although EGL could have made one, and the configuration is still recorded.
    setCurrentDevice(nullptr);
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    // The depth has no effect on the outcome. It is a recognisable value that shows, in the last
    // check, that the configuration was recorded even though no device was made.
    config.depth = 24;
    std::shared_ptr<ql3dContext> device;
    test::errorsDuring([&] { device = selectRenderDevice(config, std::make_unique<NoContext>()); });
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(currentDevice(), nullptr);
    EXPECT_EQ(activeSurfaceConfig().depth, 24);
}

TEST(GlDeviceSelectionTest, WithoutMetalTheApiLevelComesFromTheCallersBits) {
    // The Metal fall-back allows OpenGL ES 2 in the recorded configuration, but the GL back end reads the
    // bits it was given: ES 3 is asked for only when 0x02 was set.
    const struct {
        int32_t allowed;
        DeviceKind kind;
    } cases[] = {{GraphicsApi::kMetal, DeviceKind::kGles2},
                 {GraphicsApi::kMetal | GraphicsApi::kGles3, DeviceKind::kGles3},
                 {GraphicsApi::kMetal | GraphicsApi::kGles3 | GraphicsApi::kGles2, DeviceKind::kGles3}};
    for (const auto& c : cases) {
        setCurrentDevice(nullptr);
        SurfaceConfig config;
        config.allowedGraphicsApi = c.allowed;
        // Every row allows Metal, so its device has to fail for the selection to reach GL. The
        // failure is meant for the next device, and is therefore asked for again in each round.
        mtl::injectNextDeviceFailure();
        std::shared_ptr<ql3dContext> device;
        test::errorsDuring([&] { device = selectRenderDevice(config); });
        // The recorded configuration is checked before the skip, so this part of the test also
        // runs on a machine that has no EGL driver.
        EXPECT_EQ(activeSurfaceConfig().allowedGraphicsApi, c.allowed | GraphicsApi::kGles2) << c.allowed;
        if (!device) GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        EXPECT_EQ(device->kind(), c.kind) << c.allowed;
        EXPECT_EQ(currentDevice(), device);
        setCurrentDevice(nullptr);
        device->shutdown();
    }
}

TEST_F(GlDeviceTest, UploadsAndReadBacksCheckLengthsOffsetsAndPitches) {
    QL_REQUIRE_GL(device_);
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.mipLevels = 2;
    // A row of 4 pixels is 16 bytes, so 4 tight rows need 64 and a pitch of 12 is too short. With
    // a pitch of 20 the last row needs no padding: 3 x 20 + 16 = 76 bytes are enough and 75 are
    // not.
    const struct {
        uint64_t length;
        uint32_t pitch;
        bool made;
    } creations[] = {{64, 16, true}, {63, 16, false}, {64, 12, false}, {76, 20, true}, {75, 20, false}};
    for (const auto& c : creations) {
        std::shared_ptr<GpuTexture> texture;
        test::errorsDuring(
            [&] { texture = device_->createTextureWithData(desc, MappedBuffer::createAnonymous(c.length), c.pitch); });
        EXPECT_EQ(texture != nullptr, c.made) << c.length << " bytes at pitch " << c.pitch;
    }
    auto texture = std::static_pointer_cast<GlTexture>(device_->createTextureWithData(desc, MappedBuffer(), 0));
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> bytes(256, 0x7F);
    // Level 1 is 2 x 2, so a region 2 wide starting at x = 1 ends at 3 and is refused; level 2 and
    // slice 1 do not exist. In the last row 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check that
    // simply adds x and w would let the region through.
    const struct {
        uint32_t level, slice, x, y, w, h;
        uint64_t length;
        uint32_t pitch;
        bool ok;
    } regions[] = {
        {0, 0, 0, 0, 4, 4, 64, 16, true},  {1, 0, 0, 0, 2, 2, 16, 8, true},   {1, 0, 1, 0, 2, 2, 16, 8, false},
        {2, 0, 0, 0, 1, 1, 4, 4, false},   {0, 1, 0, 0, 4, 4, 64, 16, false}, {0, 0, 0, 0, 4, 4, 63, 16, false},
        {0, 0, 0, 0, 4, 4, 64, 15, false}, {0, 0, 3, 3, 1, 1, 4, 4, true},    {0, 0, 0xFFFFFFFFu, 0, 2, 1, 8, 8, false},
    };
    for (const auto& r : regions) {
        bool ok = false;
        test::errorsDuring([&] {
            // Region uploads call GL directly and therefore have to run on the GL thread. The
            // read-backs further down are called from the test thread.
            device_->runOnGlThread(
                [&] { ok = texture->uploadRegion(r.level, r.slice, r.x, r.y, r.w, r.h, bytes.data(), r.length, r.pitch); });
        });
        EXPECT_EQ(ok, r.ok) << "level " << r.level << " at " << r.x << "," << r.y << " pitch " << r.pitch;
    }
    auto target = std::static_pointer_cast<GlFramebuffer>(device_->createRenderTarget(8, 8, 70, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    // The buffer is larger than any length passed below, so the refused reads fail because of the
    // length they state and not because of the real size of the memory.
    std::vector<uint8_t> out(8 * 8 * 4 + 16);
    // The two rows of a 2 x 2 read at pitch 40 end at 40 + 8 = 48 bytes, which just fits. A start
    // of 5 with a width of 4 ends at 9 of 8 columns, an empty width is refused, and 0xFFFFFFFF + 2
    // wraps to 1 as it does for uploads.
    const struct {
        uint32_t x, y, w, h;
        uint64_t length;
        uint32_t pitch;
        bool ok;
    } reads[] = {{0, 0, 8, 8, 256, 32, true},  {0, 0, 8, 8, 255, 32, false}, {0, 0, 8, 8, 256, 31, false},
                 {4, 4, 4, 4, 64, 16, true},   {5, 4, 4, 4, 64, 16, false},  {0, 0, 0, 1, 64, 16, false},
                 {0, 0, 2, 2, 48, 40, true},   {0, 0xFFFFFFFFu, 1, 2, 64, 16, false}};
    for (const auto& r : reads) {
        bool ok = false;
        test::errorsDuring([&] { ok = target->readPixels(r.x, r.y, r.w, r.h, out.data(), r.length, r.pitch); });
        EXPECT_EQ(ok, r.ok) << r.x << "," << r.y << " " << r.w << "x" << r.h << " into " << r.length;
    }
}

TEST_F(GlDeviceTest, BufferBytesAreCountedWhileTheBufferLives) {
    QL_REQUIRE_GL(device_);
    // The totals belong to the device and may already hold bytes of its own objects, so the tests
    // compare against a value taken beforehand and not against zero.
    FrameStatistics& stats = *device_->frameStatistics();
    const uint64_t before = stats.total(FrameTotal::kBufferBytes);
    const uint64_t cpuBefore = stats.total(FrameTotal::kOtherBytes);
    auto buffer = device_->createBuffer(1000, 0, 0);
    EXPECT_EQ(stats.total(FrameTotal::kBufferBytes), before + 1000);
    EXPECT_EQ(stats.total(FrameTotal::kOtherBytes), cpuBefore + 1000); // its CPU copy
    EXPECT_GE(stats.counter(FrameCounter::kBufferCreatedBytes), 1000u);
    buffer->releaseNative();
    // The second release and the destructor must not subtract the 1000 bytes again. The totals are
    // unsigned, so a repeated subtraction could wrap to a huge number instead of showing a small
    // error.
    buffer->releaseNative(); // once only
    EXPECT_EQ(stats.total(FrameTotal::kBufferBytes), before);
    EXPECT_EQ(stats.total(FrameTotal::kOtherBytes), cpuBefore);
    buffer.reset();
    EXPECT_EQ(stats.total(FrameTotal::kBufferBytes), before);
    std::shared_ptr<GpuBuffer> huge;
    // A request for 2 to the power of 40 bytes, which is 1 TiB, ends in a null buffer and one
    // report. The size is built from uint64_t, since shifting a plain int by 40 is undefined.
    EXPECT_EQ(test::errorsDuring([&] { huge = device_->createBuffer(uint64_t{1} << 40, 0, 0); }), 1);
    EXPECT_EQ(huge, nullptr);
}

TEST_F(GlDeviceTest, TextureBytesAreCountedWhileTheTextureLives) {
    QL_REQUIRE_GL(device_);
    FrameStatistics& stats = *device_->frameStatistics();
    const uint64_t before = stats.total(FrameTotal::kTextureBytes);
    const uint64_t createdBefore = stats.counter(FrameCounter::kTextureCreatedBytes);
    TextureDesc desc;
    desc.width = 16;
    desc.height = 8;
    auto texture = device_->createTextureWithData(desc, MappedBuffer(), 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->memoryCounted());
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), before + texture->byteSize());
    EXPECT_EQ(stats.counter(FrameCounter::kTextureCreatedBytes), createdBefore + texture->byteSize());
    texture->releaseNative();
    texture->releaseNative(); // once only
    EXPECT_FALSE(texture->memoryCounted());
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), before);
    // The first texture was released by hand; this one is only dropped. Both ways have to bring
    // the total back to the same value.
    auto second = device_->createTextureWithData(desc, MappedBuffer(), 0);
    second.reset(); // dropping the last reference takes the bytes out too
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), before);
    // Initial data counts as uploaded bytes (the whole data given).
    const uint64_t uploadsBefore = stats.counter(FrameCounter::kTextureUploadBytes);
    // The pixels need 16 x 8 x 4 = 512 bytes and the data holds 12 more. The counter rises by 524,
    // so it counts what was handed over and not what the level needs.
    MappedBuffer data = MappedBuffer::createAnonymous(16 * 8 * 4 + 12);
    auto filled = device_->createTextureWithData(desc, data, 0);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(stats.counter(FrameCounter::kTextureUploadBytes), uploadsBefore + 16u * 8u * 4u + 12u);
}

TEST_F(GlDeviceTest, CompileAndLinkFailuresAreReportedWithTheShaderName) {
    QL_REQUIRE_GL(device_);
    const struct {
        const char* vertexSource;
        const char* fragmentSource;
        const char* named;
    } cases[] = {
        {"#version 300 es\nvoid main() { gl_Position = vec4(oops); }\n", test::kColorFragmentShader, "broken_vs"},
        {test::kColorVertexShader, "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = nope; }\n",
         "broken_fs"},
        // Compiles alone, fails to link: the fragment stage reads what the vertex stage never writes.
        {test::kColorVertexShader,
         "#version 300 es\nprecision mediump float;\nin vec3 missing;\nout vec4 c;\nvoid main() { c = vec4(missing, 1.0); }\n",
         "linkless_fs"},
    };
    for (const auto& c : cases) {
        RenderPipelineDesc desc = test::colorPipelineDesc(*device_);
        // The name of the failing stage decides which side takes the broken source; the other side
        // keeps a working shader. For the link failure both stages compile, and the name looked
        // for in the error text is that of the fragment stage.
        const bool vertexBroken = std::string(c.named) == "broken_vs";
        desc.vertexFunction = device_->createShaderFunction(vertexBroken ? c.named : "color_vs", true, c.vertexSource);
        desc.fragmentFunction = device_->createShaderFunction(vertexBroken ? "color_fs" : c.named, false, c.fragmentSource);
        // The collector is made before the pipeline so that it is in place when the errors are
        // reported. At least one error is required and not exactly one, as the texts are searched
        // only for the stage's name.
        test::ErrorTexts texts;
        std::shared_ptr<RenderPipelineState> pipeline;
        EXPECT_GE(test::errorsDuring([&] { pipeline = device_->createRenderPipeline(desc); }), 1) << c.named;
        EXPECT_EQ(pipeline, nullptr);
        EXPECT_TRUE(texts.contains(c.named)) << c.named;
    }
    RenderPipelineDesc noStages;
    EXPECT_EQ(device_->createRenderPipeline(noStages), nullptr);
    // OpenGL ES links no program without a fragment stage: a pipeline without one is refused (a debug line)
    // rather than made around a program that cannot draw.
    RenderPipelineDesc vertexOnly = test::colorPipelineDesc(*device_);
    vertexOnly.fragmentFunction = nullptr;
    EXPECT_EQ(device_->createRenderPipeline(vertexOnly), nullptr);
}

// A GL pipeline takes nothing from another: its program and description stay as made.
TEST_F(GlDeviceTest, APipelineTakesNothingFromAnother) {
    QL_REQUIRE_GL(device_);
    RenderPipelineDesc first = test::colorPipelineDesc(*device_);
    RenderPipelineDesc second = first;
    // The second description differs in sample count and write mask, so a copy of its state into
    // the first pipeline would change both the hash and the mask checked below.
    second.sampleCount = 4;
    second.colorAttachments[0].writeMask = 0x1;
    auto kept = device_->createRenderPipeline(first);
    auto other = device_->createRenderPipeline(second);
    ASSERT_TRUE(kept && other);
    const uint64_t hash = kept->descriptorHash();
    const uint32_t program = static_cast<GlRenderPipeline&>(*kept).program();
    kept->assignFrom(*other);
    EXPECT_EQ(kept->descriptorHash(), hash);
    EXPECT_EQ(kept->desc().colorAttachments[0].writeMask, first.colorAttachments[0].writeMask);
    EXPECT_EQ(static_cast<GlRenderPipeline&>(*kept).program(), program);
}

// A stage compiles once: every program it links into holds the same GL shader, which goes when the stage
// goes.
TEST_F(GlDeviceTest, AStageCompilesOnceForEveryProgramItLinksInto) {
    QL_REQUIRE_GL(device_);
    RenderPipelineDesc base = test::colorPipelineDesc(*device_);
    // The vertex stage is made anew from the same text, so the references held in this test are
    // the ones that keep it alive. That matters at the end, where the GL shader has to disappear
    // once they are dropped.
    base.vertexFunction = device_->createShaderFunction("once_vs", true, base.vertexFunction->code());
    RenderPipelineDesc otherFragment = base;
    otherFragment.fragmentFunction = device_->createShaderFunction("once_fs", false, test::kColorFragmentShader);
    RenderPipelineDesc otherLocations = base;
    // Attribute locations are fixed when a program is linked, so swapping two of them forces
    // another link of the same two stages without a reason to compile either again.
    std::swap(otherLocations.vertexLayouts[0].attributes[0].location, otherLocations.vertexLayouts[0].attributes[1].location);
    const auto shadersOf = [&](const std::shared_ptr<RenderPipelineState>& pipeline) {
        std::array<GLuint, 2> shaders{};
        GLint vertexShader = 0;
        device_->runOnGlThread([&] {
            GLsizei count = 0;
            glGetAttachedShaders(std::static_pointer_cast<GlRenderPipeline>(pipeline)->program(), 2, &count,
                                 shaders.data());
            // GL does not promise an order for the attached shaders, so the vertex shader is found
            // by asking each one for its type.
            for (GLuint shader : shaders) {
                GLint type = 0;
                glGetShaderiv(shader, GL_SHADER_TYPE, &type);
                if (type == GL_VERTEX_SHADER) vertexShader = static_cast<GLint>(shader);
            }
        });
        return std::pair<GLint, std::array<GLuint, 2>>{vertexShader, shaders};
    };
    // Linked from the sources each time (a stored binary would bring no shaders).
    const auto linked = [&](const RenderPipelineDesc& desc) {
        device_->programBinaryCache().clear();
        return device_->createRenderPipeline(desc);
    };
    auto first = linked(base);
    auto second = linked(otherFragment);
    auto third = linked(otherLocations);
    ASSERT_TRUE(first && second && third);
    const auto a = shadersOf(first), b = shadersOf(second), c = shadersOf(third);
    ASSERT_NE(a.first, 0);
    EXPECT_EQ(b.first, a.first) << "the shared vertex stage";
    EXPECT_EQ(c.first, a.first) << "the same pair linked for other attribute locations";
    EXPECT_EQ(c.second, a.second) << "both stages";
    const auto vertexShader = static_cast<GLuint>(a.first);
    // GL keeps a deleted shader for as long as a program still has it attached. The pipelines
    // therefore go first, then the three descriptions that share the vertex stage; one left over
    // would keep glIsShader true. The wait lets the deletions reach the GL thread before the
    // query.
    first.reset();
    second.reset();
    third.reset();
    base.vertexFunction.reset();
    otherFragment.vertexFunction.reset();
    otherLocations.vertexFunction.reset();
    device_->waitUntilIdle();
    GLboolean alive = GL_TRUE;
    device_->runOnGlThread([&] { alive = glIsShader(vertexShader); });
    EXPECT_EQ(alive, GL_FALSE) << "the stage took its GL shader with it";
}

// Pipelines share the program of their stage pair while one of them holds it; other stages or other attribute
// locations (fixed when linking) get a program of their own; the GL program goes with its last pipeline.
TEST_F(GlDeviceTest, PipelinesShareTheProgramOfTheirStagePairWhileItLives) {
    QL_REQUIRE_GL(device_);
    const RenderPipelineDesc base = test::colorPipelineDesc(*device_);
    RenderPipelineDesc blended = base;
    // Blending is set when drawing and is no part of the linked program, so this pipeline is
    // expected to share the first one's program although the descriptions differ.
    blended.colorAttachments[0].destinationRgbBlendFactor = 1;
    RenderPipelineDesc otherFragment = base;
    // The text is the same but the function object is new. A shared program is looked up by the
    // stage objects and not by their source, so this pipeline gets its own.
    otherFragment.fragmentFunction = device_->createShaderFunction("color_fs", false, test::kColorFragmentShader);
    RenderPipelineDesc otherLocations = base;
    std::swap(otherLocations.vertexLayouts[0].attributes[0].location, otherLocations.vertexLayouts[0].attributes[1].location);
    auto first = std::static_pointer_cast<GlRenderPipeline>(device_->createRenderPipeline(base));
    ASSERT_NE(first, nullptr);
    const struct {
        const char* name;
        const RenderPipelineDesc* desc;
        bool shared;
    } cases[] = {
        {"same description", &base, true},
        {"other blending", &blended, true},
        {"another fragment function of the same text", &otherFragment, false},
        {"other attribute locations", &otherLocations, false},
    };
    std::vector<std::shared_ptr<GlRenderPipeline>> kept;
    for (const auto& c : cases) {
        auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device_->createRenderPipeline(*c.desc));
        ASSERT_NE(pipeline, nullptr) << c.name;
        EXPECT_EQ(pipeline->sharedProgram() == first->sharedProgram(), c.shared) << c.name;
        EXPECT_EQ(pipeline->program() == first->program(), c.shared) << c.name;
        kept.push_back(std::move(pipeline));
    }
    // Five pipelines are alive at this point: the first and two that share its program, plus one
    // for the other fragment function and one for the other locations. That makes three programs.
    EXPECT_EQ(device_->liveProgramCount(), 3u);

    const uint32_t name = first->program();
    // The order of the cases matters here: the first two entries are the sharing ones. What stays
    // in the vector holds the two other programs, which is why the count drops to 2 once the first
    // pipeline goes, and returns to 3 when the same description is linked again.
    kept.erase(kept.begin(), kept.begin() + 2); // the two sharing pipelines
    const auto isProgram = [&] {
        GLboolean is = GL_FALSE;
        EXPECT_TRUE(device_->runOnGlThread([&] { is = glIsProgram(name); }));
        return is == GL_TRUE;
    };
    EXPECT_TRUE(isProgram()) << "the first pipeline still holds it";
    first.reset();
    EXPECT_FALSE(isProgram());
    EXPECT_EQ(device_->liveProgramCount(), 2u);
    auto again = std::static_pointer_cast<GlRenderPipeline>(device_->createRenderPipeline(base));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->program(), 0u);
    EXPECT_EQ(device_->liveProgramCount(), 3u);
}

// A uniform block that is neither "VertexUniformsN" nor "FragmentUniformsN" reads the buffer of the slot its
// stage's reflection gives it (binding 16 + N is slot N), not whatever is bound at point 0.
TEST_F(GlDeviceTest, AReflectedUniformBlockReadsTheBufferOfItsSlot) {
    QL_REQUIRE_GL(device_);
    RenderPipelineDesc desc;
    desc.vertexFunction = device_->createShaderFunction(
        "tint_vs", true, "#version 300 es\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    desc.fragmentFunction = device_->createShaderFunction(
        "tint_fs", false,
        "#version 300 es\nprecision mediump float;\nuniform Tint { vec4 tint; };\nout vec4 c;\nvoid main() { c = tint; }\n");
    UniformBlockInfo block;
    // The shader declares the block but no binding, since that syntax needs a later GLSL ES
    // version. The link between name and slot comes from this reflection alone, so the name has to
    // match the block in the source; the size of 16 is that of one vec4.
    block.name = "Tint";
    block.binding = 17; // fragment slot 1
    block.size = 16;
    desc.fragmentFunction->setReflection({block}, 0, nullptr, {}, {}, {}, {});
    test::usePositionQuadState(desc);
    auto pipeline = device_->createRenderPipeline(desc);
    ASSERT_NE(pipeline, nullptr);
    const auto bytes = [&](const std::vector<float>& values) {
        auto buffer = device_->createBuffer(values.size() * sizeof(float), 0, 0);
        std::memcpy(buffer->map(0, values.size() * sizeof(float), 2), values.data(), values.size() * sizeof(float));
        buffer->unmap();
        return buffer;
    };
    auto quad = bytes({-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    auto red = bytes({1, 0, 0, 1});
    auto blue = bytes({0, 0, 1, 1});
    auto target = std::static_pointer_cast<GlFramebuffer>(device_->createRenderTarget(4, 4, PixelFormat::kRgba8, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    auto commands = device_->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device_->createPassDescription(RenderPassDesc{}), target);
    encoder->setPipelineState(pipeline);
    encoder->setVertexBuffer(quad, 0, 0);
    // Blue is bound to slot 0 of both stages as a decoy, and red only to fragment slot 1. If the
    // slot were ignored, or the vertex slots were used, the target would come out blue.
    encoder->setVertexUniformBuffer(blue, 0, 0);
    encoder->setFragmentUniformBuffer(blue, 0, 0);
    encoder->setFragmentUniformBuffer(red, 0, 1);
    encoder->draw(4, 0, 6, 1);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> image(4 * 4 * 4);
    ASSERT_TRUE(target->readPixels(0, 0, 4, 4, image.data(), image.size(), 16));
    // A row is 4 x 4 = 16 bytes, so bytes 20 to 23 are the pixel in row 1, column 1, which lies
    // inside the quad and away from the edge of the target.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 24), (std::vector<uint8_t>{255, 0, 0, 255}));
}

// Records one empty pass that appends its name to `order` when it completes.
std::shared_ptr<CommandBuffer> recordMarker(GlContext& device, CommandQueue& queue, std::vector<std::string>* order,
                                            std::mutex* mutex, const std::string& name) {
    // The buffer is handed back uncommitted, with only its handler attached, so the caller can
    // still add encoders and chooses when to commit. The handler keeps plain pointers to the list
    // and the mutex, and both have to outlive the replay. It locks because the test thread uses
    // the same list.
    auto commands = queue.commandBuffer();
    commands->addCompletedHandler([order, mutex, name] {
        std::lock_guard<std::mutex> lock(*mutex);
        order->push_back(name);
    });
    (void)device;
    return commands;
}

TEST_F(GlDeviceTest, QueuesReplayInEnqueueOrderAndWaitForFences) {
    QL_REQUIRE_GL(device_);
    std::vector<std::string> order;
    std::mutex mutex;
    auto queue = device_->newCommandQueue();
    auto first = recordMarker(*device_, *queue, &order, &mutex, "first");
    auto second = recordMarker(*device_, *queue, &order, &mutex, "second");
    // Enqueueing fixes a buffer's place in the queue before it is committed. The second buffer is
    // committed first below, yet has to wait until the first one is committed too.
    first->enqueue();
    second->enqueue();
    second->commit(); // waits behind the uncommitted first
    // This wait returns although the second buffer is still held back, so being idle covers only
    // work that is able to run. The empty list then shows that nothing was replayed early.
    device_->waitUntilIdle();
    EXPECT_TRUE(order.empty());
    first->commit();
    second->waitUntilCompleted();
    device_->waitUntilIdle(); // handlers run right after the completion signal
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // A command buffer waiting on a fence replays after the one (on another queue) that updates it.
    order.clear();
    auto fence = device_->createFence();
    auto target = device_->createRenderTarget(4, 4, 70, 0, 2, 0, 1);
    auto pass = device_->createPassDescription(RenderPassDesc{});
    auto waiting = recordMarker(*device_, *queue, &order, &mutex, "waiting");
    auto encoder = waiting->renderEncoder(pass, target);
    // The buffer that waits is committed before the one that updates the fence, and on another
    // queue, so queue order cannot explain the result. Only the fence can hold it back until the
    // blit encoder's update has been replayed.
    encoder->waitForFence(fence);
    encoder->endEncoding();
    auto otherQueue = device_->newCommandQueue();
    auto updating = recordMarker(*device_, *otherQueue, &order, &mutex, "updating");
    auto blit = updating->blitEncoder();
    blit->updateFence(fence);
    blit->endEncoding();
    waiting->commit();
    device_->waitUntilIdle();
    EXPECT_TRUE(order.empty());
    updating->commit();
    waiting->waitUntilCompleted();
    device_->waitUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"updating", "waiting"}));
    // Waiting after the replay returns at once.
    waiting->waitUntilCompleted();
}

TEST_F(GlDeviceTest, PacketsFillBlocksAndEveryScissorPacketIsKept) {
    QL_REQUIRE_GL(device_);
    auto target = device_->createRenderTarget(4, 4, 70, 0, 2, 0, 1);
    auto commands = std::static_pointer_cast<GlCommandBuffer>(device_->mainCommandQueue()->commandBuffer());
    auto encoder = commands->renderEncoder(device_->createPassDescription(RenderPassDesc{}), target);
    EXPECT_EQ(commands->packetCount(), 2u); // begin pass, viewport
    // Together with the 2 packets of the pass this makes 128, which fills two blocks of 64
    // exactly. A full block alone opens no new one: the count stays at 2 and goes to 3 only with
    // packet 129, recorded by the next call.
    for (int i = 0; i < 126; ++i) encoder->setScissorRect(0, 0, 4, 4); // unchanged values still record
    EXPECT_EQ(commands->packetCount(), 128u);
    EXPECT_EQ(commands->blockCount(), 2u);
    encoder->setScissorRect(1, 1, 2, 2);
    EXPECT_EQ(commands->blockCount(), 3u);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
}

TEST_F(GlDeviceTest, APresentedFramebufferIsReadBackWhenAsked) {
    QL_REQUIRE_GL(device_);
    auto target = std::static_pointer_cast<GlFramebuffer>(device_->createRenderTarget(16, 8, 70, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x10203040u;
    auto pass = device_->createPassDescription(passDesc);
    // The first round presents without a request and must leave no frame behind. The second asks
    // before its command buffer is presented and gets the 16 x 8 pixels, so the copy is made only
    // on demand.
    for (bool asked : {false, true}) {
        if (asked) target->requestReadBack();
        auto commands = device_->mainCommandQueue()->commandBuffer();
        commands->renderEncoder(pass, target)->endEncoding();
        commands->presentFramebuffer(target);
        commands->commit();
        commands->waitUntilCompleted();
        device_->waitUntilIdle();
        const std::vector<uint8_t> frame = target->lastFrame();
        if (!asked) {
            EXPECT_TRUE(frame.empty());
            continue;
        }
        ASSERT_EQ(frame.size(), 16u * 8u * 4u);
        // The clear value 0x10203040 holds red in its highest byte and alpha in its lowest. Byte 0
        // is therefore 0x10, byte 3 is 0x40, and the second byte from the end is the last pixel's
        // blue, 0x30. The tolerance of 1 allows for rounding on the way through floats.
        EXPECT_NEAR(frame[0], 0x10, 1);
        EXPECT_NEAR(frame[3], 0x40, 1);
        EXPECT_NEAR(frame[frame.size() - 2], 0x30, 1);
    }
}

// Objects of another device kind are refused, never used as GL objects.
TEST_F(GlDeviceTest, ObjectsOfAnotherDeviceKindAreRefused) {
    QL_REQUIRE_GL(device_);
    std::shared_ptr<ql3dContext> other = createNullContext();
    ASSERT_NE(other, nullptr);
    // The cast gives null for an object of another kind instead of reinterpreting it, and gives
    // back the same pointer for an object of its own kind. The checks below rely on that to turn
    // foreign objects away.
    EXPECT_EQ(glObjectOf<GlContext>(other.get()), nullptr);
    EXPECT_EQ(glObjectOf<GlContext>(static_cast<ql3dContext*>(device_.get())), device_.get());

    std::shared_ptr<ql3dFramebuffer> foreignTarget = other->createRenderTarget(16, 8, 70, 0, 2, 0, 1);
    ASSERT_NE(foreignTarget, nullptr);
    EXPECT_EQ(glObjectOf<GlFramebuffer>(foreignTarget), nullptr);
    auto pass = device_->createPassDescription(RenderPassDesc());
    auto commands = device_->mainCommandQueue()->commandBuffer();
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(commands->renderEncoder(pass, foreignTarget), nullptr); }), 1);

    RenderPipelineDesc desc = test::colorPipelineDesc(*device_);
    // Only the fragment stage comes from the other device. The vertex stage and the rest of the
    // description are valid, so the refusal has to come from that one object.
    desc.fragmentFunction = std::static_pointer_cast<NullContext>(other)->createShaderFunction("color_fs");
    std::shared_ptr<RenderPipelineState> pipeline;
    EXPECT_GE(test::errorsDuring([&] { pipeline = device_->createRenderPipeline(desc); }), 1);
    EXPECT_EQ(pipeline, nullptr);
    // The refused encoder leaves the command buffer usable: it can still be committed and
    // completes with nothing recorded by that call.
    commands->commit();
    commands->waitUntilCompleted();
    other->shutdown();
}

TEST_F(GlDeviceTest, ShutdownReplaysCommittedWorkAndReturnsPromptly) {
    QL_REQUIRE_GL(device_);
    std::atomic<int> completed{0};
    auto queue = device_->mainCommandQueue();
    // None of the 20 buffers is waited for, so some may still be queued when shutdown begins. It
    // has to replay what was committed and run the handlers first, which is why the count must be
    // 20 directly after it returns.
    for (int i = 0; i < 20; ++i) {
        auto commands = queue->commandBuffer();
        commands->addCompletedHandler([&completed] { completed.fetch_add(1); });
        commands->commit();
    }
    const auto start = std::chrono::steady_clock::now();
    device_->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(completed.load(), 20);
    device_->shutdown(); // once only
    // With the pointer cleared, TearDown finds no device and does not shut it down once more; the
    // repeated call above is the one that tests this.
    device_.reset();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(GlBlitTest, BufferToTextureCopiesReplayInStreamOrderAndCheckTheirPitch) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto target = std::static_pointer_cast<GlFramebuffer>(device->createRenderTarget(4, 4, 70, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    auto texture = target->colorAttachment(0);
    std::vector<uint8_t> texels(2 * 2 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(10 * i);
    // The 8 extra bytes put the texels at offset 8, so a copy that ignored the source offset would
    // start with the wrong bytes and fail the comparisons.
    auto source = device->createBuffer(texels.size() + 8, 0, 0);
    std::memcpy(source->map(8, texels.size(), 2), texels.data(), texels.size());
    source->unmap();
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto blit = commands->blitEncoder();
    // The arguments are the buffer, its offset 8 and pitch 8, the texture, level 0, the corner (1,
    // 1) and the size 2 x 2. The pitch is exactly one row of two 4-byte texels, so the second row
    // starts at texels[8].
    blit->copyBufferToTexture(source, 8, 8, texture, 0, 1, 1, 2, 2);
    // Changing the buffer after recording changes nothing: the bytes were taken.
    std::memset(source->map(0, 0, 2), 0xEE, 8 + texels.size());
    source->unmap();
    blit->endEncoding();
    int errors = 0;
    errors = test::errorsDuring([&] {
        commands->commit();
        commands->waitUntilCompleted();
        device->waitUntilIdle();
    });
    EXPECT_EQ(errors, 0);
    std::vector<uint8_t> image(4 * 4 * 4);
    ASSERT_TRUE(target->readPixels(0, 0, 4, 4, image.data(), image.size(), 16));
    // Texture row 1 is framebuffer row 2 counted from the top (GL rows run bottom-up).
    EXPECT_EQ(image[(2 * 4 + 1) * 4 + 0], texels[0]);
    EXPECT_EQ(image[(2 * 4 + 2) * 4 + 1], texels[5]);
    EXPECT_EQ(image[(1 * 4 + 1) * 4 + 0], texels[8]);

    // A pitch shorter than the row is refused when the copy replays.
    auto bad = device->mainCommandQueue()->commandBuffer();
    auto badBlit = bad->blitEncoder();
    // Two texels need 8 bytes a row and the pitch is 4. The recording is left outside the error
    // count, which covers the commit alone, so the one error expected is the one raised by the
    // replay.
    badBlit->copyBufferToTexture(source, 0, 4, texture, 0, 0, 0, 2, 2);
    badBlit->endEncoding();
    errors = test::errorsDuring([&] {
        bad->commit();
        bad->waitUntilCompleted();
        device->waitUntilIdle();
    });
    EXPECT_EQ(errors, 1);
    device->shutdown();
}

// Each blit encoder counts itself, and each copy its bytes, in its command buffer: buffer copies and
// read-backs as buffer bytes, copies into a texture as texture bytes of the region's level size.
TEST(GlBlitTest, CopiesCountTheirBytesInTheCommandBuffer) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    TextureDesc desc;
    desc.width = desc.height = 8;
    auto rgba = device->createTextureWithData(desc, MappedBuffer(), 0);
    auto buffer = device->createBuffer(512, 0, 0);
    auto other = device->createBuffer(512, 0, 0);
    ASSERT_TRUE(rgba && buffer && other);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto blit = commands->blitEncoder();
    EXPECT_EQ(commands->counter(FrameCounter::kEncoders), 1u);
    // A region of 8 x 4 RGBA8 texels is 128 bytes and one of 4 x 4 is 64. The copy past the end
    // would read from 500 to 600 in a buffer of 512 bytes. A refused copy must leave both counters
    // as they were, so a report never goes with counted bytes.
    const struct {
        const char* what;
        std::function<void()> run;
        uint64_t textureBytes, bufferBytes;
        int errors;
    } copies[] = {
        {"buffer to buffer", [&] { blit->copyBufferToBuffer(buffer, 0, other, 8, 100); }, 0, 100, 0},
        {"buffer to RGBA8", [&] { blit->copyBufferToTexture(buffer, 0, 32, rgba, 0, 0, 0, 8, 4); }, 128, 0, 0},
        {"RGBA8 to buffer", [&] { blit->copyTextureToBuffer(rgba, 0, 0, 0, 4, 4, buffer, 0, 16); }, 0, 64, 0},
        {"buffer copy past the end", [&] { blit->copyBufferToBuffer(buffer, 500, other, 0, 100); }, 0, 0, 1},
        {"too large a region", [&] { blit->copyBufferToTexture(buffer, 0, 32, rgba, 0, 0, 0, 1u << 25, 1); }, 0, 0, 1},
    };
    for (const auto& c : copies) {
        // The counters add up over the whole command buffer, so each case looks at the difference
        // made by its own copy. Reading them straight after recording works because the copies are
        // counted at that point and not at replay.
        const uint64_t textureBefore = commands->counter(FrameCounter::kTextureUploadBytes);
        const uint64_t bufferBefore = commands->counter(FrameCounter::kBufferUploadBytes);
        EXPECT_EQ(test::errorsDuring(c.run), c.errors) << c.what;
        EXPECT_EQ(commands->counter(FrameCounter::kTextureUploadBytes) - textureBefore, c.textureBytes) << c.what;
        EXPECT_EQ(commands->counter(FrameCounter::kBufferUploadBytes) - bufferBefore, c.bufferBytes) << c.what;
    }
    blit->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    device->shutdown();
}

// A read-back replays in its place in the stream (after the upload recorded before it) and writes the
// region's rows at the buffer offset and pitch; what does not fit, or a format GL cannot read, is refused
// when recorded.
TEST(GlBlitTest, TextureToBufferCopiesReadTheRegionInStreamOrder) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    TextureDesc desc;
    desc.width = desc.height = 4;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    // The description is reused, so from here on it names the packed format; the texture made
    // before keeps its own. The packed texture serves only the refused case of a format that
    // cannot be read back.
    desc.pixelFormat = PixelFormat::kB5G6R5;
    auto packed = device->createTextureWithData(desc, MappedBuffer(), 0);
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(3 * i + 1);
    auto source = device->createBuffer(texels.size(), 0, 0);
    std::memcpy(source->map(0, 0, 2), texels.data(), texels.size());
    source->unmap();
    auto out = device->createBuffer(64, 0, 0);
    ASSERT_TRUE(texture && packed && source && out);

    auto commands = device->mainCommandQueue()->commandBuffer();
    auto blit = commands->blitEncoder();
    blit->copyBufferToTexture(source, 0, 16, texture, 0, 0, 0, 4, 4);
    // The region starts at column 1 of row 2 and is 2 x 2 texels. Its rows go to bytes 4 to 11 and
    // 16 to 23 of the buffer, since the offset is 4 and the pitch is 12.
    blit->copyTextureToBuffer(texture, 0, 1, 2, 2, 2, out, 4, 12);
    // Each case breaks one rule. A row of 4 texels needs 16 bytes, so a pitch of 8 is too short.
    // Four rows at pitch 16 from offset 4 end at 4 + 64 = 68 in a buffer of 64. A pitch of 13 is
    // long enough for two texels, but is not a multiple of the 4 bytes of a texel.
    const struct {
        const char* what;
        std::function<void()> run;
    } refused[] = {
        {"pitch shorter than a row", [&] { blit->copyTextureToBuffer(texture, 0, 0, 0, 4, 1, out, 0, 8); }},
        {"rows leave the buffer", [&] { blit->copyTextureToBuffer(texture, 0, 0, 0, 4, 4, out, 4, 16); }},
        {"no such level", [&] { blit->copyTextureToBuffer(texture, 1, 0, 0, 1, 1, out, 0, 4); }},
        {"unreadable format", [&] { blit->copyTextureToBuffer(packed, 0, 0, 0, 1, 1, out, 0, 4); }},
        {"pitch of part pixels", [&] { blit->copyTextureToBuffer(texture, 0, 0, 0, 2, 2, out, 0, 13); }},
    };
    for (const auto& c : refused) EXPECT_EQ(test::errorsDuring(c.run), 1) << c.what;
    blit->endEncoding();
    // The five refused copies were reported while recording. No error at replay shows that none of
    // them left a packet in the stream.
    EXPECT_EQ(test::errorsDuring([&] {
                  commands->commit();
                  commands->waitUntilCompleted();
              }),
              0);
    const uint8_t* bytes = out->map(0, 0, 1);
    ASSERT_NE(bytes, nullptr);
    // Texture row 2, columns 1..2, then row 3, at offset 4 with a 12-byte pitch.
    EXPECT_EQ(std::memcmp(bytes + 4, texels.data() + (2 * 4 + 1) * 4, 8), 0);
    EXPECT_EQ(std::memcmp(bytes + 16, texels.data() + (3 * 4 + 1) * 4, 8), 0);
    EXPECT_EQ(bytes[0], 0) << "nothing before the offset";
    out->unmap();
    device->shutdown();
}

// A region upload replaces only its rectangle, after the copies already committed (no wait between them);
// what does not fit changes nothing and is reported.
TEST(GlTextureRegionTest, ARegionReplacesItsRectangleAfterCommittedWork) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    TextureDesc desc;
    desc.width = desc.height = 4;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    std::vector<uint8_t> texels(4 * 4 * 4, 9);
    auto source = device->createBuffer(texels.size(), 0, 0);
    std::memcpy(source->map(0, 0, 2), texels.data(), texels.size());
    source->unmap();
    ASSERT_TRUE(texture && source);
    const uint32_t before = texture->contentVersion();
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto blit = commands->blitEncoder();
    blit->copyBufferToTexture(source, 0, 16, texture, 0, 0, 0, 4, 4);
    blit->endEncoding();
    // The buffer is committed but not waited for. The region that follows has to take effect after
    // this copy all the same, or the 9s of the copy would overwrite it and the pixel comparison
    // would fail.
    commands->commit();

    // 2 x 2 at (1, 2), rows 12 bytes apart (4 bytes of padding each).
    const uint8_t region[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(texture->replaceRegion(0, 1, 2, 2, 2, region, sizeof region, 12)); }),
              0);
    // The data has to reach the end of its last row: 12 + 8 = 20 bytes, so 19 are refused. A pitch
    // of 0 stands for rows without padding, so the rows that use it fail through the missing level
    // or the empty width and not through the pitch.
    const struct {
        const char* what;
        uint32_t level, x, y, width, height, length, pitch;
    } refused[] = {
        {"leaves the level", 0, 3, 2, 2, 2, sizeof region, 12},
        {"no such level", 1, 0, 0, 1, 1, sizeof region, 0},
        {"pitch shorter than a row", 0, 0, 0, 2, 2, sizeof region, 4},
        {"data shorter than the rows", 0, 0, 0, 2, 2, 19, 12},
        {"empty", 0, 0, 0, 0, 1, sizeof region, 0},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(test::errorsDuring([&] {
                      EXPECT_FALSE(texture->replaceRegion(c.level, c.x, c.y, c.width, c.height, region, c.length, c.pitch));
                  }),
                  1)
            << c.what;
    }
    commands->waitUntilCompleted();
    EXPECT_EQ(texture->contentVersion(), before + 2) << "the copy and the region; refusals change nothing";

    std::vector<uint8_t> out(4 * 4 * 4);
    auto* gl = static_cast<GlTexture*>(texture.get());
    bool read = false;
    device->runOnGlThread([&] { read = gl->readRegion(0, 0, 0, 4, 4, out.data(), out.size(), 16); });
    ASSERT_TRUE(read);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* p = out.data() + (y * 4 + x) * 4;
            const bool inside = x >= 1 && x <= 2 && y >= 2;
            // Inside the rectangle, pixel (2, 3) maps to byte 1 x 12 + 1 x 4 = 16 of the region,
            // which holds 15, 16, 17, 18. Outside it the copied texels are all 9, so their first
            // four bytes serve for every position.
            const uint8_t* want = inside ? region + (y - 2) * 12 + (x - 1) * 4 : texels.data();
            EXPECT_EQ(std::memcmp(p, want, 4), 0) << x << "," << y;
        }
    }
    // Compressed levels are refused.
    desc.pixelFormat = 180; // ETC2 RGB8
    auto compressed = device->createTextureWithData(desc, MappedBuffer(), 0);
    // A driver may offer no texture of this format, in which case there is nothing to refuse and
    // the check is passed over.
    if (compressed) {
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(compressed->replaceRegion(0, 0, 0, 4, 4, region, 8, 0)); }), 1);
    }
    device->shutdown();
}

TEST(NullTextureRegionTest, RegionsAreCheckedAndCounted) {
    auto device = createNullContext();
    TextureDesc desc;
    desc.width = 8;
    desc.height = 2;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    ASSERT_TRUE(texture);
    std::vector<uint8_t> bytes(8 * 2 * 4);
    // No GL driver is needed here, so the test has no skip. With a pitch of 0 the two rows of 8
    // pixels are tight and need 64 bytes. The refused calls shift the region one column too far or
    // state 63 bytes, and neither may raise the content version.
    EXPECT_TRUE(texture->replaceRegion(0, 0, 0, 8, 2, bytes.data(), bytes.size(), 0));
    EXPECT_EQ(texture->contentVersion(), 1u);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(texture->replaceRegion(0, 1, 0, 8, 2, bytes.data(), bytes.size(), 0)); }),
              1);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(texture->replaceRegion(0, 0, 0, 8, 2, bytes.data(), bytes.size() - 1, 0)); }),
              1);
    EXPECT_EQ(texture->contentVersion(), 1u);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The shipped SPIR-V libraries, cross-compiled to GLSL ES by the shared library body, compile and link
// in the driver.
TEST(GlShaderLibraryTest, ShippedLibrariesCompileAndLinkOnTheDriver) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // The directory is a process-wide setting. It is changed only for this one load and put back
    // straight after, so that later tests look for shaders in the usual place.
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    auto library = device->shaderLibrary();
    ASSERT_NE(library, nullptr);
    for (const char* name : {"color", "sprite"}) {
        auto vertex = library->getProgramByName(std::string(name) + "_vert");
        auto fragment = library->getProgramByName(std::string(name) + "_frag");
        ASSERT_TRUE(vertex && fragment) << name;
        EXPECT_TRUE(vertex->isVertex()) << name;
        EXPECT_TRUE(fragment->isFragment()) << name;
        RenderPipelineDesc desc = test::colorPipelineDesc(*device);
        desc.vertexFunction = vertex;
        desc.fragmentFunction = fragment;
        // The layout names the stage's own inputs (a description whose names differ is refused).
        VertexLayout& layout = desc.vertexLayouts[0];
        layout.attributes.clear();
        // Each offset comes from the number of attributes already in the list, so they start at 0,
        // 8, 16 and so on. Nothing is drawn with this layout; it only has to name the inputs and
        // give their locations for the link to be accepted.
        for (const VertexInputInfo& input : vertex->vertexInputs()) {
            layout.attributes.push_back(VertexAttribute{static_cast<uint32_t>(input.location), 31,
                                                        layout.attributes.size() * 8, input.name, 0});
        }
        std::shared_ptr<RenderPipelineState> pipeline;
        const int errors = test::errorsDuring([&] { pipeline = device->createRenderPipeline(desc); });
        EXPECT_NE(pipeline, nullptr) << name;
        EXPECT_EQ(errors, 0) << name;
    }
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Blend, colour mask and culling that pipelines share are not sent again when the pipeline changes; a
// pipeline that changes one of them sends that one.
TEST(GlReplayTest, SharedBlendMaskAndCullingAreNotSentAgain) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // One description is edited step by step and each change is undone before the next. Every
    // pipeline after the first uses the second fragment function, so switching to it costs a
    // program change plus the one state in which it differs. Leaving out one of the restoring
    // lines would add its calls to all later cases.
    RenderPipelineDesc desc = test::colorPipelineDesc(*device);
    desc.colorAttachments[0].sourceRgbBlendFactor = 4; // source alpha
    desc.colorAttachments[0].destinationRgbBlendFactor = 5;
    auto first = device->createRenderPipeline(desc);
    desc.fragmentFunction = device->createShaderFunction("color_fs_2", false, test::kColorFragmentShader);
    auto sameState = device->createRenderPipeline(desc);
    desc.cullMode = 2;
    auto culling = device->createRenderPipeline(desc);
    desc.cullMode = 0;
    desc.winding = desc.winding == 0 ? 1 : 0;
    auto otherWinding = device->createRenderPipeline(desc);
    desc.winding = desc.winding == 0 ? 1 : 0;
    desc.colorAttachments[0].destinationRgbBlendFactor = 1;
    auto otherBlend = device->createRenderPipeline(desc);
    desc.colorAttachments[0].destinationRgbBlendFactor = 5;
    desc.colorAttachments[0].writeMask = 0xE;
    auto otherMask = device->createRenderPipeline(desc);
    ASSERT_TRUE(first && sameState && culling && otherWinding && otherBlend && otherMask);
    std::vector<float> v;
    test::appendQuad(v, -1, -1, 1, 1, {1, 0, 0, 0.5f});
    auto vertices = test::vertexBuffer(*device, v);
    auto target = device->createRenderTarget(4, 4, PixelFormat::kRgba8, 0, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc{});
    // The count is read just before the commit, because recording only fills packets and the GL
    // calls are made during the replay. It includes the setting up and ending of the pass, so
    // frames are compared with one another and not with fixed numbers.
    const auto callsOf = [&](const std::vector<std::shared_ptr<RenderPipelineState>>& pipelines) {
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(pass, target);
        encoder->setVertexBuffer(vertices, 0, 0);
        for (const auto& pipeline : pipelines) {
            encoder->setPipelineState(pipeline);
            encoder->draw(4, 0, 6, 1);
        }
        encoder->endEncoding();
        const uint64_t before = glCallCount().load();
        commands->commit();
        commands->waitUntilCompleted();
        return glCallCount().load() - before;
    };
    callsOf({first}); // uploads the vertices
    // Against a switch of program alone (the program and the draw; the vertex stream stays bound):
    const uint64_t programOnly = callsOf({first, sameState});
    EXPECT_EQ(callsOf({first, culling}), programOnly + 2) << "glEnable, glCullFace";
    EXPECT_EQ(callsOf({first, otherWinding}), programOnly + 1) << "glFrontFace";
    EXPECT_EQ(callsOf({first, otherBlend}), programOnly + 2) << "glBlendFuncSeparate, glBlendEquationSeparate";
    EXPECT_EQ(callsOf({first, otherMask}), programOnly + 1) << "glColorMask";
    // The difference between the frames with two pipelines and with one is the price of a single
    // switch with its draw. Going back to the first pipeline and forward again adds two more
    // switches at the same price, so switching back sends no extra state either.
    EXPECT_EQ(callsOf({first, sameState, first, sameState}), programOnly + 2 * (programOnly - callsOf({first})));
    device->shutdown();
}

// A pass draws with its own pipelines' blending whatever the pass before left switched on: an opaque
// pipeline first in a pass after a blended one writes its colour as it is.
TEST(GlReplayTest, APassBlendsAsItsPipelinesSayWhateverThePassBeforeLeft) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    RenderPipelineDesc desc = test::colorPipelineDesc(*device);
    auto opaque = device->createRenderPipeline(desc);
    desc.colorAttachments[0].sourceRgbBlendFactor = 4;      // source alpha
    desc.colorAttachments[0].destinationRgbBlendFactor = 5; // one minus source alpha
    auto blended = device->createRenderPipeline(desc);
    ASSERT_TRUE(opaque && blended);
    std::vector<float> v;
    test::appendQuad(v, -1, -1, 1, 1, {1, 0, 0, 0.5f});
    auto vertices = test::vertexBuffer(*device, v);
    auto target = std::static_pointer_cast<GlFramebuffer>(device->createRenderTarget(2, 2, PixelFormat::kRgba8, 0, 2, 0, 1));
    ASSERT_NE(target, nullptr);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    // The lowest byte of the clear value is alpha. The black background makes the red channel
    // alone show the blending: 255 x 0.5 + 0 x 0.5 is about 128, while an unblended draw leaves
    // 255.
    passDesc.colorAttachments[0].clearValue = 0x000000FF; // opaque black
    auto pass = device->createPassDescription(passDesc);
    // Each pipeline in a pass (and a command buffer) of its own; the red the last one left.
    const auto lastRed = [&](const std::vector<std::shared_ptr<RenderPipelineState>>& pipelines) {
        for (const auto& pipeline : pipelines) {
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(pass, target);
            encoder->setPipelineState(pipeline);
            encoder->setVertexBuffer(vertices, 0, 0);
            encoder->draw(4, 0, 6, 1);
            encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
        }
        uint8_t pixels[2 * 2 * 4] = {};
        EXPECT_TRUE(target->readPixels(0, 0, 2, 2, pixels, sizeof pixels, 8));
        return static_cast<int>(pixels[0]);
    };
    const struct {
        std::vector<std::shared_ptr<RenderPipelineState>> pipelines;
        int red; // 255 written as it is, about 128 half over black
        const char* what;
    } cases[] = {
        {{opaque}, 255, "opaque"},
        {{blended}, 128, "blended"},
        {{blended, opaque}, 255, "opaque after blended"},
        {{opaque, blended}, 128, "blended after opaque"},
    };
    for (const auto& c : cases) EXPECT_NEAR(lastRed(c.pipelines), c.red, 2) << c.what;
    device->shutdown();
}

// A pipeline change keeps the vertex stream bound when both pipelines read their vertices alike; a pipeline
// of another layout points every attribute again (the buffer, then a pointer and a divisor an attribute).
TEST(GlReplayTest, TheVertexStreamIsBoundAgainOnlyForAnotherLayout) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // As each pipeline is to differ from the first in one point of its layout, the offset and the
    // stride are set back to 8 and 24 before the next change. A vertex is 24 bytes: two floats of
    // position, then four of colour.
    RenderPipelineDesc desc = test::colorPipelineDesc(*device);
    auto first = device->createRenderPipeline(desc);
    desc.fragmentFunction = device->createShaderFunction("color_fs_2", false, test::kColorFragmentShader);
    auto sameLayout = device->createRenderPipeline(desc);
    desc.vertexLayouts[0].attributes[1].offset = 12;
    auto otherOffset = device->createRenderPipeline(desc);
    desc.vertexLayouts[0].attributes[1].offset = 8;
    desc.vertexLayouts[0].stride = 28;
    auto otherStride = device->createRenderPipeline(desc);
    desc.vertexLayouts[0].stride = 24;
    desc.vertexLayouts[0].attributes.pop_back();
    auto fewerAttributes = device->createRenderPipeline(desc);
    ASSERT_TRUE(first && sameLayout && otherOffset && otherStride && fewerAttributes);
    std::vector<float> v;
    test::appendQuad(v, -1, -1, 1, 1, {1, 0, 0, 1});
    auto vertices = test::vertexBuffer(*device, v);
    auto target = device->createRenderTarget(4, 4, PixelFormat::kRgba8, 0, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc{});
    const auto callsOf = [&](const std::vector<std::shared_ptr<RenderPipelineState>>& pipelines) {
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(pass, target);
        encoder->setVertexBuffer(vertices, 0, 0);
        for (const auto& pipeline : pipelines) {
            encoder->setPipelineState(pipeline);
            encoder->draw(4, 0, 6, 1);
        }
        encoder->endEncoding();
        const uint64_t before = glCallCount().load();
        commands->commit();
        commands->waitUntilCompleted();
        return glCallCount().load() - before;
    };
    callsOf({first}); // uploads the vertices
    const uint64_t one = callsOf({first});
    // The same layout costs the program and the draw alone; another one points its attributes again
    // (glBindBuffer, then glVertexAttribPointer and glVertexAttribDivisor for each attribute), each call
    // counted once.
    EXPECT_EQ(callsOf({first, sameLayout}), one + 2) << "glUseProgram, glDrawArrays";
    struct Case {
        const char* name;
        std::shared_ptr<RenderPipelineState> second;
        uint64_t calls; // over the one-pipeline frame
    };
    // Both full layouts cost 7 calls more than one pipeline: the program, the draw, the buffer,
    // and a pointer and a divisor for each of two attributes. The shorter layout costs 5: the
    // program, the draw, the buffer, two calls for the attribute left and one to disable the
    // other, less the call saved at the end of the pass.
    const Case cases[] = {
        {"other offset", otherOffset, 2 + 1 + 2 * 2},
        {"other stride", otherStride, 2 + 1 + 2 * 2},
        // ... and that array disabled at the switch, so the pass's end has one array fewer to disable.
        {"one attribute fewer (and that array disabled)", fewerAttributes, 2 + 1 + 2 + 1 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(callsOf({first, c.second}), one + c.calls) << c.name;
    device->shutdown();
}

// The pipeline's winding names the front faces also when nothing is culled: a shader reading gl_FrontFacing
// sees a counter-clockwise triangle as front with winding 1 and as back with winding 0.
TEST(GlReplayTest, TheWindingDecidesFrontFacesWithoutCulling) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // A failed ASSERT returns from the function it stands in. Inside this lambda it leaves only
    // the body, so the idle wait and the shutdown below still run. The lambda's pipelines, buffers
    // and targets are also released before the device is shut down.
    [&] {
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction(
        "facing_vs", true, "#version 300 es\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    desc.fragmentFunction = device->createShaderFunction(
        "facing_fs", false,
        "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
        "void main() { c = gl_FrontFacing ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }\n");
    test::usePositionQuadState(desc);
    // Two counter-clockwise triangles covering the target.
    auto quad = test::vertexBuffer(*device, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    // The first two rows draw with one winding. The other two change it within a pass: with 1 and
    // then 0 the second draw covers the first in blue, which happens only if the new winding is
    // sent although culling stays off.
    const struct {
        std::vector<uint32_t> windings; // the pipelines drawn in turn; the last one's colour is seen
        const uint8_t* expected;
    } cases[] = {{{1}, red}, {{0}, blue}, {{1, 0}, blue}, {{0, 1}, red}};
    for (const auto& c : cases) {
        auto target = device->createRenderTarget(2, 2, PixelFormat::kRgba8, 0, 2, 0, 1);
        ASSERT_NE(target, nullptr);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        encoder->setVertexBuffer(quad, 0, 0);
        std::vector<std::shared_ptr<RenderPipelineState>> kept;
        for (uint32_t winding : c.windings) {
            desc.winding = winding;
            // The pipelines are collected so that the one just replaced stays alive until its draw
            // has been replayed, whatever the encoder itself holds on to.
            kept.push_back(device->createRenderPipeline(desc));
            ASSERT_NE(kept.back(), nullptr);
            encoder->setPipelineState(kept.back());
            encoder->draw(4, 0, 6, 1);
        }
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::expectEveryPixelOf2x2(target, c.expected, c.windings.size() == 1 ? "one winding" : "winding changed");
    }
    }();
    device->waitUntilIdle();
    device->shutdown();
}

// Draws of triangle lists that follow one another over the next vertices reach GL as one draw with the same
// pixels; a draw that is not whole triangles, or a gap in the vertices, keeps them apart.
TEST(GlReplayTest, FollowingDrawsOverTheNextVerticesBecomeOneDraw) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto pipeline = device->createRenderPipeline(test::colorPipelineDesc(*device));
    ASSERT_NE(pipeline, nullptr);
    std::vector<float> v;
    test::appendQuad(v, -1, -1, 0, 0, {1, 0, 0, 1});
    test::appendQuad(v, 0, -1, 1, 0, {0, 1, 0, 1});
    test::appendQuad(v, -1, 0, 0, 1, {0, 0, 1, 1});
    auto vertices = test::vertexBuffer(*device, v);
    auto target = std::static_pointer_cast<GlFramebuffer>(device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 2, 0, 1));
    RenderPassDesc passDesc;
    // The target is cleared in every frame, as the three quads cover only three quarters of it.
    // Pixels left by the frame before would otherwise hide a quad that was not drawn.
    passDesc.colorAttachments[0].loadAction = 2;
    auto pass = device->createPassDescription(passDesc);
    const auto frame = [&](const std::vector<std::pair<uint32_t, uint32_t>>& draws, uint64_t* calls) {
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(pass, target);
        encoder->setPipelineState(pipeline);
        encoder->setVertexBuffer(vertices, 0, 0);
        for (const auto& [first, count] : draws) encoder->draw(4, first, count, 1);
        encoder->endEncoding();
        const uint64_t before = glCallCount().load();
        commands->commit();
        commands->waitUntilCompleted();
        *calls = glCallCount().load() - before;
        std::vector<uint8_t> image(8 * 8 * 4);
        EXPECT_TRUE(target->readPixels(0, 0, 8, 8, image.data(), image.size(), 32));
        return image;
    };
    uint64_t oneDraw = 0;
    // The result of this first frame is thrown away and its call count is overwritten by the next
    // line, so the upload of the vertices does not raise the number that the other frames are
    // measured against.
    frame({{0, 18}}, &oneDraw); // the first frame also uploads the vertices
    const auto whole = frame({{0, 18}}, &oneDraw);
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        uint64_t extraCalls;
        bool samePixels;
    };
    // A run longer than one block of recorded packets (64): empty draws at the next vertex in between.
    std::vector<std::pair<uint32_t, uint32_t>> acrossBlocks{{0, 6}};
    acrossBlocks.insert(acrossBlocks.end(), 70, {6, 0});
    acrossBlocks.emplace_back(6, 12);
    // With 4 and 14 vertices the second draw starts at vertex 4, inside a quad, so joining the two
    // would change which vertices form a triangle. In the gap case vertices 6 to 11 are never
    // drawn and the green quad is missing. Both cases cost one more draw call and are not compared
    // with the full picture.
    const Case cases[] = {
        {acrossBlocks, 0, true},
        {{{0, 6}, {6, 6}, {12, 6}}, 0, true},  // one run
        {{{0, 4}, {4, 14}}, 1, false},          // 4 vertices are not whole triangles: the run stops
        {{{0, 6}, {12, 6}}, 1, false},          // a gap
        {{{0, 3}, {3, 3}, {6, 12}}, 0, true},   // triangles of one quad apart
    };
    for (const Case& c : cases) {
        uint64_t calls = 0;
        const auto image = frame(c.draws, &calls);
        EXPECT_EQ(calls, oneDraw + c.extraCalls) << c.draws.size() << " draws";
        if (c.samePixels) {
            EXPECT_EQ(image, whole) << c.draws.size() << " draws";
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Waiting for a command buffer that was never committed is reported and returns: nothing would ever
// complete it. A committed one is waited for as before.
TEST(GlCommandBufferWait, AnUncommittedBufferIsReportedInsteadOfWaitedForForever) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // The error count is shared by the whole process, so it is set to zero first; the totals
    // checked below then belong to this test alone.
    resetLogCounters();
    auto uncommitted = device->mainCommandQueue()->commandBuffer();
    uncommitted->waitUntilCompleted();
    EXPECT_EQ(getErrorCount(), 1);
    auto committed = device->mainCommandQueue()->commandBuffer();
    committed->commit();
    committed->waitUntilCompleted();
    // The count is still 1, so waiting for the committed buffer reported nothing.
    EXPECT_EQ(getErrorCount(), 1);
    uncommitted.reset();
    committed.reset();
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A command buffer committed once the device has shut down has no GL thread to replay it: it is reported
// and completed at once (handlers run, waits return) instead of leaving its waiter blocked for ever.
TEST(GlCommandBufferWait, ACommitAfterShutdownCompletesAtOnceInsteadOfHanging) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // The queue is taken while the device is still running. It has to outlast the shutdown and
    // still hand out command buffers, because the late commit is made through it.
    auto queue = device->mainCommandQueue();
    device->shutdown();
    auto commands = queue->commandBuffer();
    ASSERT_NE(commands, nullptr);
    std::atomic<bool> handled{false};
    commands->addCompletedHandler([&handled] { handled = true; });
    std::atomic<bool> returned{false};
    std::atomic<int> errors{0};
    // The commit and the wait run on a thread of their own, so a wait that never returns shows up
    // as a missed deadline of five seconds and does not block the test thread in the wait itself.
    std::thread waiter([&] {
        errors = test::errorsDuring([&] {
            commands->commit();
            commands->waitUntilCompleted();
        });
        // The flag is set last, after the error count has been stored, so once the test thread
        // sees it the other results are complete.
        returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(returned) << "the wait did not return";
    waiter.join();
    EXPECT_TRUE(handled);
    // The one report comes from the late commit. The wait adds none, since the buffer counts as
    // committed and is already complete.
    EXPECT_EQ(errors, 1);
}

} // namespace
} // namespace ql
