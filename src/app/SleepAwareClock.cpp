#include "app/SleepAwareClock.h"

#include "app/ForegroundNotice.h"
#include "core/Time.h"

namespace ql {

namespace {

int64_t gProcessStart = 0;
double gLastSeconds = 0.0;
bool gForegroundObserverAdded = false;

} // namespace

int64_t bootMicroseconds() {
    return bootClockMicroseconds();
}

void SleepAwareClock::start() {
    // The timebase, no sleep yet, and the boot and host clocks of this moment.
    initTickClock();
    if (!gForegroundObserverAdded) {
        gForegroundObserverAdded = true;
        addWillEnterForegroundObserver([] { SleepAwareClock::update(); });
    }
    gProcessStart = getTimeTicks();
    gLastSeconds = 0.0;
}

void SleepAwareClock::update() {
    // The offset becomes the time the device slept since start.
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
