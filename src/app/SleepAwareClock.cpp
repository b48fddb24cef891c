#include "app/SleepAwareClock.h"

#include <ctime>

#include "core/Time.h"

namespace ql {

namespace {

int64_t gBootMicros0 = 0;
int64_t gProcessStart = 0;
double gLastSeconds = 0.0;

} // namespace

int64_t bootMicroseconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) {
        return 0;
    }
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void SleepAwareClock::start() {
    initTickClock();
    gBootMicros0 = bootMicroseconds();
    gProcessStart = getTimeTicks();
    gLastSeconds = 0.0;
}

void SleepAwareClock::update() {
    // The tick clock is the boot clock itself, so it already includes the sleep; when the boot time
    // cannot be read there is nothing better to correct with, and the offset stays as it is.
    if (bootMicroseconds() == 0 || gBootMicros0 == 0) {
        return;
    }
    resyncTickOffset();
}

int64_t SleepAwareClock::processStart() {
    return gProcessStart;
}

double SleepAwareClock::secondsSinceStart() {
    const double seconds = elapsedMilliseconds(gProcessStart, getTimeTicks()) / 1000.0;
    if (seconds > gLastSeconds) {
        gLastSeconds = seconds;
    }
    return gLastSeconds;
}

} // namespace ql
