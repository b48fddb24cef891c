/*
 * Hands out GPU buffers and framebuffers for reuse, and keeps a buffer out of circulation while
 * its CPU holder or a fence still holds it. A frame runs beginFrame, its acquireBuffer calls and
 * then fenceFrame, which adds a hold to the frame's nodes and registers the completion record with
 * the command buffer. When that command buffer ends, commandBufferDone calls onGpuCompleted to
 * drop those holds and then wakes waitForSubmission. Framebuffers take a simpler path, under a
 * lock of their own and without fences.
 */
#include "render/device/GpuResourcePool.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/PipelineCache.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Shared with the command buffers' completion handlers, which may outlive the pool: a completion after the
// pool is gone only ends its fence.
struct GpuResourcePool::Completion final : CompletionSignal {
    std::mutex poolMutex; // guards pool; taken before the pool's bufferLock
    GpuResourcePool* pool = nullptr;
    std::mutex mutex;     // guards pending; taken last
    std::condition_variable condition;
    struct Fence {
        uint64_t submission;
        uint64_t frame;
    };
    std::vector<Fence> pending; // fenced submissions whose command buffer has not completed
    // Buffers a pool destroyed before its frames completed: kept while a command buffer can still read
    // them (as long as any command buffer holds this record), dropped once nothing is pending.
    std::vector<std::shared_ptr<GpuBuffer>> orphaned;

    // poolMutex stays locked through the call into the pool. The destructor clears `pool` under
    // the same mutex, so it cannot finish while a completion is still using the pool.
    void commandBufferDone(uint64_t submission) override {
        std::lock_guard<std::mutex> poolGuard(poolMutex);
        uint64_t frame = 0;
        {
            // Released again before onGpuCompleted, which takes bufferLock: fenceFrame takes this
            // mutex while it holds bufferLock, so keeping it here could deadlock the two threads.
            std::lock_guard<std::mutex> guard(mutex);
            const auto it = std::find_if(pending.begin(), pending.end(),
                                         [&](const Fence& fence) { return fence.submission == submission; });
            if (it == pending.end()) return; // completed once already
            frame = it->frame;
        }
        // The holds are dropped before the pending entry goes, so a thread woken in
        // waitForSubmission finds this fence's holds already gone.
        if (pool != nullptr) pool->onGpuCompleted(submission, frame);
        markCompleted(submission);
    }
    void markCompleted(uint64_t submission) {
        // Declared outside the locked block, so that the last references to orphaned buffers are
        // dropped after the mutex is released.
        std::vector<std::shared_ptr<GpuBuffer>> released;
        {
            std::lock_guard<std::mutex> guard(mutex);
            pending.erase(std::remove_if(pending.begin(), pending.end(),
                                         [&](const Fence& fence) { return fence.submission == submission; }),
                          pending.end());
            if (pending.empty()) released.swap(orphaned);
            condition.notify_all();
        }
    }
    // Takes no lock: the caller holds `mutex`. A number without an entry, whether its fence ended
    // or never needed one, counts as completed.
    bool isPending(uint64_t submission) const {
        return std::any_of(pending.begin(), pending.end(),
                           [&](const Fence& fence) { return fence.submission == submission; });
    }
};

GpuResourcePool::GpuResourcePool(std::weak_ptr<ql3dContext> device)
    : completion_(std::make_shared<Completion>()), device_(std::move(device)) {
    completion_->pool = this;
}

