#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// A count of signals that a waiter takes one at a time: memory handed to the GPU signals when it is finally
// released (see MappedBuffer::withReleaseSignal), and its owner waits for a signal before reusing a block.
// Signals may come from any thread.

namespace ql {

class CountingSemaphore {
public:
    // Adds 1 to the count and wakes one waiter.
    void signal();
    // Takes one signal, waiting for it.
    void wait();
    // Takes one signal, waiting at most `milliseconds`; false when none came in time.
    bool waitFor(int64_t milliseconds);
    uint64_t count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable signalled_;
    uint64_t count_ = 0;
};

// The release signal as a callable that keeps the semaphore alive (for CommandBuffer::addCompletedHandler).
std::function<void()> releaseSignalHandler(std::shared_ptr<CountingSemaphore> semaphore);

} // namespace ql
