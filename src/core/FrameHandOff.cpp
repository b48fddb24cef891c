#include "core/FrameHandOff.h"

namespace ql {

bool FrameHandOff::yieldToFrame(bool* alreadyParked) {
    if (released()) {
        return false;
    }
    const bool wasParked = parked_.exchange(true, std::memory_order_acq_rel);
    if (alreadyParked != nullptr) {
        *alreadyParked = wasParked;
    }
    yield_.signal();
    resume_.wait();
    return !released();
}

bool FrameHandOff::resumeFromFrame() {
    bool expected = true;
    if (released() || !parked_.compare_exchange_strong(expected, false, std::memory_order_acq_rel)) {
        return false;
    }
    resume_.signal();
    // The worker signalled when it parked: this takes that signal (and waits only if it has not yet).
    yield_.wait();
    return true;
}

void FrameHandOff::release() {
    released_.store(true, std::memory_order_release);
    // One extra signal lets a worker parked now (or about to wait) go; later yields return at once.
    resume_.signal();
}

} // namespace ql