GpuResourcePool::~GpuResourcePool() {
    // Nodes leave from the head while nothing holds them. The wait is bounded: a frame whose command buffer
    // never completes would hold its nodes for good, and the client must still shut down.
    constexpr auto kBound = std::chrono::seconds(2);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (;;) {
        {
            // Held for one pass only and released before the sleep, since onGpuCompleted needs
            // this lock to drop the holds the loop is waiting for.
            std::lock_guard<std::recursive_mutex> lock(bufferLock);
            // Only the head is tested. A held head ends the pass even when nodes behind it are
            // free; those wait for a later pass or for the forced removal below.
            while (bufferList != nullptr && bufferList->inUse.load() == 0) {
                BufferNode* node = bufferList;
                bufferList = node->next;
                delete node;
            }
            if (bufferList == nullptr) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reportError("resource pool: buffers still held by the GPU at shutdown", false);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        // From here on a late completion finds no pool. Buffers still held by pending GPU work stay alive
        // with the completion record until that work is done.
        std::lock_guard<std::mutex> poolGuard(completion_->poolMutex);
        completion_->pool = nullptr;
        std::lock_guard<std::recursive_mutex> lock(bufferLock);
        std::lock_guard<std::mutex> guard(completion_->mutex);
        while (bufferList != nullptr) {
            BufferNode* node = bufferList;
            bufferList = node->next;
            // `orphaned` is emptied when `pending` runs empty. With nothing pending no completion
            // would come to empty it, so a buffer is kept only while some fence is open.
            if (node->inUse.load() != 0 && node->buffer != nullptr && !completion_->pending.empty()) {
                completion_->orphaned.push_back(node->buffer);
            }
            delete node;
        }
    }
    device_.reset();
    freeTargets_.clear();
    freeKeys_.clear();
}

BufferNode* GpuResourcePool::acquireBuffer(uint64_t size, uint32_t usage) {
    constexpr uint64_t kLargest = uint64_t{1} << 30;
    if (size > kLargest) {
        reportError("resource pool: a buffer request over 1 GiB is refused", false);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    BufferNode* found = nullptr;
    for (BufferNode* node = bufferList; node != nullptr; node = node->next) {
        // First fit from the newest node, so a small request may take a much larger buffer. The
        // lastFrame test skips a node already given back in this frame, because commands recorded
        // earlier in the frame may still read its contents.
        if (node->inUse.load() == 0 && node->lastFrame != frameCounter_ && node->buffer->usage() == usage &&
            node->buffer->length() >= size) {
            found = node;
            break;
        }
    }
    if (found == nullptr) {
        const std::shared_ptr<ql3dContext> device = device_.lock();
        if (!device) {
            reportError("resource pool: no device for a buffer", false);
            return nullptr;
        }
        // Managed storage: written straight into the mapped buffer, also from the graph's workers. A buffer
        // has at least one byte.
        std::shared_ptr<GpuBuffer> buffer = device->createBuffer(std::max<uint64_t>(size, 1), 1, usage);
        if (!buffer) {
            reportError("resource pool: the device gave no buffer", false);
            return nullptr;
        }
        found = new BufferNode;
        found->buffer = std::move(buffer);
        found->next = bufferList;
        bufferList = found;
    }
    found->inUse.store(1);
    found->lastFrame = frameCounter_;
    // This is the number the next fenceFrame will return, so a fence covers a node of its frame
    // exactly when the node's stamp is not above the fence's number.
    found->submission = nextSubmission;
    return found;
}

void GpuResourcePool::beginFrame() {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    // `link` is the pointer that leads to the current node, either bufferList or a predecessor's
    // `next`, so the head needs no special case when it is unlinked.
    BufferNode** link = &bufferList;
    while (*link != nullptr) {
        BufferNode* node = *link;
        // Tested before the counter moves on. A node last handed out in frame 10 stays while the
        // counter is 130 (120 frames idle) and is destroyed in the call that finds it at 131.
        if (node->inUse.load() == 0 && frameCounter_ - node->lastFrame >= kIdleFrames) {
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
    ++frameCounter_;
}

uint64_t GpuResourcePool::fenceFrame(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    bool found = false;
    for (BufferNode* node = bufferList; node != nullptr; node = node->next) {
        if (node->lastFrame == frameCounter_) {
            // Added on top of the CPU holder's own count, so the holder may let go before or after
            // the GPU completes; the node is free only when both have.
            node->inUse.fetch_add(1);
            found = true;
        }
    }
    const uint64_t submission = nextSubmission++;
    // With no node to hold there is no pending entry, so this number reads as completed at once,
    // whatever the command buffer is still doing.
    if (!found) return submission;
    if (commandBuffer) {
        {
            std::lock_guard<std::mutex> guard(completion_->mutex);
            // The entry must exist before the signal is registered: commandBufferDone ignores a
            // submission it does not find here, and the holds would then stay for good.
            completion_->pending.push_back({submission, frameCounter_});
        }
        // The command buffer holds the shared completion record, never the pool. A command buffer dropped
        // unfinished ends the fence too: nothing will read the frame's buffers any more.
        commandBuffer->addCompletionSignal(completion_, submission);
    } else {
        // Takes bufferLock a second time on this thread, which the recursive mutex allows, and
        // removes the holds added above.
        onGpuCompleted(submission, frameCounter_);
    }
    return submission;
}

void GpuResourcePool::onGpuCompleted(uint64_t submission, uint64_t frame) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    for (BufferNode* node = bufferList; node != nullptr; node = node->next) {
        // Two fences may fall in one frame. With node A stamped 5, fence 5, node B stamped 6 and
        // fence 6, completion 5 releases only A, while completion 6 releases one hold on each. The
        // stamps cannot change in between, as acquireBuffer passes over held nodes.
        if (node->lastFrame == frame && node->submission <= submission) node->inUse.fetch_sub(1);
    }
}

bool GpuResourcePool::waitForSubmission(uint64_t submission, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> guard(completion_->mutex);
    // The condition is tested before sleeping, so a finished fence returns at once. The wait
    // releases the mutex, which markCompleted needs. After a timeout the fence stays pending and
    // can be waited for again.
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
    for (const BufferNode* node = bufferList; node != nullptr; node = node->next) ++n;
    return n;
}

RenderTargetKey renderTargetKeyOf(const ql3dFramebuffer& framebuffer) {
    const FramebufferDesc& desc = framebuffer.desc();
    // The field order must match the key built in acquireRenderTarget. Only the first colour
    // format counts, so framebuffers differing in further colour formats share a key.
    return {desc.width, desc.height, targetFormatsOf(desc).formats[0], depthStencilFormatOf(desc), desc.sampleCount};
}

void GpuResourcePool::releaseRenderTarget(const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    if (!framebuffer) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(cacheLock_);
    // freeKeys_ and freeTargets_ run in parallel: index i of both describes one framebuffer, so
    // they change together under cacheLock_.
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
            // The last entry fills the gap, so nothing is shifted: taking A from {A, B, C} leaves
            // {C, B}. Both vectors get the same move to stay in step.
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
    // Held across the acquisition, so that simultaneous first callers share one target. A null
    // result is not kept, and the next call asks the pool again.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!heldTarget_ && pool_ != nullptr) {
        heldTarget_ = pool_->acquireRenderTarget(key_[0], key_[1], key_[2], key_[3], key_[4]);
        targetAcquired_ = true;
    }
    return heldTarget_;
}

std::shared_ptr<GpuTexture> AttachmentSource::texture() const {
    // An explicit texture wins over the holder, and the holder is then never asked, so no pooled
    // target is taken for it.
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
