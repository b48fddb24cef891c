#pragma once

#include <array>
#include <cstdint>

// Pan and zoom over a content rectangle seen through a view: one touch drags, two touches pinch; after
// the last touch the motion glides on (the mean of the last four steps, slowing by the friction per update)
// and edges are elastic (beyond an edge the position becomes edge - overshoot x the edge's factor, and
// springs back when let go).
//
// Positions are the content point at the centre of the view, in content units; the zoom (scale) is view
// units per content unit. Per axis the centre may range over [content origin + view / (2 zoom), content end
// - view / (2 zoom)]; when the content fits the view at the current zoom (or the axis does not scroll), the
// axis is placed by the alignment flags (1 centres x, 2 centres y, 8 aligns left, 4 aligns top; default 3)
// unless scrolling a fitting content is allowed. The minimum zoom never exceeds 1. Content sizes of 0 or
// less count as 1.
//
// A drag follows the fingers from where they stood when it started: the position is the drag origin minus
// the fingers' mean movement since then, divided by the zoom, so moving back and forth over an edge never
// drifts. A touch becomes a drag once its movement passes the drag threshold (10 view units by default);
// two touches pinch once their distance changes by more than the pinch threshold (8 by default). A pinch
// scales by the ratio of the finger distances (only while both distances are above 50, so close fingers
// never zoom), keeps the content point under the fingers' centre in place, and may leave the zoom range by
// the bounce factors at a damped rate; the zoom springs back after release.

namespace ql {

// Told each position the scroller constrains (per axis, 0 = x, 1 = y), with that axis's range of centre
// positions at the time.
class ScrollerListener {
public:
    virtual ~ScrollerListener() = default;
    virtual void onPositionConstrained(int axis, float position, float min, float max) = 0;
};

class Scroller {
public:
    Scroller() { reset(); }
    void reset();

    // View size (view units) and content rectangle (content units).
    void setGeometry(float viewWidth, float viewHeight, float contentX, float contentY, float contentWidth,
                     float contentHeight);
    void setBounds(float contentX, float contentY, float contentWidth, float contentHeight);
    void setZoomLimits(float minScale, float maxScale);
    void setMinZoom(float zoom); // at most 1
    void setMaxZoom(float zoom);
    // Stored as given (pinch and animation keep within the bounce range; update springs back).
    void setZoom(float zoom);
    void setAlignment(uint32_t flags) { alignment_ = flags; }
    uint32_t getAlignment() const { return alignment_; }
    // The listener stays the caller's; reset() drops it.
    void setListener(ScrollerListener* listener) { listener_ = listener; }
    ScrollerListener* getListener() const { return listener_; }
    void setScrollWhenFitting(bool scroll) { scrollWhenFitting_ = scroll; }
    // Room kept at the content's start and end along an axis (0 = x, 1 = y) while it scrolls: the centre
    // stops `start` short of its lowest place and `end` short of its highest (0 and 0 by default).
    void setEdgeMargins(int axis, float start, float end);
    float startMargin(int axis) const { return startMargin_[axis == 0 ? 0 : 1]; }
    float endMargin(int axis) const { return endMargin_[axis == 0 ? 0 : 1]; }
    // Distance (view units) a touch moves before it drags; 0 means the default 10.
    void setDragThreshold(float threshold) { dragThresholdSq = threshold * threshold; }
    // Change of the finger distance before two touches pinch; 0 means the default 8.
    void setPinchThreshold(float threshold) { pinchThresholdSq = threshold * threshold; }
    // Rubber-band factor of all four edges (0 stops hard at the edge).
    void setElasticFactor(float factor) { edgeFactors.fill(factor); }
    // Low x, high x, low y, high y.
    void setEdgeFactors(const std::array<float, 4>& factors) { edgeFactors = factors; }
    // The factors used while pinching.
    void setPinchEdgeFactor(float factor) { pinchEdgeFactors.fill(factor); }
    void setZoomBounce(float below, float above);
    void setFriction(float friction) { friction_ = friction; }
    void setHardLimits(bool hard);
    // Whether an axis (0 = x, 1 = y) scrolls; one that does not is placed by the alignment.
    void setAxisEnabled(int axis, bool enabled);
    bool isAxisEnabled(int axis) const { return axisEnabled_[axis == 0 ? 0 : 1]; }
    void setZoomEnabled(bool enabled) { zoomEnabled = enabled; }
    bool isZoomEnabled() const { return zoomEnabled; }
    // Without dragging touches are accepted but not tracked: the content stays.
    void setDragEnabled(bool enabled) { dragEnabled = enabled; }
    bool isDragEnabled() const { return dragEnabled; }
    // While dragging, a clamped axis that stops at an edge moves the drag origin with the finger, so the
    // content follows again at once when the finger turns back.
    void setEdgeCarry(bool carry) { edgeCarry = carry; }
    // Dragging beyond a bound re-enters at the other one.
    void setWrapAround(bool wrap) { wrapAround = wrap; }

