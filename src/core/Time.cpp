#include "core/Time.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace ql {

namespace {

// The host clock behind the ticks is CLOCK_MONOTONIC: it stands still while the device is suspended. The
// boot clock (CLOCK_BOOTTIME) keeps counting; the tick offset is the time the device slept, in ticks,
// brought up to date by resyncTickOffset when the application returns to the foreground, so that tick
// differences include the sleep.
int64_t timeReadMonotonicNanoseconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
        return 0;
    }
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t timeReadBootMicroseconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) {
        return 0;
    }
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Two readings taken one after the other differ by up to a few microseconds: a change of the sleep below
// this many nanoseconds is that jitter, not a sleep.
constexpr int64_t kTimeSleepJitterNanoseconds = 1000000;

std::atomic<int64_t> gTickOffset{0};
std::atomic<uint32_t> gTimebaseNumer{1};
std::atomic<uint32_t> gTimebaseDenom{1};
std::atomic<int64_t (*)()> gHostTickSource{&timeReadMonotonicNanoseconds};
std::atomic<int64_t (*)()> gBootMicrosSource{&timeReadBootMicroseconds};
// The boot clock and the host clock at initTickClock (main thread only).
int64_t gBootMicros0 = 0;
int64_t gHostTicks0 = 0;

int64_t readHostTicks() {
    return gHostTickSource.load(std::memory_order_relaxed)();
}

} // namespace

int64_t getTimeTicks() {
    return readHostTicks() + gTickOffset.load(std::memory_order_relaxed);
}

double elapsedMilliseconds(int64_t from, int64_t to) {
    const uint32_t numer = gTimebaseNumer.load(std::memory_order_relaxed);
    const uint32_t denom = gTimebaseDenom.load(std::memory_order_relaxed);
    if (denom == 0) {
        return 0.0;
    }
    // Signed difference (wrapping like the tick counter itself), widened so that the scaling cannot
    // overflow: an earlier `to` gives a negative value.
    const auto d = static_cast<int64_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from));
    const __int128 nanoseconds = static_cast<__int128>(d) * numer / denom;
    return static_cast<double>(nanoseconds) / 1000000.0;
}

float elapsedMillisecondsF(int64_t from, int64_t to) {
    return static_cast<float>(elapsedMilliseconds(from, to));
}

int64_t hostTicks() {
    return readHostTicks();
}

int64_t bootClockMicroseconds() {
    return gBootMicrosSource.load(std::memory_order_relaxed)();
}

void initTickClock() {
    // The host clock counts nanoseconds.
    setTickTimebase(TickTimebase{1, 1});
    gTickOffset.store(0, std::memory_order_relaxed);
    gBootMicros0 = bootClockMicroseconds();
    gHostTicks0 = readHostTicks();
}

void resyncTickOffset() {
    const int64_t bootMicros = bootClockMicroseconds();
    if (bootMicros == 0 || gBootMicros0 == 0) {
        // Without the boot clock there is nothing to measure the sleep by: the offset stays.
        return;
    }
    const uint32_t numer = gTimebaseNumer.load(std::memory_order_relaxed);
    const uint32_t denom = gTimebaseDenom.load(std::memory_order_relaxed);
    // Real nanoseconds since initTickClock, and the nanoseconds the host clock advanced meanwhile.
    const __int128 wall = static_cast<__int128>(bootMicros - gBootMicros0) * 1000;
    const __int128 host =
        denom == 0 ? 0 : static_cast<__int128>(readHostTicks() - gHostTicks0) * numer / denom;
    const __int128 sleep = numer == 0 ? 0 : (wall - host) * denom / numer;
    const int64_t current = gTickOffset.load(std::memory_order_relaxed);
    // The sleep only grows: a smaller value, or one within the readings' jitter, keeps the offset, so
    // that ticks never run backwards.
    if (sleep - current >= kTimeSleepJitterNanoseconds && sleep <= INT64_MAX) {
        gTickOffset.store(static_cast<int64_t>(sleep), std::memory_order_relaxed);
    }
}

void setTickClockSources(int64_t (*hostTickSource)(), int64_t (*bootMicrosSource)()) {
    gHostTickSource.store(hostTickSource != nullptr ? hostTickSource : &timeReadMonotonicNanoseconds,
                          std::memory_order_relaxed);
    gBootMicrosSource.store(bootMicrosSource != nullptr ? bootMicrosSource : &timeReadBootMicroseconds,
                            std::memory_order_relaxed);
}

TickTimebase tickTimebase() {
    return TickTimebase{gTimebaseNumer.load(std::memory_order_relaxed), gTimebaseDenom.load(std::memory_order_relaxed)};
}

void setTickTimebase(TickTimebase timebase) {
    gTimebaseNumer.store(timebase.numer, std::memory_order_relaxed);
    gTimebaseDenom.store(timebase.denom, std::memory_order_relaxed);
}

int64_t tickOffset() {
    return gTickOffset.load(std::memory_order_relaxed);
}

} // namespace ql
