/*
 * Creates one render target shared by the whole process, as a side effect of constructing a
 * sprite, and hands it out through sharedTarget. The sprites themselves only remember their
 * object.
 */
#include "ui/OffscreenSprite.h"

#include <algorithm>
#include <mutex>

#include "render/ScreenMetrics.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

std::shared_ptr<ql3dFramebuffer>& sharedOffscreenTarget() {
    static std::shared_ptr<ql3dFramebuffer> target;
    return target;
}

} // namespace

OffscreenSprite::OffscreenSprite(DisplayObject* target) : target_(target) {
    static bool created = false;
    if (created) {
        return;
    }
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (device == nullptr) {
        return; // tried again by the next sprite made with a device
    }
    // Set before the target is requested, so a device that returns none is not asked again.
    created = true;
    // A 1920 x 1080 screen gives 960 x 540. The size is taken once and doesn't follow later screen
    // changes.
    const uint32_t width = static_cast<uint32_t>(std::max(1, getScreenWidth() / 2));
    const uint32_t height = static_cast<uint32_t>(std::max(1, getScreenHeight() / 2));
    const uint32_t format = chooseFormat([&](uint32_t code) { return device->supportsPixelFormat(code); });
    sharedOffscreenTarget() = device->createRenderTarget(width, height, format, PixelFormat::kInvalid, 0, 0, 1);
}

OffscreenSprite::~OffscreenSprite() = default;

bool OffscreenSprite::draw(DrawContext&, const Matrix2x3&, const ColorTransform&, uint32_t, float) {
    return true;
}

// Order decides: if 42 and 70 are both supported but 10 is not, the answer is 42.
uint32_t OffscreenSprite::chooseFormat(const std::function<bool(uint32_t)>& supported) {
    for (const uint32_t format : kFormats) {
        if (supported(format)) {
            return format;
        }
    }
    return kFormats[2];
}

std::shared_ptr<ql3dFramebuffer> OffscreenSprite::sharedTarget() {
    return sharedOffscreenTarget();
}

} // namespace ql
