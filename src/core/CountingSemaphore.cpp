#include "core/CountingSemaphore.h"

#include <chrono>

namespace ql {

void CountingSemaphore::signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    signalled_.notify_one();
}

void CountingSemaphore::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    signalled_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool CountingSemaphore::waitFor(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!signalled_.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                             [this] { return count_ > 0; })) {
        return false;
    }
    --count_;
    return true;
}

uint64_t CountingSemaphore::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

std::function<void()> releaseSignalHandler(std::shared_ptr<CountingSemaphore> semaphore) {
    return [semaphore = std::move(semaphore)] {
        if (semaphore) semaphore->signal();
    };
}

} // namespace ql
