#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/device/gl/GlContext.h"

// The view the game draws into on the OpenGL ES device: without a window it is a framebuffer object of
// the surface's formats, made on the first frame; presenting it reads its pixels back when asked.

namespace ql {

struct GlViewFormats {
    uint32_t colorPixelFormat = PixelFormat::kRgba8;
    uint32_t depthFormat = 0; // 0: none
};

// Colour: 18888 sRGBA8 (71), 565 B5G6R5 (40), else RGBA8 (70). Depth and stencil: stencil 0 + depth 16
// gives 250, stencil 8 + depth 0 gives 253, stencil 8 + depth 24 gives 255; anything else none.
GlViewFormats glViewFormats(const SurfaceConfig& config);

class GlView {
public:
    GlView(std::shared_ptr<GlContext> device, const SurfaceConfig& config)
        : device_(std::move(device)), formats_(glViewFormats(config)) {}

    const GlViewFormats& formats() const { return formats_; }
    // The view's framebuffer, taken from the device's view framebuffer pool at the given size on first use
    // and again when the size changes: a desktop window can be resized, and a framebuffer kept at the first
    // size would leave the resized window a frame smaller than the screen the game lays out.
    std::shared_ptr<GlFramebuffer> framebuffer(uint32_t width, uint32_t height);
    // Presents the frame recorded into the command buffer (which the caller then commits); with readBack
    // the frame's pixels become readable through lastFrame once it has replayed.
    void present(CommandBuffer& commands, bool readBack);
    // Asks the next present of the view's framebuffer (by whoever commits it) to keep its pixels.
    void requestReadBack() {
        if (framebuffer_) framebuffer_->requestReadBack();
    }
    // Gives the framebuffer back to the device's pool (the view draws no more until framebuffer is asked).
    void release() { framebuffer_.reset(); }
    std::vector<uint8_t> lastFrame() const { return framebuffer_ ? framebuffer_->lastFrame() : std::vector<uint8_t>(); }

private:
    std::shared_ptr<GlContext> device_;
    GlViewFormats formats_;
    std::shared_ptr<GlFramebuffer> framebuffer_;
};

} // namespace ql
