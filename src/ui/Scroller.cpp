/*
 * Turns finger movement, glides and timed moves into a centre position and a zoom, and keeps the
 * centre inside the range that the content, view, zoom and alignment allow. Touch calls rebuild
 * the raw position from the drag origin and the fingers' movement, then constrain it into x_ and
 * y_; the origin stays unconstrained, so an edge factor is applied once per move and does not pile
 * up. Lifting the last finger turns recorded steps into a velocity, which update spends once per
 * call. The permitted range depends on scale_, so a new zoom has to be stored before the position
 * is constrained.
 */
#include "ui/Scroller.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Replaces zero, negative, infinite and NaN input with 1. Sizes and zooms pass through here
// because they are later used as divisors.
float positive(float v) {
    return v > 0.0f && std::isfinite(v) ? v : 1.0f;
}

// Thresholds are kept squared, so they compare with squared distances without a root.
constexpr float kDefaultDragThresholdSq = 10.0f * 10.0f;
constexpr float kDefaultPinchThresholdSq = 8.0f * 8.0f;
// Finger distances at or below this never change the zoom (too close to measure a ratio well).
constexpr float kPinchMinDistance = 50.0f;
// Beyond the zoom range a pinch works at a fraction of the finger rate.
constexpr float kGrowBeyondRate = 0.4f;
constexpr float kShrinkBeyondRate = 0.2f;
constexpr float kPinchCooldownSeconds = 0.1f;
// Squared distance, so a position within about 0.032 content units of an edge lands on it.
constexpr float kSnapSq = 0.001f;
constexpr float kZoomSnap = 1e-4f;

} // namespace

// Restores settings and drops touches, glide and animation, but keeps the geometry and the current
// centre. The drag origin is set to that centre so both agree again.
void Scroller::reset() {
    listener_ = nullptr;
    touches_ = {};
    touchIds = {-1, -1};
    touchCount = 0;
    releaseHold = 0.0f;
    dragging_ = false;
    pinching_ = false;
    sampleCount_ = 0;
    velocitySamples = {};
    velocityX_ = velocityY_ = 0.0f;
    animating_ = false;
    animElapsed = animDuration = 0.0f;
    scale_ = 1.0f;
    minScale_ = maxScale_ = 1.0f;
    minZoomBounce = 0.9f;
    maxZoomBounce = 1.3f;
    friction_ = 0.9f;
    alignment_ = 3;
    scrollWhenFitting_ = false;
    startMargin_ = {0.0f, 0.0f};
    endMargin_ = {0.0f, 0.0f};
    hardLimits_ = false;
    axisEnabled_ = {true, true};
    edgeFactors.fill(0.5f);
    pinchEdgeFactors.fill(0.8f);
    dragThresholdSq = 0.0f;
    pinchThresholdSq = 0.0f;
    pinchCooldown = 0.0f;
    zoomEnabled = true;
    dragEnabled = true;
    edgeCarry = false;
    wrapAround = false;
    dragOrigin = {x_, y_};
}

void Scroller::setGeometry(float viewWidth, float viewHeight, float contentX, float contentY, float contentWidth,
                           float contentHeight) {
    viewWidth_ = positive(viewWidth);
    viewHeight_ = positive(viewHeight);
    // The bounds come first because the minimum zoom is worked out from the content sizes they
    // store. A 480 x 320 view over 960 x 1280 content gives min(0.5, 0.25) = 0.25; content smaller
    // than the view gives a ratio above 1, which is capped at 1.
    setBounds(contentX, contentY, contentWidth, contentHeight);
    // Zooming out may go as far as the whole content fits the view (never beyond 1).
    setMinZoom(std::min(viewWidth_ / contentWidth_, viewHeight_ / contentHeight_));
}

void Scroller::setBounds(float contentX, float contentY, float contentWidth, float contentHeight) {
    contentX_ = std::isfinite(contentX) ? contentX : 0.0f;
    contentY_ = std::isfinite(contentY) ? contentY : 0.0f;
    contentWidth_ = positive(contentWidth);
    contentHeight_ = positive(contentHeight);
    clampPosition(nullptr);
}

