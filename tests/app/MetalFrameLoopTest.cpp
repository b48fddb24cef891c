#include <gtest/gtest.h>

#include <memory>

#include "AppTestModes.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "core/Task.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/metal/MetalCommandBuffer.h"
#include "render/device/metal/MetalView.h"
#include "render/graph/FrameGraph.h"

namespace ql {
namespace {

// On Metal the view owns the loop: each display-link tick hands the frame loop a framebuffer over the
// layer's next drawable, the game renders into it (its render graph running alongside), and the
// command buffer presents that drawable. A tick with every drawable still on the GPU draws nothing.
TEST(MetalFrameLoopTest, DisplayLinkTicksDriveTheGameIntoTheLayersDrawables) {
    test::ModeLog log;
    test::ScopedTestModes modes(log);
    FramePacing::instance() = FramePacing{};
    auto recording = mtl::createRecordingDevice();
    auto device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{});
    auto layer = std::make_shared<mtl::RecordingLayer>(recording, 80);
    auto link = std::make_shared<mtl::RecordingDisplayLink>();
    GameConfig config;
    GameInstance game;
    FrameDriver driver(device, &game, &config, 320, 240);
    MetalView view(device, layer);
    view.setDisplayLink(link);
    view.resizeDrawable(320, 240);
    view.setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
        driver.setViewFramebuffer(framebuffer);
        driver.drawFrame(1.0f / 60);
        driver.setViewFramebuffer(nullptr);
    });
    auto drainMainQueue = [&] {
        auto queue = std::static_pointer_cast<MetalCommandQueue>(device->mainCommandQueue());
        while (auto first = queue->firstInFlight()) first->waitUntilCompleted();
    };

    for (int tick = 0; tick < 8; ++tick) {
        view.render();
        drainMainQueue();
    }
    EXPECT_EQ(view.framesDrawn(), 8u);
    EXPECT_EQ(driver.framesRendered(), 8u);
    EXPECT_EQ(layer->presentedCount(), 8u);
    ASSERT_NE(game.frameGraph(), nullptr);
    EXPECT_EQ(game.frameGraph()->framesCompleted(), 8u);
    int passes = 0;
    for (const mtl::Call& call : recording->calls()) passes += call.name == "commandBuffer.renderCommandEncoder" ? 1 : 0;
    EXPECT_EQ(passes, 8) << "one render pass per frame, into the drawable";

    // All three drawables held by work the GPU has not run: the tick draws nothing and the game waits.
    recording->pauseGpu();
    for (int tick = 0; tick < 4; ++tick) view.render();
    EXPECT_EQ(view.framesDrawn(), 11u);
    EXPECT_EQ(view.ticksWithoutDrawable(), 1u);
    recording->resumeGpu();
    drainMainQueue();
    EXPECT_EQ(layer->presentedCount(), 11u);
    view.stopRenderLoop();
    driver.deinit();
    clearMainTaskQueue();
    device->shutdown();
}

} // namespace
} // namespace ql
