#include "core/CpuStopwatch.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace ql {

namespace {

constexpr uint64_t kCpuTicksPerSecond = 1'000'000;
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;

struct CpuClockState {
    std::atomic<uint64_t> ticksPerSecond{0};
    std::atomic<double> secondsPerTick{0};
    std::atomic<CpuTick> baseTick{0};
    std::once_flag once;
};

CpuClockState& cpuClockState() {
    static CpuClockState state;
    return state;
}

} // namespace

CpuTick readCpuClock() {
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) {
        return 0;
    }
    return static_cast<CpuTick>(now.tv_sec) * kCpuTicksPerSecond + static_cast<CpuTick>(now.tv_nsec) / 1000;
}

void initCpuClock() {
    CpuClockState& state = cpuClockState();
    if (state.secondsPerTick.load(std::memory_order_acquire) != 0) {
        return;
    }
    std::call_once(state.once, [&state] {
        state.baseTick.store(readCpuClock(), std::memory_order_relaxed);
        state.ticksPerSecond.store(kCpuTicksPerSecond, std::memory_order_relaxed);
        state.secondsPerTick.store(static_cast<double>(0.000001f), std::memory_order_release);
    });
}

CpuTick getCpuClockBase() {
    initCpuClock();
    return cpuClockState().baseTick.load(std::memory_order_relaxed);
}

CpuClockSettings getCpuClockSettings() {
    const CpuClockState& state = cpuClockState();
    CpuClockSettings settings;
    settings.secondsPerTick = state.secondsPerTick.load(std::memory_order_acquire);
    settings.ticksPerSecond = state.ticksPerSecond.load(std::memory_order_relaxed);
    settings.baseTick = state.baseTick.load(std::memory_order_relaxed);
    return settings;
}

CpuStopwatch::CpuStopwatch() {
    initCpuClock();
}

CpuStopwatch::CpuStopwatch(CpuTick startTick) : startTick_(startTick), started_(true) {
    initCpuClock();
}

CpuStopwatch& CpuStopwatch::start(CpuTick tick) {
    startTick_ = tick;
    started_ = true;
    stopped_ = false;
    return *this;
}

void CpuStopwatch::startNow() {
    start(readCpuClock());
}

void CpuStopwatch::stop() {
    stopTick_ = readCpuClock();
    stopped_ = true;
}

uint64_t CpuStopwatch::elapsedMicroseconds() const {
    if (!started_) {
        return 0;
    }
    const CpuTick end = stopped_ ? stopTick_ : readCpuClock();
    const uint64_t ticks = end - startTick_;
    const uint64_t rate = cpuClockState().ticksPerSecond.load(std::memory_order_acquire);
    if (rate == 0) {
        return 0;
    }
    // 128-bit intermediate: the product cannot wrap, so at a rate of 1,000,000 the result is the ticks.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(ticks) * kMicrosecondsPerSecond + rate / 2;
    return static_cast<uint64_t>(scaled / rate);
}

} // namespace ql

namespace ql {

double ticksToSeconds(CpuTick ticks) {
    initCpuClock();
    return static_cast<double>(ticks) * cpuClockState().secondsPerTick.load(std::memory_order_acquire);
}

double CpuStopwatch::elapsedSeconds() const {
    if (!started_) {
        return 0.0;
    }
    const CpuTick end = stopped_ ? stopTick_ : readCpuClock();
    if (end < startTick_) {
        return 0.0; // a start later than the end: no time, not a wrapped span
    }
    return static_cast<double>(end - startTick_) * cpuClockState().secondsPerTick.load(std::memory_order_acquire);
}

} // namespace ql
