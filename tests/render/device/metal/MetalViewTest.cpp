#include "render/device/metal/MetalView.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "port/metal/RecordingMetal.h"

namespace ql {
namespace {

struct ViewFixture : ::testing::Test {
    void SetUp() override {
        FramePacing::instance() = FramePacing{};
        recording = mtl::createRecordingDevice();
        device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{});
        layer = std::make_shared<mtl::RecordingLayer>(recording, 80);
        link = std::make_shared<mtl::RecordingDisplayLink>();
        view = std::make_unique<MetalView>(device, layer);
        view->setDelegate([this](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
            auto commandBuffer = device->mainCommandQueue()->commandBuffer();
            commandBuffer->presentFramebuffer(framebuffer);
            commandBuffer->commit();
            commandBuffer->waitUntilCompleted(); // the drawable goes back to the layer
            ++drawn;
        });
        view->setDisplayLink(link);
        view->resizeDrawable(64, 32);
    }
    void TearDown() override {
        view.reset();
        device->shutdown();
        FramePacing::instance() = FramePacing{};
    }
    // A tick whose frame ends after (late) or before its target time.
    void tick(bool late) {
        link->target = 1.0;
        link->now = late ? 1.5 : 0.5;
        view->render();
    }

    std::shared_ptr<mtl::RecordingDevice> recording;
    std::shared_ptr<MetalContext> device;
    std::shared_ptr<mtl::RecordingLayer> layer;
    std::shared_ptr<mtl::RecordingDisplayLink> link;
    std::unique_ptr<MetalView> view;
    int drawn = 0;
};

TEST_F(ViewFixture, SixLateTicksSkipTheSeventh) {
    for (int n = 0; n < 6; ++n) tick(true);
    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(view->lateFrameCount(), 6);
    tick(true);
    EXPECT_EQ(drawn, 6) << "the seventh tick only resets the counter";
    EXPECT_EQ(view->lateFrameCount(), 0);
    tick(true);
    EXPECT_EQ(drawn, 7) << "the eighth draws again";
    // An on-time frame resets the count; five late ones are tolerated.
    tick(false);
    for (int n = 0; n < 5; ++n) tick(true);
    tick(false);
    for (int n = 0; n < 5; ++n) tick(true);
    EXPECT_EQ(drawn, 19);
    // With skipping off every tick draws.
    FramePacing::instance().skipLateFrames = false;
    for (int n = 0; n < 8; ++n) tick(true);
    EXPECT_EQ(drawn, 27);
    device->waitUntilIdle();
    device->mainCommandQueue()->commandBuffer()->waitUntilCompleted();
}

// Each frame's view framebuffer comes back from the pool once its command buffer has completed; the
// texture over the drawable is a wrapped one, neither registered with the device nor kept after the frame.
TEST_F(ViewFixture, ViewFramebuffersAreReusedAndDrawableTexturesWrapped) {
    std::vector<const ql3dFramebuffer*> seen;
    std::vector<std::weak_ptr<GpuTexture>> drawableTextures;
    view->setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
        seen.push_back(framebuffer.get());
        drawableTextures.push_back(framebuffer->colorAttachment(0));
        EXPECT_EQ(framebuffer->colorAttachment(0)->desc().width, 64u);
        auto commandBuffer = device->mainCommandQueue()->commandBuffer();
        commandBuffer->presentFramebuffer(framebuffer);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    });
    const int texturesBefore = device->resourceRegistry().liveCount(GpuResourceKind::kTexture);
    for (int n = 0; n < 4; ++n) tick(false);
    device->waitUntilIdle();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(device->viewFramebufferPool().createdCount(), 1u) << "one framebuffer served every frame";
    for (const ql3dFramebuffer* framebuffer : seen) EXPECT_EQ(framebuffer, seen.front());
    EXPECT_EQ(device->resourceRegistry().liveCount(GpuResourceKind::kTexture), texturesBefore)
        << "drawable textures are not registered";
    for (const auto& texture : drawableTextures) EXPECT_TRUE(texture.expired()) << "nor kept after their frame";
    EXPECT_EQ(layer->presentedCount(), 4u);
}

// Each shown drawable stays at least the pacing's frame time on screen; the device pushes the interval
// since the presentation before into the present ring (0 for a frame that failed and was never shown),
// and before iOS 10.3 drawables are presented plainly and nothing is measured.
TEST_F(ViewFixture, PresentationsFeedThePresentRing) {
    FramePacing::instance().frameTime = 0.02f;
    const struct {
        double start, end;
        bool fail;
        float interval; // pushed by this frame; < 0: nothing pushed
    } frames[] = {
        {0.0, 0.001, false, -1},   // the first presentation only stores its time
        {0.002, 0.003, false, 0.02f}, // ready early: held for the frame time
        {0.004, 0.050, false, 0.029f}, // ready late: shown when ready
        {0.051, 0.052, true, 0.0f},  // failed: never shown
        {0.053, 0.054, false, 0.02f}, // held after the last shown one
    };
    std::vector<float> expected;
    for (const auto& f : frames) {
        recording->queueGpuTimes(f.start, f.end);
        if (f.fail) recording->injectFailure(mtl::Failure::kCommandBuffer);
        test::errorsDuring([&] { tick(false); });
        if (f.interval >= 0) expected.push_back(f.interval);
        float ring[8] = {};
        const int count = device->frameStatistics()->presentIntervals(ring, 8);
        ASSERT_EQ(count, static_cast<int>(expected.size())) << f.end;
        for (int i = 0; i < count; ++i) EXPECT_NEAR(ring[i], expected[static_cast<size_t>(i)], 1e-5f) << i;
    }
    EXPECT_NEAR(device->lastPresentationTime(), 0.070, 1e-9);

    auto old = std::make_shared<MetalContext>(recording, MetalPlatformInfo{10, 2});
    MetalView oldView(old, layer);
    oldView.setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
        auto commandBuffer = old->mainCommandQueue()->commandBuffer();
        commandBuffer->presentFramebuffer(framebuffer);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    });
    oldView.setDisplayLink(std::make_shared<mtl::RecordingDisplayLink>());
    oldView.resizeDrawable(64, 32);
    const uint64_t shown = layer->presentedCount();
    for (int n = 0; n < 3; ++n) oldView.render();
    EXPECT_EQ(layer->presentedCount(), shown + 3);
    float ring[4] = {};
    EXPECT_EQ(old->frameStatistics()->presentIntervals(ring, 4), 0);
    EXPECT_EQ(old->lastPresentationTime(), 0.0);
    oldView.stopRenderLoop();
    old->shutdown();
}

