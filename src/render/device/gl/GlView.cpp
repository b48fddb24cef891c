/*
 * Settles the view's pixel formats from the surface settings, then hands out one cached
 * framebuffer that present queues on a command buffer. A frame therefore asks for the framebuffer
 * first and presents afterwards.
 */
#include "render/device/gl/GlView.h"

namespace ql {

GlViewFormats glViewFormats(const SurfaceConfig& config) {
    GlViewFormats formats;
    formats.colorPixelFormat = config.color == 18888 ? 71u : config.color == 565 ? 40u : 70u;
    if (config.stencil == 0 && config.depth == 16) {
        formats.depthFormat = 250;
    } else if (config.stencil == 8 && config.depth == 0) {
        formats.depthFormat = 253;
    } else if (config.stencil == 8 && config.depth == 24) {
        formats.depthFormat = 255;
    }
    return formats;
}

std::shared_ptr<GlFramebuffer> GlView::framebuffer(uint32_t width, uint32_t height) {
    if (!device_) return nullptr;
    if (!framebuffer_ || framebuffer_->width() != width || framebuffer_->height() != height) {
        // The one of the old size goes back to the pool first, so that it is rebuilt in place.
        framebuffer_.reset();
        framebuffer_ = device_->viewFramebuffer(width, height, formats_.colorPixelFormat, formats_.depthFormat);
    }
    return framebuffer_;
}

void GlView::present(CommandBuffer& commands, bool readBack) {
    // Before the first framebuffer call, and again after release, there is nothing to show and the
    // command buffer stays untouched.
    if (!framebuffer_) return;
    if (readBack) framebuffer_->requestReadBack();
    commands.presentFramebuffer(framebuffer_);
}

} // namespace ql
