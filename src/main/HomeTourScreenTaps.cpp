#include "main/HomeTourScreenTaps.h"

#include <cstdint>
#include <string>

#include "core/Time.h"
#include "main/HomeTourLine.h"
#include "render/ScreenMetrics.h"
#include "ui/DoubleTapDetector.h"

namespace {

struct TourTap {
    int touchId;
    int milliseconds; // after the first tap's end
    float startX, startY, endX, endY;
};

// Quick pairs, a tap after the interval, a second tap too far from the one before, a drag.
constexpr TourTap kTourTaps[] = {
    {1, 0, 100.0f, 100.0f, 100.0f, 100.0f},    {2, 150, 104.0f, 102.0f, 105.0f, 102.0f},
    {3, 1150, 100.0f, 100.0f, 100.0f, 100.0f}, {4, 1300, 170.0f, 100.0f, 170.0f, 100.0f},
    {5, 1400, 172.0f, 101.0f, 172.0f, 101.0f}, {6, 1500, 172.0f, 101.0f, 260.0f, 101.0f},
};

int64_t tourTicks(int64_t base, int milliseconds) {
    const ql::TickTimebase timebase = ql::tickTimebase();
    const int64_t nanoseconds = int64_t{milliseconds} * 1000000;
    return base + (timebase.numer != 0 ? nanoseconds * timebase.denom / timebase.numer : nanoseconds);
}

} // namespace

void runHomeTourScreenTaps(double seconds) {
    const ql::ScreenRect rect = ql::getScreenRect();
    printHomeTourLine(seconds, "screen %d x %d: rect (%d, %d, %d, %d), height %d per mille of the width, %s", rect.width,
                      rect.height, rect.x, rect.y, rect.width, rect.height,
                      ql::screenHeightPerMille(rect.width, rect.height), ql::isTallScreen() ? "tall" : "not tall");

    ql::DoubleTapDetector detector;
    const int64_t base = ql::hostTicks();
    std::string reported;
    int count = 0;
    for (const TourTap& tap : kTourTaps) {
        ql::TouchEvent event;
        event.touchId = tap.touchId;
        event.x = event.startX = event.previousX = tap.startX;
        event.y = event.startY = event.previousY = tap.startY;
        event.time = event.previousTime = tourTicks(base, tap.milliseconds);
        detector.onTouchBegan(event);
        event.x = tap.endX;
        event.y = tap.endY;
        if (detector.onTouchEnded(event)) {
            reported += (count++ == 0 ? "" : ", ") + std::to_string(tap.touchId);
        }
    }
    printHomeTourLine(seconds, "double taps: %zu taps, %d double tap(s) (tap %s), the last tap kept at (%.0f, %.0f)",
                      sizeof(kTourTaps) / sizeof(kTourTaps[0]), count, count > 0 ? reported.c_str() : "none",
                      static_cast<double>(detector.previousTapX()), static_cast<double>(detector.previousTapY()));
}
