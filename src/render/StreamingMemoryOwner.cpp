/*
 * Gives out one newly allocated block per request and tracks how many the device still holds. The
 * count rises just before a block is wrapped and falls when a release signal is collected from the
 * semaphore, so the counters are changed only by the streaming calls, not by the thread that
 * releases a block. A request collects signals first, then waits or goes over budget if it must,
 * and only then allocates, fills and wraps.
 */
#include "render/StreamingMemoryOwner.h"

#include <algorithm>
#include <new>

#include "core/CountingSemaphore.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "core/String.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {
constexpr uint32_t kSharedStorage = 0;
} // namespace

StreamingMemoryOwner::StreamingMemoryOwner(std::shared_ptr<ql3dContext> device, size_t blocksInFlight,
                                           int64_t waitMilliseconds)
    : device_(std::move(device)),
      semaphore_(std::make_shared<CountingSemaphore>()),
      budget_(std::max<size_t>(blocksInFlight, 1)),
      waitMilliseconds_(std::max<int64_t>(waitMilliseconds, 0)) {}

// Blocks still held by the device free themselves when it lets go; their signals land on the semaphore,
// which they keep alive.
StreamingMemoryOwner::~StreamingMemoryOwner() = default;

// A wait of 0 only polls, so this collects the signals already raised and does not block.
void StreamingMemoryOwner::takeBackReleased() {
    while (inFlight_ > 0 && semaphore_->waitFor(0)) {
        --inFlight_;
        ++released_;
    }
}

size_t StreamingMemoryOwner::blocksInFlight() {
    takeBackReleased();
    return inFlight_;
}

std::shared_ptr<GpuBuffer> StreamingMemoryOwner::stream(size_t length, uint32_t usage, CommandBuffer* commands,
                                                        const std::function<void(uint8_t*)>& fill) {
    if (!device_) return nullptr;
    if (length == 0 || length > kMaxBlockBytes) {
        reportError(String::format("StreamingMemoryOwner: a block of %llu bytes is refused",
                                   static_cast<unsigned long long>(length)).c_str(), false);
        return nullptr;
    }
    takeBackReleased();
    // Going through the weak pointer keeps a new command buffer that reuses a dead one's address
    // from passing as the same one.
    const bool sameCommands = commands != nullptr && lastCommands_.lock().get() == commands;
    if (!sameCommands) blocksOfLastCommands_ = 0;
    if (inFlight_ >= budget_) {
        // Blocks of the command buffer being recorded are released only after it is committed: waiting
        // for them would only time out.
        if (inFlight_ > blocksOfLastCommands_) {
            ++waits_;
            // One wait collects one signal. With 5 blocks held on a budget of 3 it leaves 4, so
            // the call still counts as an overrun.
            if (semaphore_->waitFor(waitMilliseconds_)) {
                --inFlight_;
                ++released_;
            }
        }
        if (inFlight_ >= budget_) {
            ++overruns_;
            if (!overrunReported_) {
                overrunReported_ = true;
                debugLog(String::format("StreamingMemoryOwner: %llu blocks held by the device; streaming goes on "
                                        "over the budget of %llu",
                                        static_cast<unsigned long long>(inFlight_),
                                        static_cast<unsigned long long>(budget_)));
            }
        }
    }
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[length]);
    if (!memory) {
        reportError(String::format("StreamingMemoryOwner: no memory for %llu bytes",
                                   static_cast<unsigned long long>(length)).c_str(), false);
        return nullptr;
    }
    fill(memory.get());
    // From here the block counts as in flight: however it goes (wrapped, copied or refused), its release
    // signals once.
    ++inFlight_;
    ++streamed_;
    std::shared_ptr<GpuBuffer> buffer;
    {
        // The scope drops the local hold on the block before the result is checked, so this
        // function does not prolong its life.
        MappedBuffer block = MappedBuffer::withReleaseSignal(std::move(memory), length, semaphore_);
        buffer = device_->wrapBuffer(block, kSharedStorage, usage);
    }
    if (!buffer) {
        reportError("StreamingMemoryOwner: the device could not wrap a streaming block", false);
        return nullptr;
    }
    if (commands != nullptr) {
        // The handler's own reference keeps the buffer alive until completion even if the caller
        // drops the returned one; the reset gives it up then, not when the handler object is
        // destroyed.
        commands->addCompletedHandler([held = buffer]() mutable { held.reset(); });
        if (!sameCommands) lastCommands_ = commands->weak_from_this();
        ++blocksOfLastCommands_;
    }
    return buffer;
}

} // namespace ql
