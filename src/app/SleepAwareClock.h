#pragma once

#include <cstdint>

// The engine clock across device sleep. Ticks (core/Time.h) come from the boot clock, which keeps
// counting while the machine is suspended, so time measured across a suspension is real elapsed time;
// start and update keep the tick offset in step with it, and elapsed readings never run backwards.
// Main thread only.

namespace ql {

class SleepAwareClock {
public:
    // Once, at start-up.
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
