#include <gtest/gtest.h>

#include "core/Time.h"
#include "ui/DoubleTapDetector.h"

namespace ql {
namespace {

// Ticks of `ms` milliseconds on the running timebase.
int64_t ticksOf(int ms) {
    const TickTimebase timebase = tickTimebase();
    const int64_t ns = int64_t{ms} * 1000000;
    return timebase.numer != 0 ? ns * timebase.denom / timebase.numer : ns;
}

struct Tap {
    int touchId;
    int ms;
    float startX, startY, endX, endY;
    bool doubleTap;
};

void run(DoubleTapDetector& detector, const Tap& tap) {
    TouchEvent event;
    event.touchId = tap.touchId;
    event.x = event.startX = tap.startX;
    event.y = event.startY = tap.startY;
    event.time = ticksOf(tap.ms);
    detector.onTouchBegan(event);
    event.x = tap.endX;
    event.y = tap.endY;
    EXPECT_EQ(detector.onTouchEnded(event), tap.doubleTap) << "touch " << tap.touchId << " at " << tap.ms << " ms";
    EXPECT_EQ(detector.trackedTouch(), -1);
}

TEST(DoubleTapDetector, TellsTheSecondOfTwoQuickNearbyTaps) {
    // Radius 40 px, interval 300 ms.
    const Tap taps[] = {
        {1, 1000, 100, 100, 100, 100, false}, // no tap before it
        {2, 1200, 110, 100, 110, 100, true},  // 200 ms, 10 px from the last
        {3, 1500, 110, 100, 110, 100, true},  // exactly the interval after the one before
        {4, 2400, 110, 100, 110, 100, false}, // late, but the tap the next one is measured from
        {5, 2500, 112, 100, 112, 100, true},
        {6, 2600, 160, 100, 160, 100, false}, // 48 px from the tap before
        {7, 2700, 160, 100, 240, 100, false}, // a drag: ended far from where it began
        {8, 2800, 240, 100, 240, 100, true},  // measured from where the drag ended
    };
    DoubleTapDetector detector(40.0f, 0.3f);
    for (const Tap& tap : taps) run(detector, tap);
    EXPECT_FLOAT_EQ(detector.previousTapX(), 240.0f);
}

TEST(DoubleTapDetector, OnlyTheFollowedTouchCanEndADoubleTap) {
    DoubleTapDetector detector(40.0f, 0.3f);
    run(detector, {1, 1000, 50, 50, 50, 50, false});
    TouchEvent first;
    first.touchId = 2;
    first.x = first.startX = first.y = first.startY = 50.0f;
    first.time = ticksOf(1100);
    detector.onTouchBegan(first);
    TouchEvent second = first;
    second.touchId = 3;
    detector.onTouchBegan(second); // a second finger while the first is followed
    EXPECT_EQ(detector.trackedTouch(), 2);
    EXPECT_FALSE(detector.onTouchEnded(second));
    // The other finger's end cleared the followed touch; a cancelled touch is let go as well.
    EXPECT_FALSE(detector.onTouchEnded(first));
    detector.onTouchBegan(first);
    detector.onTouchCancelled(2);
    EXPECT_EQ(detector.trackedTouch(), -1);
    first.time = ticksOf(1200);
    EXPECT_FALSE(detector.onTouchEnded(first));
}

TEST(DoubleTapDetector, AClockThatWentBackIsNoDoubleTap) {
    DoubleTapDetector detector(40.0f, 0.3f);
    run(detector, {1, 5000, 50, 50, 50, 50, false});
    run(detector, {2, 4900, 50, 50, 50, 50, false});
}

} // namespace
} // namespace ql