// Keeps minimum <= 1 and minimum <= maximum, the order std::clamp requires. Unlike setMinZoom and
// setMaxZoom, it also pulls the current zoom into the new limits at once; after those two, update
// brings it back gradually.
void Scroller::setZoomLimits(float minScale, float maxScale) {
    minScale_ = std::min(positive(minScale), 1.0f);
    maxScale_ = std::max(positive(maxScale), minScale_);
    scale_ = std::clamp(scale_, minScale_, maxScale_);
}

void Scroller::setMinZoom(float zoom) {
    minScale_ = std::min(positive(zoom), 1.0f);
    maxScale_ = std::max(maxScale_, minScale_);
}

void Scroller::setMaxZoom(float zoom) {
    maxScale_ = std::max(positive(zoom), minScale_);
}

void Scroller::setZoom(float zoom) {
    scale_ = positive(zoom);
    clampPosition(nullptr);
}

// The factors multiply the zoom limits: a minimum of 0.5 with 0.9 lets a pinch reach 0.45.
// Non-finite input becomes 1, which means no bounce on that side.
void Scroller::setZoomBounce(float below, float above) {
    minZoomBounce = std::clamp(std::isfinite(below) ? below : 1.0f, 0.1f, 1.0f);
    maxZoomBounce = std::clamp(std::isfinite(above) ? above : 1.0f, 1.0f, 10.0f);
}

void Scroller::setHardLimits(bool hard) {
    hardLimits_ = hard;
    if (hard) {
        // Passing false later does not bring the earlier bounce back; setZoomBounce or reset sets
        // a new one.
        minZoomBounce = 1.0f; // no zooming out beyond the minimum either
    }
}

void Scroller::setAxisEnabled(int axis, bool enabled) {
    axisEnabled_[axis == 0 ? 0 : 1] = enabled;
    clampPosition(nullptr);
}

// A disabled axis counts as fitting, which is what pins it to its alignment place. The axis must
// be 0 or 1 here, since it is used directly as an index.
bool Scroller::fits(int axis) const {
    const float view = axis == 0 ? viewWidth_ : viewHeight_;
    const float size = axis == 0 ? contentWidth_ : contentHeight_;
    return !axisEnabled_[static_cast<size_t>(axis)] || (size * scale_ <= view && !scrollWhenFitting_);
}

void Scroller::setEdgeMargins(int axis, float start, float end) {
    const size_t a = axis == 0 ? 0 : 1;
    startMargin_[a] = std::isfinite(start) ? start : 0.0f;
    endMargin_[a] = std::isfinite(end) ? end : 0.0f;
}

// Gives the lowest and highest centre position. Content from 0 to 200 in a view of 100 at zoom 2
// shows 50 units, so half is 25 and the centre may run from 25 to 175. A fitting axis gets min ==
// max.
void Scroller::range(int axis, float& min, float& max) const {
    const float view = axis == 0 ? viewWidth_ : viewHeight_;
    const float origin = axis == 0 ? contentX_ : contentY_;
    const float size = axis == 0 ? contentWidth_ : contentHeight_;
    const float half = view / (2.0f * scale_);
    const size_t a = axis == 0 ? 0 : 1;
    min = origin + half + startMargin_[a];
    max = origin + size - half - endMargin_[a];
    if (fits(axis)) {
        // Centring wins when both flags of an axis are set, and is also used when neither is.
        const bool centre = (alignment_ & (axis == 0 ? 1u : 2u)) != 0;
        const bool start = (alignment_ & (axis == 0 ? 8u : 4u)) != 0;
        if (centre || !start) {
            min = max = origin + size / 2.0f;
        } else {
            max = min;
        }
    } else if (max < min) {
        // Margins larger than the free room would cross the bounds; the start side then wins.
        max = min;
    }
}

