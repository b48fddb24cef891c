#pragma once

#include <memory>
#include <vector>

#include "core/Easing.h"
#include "ui/DisplayObject.h"

// A small speech bubble beside an anchor point: a body (background stretched round the content, an
// arrow towards the anchor) that opens and closes with a fade, and that, when asked, keeps itself inside
// the screen's safe area by moving to another side of the anchor or sliding the body along the arrow.
//
// Sides: 0 above the anchor, 1 left of it, 2 below it, 3 and 4 right of it.

namespace ql {

class TooltipBubble : public Sprite {
public:
    static constexpr float kOpenRate = 6.0f; // progress per second

    TooltipBubble(int side, bool placeOnScreen, int tag, float anchorX, float anchorY);
    ~TooltipBubble() override;

    void setAnchor(float x, float y);
    int getSide() const { return side_; }
    void setSide(int side) { side_ = side; setAnchor(anchorX_, anchorY_); }
    int getTag() const { return tag_; }
    void setActive(bool active) { active_ = active; }
    // The curve that maps the open progress to the bubble's scale in every update (variant 0 in, 1 out,
    // 2 in and out, from 0 to 1 over a progress of 1); none keeps the scale as it is.
    void setScaleCurve(const Easing* curve, int variant) { scaleCurve_ = curve; scaleCurveVariant_ = variant; }
    void setAnchorOffset(float offset) { anchorOffset_ = offset; }
    void setArrowSize(float size) { arrowSize_ = size; }
    float arrowSize() const { return arrowSize_; }
    // The content size the body wraps (the caller's content lives in content()).
    void setContentSize(float width, float height);
    // Room between the content and the body's edge: top, left, right, bottom (the first and the last add
    // to the body's height, the middle two to its width).
    void setMargins(float top, float left, float right, float bottom);
    // The content size, and the body laid out round it at once: the body two arrow sizes from the anchor
    // on the bubble's side, its size the content's plus the margins; the arrow at the anchor.
    void resizeBackground(float width, float height);
    QuadRect bodyRect() const { return bodyRect_; }
    Sprite& content() { return content_; }
    // The content's width, widened to the right end of the text of every text field below it (a text
    // longer than its box reaches past the box).
    float measureContentWidth();
    Shape& body() { return body_; }
    Shape& arrow() { return arrow_; }

    void open() { closing_ = false; }
    void close() { closing_ = true; }
    bool isClosed() const { return closing_ && openProgress_ <= 0.0f; }
    float openProgress() const { return openProgress_; }

    // Per frame: the open progress and the body's alpha; an active bubble lays itself out for its side and,
    // with placeOnScreen, keeps inside the usable screen.
    virtual void update(float dt);
    // The body's offset along the arrow after placement (0 when it was not moved).
    float bodyShift() const { return bodyShift_; }

    // The owner's name of the bubble and its items (not owned), both empty at start.
    String name;
    std::vector<DisplayObject*> items;

    // Touches on a bubble stay with it.
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    void layout();
    void keepOnScreen();
    QuadRect bodyStageBounds();

    Sprite content_;
    Shape body_;
    Shape arrow_;
    float contentWidth_ = 0.0f;
    float contentHeight_ = 0.0f;
    float margins_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    QuadRect bodyRect_{0, 0, 0, 0};
    float anchorX_ = 0.0f;
    float anchorY_ = 0.0f;
    const Easing* scaleCurve_ = nullptr;
    int scaleCurveVariant_ = 1;
    float openProgress_ = 0.0f;
    float arrowSize_ = 16.0f;
    float anchorOffset_ = 0.0f;
    float bodyShift_ = 0.0f;
    int side_ = 0;
    int tag_ = -1;
    bool closing_ = false;
    bool active_ = false;
    bool placeOnScreen_ = false;
};

} // namespace ql
