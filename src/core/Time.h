#pragma once

#include <cstdint>

// The monotonic tick clock. Ticks are nanoseconds of the host clock (which stands still while the device
// sleeps) plus a process-wide offset, the time the device slept;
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

// The host clock's reading without the offset.
int64_t hostTicks();
// Microseconds since the system booted, counting sleep; 0 when the boot time cannot be read.
int64_t bootClockMicroseconds();

// At start-up: sets the timebase of the host clock and the tick offset to 0, and notes the boot clock and
// the host clock of this moment.
void initTickClock();
// When the application is about to return to the foreground: the offset becomes the time the device slept
// since initTickClock, (boot clock advance - host clock advance) in ticks, so that tick differences include
// it. The offset only grows; a change within a millisecond is reading jitter and leaves it.
void resyncTickOffset();
// Replaces the host clock and the boot clock readers (a clock a test steps); null restores the system's.
void setTickClockSources(int64_t (*hostTickSource)(), int64_t (*bootMicrosSource)());

TickTimebase tickTimebase();
void setTickTimebase(TickTimebase timebase);
int64_t tickOffset();

} // namespace ql
