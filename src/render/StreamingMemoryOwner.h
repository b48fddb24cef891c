#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Streaming memory for drawing whose bytes change with every pass (vertices and uniform blocks of
// offscreen drawing): each block is fresh host memory handed to a MappedBuffer with a release signal and
// wrapped for the device without a copy where the device can (Metal); the command buffer that reads it
// holds the wrapper until it has completed. When the device finally lets go of the block (the last holder
// drops it) its memory is freed and the owner's semaphore is signalled; the owner takes those signals back
// before it streams another block, so no more than a few blocks are held by the device at a time and no
// block is ever written while the device may still read it. Streaming is main-thread work; the signals
// come from any thread.

namespace ql {

class CommandBuffer;
class CountingSemaphore;
class GpuBuffer;
class ql3dContext;

class StreamingMemoryOwner {
public:
    static constexpr size_t kDefaultBlocksInFlight = 3;
    static constexpr int64_t kDefaultWaitMilliseconds = 1000;
    static constexpr uint64_t kMaxBlockBytes = uint64_t{64} << 20;

    // `blocksInFlight` (at least 1) blocks may be held by the device before streaming waits for one to be
    // released, at most `waitMilliseconds` (then it goes on over the budget and reports it once).
    explicit StreamingMemoryOwner(std::shared_ptr<ql3dContext> device, size_t blocksInFlight = kDefaultBlocksInFlight,
                                  int64_t waitMilliseconds = kDefaultWaitMilliseconds);
    ~StreamingMemoryOwner();
    StreamingMemoryOwner(const StreamingMemoryOwner&) = delete;
    StreamingMemoryOwner& operator=(const StreamingMemoryOwner&) = delete;

    // A block of `length` bytes that `fill` writes, wrapped as a shared-storage GPU buffer of `usage` that
    // `commands` (when given) keeps until it has completed. Before a new block is made, released blocks are
    // taken back; when the budget is still full and some held block belongs to other command buffers than
    // `commands` (whose own blocks cannot be released before it is committed), it waits for a release.
    // Null (reported) for a length of 0 or over kMaxBlockBytes, memory that cannot be had, or a device
    // that cannot wrap it; the block is then released at once.
    std::shared_ptr<GpuBuffer> stream(size_t length, uint32_t usage, CommandBuffer* commands,
                                      const std::function<void(uint8_t*)>& fill);

    // Blocks streamed and not yet released (released ones taken back first).
    size_t blocksInFlight();
    size_t budget() const { return budget_; }
    uint64_t blocksStreamed() const { return streamed_; }
    // Release signals taken back so far.
    uint64_t blocksReleased() const { return released_; }
    // Streams that had to wait for a release, and those that went over the budget instead.
    uint64_t waits() const { return waits_; }
    uint64_t overruns() const { return overruns_; }
    const std::shared_ptr<CountingSemaphore>& releaseSemaphore() const { return semaphore_; }

private:
    void takeBackReleased();

    std::shared_ptr<ql3dContext> device_;
    std::shared_ptr<CountingSemaphore> semaphore_;
    size_t budget_;
    int64_t waitMilliseconds_;
    size_t inFlight_ = 0;
    std::weak_ptr<CommandBuffer> lastCommands_; // the command buffer the latest blocks went to
    size_t blocksOfLastCommands_ = 0;
    uint64_t streamed_ = 0;
    uint64_t released_ = 0;
    uint64_t waits_ = 0;
    uint64_t overruns_ = 0;
    bool overrunReported_ = false;
};

} // namespace ql