TEST_F(ViewFixture, FrameRateChangesReachTheDisplayLinkOnce) {
    EXPECT_EQ(link->preferredFps, std::vector<int>{60});
    FramePacing::instance().setPreset(2, 120);
    FramePacing::instance().selectPreset(2);
    EXPECT_FLOAT_EQ(FramePacing::instance().frameTime, 1.0f / 120);
    tick(false);
    tick(false);
    FramePacing::instance().maxFps = 30;
    tick(false);
    EXPECT_EQ(link->preferredFps, (std::vector<int>{60, 120, 30}));
    FramePacing::instance().selectPreset(7); // ignored
    EXPECT_EQ(FramePacing::instance().maxFps, 30);
}

TEST_F(ViewFixture, MeasuredGpuTimeStretchesTheFrameTimeUpToAThirtieth) {
    auto& pacing = FramePacing::instance();
    pacing.measureGpuTime = true;
    const struct {
        float gpu;
        float expected;
    } cases[] = {
        {0.010f, 1.0f / 60},                             // 0.015 < 1/60: the floor
        {0.04f, 0.75f / 60 + 0.01f},                     // follows the smoothing
        {0.1f, 1.0f / 30},                               // capped
        {0.1f, 1.0f / 30},
    };
    uint64_t frame = 1;
    for (const auto& c : cases) {
        // The newest complete frame is the one before the frame being recorded.
        device->frameStatistics()->recordGpuTime(frame, c.gpu);
        device->frameStatistics()->recordGpuTime(frame + 1, 0);
        frame += 2;
        tick(false);
        EXPECT_NEAR(pacing.frameTime, c.expected, 1e-6) << c.gpu;
    }
}

TEST_F(ViewFixture, WithheldDrawablesAndStoppedLoopsDrawNothing) {
    layer->withholdDrawables(true);
    tick(false);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(view->ticksWithoutDrawable(), 1u);
    layer->withholdDrawables(false);
    tick(false);
    EXPECT_EQ(drawn, 1);
    device->mainCommandQueue()->commandBuffer(); // a fresh one; the drawn frame completes on the GPU thread
    device->waitUntilIdle();
    view->setPaused(true);
    EXPECT_TRUE(link->paused);
    view->stopRenderLoop();
    EXPECT_TRUE(link->invalidated);
    tick(false);
    EXPECT_EQ(drawn, 1);
    view->resizeDrawable(-1, 10); // ignored
    view->resizeDrawable(0, 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Records the configuration as the active one (through a null device selection, then let go).
void useSurfaceConfig(SurfaceConfig config) {
    config.allowedGraphicsApi = GraphicsApi::kNull;
    if (auto device = selectRenderDevice(config)) device->shutdown();
    setCurrentDevice(nullptr);
}

// The layer shows sRGB when the surface configuration asks for it (colour 18888), plain BGRA8 otherwise,
// and the view framebuffers take the layer's format.
TEST_F(ViewFixture, TheLayerFormatFollowsTheSurfaceColour) {
    uint32_t seen = 0;
    view->setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) { seen = framebuffer->colorFormat(); });
    for (const auto& [colour, format] : {std::pair{18888, 81u}, std::pair{8888, 80u}}) {
        SurfaceConfig config;
        config.color = colour;
        config.depth = 0;
        useSurfaceConfig(config);
        view->resizeDrawable(64, 32);
        EXPECT_EQ(layer->pixelFormat(), format) << colour;
        tick(false);
        EXPECT_EQ(seen, format) << colour;
    }
    useSurfaceConfig({});
}

// With multisampling the view framebuffer has four samples like its depth/stencil texture, and resolves
// into the drawable.
TEST_F(ViewFixture, MultisampledViewsResolveIntoTheDrawable) {
    SurfaceConfig config;
    config.msaa = true;
    config.depth = 24;
    config.stencil = 8;
    useSurfaceConfig(config);
    view->resizeDrawable(64, 32);
    std::shared_ptr<ql3dFramebuffer> seen;
    view->setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
        seen = framebuffer;
        EXPECT_NE(metalResolveTextureOf(*framebuffer, 0), nullptr) << "the drawable is the resolve target";
    });
    tick(false);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->sampleCount(), 4u);
    ASSERT_NE(seen->depthStencilAttachment(), nullptr);
    EXPECT_EQ(seen->depthStencilAttachment()->desc().sampleCount, 4u);
    seen.reset();
    useSurfaceConfig({});
}

} // namespace
} // namespace ql
