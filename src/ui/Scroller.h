#pragma once

#include <array>
#include <cstdint>

// Pan and zoom over a content rectangle seen through a view: one touch drags, two touches pinch; after
// the last touch the motion glides on (the mean of the last four moves, slowing by 0.9 per update) and
// edges are elastic (a position beyond an edge follows the finger at half the distance and springs back).
//
// Positions are the content point at the centre of the view, in content units; scale is view units per
// content unit. Per axis the centre may range over [content origin + view / (2 scale), content end - view /
// (2 scale)]; when the content fits the view at the current scale, the axis is placed by the alignment
// flags (1 centres x, 2 centres y, 8 aligns left, 4 aligns top; default 3) unless scrolling a fitting
// content is allowed. The minimum zoom never exceeds 1. Content sizes of 0 or less count as 1.

namespace ql {

class Scroller {
public:
    Scroller() { reset(); }
    void reset();

    // View size (view units) and content rectangle (content units).
    void setGeometry(float viewWidth, float viewHeight, float contentX, float contentY, float contentWidth,
                     float contentHeight);
    void setBounds(float contentX, float contentY, float contentWidth, float contentHeight);
    void setZoomLimits(float minScale, float maxScale);
    void setAlignment(uint32_t flags) { alignment_ = flags; }
    void setScrollWhenFitting(bool scroll) { scrollWhenFitting_ = scroll; }
    void setDragThreshold(float threshold) { dragThreshold_ = threshold; }
    void setElasticFactor(float factor) { elastic_ = factor; }
    void setHardLimits(bool hard) { hardLimits_ = hard; }

    // Touches in view units.
    void beginTouch(int id, float x, float y);
    // True once the touch drags (moved beyond the threshold).
    bool moveTouch(int id, float x, float y);
    void endTouch(int id);
    void cancelAllTouches();
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return dragging_ || velocityX_ != 0.0f || velocityY_ != 0.0f || animating_; }
    int activeTouches() const { return touchCount_; }

    // Glide, spring back and animation; dt in seconds.
    void update(float dt);
    void stop();
    void setPosition(float left, float top); // the view's top-left corner in content units
    void scrollTo(float x, float y, float duration);

    float getScale() const { return scale_; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }
    float getX() const { return x_; }
    float getY() const { return y_; }
    float getVisibleLeft() const { return x_ - viewWidth_ / (2.0f * scale_); }
    float getVisibleTop() const { return y_ - viewHeight_ / (2.0f * scale_); }
    float getViewWidth() const { return viewWidth_; }
    float getContentHeight() const { return contentHeight_; }

    // Constrains one axis position (0 = x, 1 = y): elastic beyond the edges unless `hard`.
    float constrain(int axis, float position, bool elastic) const;

private:
    struct Touch {
        int id = -1;
        float x = 0.0f, y = 0.0f;
        float startX = 0.0f, startY = 0.0f;
    };
    void range(int axis, float& min, float& max) const;
    void pinch();
    Touch* find(int id);

    float viewWidth_ = 1.0f, viewHeight_ = 1.0f;
    float contentX_ = 0.0f, contentY_ = 0.0f, contentWidth_ = 1.0f, contentHeight_ = 1.0f;
    float x_ = 0.0f, y_ = 0.0f, scale_ = 1.0f;
    float minScale_ = 1.0f, maxScale_ = 1.0f;
    uint32_t alignment_ = 3;
    bool scrollWhenFitting_ = false;
    bool hardLimits_ = false;
    float elastic_ = 0.5f;
    float dragThreshold_ = 8.0f;
    std::array<Touch, 2> touches_{};
    int touchCount_ = 0;
    bool dragging_ = false;
    float pinchDistance_ = 0.0f, pinchScale_ = 1.0f;
    std::array<float, 8> samples_{}; // four (dx, dy) moves in content units
    int sampleCount_ = 0;
    float velocityX_ = 0.0f, velocityY_ = 0.0f;
    bool animating_ = false;
    float animFromX_ = 0, animFromY_ = 0, animToX_ = 0, animToY_ = 0, animTime_ = 0, animDuration_ = 0;
};

} // namespace ql