// Single route by which a position meets its range; the result is also reported to the listener.
// low and high are the shares of an overshoot that remain: 0 stops at the edge, and with 0.5 a
// position of 5 below an edge at 25 becomes 25 - 20 * 0.5 = 15.
float Scroller::constrainWith(int axis, float position, float low, float high) const {
    float min = 0.0f;
    float max = 0.0f;
    range(axis, min, max);
    if (fits(axis)) {
        return told(axis, min, min, max); // a fitting (or fixed) axis stays where its alignment puts it
    }
    if (!std::isfinite(position)) {
        return told(axis, min, min, max);
    }
    if (wrapAround && max > min) {
        // std::fmod keeps the sign of its first argument, so the length is added and the remainder
        // taken again. In a range of 25 to 175, position 10 gives -15, then 135, and ends at 160.
        const float length = max - min;
        return told(axis, min + std::fmod(std::fmod(position - min, length) + length, length), min, max);
    }
    if (position < min) {
        position = min - (min - position) * low;
    } else if (position > max) {
        position = max - (max - position) * high;
    }
    // Repeated shrinking only approaches the edge, so the last bit is closed here. Positions just
    // inside the range snap as well.
    if ((position - min) * (position - min) < kSnapSq) position = min;
    if ((position - max) * (position - max) < kSnapSq) position = max;
    return told(axis, position, min, max);
}

// Runs for trial positions too, such as an animation's target or a fingerPosition query, so a
// reported value need not become the current centre.
float Scroller::told(int axis, float position, float min, float max) const {
    if (listener_ != nullptr) {
        listener_->onPositionConstrained(axis, position, min, max);
    }
    return position;
}

float Scroller::constrain(int axis, float position, bool elastic) const {
    if (!elastic || hardLimits_) {
        return constrainWith(axis, position, 0.0f, 0.0f);
    }
    const size_t low = static_cast<size_t>(axis == 0 ? 0 : 2);
    return constrainWith(axis, position, edgeFactors[low], edgeFactors[low + 1]);
}

// Hard limits override any factors passed in.
void Scroller::clampPosition(const std::array<float, 4>* factors) {
    if (factors == nullptr || hardLimits_) {
        x_ = constrainWith(0, x_, 0.0f, 0.0f);
        y_ = constrainWith(1, y_, 0.0f, 0.0f);
    } else {
        x_ = constrainWith(0, x_, (*factors)[0], (*factors)[1]);
        y_ = constrainWith(1, y_, (*factors)[2], (*factors)[3]);
    }
}

// Looks only at the slots in use, so the -1 held by empty slots is not matched.
int Scroller::indexOf(int id) const {
    for (int i = 0; i < touchCount; ++i) {
        if (touchIds[static_cast<size_t>(i)] == id) {
            return i;
        }
    }
    return -1;
}

bool Scroller::tracksTouch(int id) const {
    return (dragging_ || pinching_) && indexOf(id) >= 0;
}

// The unconstrained centre. Two fingers that moved 30 and 10 at zoom 2 give 40 / (2 * 2) = 10
// content units; the centre moves against the fingers, so the content follows them.
void Scroller::rawFingerPosition(float& x, float& y) const {
    x = dragOrigin[0];
    y = dragOrigin[1];
    if (touchCount == 0) {
        return;
    }
    float sx = 0.0f;
    float sy = 0.0f;
    for (int i = 0; i < touchCount; ++i) {
        const Touch& t = touches_[static_cast<size_t>(i)];
        sx += t.x - t.startX;
        sy += t.y - t.startY;
    }
    const float d = scale_ * static_cast<float>(touchCount);
    x -= sx / d;
    y -= sy / d;
}

void Scroller::fingerPosition(float& x, float& y) const {
    rawFingerPosition(x, y);
    const auto& f = pinching_ ? pinchEdgeFactors : edgeFactors;
    x = hardLimits_ ? constrainWith(0, x, 0, 0) : constrainWith(0, x, f[0], f[1]);
    y = hardLimits_ ? constrainWith(1, y, 0, 0) : constrainWith(1, y, f[2], f[3]);
}

