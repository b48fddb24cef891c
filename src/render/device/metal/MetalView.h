#pragma once

#include <functional>
#include <memory>

#include "port/metal/MetalApi.h"
#include "render/device/metal/MetalContext.h"

// The view that shows the game on a Metal device: on every display-link tick it makes the frame's view
// framebuffer over the layer's next drawable, hands it to its delegate and then paces: a tick after more
// than five late frames in a row is skipped, the wanted frame rate goes to the display link, and the
// measured GPU time can stretch the minimum presentation interval. Main thread only.

namespace ql {

// The process-wide pacing settings, shared with the command buffers (main thread; no lock).
struct FramePacing {
    double maxFps = 60;
    double fpsPresets[3] = {60, 60, 60};
    float frameTime = 1.0f / 60;
    bool measureGpuTime = false;
    bool skipLateFrames = true;

    static FramePacing& instance();
    // maxFps = the preset, frameTime = 1 / maxFps; returns 1 / maxFps. Out-of-range indices (and presets
    // that are no frame rate) change nothing.
    float selectPreset(int index);
    void setPreset(int index, double fps);
};

class MetalView {
public:
    using DrawFrame = std::function<void(std::shared_ptr<ql3dFramebuffer>&)>;

    MetalView(std::shared_ptr<MetalContext> context, std::shared_ptr<mtl::Layer> layer);
    ~MetalView();

    void setDelegate(DrawFrame drawFrame) { drawFrame_ = std::move(drawFrame); }
    // Attached to a screen: the display link starts (paused as the view is); null stops the loop.
    void setDisplayLink(std::shared_ptr<mtl::DisplayLink> link);
    void stopRenderLoop();
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // Sizes the drawable (and the depth/stencil texture of the surface configuration) to pixels, then tells
    // the screen listener the size and the screen scale; non-positive sizes are ignored.
    void resizeDrawable(double width, double height, float scale = 1.0f);
    // The shell's ear for the screen: (width, height in pixels, scale), called by each accepted resize.
    using ScreenListener = std::function<void(double width, double height, float scale)>;
    void setScreenListener(ScreenListener listener) { screenListener_ = std::move(listener); }
    // One display-link tick.
    void render();

    int lateFrameCount() const { return skipNextFrameCounter_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    uint64_t ticksWithoutDrawable() const { return ticksWithoutDrawable_; }

private:
    std::shared_ptr<MetalContext> context_;
    std::shared_ptr<mtl::Layer> layer_;
    std::shared_ptr<mtl::DisplayLink> displayLink_;
    DrawFrame drawFrame_;
    ScreenListener screenListener_;
    std::shared_ptr<GpuTexture> depthStencil_;
    uint32_t depthFormat_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int skipNextFrameCounter_ = 0;
    float lastRequestedMaxFps_ = 60;
    bool paused_ = false;
    uint64_t framesDrawn_ = 0;
    uint64_t ticksWithoutDrawable_ = 0;
};

} // namespace ql
