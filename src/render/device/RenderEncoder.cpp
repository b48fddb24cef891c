/*
 * Holds the encoder logic that does not depend on a platform: counting primitives and pass
 * traffic, checking texture copy regions, remembering viewport and scissor, and closing a pass.
 * Viewport and scissor are only stored here, and setViewport tells its caller whether anything
 * changed. Traffic is computed with textureLevelSize from the framebuffer's formats and added to
 * the command buffer's counters. At the end of a pass the attached object is finished first and
 * only then handed to the device.
 */
#include "render/device/RenderEncoder.h"

#include <algorithm>

#include "render/device/CommandBuffer.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Integer division drops incomplete primitives: 8 vertices of type 4 make 2. Strips share
// vertices, so 8 of type 5 make 6, and the guards keep short strips from wrapping below zero.
uint32_t primitiveCount(uint32_t primitiveType, uint32_t vertexCount) {
    switch (primitiveType) {
    case 1: return vertexCount;
    case 2: return vertexCount / 2;
    case 3: return vertexCount > 0 ? vertexCount - 1 : 0;
    case 4: return vertexCount / 3;
    case 5: return vertexCount > 1 ? vertexCount - 2 : 0;
    default: return 0;
    }
}

bool textureRegionFits(const TextureDesc& texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                       uint32_t height, uint64_t bufferLength, uint64_t offset, uint64_t bytesPerRow) {
    // The level is bounded before the shifts below, because shifting a 32-bit value by 32 or more
    // is undefined.
    if (level >= std::max(1u, texture.mipLevels) || level >= 32 || width == 0 || height == 0) return false;
    const uint64_t levelWidth = std::max(1u, texture.width >> level);
    const uint64_t levelHeight = std::max(1u, texture.height >> level);
    if (uint64_t{x} + width > levelWidth || uint64_t{y} + height > levelHeight) return false;
    // Tightly packed bytes of one row; a format textureLevelSize does not know gives 0 and is
    // refused.
    const uint64_t row = textureLevelSize(texture.pixelFormat, width, 1, 1);
    if (row == 0 || bytesPerRow < row || offset > bufferLength) return false;
    // (height - 1) rows apart plus one row; height <= 2^32 and bytesPerRow <= 2^32 cannot overflow 64 bits.
    return bytesPerRow * (height - 1) + row <= bufferLength - offset;
}

void ql3dRenderEncoder::recordPassTraffic() {
    if (!commandBuffer_) {
        return;
    }
    uint64_t loaded = 0;
    uint64_t stored = 0;
    if (renderPass_ && framebuffer_) {
        const uint32_t w = framebuffer_->width();
        const uint32_t h = framebuffer_->height();
        const uint64_t color = textureLevelSize(framebuffer_->colorFormat(), w, h, 1);
        const uint64_t depth = textureLevelSize(framebuffer_->depthFormat(), w, h, 1);
        const RenderPassDesc& desc = renderPass_->desc();
        loaded = (desc.colorAttachments[0].loadAction == 1 ? color : 0) + (desc.depthAttachment.loadAction == 1 ? depth : 0);
        stored = (desc.colorAttachments[0].storeAction == 1 ? color : 0) +
                 (desc.depthAttachment.storeAction == 1 && framebuffer_->depthFormat() != 0 ? depth : 0);
    }
    commandBuffer_->addCounter(FrameCounter::kPassLoadBytes, loaded);
    commandBuffer_->addCounter(FrameCounter::kPassStoreBytes, stored);
    commandBuffer_->addCounter(FrameCounter::kRenderPasses, 1);
    commandBuffer_->addCounter(FrameCounter::kEncoders, 1);
}

bool ql3dRenderEncoder::setViewport(float originX, float originY, float width, float height, float znear, float zfar) {
    const std::array<float, 6> next{originX, originY, width, height, znear, zfar};
    // A NaN never compares equal, so a viewport holding one is stored and reported as changed each
    // time.
    if (next == viewport_) {
        return false;
    }
    viewport_ = next;
    return true;
}

void ql3dRenderEncoder::getViewport(float* out) const {
    if (out == nullptr) {
        return;
    }
    for (size_t i = 0; i < viewport_.size(); ++i) {
        out[i] = viewport_[i];
    }
}

void ql3dRenderEncoder::endEncoding() {
    CommandEncoder::endEncoding();
    if (!endOfPassObject_) {
        return;
    }
    endOfPassObject_->finish();
    // Without a command buffer or device the object is simply dropped: nothing is left to outlive.
    if (commandBuffer_) {
        if (auto device = commandBuffer_->device()) {
            device->deferRelease(endOfPassObject_);
        }
    }
    // Letting go of the object here keeps a second endEncoding from finishing it twice.
    endOfPassObject_.reset();
}

void ql3dRenderEncoder::setScissorRect(float x, float y, float width, float height) {
    storeScissorRect(x, y, width, height);
}

void ql3dRenderEncoder::getScissorRect(float* out) const {
    if (out == nullptr) {
        return;
    }
    for (size_t i = 0; i < scissor_.size(); ++i) {
        out[i] = scissor_[i];
    }
}

} // namespace ql