// Folds the movement so far into the drag origin and measures afresh, leaving the raw position
// unchanged. It has to run before the finger count or the zoom changes, because the movement is
// divided by both.
void Scroller::restartFromHere() {
    float x = 0.0f;
    float y = 0.0f;
    rawFingerPosition(x, y);
    dragOrigin = {x, y};
    for (int i = 0; i < touchCount; ++i) {
        Touch& t = touches_[static_cast<size_t>(i)];
        t.startX = t.x;
        t.startY = t.y;
    }
}

void Scroller::stopMotion() {
    velocityX_ = velocityY_ = 0.0f;
    velocitySamples = {};
    sampleCount_ = 0;
}

// A ring of four steps: the fifth overwrites the first.
void Scroller::recordVelocity(float dx, float dy) {
    const size_t slot = static_cast<size_t>(sampleCount_ % 4);
    velocitySamples[slot * 2] = dx;
    velocitySamples[slot * 2 + 1] = dy;
    ++sampleCount_;
}

bool Scroller::beginTouch(int id, float x, float y) {
    // A duplicate begin is refused, so one finger cannot fill both slots.
    if (touchCount > 0 && indexOf(id) >= 0) {
        return false;
    }
    if (touchCount == 0) {
        if (!dragEnabled) {
            return true; // accepted, not tracked: the content stays
        }
        stopMotion(); // a finger stops the glide and an animated move
        animating_ = false;
        dragOrigin = {x_, y_};
    }
    // A third finger is accepted but gets no record, so its moves return false.
    if (touchCount >= kMaxTouches || !dragEnabled) {
        return true;
    }
    if (touchCount == 1) {
        restartFromHere(); // the second finger measures from here, so nothing jumps
    }
    const size_t slot = static_cast<size_t>(touchCount++);
    touchIds[slot] = id;
    touches_[slot] = Touch{x, y, x, y, x, y};
    // With a second finger down, a drag or pinch has to pass its threshold again.
    dragging_ = false;
    return true;
}

void Scroller::keepPinchCentre(float oldZoom, float newZoom) {
    // The content point under the fingers' centre stays under it.
    float mx = 0.0f;
    float my = 0.0f;
    for (int i = 0; i < touchCount; ++i) {
        mx += touches_[static_cast<size_t>(i)].x;
        my += touches_[static_cast<size_t>(i)].y;
    }
    // The offset of the fingers' centre from the middle of the view. With an offset of 100 and a
    // zoom going from 1 to 2, the origin moves by 100 - 50 = 50, which keeps the same content
    // point under the fingers.
    mx = mx / static_cast<float>(touchCount) - viewWidth_ / 2.0f;
    my = my / static_cast<float>(touchCount) - viewHeight_ / 2.0f;
    dragOrigin[0] += mx / oldZoom - mx / newZoom;
    dragOrigin[1] += my / oldZoom - my / newZoom;
}

