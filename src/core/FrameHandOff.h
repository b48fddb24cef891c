#pragma once

#include <atomic>

#include "core/CountingSemaphore.h"

// The hand-off between a worker thread that may advance one step per frame and the frame loop that lets it:
// the worker parks (yieldToFrame) until the frame side releases it (resumeFromFrame, once per frame). The
// frame side never waits for the worker's own work: a worker that is busy (not parked) is left alone, and
// releasing a parked worker waits only for the short window between its parking and its signal.
// yieldToFrame is called by the worker thread only, resumeFromFrame by the frame thread only.

namespace ql {

class FrameHandOff {
public:
    // Worker: parks until released; at once after release() (false then). True when a frame released it.
    // `alreadyParked` is set when the worker was still marked parked (a programming slip the caller traces).
    bool yieldToFrame(bool* alreadyParked = nullptr);
    // Frame side: releases the parked worker; false when it was busy.
    bool resumeFromFrame();
    // Lets the worker go for good: a parked worker is released and later yields return at once.
    void release();
    bool released() const { return released_.load(std::memory_order_acquire); }
    bool parked() const { return parked_.load(std::memory_order_acquire); }

private:
    CountingSemaphore resume_;
    CountingSemaphore yield_;
    std::atomic<bool> parked_{false};
    std::atomic<bool> released_{false};
};

} // namespace ql
