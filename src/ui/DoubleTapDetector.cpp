/*
 * Judges an ended touch against its own start and against the touch that ended before it.
 * Distances stay squared and are compared with the squared radius, so no root is taken. tracked_
 * is the followed touch's id, or -1 while none is followed.
 */
#include "ui/DoubleTapDetector.h"

#include "core/Time.h"

namespace ql {

namespace {

float squaredDistance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

} // namespace

DoubleTapDetector::DoubleTapDetector(float radius, float intervalSeconds)
    : squaredRadius_(radius * radius), intervalSeconds_(intervalSeconds) {}

void DoubleTapDetector::onTouchBegan(const TouchEvent& event) {
    if (tracked_ < 0 && event.touchId >= 0) tracked_ = event.touchId;
}

void DoubleTapDetector::onTouchCancelled(int touchId) {
    if (touchId == tracked_) tracked_ = -1;
}

bool DoubleTapDetector::onTouchEnded(const TouchEvent& event) {
    const bool tracked = tracked_ >= 0 && event.touchId == tracked_;
    const bool stayed = squaredDistance(event.x, event.y, event.startX, event.startY) <= squaredRadius_;
    // A clock running backwards (a tick offset resynchronised between the taps) counts as too late.
    const double sincePrevious = hasPrevious_ ? elapsedMilliseconds(previousTime_, event.time) : -1.0;
    // The -1 that stands for no earlier tap fails the first test. With the default interval, 300
    // ms is soon and 400 ms is not.
    const bool soon = sincePrevious >= 0.0 && sincePrevious <= static_cast<double>(intervalSeconds_) * 1000.0;
    const bool near = hasPrevious_ && squaredDistance(event.x, event.y, previousX_, previousY_) <= squaredRadius_;
    // Stored after the tests above, which still need the earlier tap's time and place.
    hasPrevious_ = true;
    previousTime_ = event.time;
    previousX_ = event.x;
    previousY_ = event.y;
    tracked_ = -1;
    return tracked && stayed && soon && near;
}

} // namespace ql
