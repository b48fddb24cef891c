/*
 * Drives a Metal layer from display-link ticks and paces the frames against process-wide settings.
 * Attaching a link and sizing the drawable prepare the state that each tick in render() reads: the
 * layer, the link, the depth/stencil texture and its format. A tick runs in a fixed order: skip
 * check, drawable, framebuffer, delegate, then the rate request, GPU-time smoothing and late-frame
 * count. FramePacing is shared by reference, so a preset chosen elsewhere reaches the display link
 * at the end of a later tick.
 */
#include "render/device/metal/MetalView.h"

#include <algorithm>
#include <cmath>

namespace ql {

FramePacing& FramePacing::instance() {
    static FramePacing pacing;
    return pacing;
}

// A preset of 30 sets maxFps to 30 and frameTime to about 0.0333. A refused index or preset leaves
// both alone and still returns the interval of the current rate.
float FramePacing::selectPreset(int index) {
    if (index >= 0 && index <= 2 && fpsPresets[index] > 0) {
        maxFps = fpsPresets[index];
        frameTime = static_cast<float>(1.0 / maxFps);
    }
    return static_cast<float>(1.0 / maxFps);
}

// Only stores the value; the pacing changes when selectPreset picks this index.
void FramePacing::setPreset(int index, double fps) {
    if (index < 0 || index > 2) return;
    fpsPresets[index] = fps;
}

MetalView::MetalView(std::shared_ptr<MetalContext> context, std::shared_ptr<mtl::Layer> layer)
    : context_(std::move(context)), layer_(std::move(layer)),
      lastRequestedMaxFps_(static_cast<float>(FramePacing::instance().maxFps)) {}

// The delegate is dropped before the link is invalidated, so stopping the loop can no longer reach
// it.
MetalView::~MetalView() {
    drawFrame_ = nullptr;
    stopRenderLoop();
}

// The old link is invalidated first, so two links never drive the view at once.
void MetalView::setDisplayLink(std::shared_ptr<mtl::DisplayLink> link) {
    stopRenderLoop();
    if (!link) return;
    displayLink_ = std::move(link);
    displayLink_->setPaused(paused_);
    lastRequestedMaxFps_ = static_cast<float>(FramePacing::instance().maxFps);
    if (context_->platform().osMajor >= 10) displayLink_->setPreferredFramesPerSecond(static_cast<int>(lastRequestedMaxFps_));
}

void MetalView::stopRenderLoop() {
    if (!displayLink_) return;
    displayLink_->invalidate();
    displayLink_.reset();
}

// Remembered even without a link; setDisplayLink applies it to the next one.
void MetalView::setPaused(bool paused) {
    paused_ = paused;
    if (displayLink_) displayLink_->setPaused(paused);
}

// Written as !(width > 0) so that NaN is refused too.
void MetalView::resizeDrawable(double width, double height, float scale) {
    if (!context_ || !layer_ || !(width > 0) || !(height > 0) || width > 16384 || height > 16384) return;
    width_ = static_cast<uint32_t>(width);
    height_ = static_cast<uint32_t>(height);
    // A size such as 0.5 passes the first test but truncates to 0, so it is stopped here.
    if (width_ == 0 || height_ == 0) return;
    layer_->setDrawableSize(width_, height_);
    const SurfaceConfig& config = activeSurfaceConfig();
    // An sRGB colour configuration shows through an sRGB layer (writes are encoded, blending is linear).
    layer_->setPixelFormat(config.color == 18888 ? 81 : 80);
    depthFormat_ = 0;
    // Stencil decides first: with depth it gives 260, alone 253. Depth alone gives 250 only for 16
    // bits on major version 13 or later, else 252.
    if (config.stencil != 0) {
        depthFormat_ = config.depth != 0 ? 260 : 253;
    } else if (config.depth != 0) {
        depthFormat_ = config.depth == 16 && context_->platform().osMajor >= 13 ? 250 : 252;
    }
    depthStencil_.reset();
    if (depthFormat_ != 0) {
        TextureDesc desc;
        desc.type = config.msaa ? 4 : 2;
        desc.width = width_;
        desc.height = height_;
        desc.sampleCount = config.msaa ? 4 : 1;
        desc.pixelFormat = depthFormat_;
        desc.usage = 0x4;
        desc.storage = context_->platform().osMajor >= 10 ? 3 : 2;
        depthStencil_ = context_->createTextureWithData(desc, MappedBuffer(), 0);
    }
    if (screenListener_) screenListener_(static_cast<double>(width_), static_cast<double>(height_), scale);
}

void MetalView::render() {
    FramePacing& pacing = FramePacing::instance();
    const bool modern = context_->platform().osMajor >= 10;
    bool armed = false;
    if (modern && pacing.skipLateFrames) {
        // Six late frames in a row bring the counter to 6, so the seventh tick is dropped and
        // counting restarts at 0.
        if (skipNextFrameCounter_ > 5) {
            skipNextFrameCounter_ = 0;
            return;
        }
        armed = true;
    }
    if (!layer_ || !displayLink_) return;

    // The frame's view framebuffer over the next drawable; without one the tick draws nothing.
    auto drawable = layer_->nextDrawable();
    if (drawable && drawable->texture()) {
        const auto& native = drawable->texture()->descriptor();
        FramebufferDesc desc;
        desc.width = native.width;
        desc.height = native.height;
        desc.colorFormat = layer_->pixelFormat();
        desc.colorTextures[0] = wrapPlatformTexture(drawable->texture());
        // With multisampling the frame draws into a 4-sample twin (made by the framebuffer, memoryless where
        // the device has it) that resolves into the drawable, matching the 4-sample depth/stencil texture.
        desc.sampleCount = activeSurfaceConfig().msaa ? 4 : 1;
        // One texture can fill both slots: 260 counts as depth and stencil, 253 as stencil only.
        if (depthStencil_) {
            if (isDepthFormat(depthFormat_)) desc.depthTexture = depthStencil_;
            if (isStencilFormat(depthFormat_)) desc.stencilTexture = depthStencil_;
            desc.depthFormat = depthFormat_;
        }
        std::shared_ptr<MetalFramebuffer> metal = context_->viewFramebuffer(desc);
        if (!metal) return;
        metal->setDrawable(drawable);
        drawable.reset();
        std::shared_ptr<ql3dFramebuffer> framebuffer = metal;
        metal.reset();
        // The delegate gets the handle by reference and must leave it non-null, since
        // releaseNative() is called through it next.
        if (drawFrame_) drawFrame_(framebuffer);
        ++framesDrawn_;
        framebuffer->releaseNative();
        framebuffer.reset();
    } else {
        ++ticksWithoutDrawable_;
    }

    // Both sides are compared as float; a double such as 59.94 would otherwise differ from its
    // stored copy on every tick.
    if (static_cast<float>(pacing.maxFps) != lastRequestedMaxFps_) {
        lastRequestedMaxFps_ = static_cast<float>(pacing.maxFps);
        if (modern) displayLink_->setPreferredFramesPerSecond(static_cast<int>(lastRequestedMaxFps_));
    }
    if (pacing.measureGpuTime && modern) {
        float g = 0;
        if (context_->frameStatistics()->recentGpuTimes(&g, 1) == 1 && pacing.maxFps > 0 && g > 0) {
            // At 60 fps with frameTime 16.7 ms, a GPU time of 24 ms gives 12.5 + 6 = 18.5 ms,
            // which is kept; 10 ms gives 15 ms, which is raised to 16.7.
            const float s = 0.75f * pacing.frameTime + 0.25f * g;
            const float floorTime = static_cast<float>(1.0 / pacing.maxFps);
            pacing.frameTime = s < floorTime ? floorTime : std::min(s, 1.0f / 30);
        }
    }
    if (armed) {
        skipNextFrameCounter_ =
            displayLink_->currentMediaTime() > displayLink_->targetTimestamp() ? skipNextFrameCounter_ + 1 : 0;
    }
}

} // namespace ql