bool Scroller::moveTouch(int id, float x, float y) {
    const int index = indexOf(id);
    if (index < 0) {
        return false;
    }
    // The finger distance before this step (the other finger has not moved since).
    const float last = touchCount == 2 ? std::hypot(touches_[1].x - touches_[0].x, touches_[1].y - touches_[0].y)
                                       : 0.0f;
    Touch& moved = touches_[static_cast<size_t>(index)];
    moved.lastX = moved.x;
    moved.lastY = moved.y;
    moved.x = x;
    moved.y = y;
    bool started = false;
    const float prevX = x_;
    const float prevY = y_;

    if (touchCount == 2 && zoomEnabled) {
        const Touch& a = touches_[0];
        const Touch& b = touches_[1];
        const float now = std::hypot(b.x - a.x, b.y - a.y);
        if (!pinching_) {
            // Compared with the distance at the start points: from 100 to 108 is not enough by
            // default, 109 is. A drag already under way skips this test and becomes a pinch at the
            // next move.
            const float change = now - std::hypot(b.startX - a.startX, b.startY - a.startY);
            if (change * change > (pinchThresholdSq > 0.0f ? pinchThresholdSq : kDefaultPinchThresholdSq) ||
                dragging_) {
                pinching_ = true;
                // Read before dragging_ is set, so a pinch that grows out of a drag is not
                // reported as a new start.
                started = !dragging_;
                dragging_ = true;
            }
        }
        if (pinching_) {
            // Drops the recorded steps, so a pinch does not turn into a glide on release.
            stopMotion();
            // Only the latest step's ratio counts, so the zoom does not jump by the distance used
            // up in passing the threshold.
            float factor = now > kPinchMinDistance && last > kPinchMinDistance ? now / last : 1.0f;
            // At the maximum, a factor of 1.10 is damped to 1.04; at the minimum, 0.90 becomes
            // 0.98.
            if (scale_ >= maxScale_ && factor > 1.0f) {
                factor = 1.0f + (factor - 1.0f) * kGrowBeyondRate;
            } else if (scale_ <= minScale_ && factor < 1.0f) {
                factor = 1.0f - (1.0f - factor) * kShrinkBeyondRate;
            }
            const float zoom = std::clamp(scale_ * factor, minScale_ * minZoomBounce, maxScale_ * maxZoomBounce);
            // Must come before scale_ changes, or movement made at the old zoom would be divided
            // by the new one.
            restartFromHere(); // the fingers' movement at the old zoom
            keepPinchCentre(scale_, zoom);
            scale_ = zoom;
            x_ = dragOrigin[0];
            y_ = dragOrigin[1];
            // Only x_ and y_ are constrained; the drag origin keeps the raw place for the next
            // move.
            clampPosition(&pinchEdgeFactors);
            pinchCooldown = kPinchCooldownSeconds;
            return started;
        }
    }

    float rx = 0.0f;
    float ry = 0.0f;
    rawFingerPosition(rx, ry);
    if (!dragging_) {
        // Back to view units, so the threshold feels the same at any zoom. A movement of 6 and 8
        // gives exactly 100 and does not yet start a default drag.
        const float mx = (rx - x_) * scale_;
        const float my = (ry - y_) * scale_;
        if (!dragEnabled ||
            mx * mx + my * my <= (dragThresholdSq > 0.0f ? dragThresholdSq : kDefaultDragThresholdSq)) {
            return false;
        }
        // The drag starts from the fingers' previous point, so the content does not jump by the threshold.
        dragging_ = true;
        started = true;
        dragOrigin = {x_, y_};
        for (int i = 0; i < touchCount; ++i) {
            Touch& t = touches_[static_cast<size_t>(i)];
            t.startX = t.lastX;
            t.startY = t.lastY;
            // The other finger did not move in this step; its last point belongs to an earlier
            // move and would count that step twice.
            if (i != index) {
                t.startX = t.x;
                t.startY = t.y;
            }
        }
        rawFingerPosition(rx, ry);
    }
    float px = prevX;
    float py = prevY;
    for (int axis = 0; axis < 2; ++axis) {
        float& raw = axis == 0 ? rx : ry;
        float& previous = axis == 0 ? px : py;
        float min = 0.0f;
        float max = 0.0f;
        range(axis, min, max);
        if (!wrapAround || fits(axis) || max <= min) {
            continue;
        }
        // Crossing a bound re-enters at the other: the origin moves by the range's length.
        const float length = max - min;
        // The previous position is shifted too, so the recorded step stays the finger's own. In a
        // range of 25 to 175, a move from 174 to 180 becomes 24 to 30, still a step of 6.
        const float shift = raw < min ? length : (raw > max ? -length : 0.0f);
        dragOrigin[static_cast<size_t>(axis)] += shift;
        raw += shift;
        previous += shift;
    }
    x_ = constrain(0, rx, true);
    y_ = constrain(1, ry, true);
    if (edgeCarry && !wrapAround) {
        // The axis did not move, so the origin absorbs the excess: stopped at 25 with a raw
        // position of 5, it moves by 20 and the next move measures from 25.
        if (x_ == prevX) dragOrigin[0] += x_ - rx;
        if (y_ == prevY) dragOrigin[1] += y_ - ry;
    }
    const float stepX = x_ - px;
    const float stepY = y_ - py;
    // While a release hold runs, only steps of some length (squared at least 0.001) are recorded.
    if (pinchCooldown <= 0.0f && (releaseHold <= 0.0f || stepX * stepX + stepY * stepY >= 0.001f)) {
        recordVelocity(stepX, stepY);
    }
    return started;
}