    // Touches in view units. A begin answers whether the touch was accepted (a tracked id is refused).
    bool beginTouch(int id, float x, float y);
    // True when this move started a drag or a pinch.
    bool moveTouch(int id, float x, float y);
    // Drops the touch's record (an id it does not hold is reported and changes nothing); of two touches the
    // one left carries the drag on from where it stands.
    void endTouch(int id);
    void removeTouch(int id) { endTouch(id); }
    // Whether the scroller holds a record of the touch.
    bool holdsTouch(int id) const { return indexOf(id) >= 0; }
    void cancelAllTouches();
    bool isDragging() const { return dragging_; }
    bool isPinching() const { return pinching_; }
    bool isAnimating() const { return animating_; }
    // Gliding: no touch down and some velocity left (an animated move answers isAnimating).
    bool isMoving() const { return touchCount == 0 && (velocityX_ != 0.0f || velocityY_ != 0.0f); }
    int activeTouches() const { return touchCount; }
    // Whether `id` is one of the touches of a drag or pinch going on.
    bool tracksTouch(int id) const;

    // Glide, zoom spring-back, elastic edges and animation; dt in seconds.
    void update(float dt);
    void stop() {
        stopMotion();
        animating_ = false;
    }
    // Clears the glide and its recorded steps.
    void stopMotion();
    void setVelocity(float vx, float vy) {
        velocityX_ = vx;
        velocityY_ = vy;
    }
    float getVelocityX() const { return velocityX_; }
    float getVelocityY() const { return velocityY_; }
    void setPosition(float left, float top); // the view's top-left corner in content units
    // Centre position and zoom at once, constrained hard.
    void setPositionAndZoom(float x, float y, float zoom);
    // Moves the centre to (x, y) with an ease-out over `duration` seconds (at once for 0).
    void scrollTo(float x, float y, float duration);
    // The same, also reaching `zoom`.
    void animateOver(float x, float y, float zoom, float duration);
    // Moves at `speed` content units per second: the duration follows from the distance.
    void moveTo(float x, float y, float zoom, float speed);
    void stepAnimation(float dt);

    float getScale() const { return scale_; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }
    float getX() const { return x_; }
    float getY() const { return y_; }
    float getPositionY() const { return y_; }
    float getVisibleLeft() const { return x_ - viewWidth_ / (2.0f * scale_); }
    float getVisibleTop() const { return y_ - viewHeight_ / (2.0f * scale_); }
    float getViewWidth() const { return viewWidth_; }
    float getContentHeight() const { return contentHeight_; }
    // Truncated forms.
    void getPositionInt(int& x, int& y) const {
        x = static_cast<int>(x_);
        y = static_cast<int>(y_);
    }
    int getZoomInt() const { return static_cast<int>(scale_); }
    int getMaxZoomInt() const { return static_cast<int>(maxScale_); }
    int getViewHeightInt() const { return static_cast<int>(viewHeight_); }
    // The visible top, the offset from the centre to it, and the zoom.
    void getViewTop(float& top, float& offset, float& zoom) const {
        offset = -viewHeight_ / 2.0f / scale_;
        top = y_ + offset;
        zoom = scale_;
    }
    // Where the content's top-left corner is drawn on the stage (the stage position of the view's origin).
    void setScreenOrigin(float x, float y) {
        screenX_ = x;
        screenY_ = y;
    }
    float getScreenX() const { return screenX_; }
    float getScreenY() const { return screenY_; }

