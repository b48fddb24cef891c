#include "render/device/GpuResourcePool.h"

#include <algorithm>
#include <condition_variable>

#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/PipelineCache.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Shared with the completion handlers, which may outlive the pool.
struct GpuResourcePool::Completion final : CompletionSignal {
    std::mutex mutex;
    std::condition_variable condition;
    std::vector<uint64_t> pending; // fenced submissions whose command buffer has not completed

    void markCompleted(uint64_t submission) {
        std::lock_guard<std::mutex> guard(mutex);
        pending.erase(std::remove(pending.begin(), pending.end(), submission), pending.end());
        condition.notify_all();
    }
    void commandBufferDone(uint64_t submission) override { markCompleted(submission); }
    bool isPending(uint64_t submission) const {
        return std::find(pending.begin(), pending.end(), submission) != pending.end();
    }
};

GpuResourcePool::GpuResourcePool(std::weak_ptr<ql3dContext> device)
    : completion_(std::make_shared<Completion>()), device_(std::move(device)) {}

GpuResourcePool::~GpuResourcePool() = default;

BufferNode GpuResourcePool::acquireBuffer(uint64_t size, uint32_t usage) {
    constexpr uint64_t kLargest = uint64_t{1} << 30;
    if (size > kLargest) {
        reportError("resource pool: a buffer request over 1 GiB is refused", false);
        return {};
    }
    uint32_t pageSize = kMinimumPageSize;
    while (pageSize < size) pageSize <<= 1;
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    std::shared_ptr<UploadBufferPool> pool;
    for (const PagePool& entry : bufferList) {
        if (entry.usage == usage && entry.pageSize == pageSize) pool = entry.pool;
    }
    if (!pool) {
        const std::shared_ptr<ql3dContext> device = device_.lock();
        if (!device) {
            reportError("resource pool: no device for a buffer", false);
            return {};
        }
        // Written straight into the mapped buffer, also from the graph's workers.
        pool = createUploadBufferPool(device, pageSize, usage, 1);
        if (!pool) return {};
        bufferList.push_back({usage, pageSize, pool});
    }
    // The whole page: the block is the caller's alone for the frame.
    const UploadBufferPool::Placed placed = pool->upload(nullptr, pageSize);
    if (!placed.buffer) return {};
    return {placed.buffer, placed.offset, static_cast<uint32_t>(size), frameCounter_};
}

void GpuResourcePool::beginFrame() {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    ++frameCounter_;
}

uint64_t GpuResourcePool::fenceFrame(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    const uint64_t submission = nextSubmission++;
    for (const PagePool& entry : bufferList) entry.pool->fenceFrame(commandBuffer);
    if (commandBuffer) {
        {
            std::lock_guard<std::mutex> guard(completion_->mutex);
            completion_->pending.push_back(submission);
        }
        // The command buffer holds the shared completion record, never the pool. A command buffer dropped
        // unfinished ends the fence too: nothing will read the frame's buffers any more.
        commandBuffer->addCompletionSignal(completion_, submission);
    } else {
        onGpuCompleted(submission, frameCounter_);
    }
    return submission;
}

void GpuResourcePool::onGpuCompleted(uint64_t submission, uint64_t /*frame*/) {
    completion_->markCompleted(submission);
}

bool GpuResourcePool::waitForSubmission(uint64_t submission, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> guard(completion_->mutex);
    if (completion_->condition.wait_for(guard, bound, [&] { return !completion_->isPending(submission); })) {
        return true;
    }
    reportError("resource pool: a frame's command buffer did not complete in time", false);
    return false;
}

bool GpuResourcePool::submissionCompleted(uint64_t submission) const {
    std::lock_guard<std::mutex> guard(completion_->mutex);
    return !completion_->isPending(submission);
}

uint64_t GpuResourcePool::frameCounter() {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    return frameCounter_;
}

size_t GpuResourcePool::bufferBlockCount() {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    size_t n = 0;
    for (const PagePool& entry : bufferList) n += entry.pool->blockCount();
    return n;
}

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
