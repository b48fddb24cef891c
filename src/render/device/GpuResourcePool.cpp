#include "render/device/GpuResourcePool.h"

#include "render/device/PipelineCache.h"
#include "render/device/ql3dContext.h"

namespace ql {

RenderTargetKey renderTargetKeyOf(const ql3dFramebuffer& framebuffer) {
    const FramebufferDesc& desc = framebuffer.desc();
    return {desc.width, desc.height, targetFormatsOf(desc).formats[0], depthStencilFormatOf(desc), desc.sampleCount};
}

void GpuResourcePool::releaseRenderTarget(const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    if (!framebuffer) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    freeKeys_.push_back(renderTargetKeyOf(*framebuffer));
    freeTargets_.push_back(framebuffer);
}

std::shared_ptr<ql3dFramebuffer> GpuResourcePool::acquireRenderTarget(uint32_t width, uint32_t height,
                                                                      uint32_t colorFormat, uint32_t depthStencilFormat,
                                                                      uint32_t sampleCount) {
    const RenderTargetKey key{width, height, colorFormat, depthStencilFormat, sampleCount};
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    for (size_t i = 0; i < freeKeys_.size(); ++i) {
        if (freeKeys_[i] == key) {
            std::shared_ptr<ql3dFramebuffer> found = std::move(freeTargets_[i]);
            freeKeys_[i] = freeKeys_.back();
            freeTargets_[i] = std::move(freeTargets_.back());
            freeKeys_.pop_back();
            freeTargets_.pop_back();
            return found;
        }
    }
    const std::shared_ptr<ql3dContext> device = device_.lock();
    if (!device) {
        return nullptr;
    }
    return device->createRenderTarget(width, height, colorFormat, depthStencilFormat, 2, 1, sampleCount);
}

size_t GpuResourcePool::pooledTargetCount() {
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    return freeTargets_.size();
}

std::vector<RenderTargetKey> GpuResourcePool::pooledKeys() {
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    return freeKeys_;
}

std::shared_ptr<ql3dFramebuffer> RenderTargetHolder::target() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!heldTarget_ && pool_ != nullptr) {
        heldTarget_ = pool_->acquireRenderTarget(key_[0], key_[1], key_[2], key_[3], key_[4]);
        targetAcquired_ = true;
    }
    return heldTarget_;
}

std::shared_ptr<GpuTexture> AttachmentSource::texture() const {
    if (explicitTexture || holder == nullptr) {
        return explicitTexture;
    }
    const std::shared_ptr<ql3dFramebuffer> target = holder->target();
    if (!target) {
        return nullptr;
    }
    if (attachmentKind == 2) {
        return target->depthStencilAttachment();
    }
    return attachmentKind == 1 ? target->colorAttachment(0) : nullptr;
}

} // namespace ql
