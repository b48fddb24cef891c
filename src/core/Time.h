#pragma once

#include <cstdint>

// The monotonic tick clock. Ticks are nanoseconds of the host's boot clock plus a process-wide offset;
// the timebase pair converts ticks to nanoseconds (ns = ticks * numer / denom). getTimeTicks and the
// conversions may be called from any thread; initTickClock, resyncTickOffset and setTickTimebase are
// called by the application core on the main thread.

namespace ql {

struct TickTimebase {
    uint32_t numer = 1;
    uint32_t denom = 1;
};

// The host clock's reading plus the tick offset.
int64_t getTimeTicks();

// Milliseconds from `from` to `to`: negative when `to` is earlier.
double elapsedMilliseconds(int64_t from, int64_t to);
// The same value computed in double, then narrowed.
float elapsedMillisecondsF(int64_t from, int64_t to);

// At start-up: sets the timebase of the host clock and the tick offset to 0.
void initTickClock();
// When the application is about to return to the foreground: brings the offset up to date so that tick
// differences include the time the device slept.
void resyncTickOffset();

TickTimebase tickTimebase();
void setTickTimebase(TickTimebase timebase);
int64_t tickOffset();

} // namespace ql