void Scroller::endTouch(int id) {
    const int index = indexOf(id);
    if (index < 0) {
        debugLog(String::format("scroller: touch %d ended but was not tracked", id));
        return;
    }
    // The last finger turns the recorded steps into the glide velocity, in content units per
    // update. Two steps of 8 give 16 / 4 = 4.
    if (touchCount == 1) {
        if (dragging_ && sampleCount_ > 0) {
            // The mean of the four slots: a drag of fewer steps (the others still zero) glides slower.
            float sx = 0.0f;
            float sy = 0.0f;
            for (int i = 0; i < 4; ++i) {
                sx += velocitySamples[static_cast<size_t>(i * 2)];
                sy += velocitySamples[static_cast<size_t>(i * 2 + 1)];
            }
            velocityX_ = sx / 4.0f;
            velocityY_ = sy / 4.0f;
        }
        touches_[0] = Touch{};
        touchIds = {-1, -1};
        touchCount = 0;
        dragging_ = false;
        pinching_ = false;
        sampleCount_ = 0;
        velocitySamples = {};
        dragOrigin = {x_, y_};
        return;
    }
    // One finger stays: it carries the drag on from where the two left it.
    restartFromHere();
    // The remaining finger must sit in slot 0, because loops run over the first touchCount slots.
    // dragging_ is left as it is, so a drag under way goes on without a new threshold.
    if (index == 0) {
        touches_[0] = touches_[1];
        touchIds[0] = touchIds[1];
    }
    touches_[1] = Touch{};
    touchIds[1] = -1;
    --touchCount;
    pinching_ = false;
    sampleCount_ = 0;
    velocitySamples = {};
}

void Scroller::cancelAllTouches() {
    while (touchCount > 0) {
        endTouch(touchIds[static_cast<size_t>(touchCount - 1)]);
    }
    // Ending the last touch may have started a glide; a cancel leaves none.
    velocityX_ = velocityY_ = 0.0f;
}

// Converts the corner to a centre: left 50 in a view of 100 at zoom 2 becomes 75. Edges are
// elastic here, and the drag origin shifts by the same amount so a running drag keeps its offset.
void Scroller::setPosition(float left, float top) {
    const float oldX = x_;
    const float oldY = y_;
    x_ = constrain(0, left + viewWidth_ / (2.0f * scale_), true);
    y_ = constrain(1, top + viewHeight_ / (2.0f * scale_), true);
    dragOrigin[0] += x_ - oldX;
    dragOrigin[1] += y_ - oldY;
}

// Non-finite coordinates keep the current ones. The zoom is not held to its limits here; update
// springs it back.
void Scroller::setPositionAndZoom(float x, float y, float zoom) {
    scale_ = positive(zoom);
    x_ = std::isfinite(x) ? x : x_;
    y_ = std::isfinite(y) ? y : y_;
    clampPosition(nullptr);
    dragOrigin = {x_, y_};
}

void Scroller::scrollTo(float x, float y, float duration) {
    animateOver(x, y, scale_, duration);
}

