/*
 * Gathers frame statistics from several sources. accountCommandBuffer adds a command buffer's
 * counters through addCounter into the bank that bank_ selects, and a presenting one flips bank_,
 * so lastFrameCounter then reads the bank just filled. The byte totals are not tied to the banks
 * and run on across frames. Counters and totals are atomics, while the present ring and the GPU
 * time ring have a mutex each.
 */
#include "render/device/FrameStatistics.h"

namespace ql {

void FrameStatistics::addCounter(FrameCounter counter, uint64_t value) {
    const uint32_t bank = bank_.load(std::memory_order_acquire) & 1;
    counters_[bank][static_cast<int>(counter)].fetch_add(value, std::memory_order_relaxed);
}

uint64_t FrameStatistics::counter(FrameCounter counter) const {
    const uint32_t bank = bank_.load(std::memory_order_acquire) & 1;
    return counters_[bank][static_cast<int>(counter)].load(std::memory_order_relaxed);
}

uint64_t FrameStatistics::lastFrameCounter(FrameCounter counter) const {
    const uint32_t bank = (bank_.load(std::memory_order_acquire) & 1) ^ 1;
    return counters_[bank][static_cast<int>(counter)].load(std::memory_order_relaxed);
}

void FrameStatistics::accountCommandBuffer(const std::array<uint64_t, kFrameCounterCount>& counters, bool presentsFrame) {
    for (int i = 0; i < kFrameCounterCount; ++i) {
        addCounter(static_cast<FrameCounter>(i), counters[i]);
    }
    if (presentsFrame) {
        // fetch_xor returns the old value, so the second xor gives the bank now current: old 0
        // gives 1, old 1 gives 0.
        const uint32_t next = (bank_.fetch_xor(1, std::memory_order_acq_rel) ^ 1) & 1;
        for (auto& value : counters_[next]) {
            value.store(0, std::memory_order_relaxed);
        }
    }
}

void FrameStatistics::addTotal(FrameTotal total, int64_t delta) {
    // A negative delta becomes its two's complement, and the wrapping unsigned add then subtracts:
    // 500 plus -100 gives 400.
    totals_[static_cast<int>(total)].fetch_add(static_cast<uint64_t>(delta), std::memory_order_relaxed);
}

uint64_t FrameStatistics::total(FrameTotal total) const {
    return totals_[static_cast<int>(total)].load(std::memory_order_relaxed);
}

void FrameStatistics::recordPresentInterval(float seconds) {
    std::lock_guard<std::mutex> lock(presentMutex_);
    presentRing_[presentWrite_] = seconds;
    presentWrite_ = (presentWrite_ + 1) % kPresentRingSize;
    // Equal positions mean an empty ring, so one slot stays unused. The 601st record fills slot
    // 600 and wraps the write position to 0; the read position moves to 1, which drops the oldest
    // interval and leaves 600.
    if (presentWrite_ == presentRead_) {
        presentRead_ = (presentWrite_ + 1) % kPresentRingSize;
    }
}

int FrameStatistics::presentIntervals(float* out, int capacity) const {
    std::lock_guard<std::mutex> lock(presentMutex_);
    int n = 0;
    // With a capacity below the stored count, the oldest intervals are copied and the newest left
    // out.
    for (int i = presentRead_; i != presentWrite_ && n < capacity; i = (i + 1) % kPresentRingSize) {
        out[n++] = presentRing_[i];
    }
    return n;
}

void FrameStatistics::recordGpuTime(uint64_t frame, float seconds) {
    std::lock_guard<std::mutex> lock(gpuMutex_);
    if (frame < lastGpuFrame_) {
        return;
    }
    // Several times reported for one frame add up in its slot; a time for an earlier frame was
    // dropped above.
    if (frame == lastGpuFrame_) {
        gpuRing_[frame % kGpuTimeRingSize] += seconds;
        return;
    }
    lastGpuFrame_ = frame;
    gpuRing_[frame % kGpuTimeRingSize] = seconds;
}

int FrameStatistics::recentGpuTimes(float* out, int count) const {
    std::lock_guard<std::mutex> lock(gpuMutex_);
    if (lastGpuFrame_ == 0 || count <= 0 || out == nullptr) {
        return 0;
    }
    int n = 0;
    for (; n < count && n < kGpuTimeRingSize; ++n) {
        // Frames L-1, L-2, ...: an unsigned wrap below frame 0 stays inside the ring.
        out[n] = gpuRing_[(lastGpuFrame_ - 1 - static_cast<uint64_t>(n)) % kGpuTimeRingSize];
    }
    return n;
}

} // namespace ql
