#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "render/device/GpuResource.h"

// The render-target half of the frame's GPU resource pool: framebuffers given back at the end of a frame
// wait here, keyed by size and formats, until a later request of the same key takes them again.

namespace ql {

class ql3dContext;

// {width, height, colour format, depth-stencil format, sample count}
using RenderTargetKey = std::array<uint32_t, 5>;
RenderTargetKey renderTargetKeyOf(const ql3dFramebuffer& framebuffer);

class GpuResourcePool {
public:
    explicit GpuResourcePool(std::weak_ptr<ql3dContext> device) : device_(std::move(device)) {}

    // Gives a framebuffer back for reuse.
    void releaseRenderTarget(const std::shared_ptr<ql3dFramebuffer>& framebuffer);
    // The first pooled framebuffer of the key (taken out of the pool, the last entry filling its place),
    // else a new render target from the device (storage 2, flags 1); null when the device is gone.
    std::shared_ptr<ql3dFramebuffer> acquireRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                         uint32_t depthStencilFormat, uint32_t sampleCount);
    size_t pooledTargetCount();
    std::vector<RenderTargetKey> pooledKeys();

private:
    std::recursive_mutex cacheLock_;
    std::vector<RenderTargetKey> freeKeys_;
    std::vector<std::shared_ptr<ql3dFramebuffer>> freeTargets_;
    std::weak_ptr<ql3dContext> device_;
};

// The frame loop's name for giving a target back.
inline void returnRenderTarget(GpuResourcePool& pool, const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    pool.releaseRenderTarget(framebuffer);
}

// A pooled target acquired on first use and kept.
class RenderTargetHolder {
public:
    RenderTargetHolder(GpuResourcePool* pool, RenderTargetKey key) : pool_(pool), key_(key) {}
    std::shared_ptr<ql3dFramebuffer> target();
    bool targetAcquired() const { return targetAcquired_; }

private:
    GpuResourcePool* pool_;
    RenderTargetKey key_;
    bool targetAcquired_ = false;
    std::mutex mutex_;
    std::shared_ptr<ql3dFramebuffer> heldTarget_;
};

// One attachment texture for a consumer: an explicit texture, or colour 0 (kind 1) / depth (kind 2) of a
// held target.
struct AttachmentSource {
    RenderTargetHolder* holder = nullptr;
    uint32_t attachmentKind = 0;
    std::shared_ptr<GpuTexture> explicitTexture;
    std::shared_ptr<GpuTexture> texture() const;
};

} // namespace ql