void Scroller::animateOver(float x, float y, float zoom, float duration) {
    animFromX_ = x_;
    animFromY_ = y_;
    animFromZoom_ = scale_;
    // The target as the content allows it at the target zoom, so the move ends where it stays.
    const float keep = scale_;
    // The range is computed from scale_, so the target zoom is put in place while the target is
    // constrained and then taken out again.
    scale_ = positive(zoom);
    animToX_ = constrain(0, std::isfinite(x) ? x : x_, false);
    animToY_ = constrain(1, std::isfinite(y) ? y : y_, false);
    animToZoom_ = scale_;
    scale_ = keep;
    animElapsed = 0.0f;
    // A duration of 0 finishes at the next animation step, not inside this call.
    animDuration = duration > 0.0f && std::isfinite(duration) ? duration : 0.0f;
    animating_ = true;
    velocityX_ = velocityY_ = 0.0f;
}

void Scroller::moveTo(float x, float y, float zoom, float speed) {
    const float distance = std::hypot(x - x_, y - y_);
    // No distance means no move, and the zoom stays as well. A distance of 50 at speed 100 takes
    // 0.5 seconds.
    if (distance > 0.0f && speed > 0.0f) {
        animateOver(x, y, zoom, distance / speed);
    }
}

void Scroller::stepAnimation(float dt) {
    animElapsed += dt;
    // Tested before the division below, so a duration of 0 never divides. The end values are set
    // directly, free of rounding from the easing.
    if (animElapsed >= animDuration) {
        animElapsed = 0.0f;
        animating_ = false;
        setPositionAndZoom(animToX_, animToY_, animToZoom_);
        return;
    }
    const float t = animElapsed / animDuration;
    // Ease-out: half the time covers 0.75 of the way. The steps in between are not constrained or
    // reported.
    const float e = 1.0f - (1.0f - t) * (1.0f - t);
    scale_ = animFromZoom_ + (animToZoom_ - animFromZoom_) * e;
    x_ = animFromX_ + (animToX_ - animFromX_) * e;
    y_ = animFromY_ + (animToY_ - animFromY_) * e;
}

void Scroller::update(float dt) {
    // Written as a negated test so that NaN is caught along with negative times.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) {
        dt = 0.0f;
    }
    pinchCooldown = std::max(0.0f, pinchCooldown - dt);
    releaseHold = std::max(0.0f, releaseHold - dt);
    if (animating_) {
        stepAnimation(dt);
        return;
    }
    if (touchCount > 0) {
        return;
    }
    // The zoom springs back into its range at a speed proportional to the overshoot.
    if (scale_ > maxScale_) {
        // With a bounce of 1.3 and dt 0.03 the rate is 0.1, so 2.3 over a maximum of 2 becomes
        // 2.27. Capping the rate at 1 keeps a long step from passing the limit.
        const float rate = maxZoomBounce > 1.0f ? dt / (maxZoomBounce - 1.0f) : 1.0f;
        scale_ = std::max(maxScale_, scale_ - (scale_ - maxScale_) * std::min(rate, 1.0f));
        if (scale_ - maxScale_ < kZoomSnap) scale_ = maxScale_;
    } else if (scale_ < minScale_) {
        const float rate = minZoomBounce < 1.0f ? dt / (1.0f - minZoomBounce) : 1.0f;
        scale_ = std::min(minScale_, scale_ + (minScale_ - scale_) * std::min(rate, 1.0f));
        if (minScale_ - scale_ < kZoomSnap) scale_ = minScale_;
    }
    // Glide on; an edge overshoot shrinks by its factor every update.
    x_ += velocityX_;
    y_ += velocityY_;
    clampPosition(&edgeFactors);
    dragOrigin = {x_, y_};
    velocityX_ *= friction_;
    velocityY_ *= friction_;
    // Friction alone would only approach zero; below 0.1 units per update the glide ends and
    // isMoving turns false.
    if (velocityX_ * velocityX_ + velocityY_ * velocityY_ < 0.01f) {
        velocityX_ = velocityY_ = 0.0f;
    }
}

} // namespace ql
