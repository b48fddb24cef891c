#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Per-frame counters of a render device in two banks (one collects the current frame, the other holds the
// last complete one), running byte totals, the ring of intervals between presented frames and the ring
// of GPU times per frame. Safe from any thread.

namespace ql {

enum class FrameCounter : int {
    kTextureUploadBytes = 0,
    kBufferUploadBytes = 1,
    kTextureCreatedBytes = 2,
    kBufferCreatedBytes = 3,
    kPassLoadBytes = 4,
    kPassStoreBytes = 5,
    kRenderPasses = 6,
    kPrimitives = 7,
    kDrawCalls = 8,
    kPipelineBinds = 9,
    kDepthStencilBinds = 10,
    kCommandBuffersCommitted = 11,
    kEncoders = 12,
};
constexpr int kFrameCounterCount = 13;

enum class FrameTotal : int { kTextureBytes = 0, kBufferBytes = 1, kOtherBytes = 2, kTransientPoolBytes = 3 };
constexpr int kFrameTotalCount = 4;

class FrameStatistics {
public:
    static constexpr int kPresentRingSize = 601;
    static constexpr int kGpuTimeRingSize = 5;

    void addCounter(FrameCounter counter, uint64_t value);
    // The counter in the current bank.
    uint64_t counter(FrameCounter counter) const;
    // The counter of the last complete frame (the other bank).
    uint64_t lastFrameCounter(FrameCounter counter) const;
    // Adds a command buffer's counters to the current bank; a presenting one then flips the bank and zeroes
    // the new current bank.
    void accountCommandBuffer(const std::array<uint64_t, kFrameCounterCount>& counters, bool presentsFrame);

    void addTotal(FrameTotal total, int64_t delta);
    uint64_t total(FrameTotal total) const;

    void recordPresentInterval(float seconds);
    // The recorded intervals, oldest first (at most 600); returns how many were copied.
    int presentIntervals(float* out, int capacity) const;

    void recordGpuTime(uint64_t frame, float seconds);
    // GPU times of frames L-1, L-2, ... (L the last frame recorded); returns how many were copied.
    int recentGpuTimes(float* out, int count) const;

private:
    std::atomic<uint32_t> bank_{0};
    std::array<std::array<std::atomic<uint64_t>, kFrameCounterCount>, 2> counters_{};
    std::array<std::atomic<uint64_t>, kFrameTotalCount> totals_{};
    mutable std::mutex presentMutex_;
    std::array<float, kPresentRingSize> presentRing_{};
    int presentRead_ = 0;
    int presentWrite_ = 0;
    mutable std::mutex gpuMutex_;
    std::array<float, kGpuTimeRingSize> gpuRing_{};
    uint64_t lastGpuFrame_ = 0;
};

} // namespace ql
