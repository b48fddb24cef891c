#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "render/device/FrameStatistics.h"
#include "render/device/GpuResource.h"

// Command queues and command buffers: a command buffer hands out the encoders of one stretch of work, is
// enqueued and committed, may present a framebuffer, and runs its completion handlers and signals its
// waiters once the work has completed. Every live command buffer holds one of its device's 64 slots.

namespace ql {

// The statistics a command buffer collects while it records, one per FrameCounter; added to the device's
// frame statistics when it is committed.
using CommandCounters = std::array<uint64_t, kFrameCounterCount>;

class ql3dContext;
class ql3dRenderEncoder;
class BlitEncoder;

// A counting semaphore signalled by command buffer completion (the shell's frames-in-flight gate).
struct CommandWaiter {
    std::mutex mutex;
    std::condition_variable signal;
    int count = 0;

    void post();
    // Waits until the count is positive and takes one; false when timeoutMilliseconds passed first
    // (a negative timeout waits without bound).
    bool wait(int timeoutMilliseconds = -1);
};

// Told once that a command buffer's work completed, or that the buffer was dropped before it did (nothing
// will read what the work used any more either way). Kept by the command buffer until then.
class CompletionSignal {
public:
    virtual ~CompletionSignal() = default;
    virtual void commandBufferDone(uint64_t token) = 0;
};

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    // Takes one of the device's slots, waiting (yielding) while all 64 are taken.
    explicit CommandBuffer(const std::shared_ptr<ql3dContext>& device);
    // Resets: handlers dropped unrun, waiters and tracked objects released, slot given back.
    virtual ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    virtual std::shared_ptr<BlitEncoder> blitEncoder() = 0;
    // Empty on failure.
    virtual std::shared_ptr<ql3dRenderEncoder> renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                             const std::shared_ptr<ql3dFramebuffer>& framebuffer) = 0;
    virtual void enqueue() = 0;
    virtual void commit() = 0;
    // Marks the command buffer as presenting a frame.
    virtual void presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer);
    virtual void waitUntilCompleted() = 0;
    virtual void addCompletedHandler(std::function<void()> handler);
    // Signals `token` in order with the completion handlers, or when the buffer is reset before completion;
    // allocates nothing once the buffer has held as many entries before.
    void addCompletionSignal(std::shared_ptr<CompletionSignal> signal, uint64_t token);
    // Runs every completion handler in order, then signals every waiter once.
    virtual void complete();
    virtual std::shared_ptr<ql3dContext> device() const { return device_.lock(); }

    void addWaiter(const std::shared_ptr<CommandWaiter>& waiter);
    // Keeps the object alive until the command buffer is reset; once per object.
    void trackResource(const std::shared_ptr<GpuResource>& object);
    // Counts the commit into the device's frame statistics (flipping the bank after a presenting commit).
    void accountCommit();

    uint32_t slot() const { return slot_; }
    bool presentsFrame() const { return presentsFrame_; }
    void addCounter(FrameCounter counter, uint64_t value) { counters_[static_cast<int>(counter)] += value; }
    uint64_t counter(FrameCounter counter) const { return counters_[static_cast<int>(counter)]; }
    const CommandCounters& counters() const { return counters_; }

protected:
    void reset();
    // After reset: takes a slot of the device again, as a new command buffer does.
    void restart();

private:
    struct Completion {
        std::function<void()> handler;
        std::shared_ptr<CompletionSignal> signal;
        uint64_t token = 0;
    };
    std::weak_ptr<ql3dContext> device_;
    std::mutex lock_;
    std::vector<Completion> handlers_;
    std::mutex waiterLock_;
    std::vector<std::shared_ptr<CommandWaiter>> waiters_;
    // The lists being run by complete(), swapped with the live ones so that both keep their capacity.
    std::vector<Completion> runningHandlers_;
    std::vector<std::shared_ptr<CommandWaiter>> runningWaiters_;
    bool completing_ = false;
    std::array<std::vector<std::shared_ptr<GpuResource>>, kGpuResourceKindCount> tracked_;
    uint32_t slot_ = 0;
    bool holdsSlot_ = false;
    bool presentsFrame_ = false;
    CommandCounters counters_{};
};

class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    virtual std::shared_ptr<CommandBuffer> commandBuffer() = 0;
    // Empty when the device is gone (or, for the null queue, always).
    virtual std::shared_ptr<ql3dContext> device() const = 0;
};

// Brackets a stretch of work for a GPU capture tool.
class CaptureScope {
public:
    virtual ~CaptureScope() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
};

} // namespace ql
