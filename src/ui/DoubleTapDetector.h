#pragma once

#include <cstdint>

#include "ui/TouchDispatcher.h"

// Tells the second tap of a double tap: a touch that ends close to where it began, soon after the tap
// before it and close to where that one ended. It follows one touch at a time (the first to begin while
// none is followed). Main thread only.

namespace ql {

class DoubleTapDetector {
public:
    // Pixels a tap may move, and lie from the tap before it; seconds between the two taps.
    static constexpr float kDefaultRadius = 40.0f;
    static constexpr float kDefaultIntervalSeconds = 0.35f;

    explicit DoubleTapDetector(float radius = kDefaultRadius, float intervalSeconds = kDefaultIntervalSeconds);

    // A touch began: it is followed unless another one already is.
    void onTouchBegan(const TouchEvent& event);
    // The followed touch went away without ending as a tap.
    void onTouchCancelled(int touchId);
    // True for the second tap of a double tap: the ended touch is the followed one, it ended within the
    // radius of where it began, at most the interval after the tap before it (event times in ticks) and
    // within the radius of where that tap ended. Whatever the answer, the ended touch becomes the tap
    // before the next one and no touch is followed any more.
    bool onTouchEnded(const TouchEvent& event);

    int trackedTouch() const { return tracked_; }
    bool hasPreviousTap() const { return hasPrevious_; }
    float previousTapX() const { return previousX_; }
    float previousTapY() const { return previousY_; }

private:
    float squaredRadius_;
    float intervalSeconds_;
    int tracked_ = -1;
    bool hasPrevious_ = false;
    int64_t previousTime_ = 0;
    float previousX_ = 0.0f;
    float previousY_ = 0.0f;
};

} // namespace ql