    // Constrains one axis position (0 = x, 1 = y): elastic beyond the edges (with the edge factors)
    // unless not `elastic` or hard limits are on.
    float constrain(int axis, float position, bool elastic) const;
    // Both axes at once with the given factors (low x, high x, low y, high y); null clamps hard.
    void clampPosition(const std::array<float, 4>* factors);
    // Where the fingers put the centre now: the drag origin minus their mean movement in content units.
    void fingerPosition(float& x, float& y) const;

    // Named state, kept public for the view that embeds the scroller.
    static constexpr int kMaxTouches = 2;
    int touchCount = 0;
    std::array<int, kMaxTouches> touchIds{-1, -1};
    float dragThresholdSq = 0.0f;
    float pinchThresholdSq = 0.0f;
    float animDuration = 0.0f;
    float animElapsed = 0.0f;
    std::array<float, 8> velocitySamples{}; // four (dx, dy) steps in content units
    std::array<float, 2> dragOrigin{};
    float minZoomBounce = 0.9f, maxZoomBounce = 1.3f;
    float pinchCooldown = 0.0f;
    // Seconds left during which a drag step records a velocity sample only when its squared length is at
    // least 0.001 (the holder sets it; every update lowers it, not below 0).
    float releaseHold = 0.0f;
    bool edgeCarry = false;
    bool zoomEnabled = true;
    bool dragEnabled = true;
    bool wrapAround = false;
    std::array<float, 4> edgeFactors{0.5f, 0.5f, 0.5f, 0.5f};
    std::array<float, 4> pinchEdgeFactors{0.8f, 0.8f, 0.8f, 0.8f};

private:
    struct Touch {
        float x = 0.0f, y = 0.0f;           // now
        float lastX = 0.0f, lastY = 0.0f;   // at the previous step
        float startX = 0.0f, startY = 0.0f; // where the drag measures from
    };
    void range(int axis, float& min, float& max) const;
    bool fits(int axis) const;
    float constrainWith(int axis, float position, float low, float high) const;
    float told(int axis, float position, float min, float max) const;
    void rawFingerPosition(float& x, float& y) const;
    void restartFromHere();
    void recordVelocity(float dx, float dy);
    void keepPinchCentre(float oldZoom, float newZoom);
    int indexOf(int id) const;

    float viewWidth_ = 1.0f, viewHeight_ = 1.0f;
    float contentX_ = 0.0f, contentY_ = 0.0f, contentWidth_ = 1.0f, contentHeight_ = 1.0f;
    float x_ = 0.0f, y_ = 0.0f, scale_ = 1.0f;
    float minScale_ = 1.0f, maxScale_ = 1.0f;
    float screenX_ = 0.0f, screenY_ = 0.0f;
    uint32_t alignment_ = 3;
    ScrollerListener* listener_ = nullptr;
    bool scrollWhenFitting_ = false;
    std::array<float, 2> startMargin_{0.0f, 0.0f};
    std::array<float, 2> endMargin_{0.0f, 0.0f};
    bool hardLimits_ = false;
    std::array<bool, 2> axisEnabled_{true, true};
    float friction_ = 0.9f;
    std::array<Touch, kMaxTouches> touches_{};
    bool dragging_ = false;
    bool pinching_ = false;
    int sampleCount_ = 0;
    float velocityX_ = 0.0f, velocityY_ = 0.0f;
    bool animating_ = false;
    float animFromX_ = 0, animFromY_ = 0, animFromZoom_ = 1, animToX_ = 0, animToY_ = 0, animToZoom_ = 1;
};

} // namespace ql
