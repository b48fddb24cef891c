#include "core/Time.h"

#include <atomic>
#include <ctime>

namespace ql {

namespace {

// The clock behind the ticks is CLOCK_BOOTTIME: monotonic, in nanoseconds, and, unlike CLOCK_MONOTONIC,
// it keeps counting while the device is suspended. Tick differences therefore already include the time
// the device slept, which is what the offset exists for on clocks that stop during sleep; with this clock
// the offset stays 0 and resyncTickOffset has nothing to correct.
constexpr clockid_t kTickClock = CLOCK_BOOTTIME;

std::atomic<int64_t> gTickOffset{0};
std::atomic<uint32_t> gTimebaseNumer{1};
std::atomic<uint32_t> gTimebaseDenom{1};

int64_t readHostTicks() {
    timespec ts{};
    clock_gettime(kTickClock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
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

void initTickClock() {
    // The boot clock counts nanoseconds.
    setTickTimebase(TickTimebase{1, 1});
    gTickOffset.store(0, std::memory_order_relaxed);
}

void resyncTickOffset() {
    // The boot clock includes suspended time (see kTickClock), so the offset stays 0.
    gTickOffset.store(0, std::memory_order_relaxed);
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
