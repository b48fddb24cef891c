#pragma once

#include <cstdint>

// The engine clock across device sleep. Ticks (core/Time.h) come from the host clock, which stands still
// while the machine is suspended; start notes the boot clock and the host clock, and update, run by the
// will-enter-foreground notification that start observes, sets the tick offset to the time slept, so that
// time measured across a suspension is real elapsed time. Elapsed readings never run backwards.
// Main thread only.

namespace ql {

class SleepAwareClock {
public:
    // Once, at start-up; observes the will-enter-foreground notification (once per process).
    static void start();
    // When the application returns to the foreground.
    static void update();
    // Ticks at start.
    static int64_t processStart();
    // Seconds since start; never smaller than the value returned before.
    static double secondsSinceStart();
};

// Microseconds since the system booted (the boot clock); 0 when it cannot be read.
int64_t bootMicroseconds();

} // namespace ql
