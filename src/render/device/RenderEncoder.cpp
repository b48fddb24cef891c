#include "render/device/RenderEncoder.h"

#include "render/device/CommandBuffer.h"

namespace ql {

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

void ql3dRenderEncoder::setScissorRect(float x, float y, float width, float height) {
    scissor_ = {x, y, width, height};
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
