#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "render/device/GpuResource.h"

// The frame's GPU resource pool. Render targets: framebuffers given back at the end of a frame wait here,
// keyed by size and formats, until a later request of the same key takes them again. Buffers: a list of
// nodes, newest first, each holding one whole CPU-visible GPU buffer. A node is handed out at most once per
// frame; the frame code fences each frame on its command buffer, and the node comes back only in a later
// frame once its holder gave it up and that command buffer has completed. Nodes idle for 121 frames are
// destroyed. Buffer requests may come from any thread.

namespace ql {

class CommandBuffer;
class GpuBuffer;
class UploadBufferPool;
class ql3dContext;

// One pooled GPU buffer. `inUse` counts its holds: 1 for the CPU holder that acquired it, 1 per fence of
// pending GPU work; the node is free at 0. The stamps and the link are guarded by the pool's `bufferLock`.
struct BufferNode {
    uint64_t submission = 0; // the pool's next submission when last handed out
    std::atomic<int> inUse{0};
    uint64_t lastFrame = 0;  // the pool's frame when last handed out
    std::shared_ptr<GpuBuffer> buffer;
    BufferNode* next = nullptr;
};

// {width, height, colour format, depth-stencil format, sample count}
using RenderTargetKey = std::array<uint32_t, 5>;
RenderTargetKey renderTargetKeyOf(const ql3dFramebuffer& framebuffer);

class GpuResourcePool {
public:
    // Nodes idle (free, not handed out) for this many frames are destroyed at the start of a frame.
    static constexpr uint64_t kIdleFrames = 121;

    explicit GpuResourcePool(std::weak_ptr<ql3dContext> device);
    // Waits for the nodes' holds to end (bounded: a command buffer that never completes would keep it
    // waiting for good), then frees every node and the render-target cache.
    ~GpuResourcePool();
    GpuResourcePool(const GpuResourcePool&) = delete;
    GpuResourcePool& operator=(const GpuResourcePool&) = delete;

    // A node with `inUse` 1 whose buffer has at least `size` bytes for `usage`, not handed out before in this
    // frame; the holder gives it back by decrementing `inUse`. Null (reported) when the device is gone or
    // gives no buffer, or the size is over 1 GiB.
    BufferNode* acquireBuffer(uint64_t size, uint32_t usage);
    // Starts a frame (the graph calls it before the frame's passes): destroys long-idle nodes.
    void beginFrame();
    // Ends the frame's buffer use: every node handed out in this frame is held until the command buffer
    // completes, which then reports the frame's submission number (without a command buffer at once).
    // Returns that number.
    uint64_t fenceFrame(const std::shared_ptr<CommandBuffer>& commandBuffer);
    // Completion of a fenced frame (any thread): drops the fence's hold on the frame's nodes.
    void onGpuCompleted(uint64_t submission, uint64_t frame);
    // Waits, at most `bound`, until the fence `submission` completed; false (reported) when it did not.
    bool waitForSubmission(uint64_t submission, std::chrono::milliseconds bound);
    // True once the fence's command buffer completed (a fence without one completes at once). A command
    // buffer dropped unfinished ends its fence as well.
    bool submissionCompleted(uint64_t submission) const;
    uint64_t frameCounter();
    // Nodes in the list.
    size_t bufferBlockCount();

    // Gives a framebuffer back for reuse.
    void releaseRenderTarget(const std::shared_ptr<ql3dFramebuffer>& framebuffer);
    // The first pooled framebuffer of the key (taken out of the pool, the last entry filling its place),
    // else a new render target from the device (storage 2, flags 1); null when the device is gone.
    std::shared_ptr<ql3dFramebuffer> acquireRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                         uint32_t depthStencilFormat, uint32_t sampleCount);
    size_t pooledTargetCount();
    std::vector<RenderTargetKey> pooledKeys();

private:
    struct Completion;
    std::recursive_mutex bufferLock;
    uint64_t frameCounter_ = 1;
    BufferNode* bufferList = nullptr;
    uint64_t nextSubmission = 1;
    std::shared_ptr<Completion> completion_;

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
