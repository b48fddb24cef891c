/*
 * Shows a tooltip as a body rectangle, an arrow and a content sprite, laid out around an anchor at
 * the bubble's own origin. Sides are numbered 0 above, 1 left, 2 below, and 3 and 4 right of the
 * anchor, with 4 also free to slide along the screen edge. The size and margin setters only store
 * numbers, and layout turns them into shapes. While the bubble is active, each update lays it out
 * again and, if asked, calls keepOnScreen, which may change the side, shift the body or move the
 * whole bubble.
 */
#include "ui/TooltipBubble.h"

#include <algorithm>
#include <cmath>

#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

TooltipBubble::TooltipBubble(int side, bool placeOnScreen, int tag, float anchorX, float anchorY)
    : side_(side), tag_(tag), placeOnScreen_(placeOnScreen) {
    interactive_ = true;
    addChild(&body_);
    addChild(&arrow_);
    addChild(&content_);
    body_.setAlpha(0.0f);
    // Needs side_, which the initialiser list has already set, to know which way to offset.
    setAnchor(anchorX, anchorY);
}

TooltipBubble::~TooltipBubble() {
    // The children are members of this object, so they leave the child list before they are
    // destroyed.
    removeAllChildren();
}

// The anchor is in the parent's space, and the offset pushes the bubble away from it on its side:
// side 0, anchor (100, 200) and offset 10 give position (100, 190). An unknown side stores the
// anchor but does not move the bubble.
void TooltipBubble::setAnchor(float x, float y) {
    anchorX_ = x;
    anchorY_ = y;
    switch (side_) {
    case 0: setPosition(x, y - anchorOffset_); break;
    case 1: setPosition(x - anchorOffset_, y); break;
    case 2: setPosition(x, y + anchorOffset_); break;
    case 3:
    case 4: setPosition(x + anchorOffset_, y); break;
    default: break;
    }
}

namespace {

// Walks the tree under `object` and raises `right` to the furthest text end, in root's space; it
// never lowers it. A text starting at x 20, measured 50 wide in a field scaled by 2, ends at 120.
void widenToTexts(Sprite& root, DisplayObject& object, float& right) {
    if (object.isTextField()) {
        auto& field = static_cast<TextField&>(object);
        // The left end of the field's box, in the content's space.
        float sx = 0.0f;
        float sy = 0.0f;
        field.localToStage(field.getBox().left, field.getBox().top, sx, sy);
        float x = 0.0f;
        float y = 0.0f;
        // A field whose position cannot be mapped back into root's space is left out.
        if (root.stageToLocal(sx, sy, x, y)) {
            right = std::max(right, x + measuredTextWidth(field) * field.getScaleX());
        }
        return;
    }
    if (object.isSprite()) {
        auto& sprite = static_cast<Sprite&>(object);
        for (int i = 0; i < sprite.getNumChildren(); ++i) {
            widenToTexts(root, *sprite.getChildAt(i), right);
        }
    }
}

} // namespace

// Measures from the content's origin, not from its leftmost child: a child spanning 10 to 60 gives
// 60. Texts are measured separately so that one running past its box still counts.
float TooltipBubble::measureContentWidth() {
    const QuadRect box = content_.getBounds();
    float right = box.right - content_.getX();
    for (int i = 0; i < content_.getNumChildren(); ++i) {
        widenToTexts(content_, *content_.getChildAt(i), right);
    }
    return std::max(right, 0.0f);
}

void TooltipBubble::setContentSize(float width, float height) {
    contentWidth_ = std::max(width, 0.0f);
    contentHeight_ = std::max(height, 0.0f);
}

// The storage order is top, left, right, bottom, and layout reads the margins by these indices.
void TooltipBubble::setMargins(float top, float left, float right, float bottom) {
    margins_[0] = std::max(top, 0.0f);
    margins_[1] = std::max(left, 0.0f);
    margins_[2] = std::max(right, 0.0f);
    margins_[3] = std::max(bottom, 0.0f);
}

void TooltipBubble::resizeBackground(float width, float height) {
    setContentSize(width, height);
    layout();
}

// Rebuilds the shapes from stored fields alone, so repeated calls give the same result. With
// content 100 x 40, arrow size 10, side 0 and no margins, the body spans y -60 to -20 and the
// arrow -20 to 0.
void TooltipBubble::layout() {
    // The body sits two arrow sizes from the anchor on the bubble's side; the arrow fills the gap.
    const float w = contentWidth_;
    const float h = contentHeight_;
    const float gap = 2.0f * arrowSize_;
    float cx = 0.0f;
    float cy = 0.0f;
    switch (side_) {
    case 0: cy = -h / 2 - gap; break;
    case 1: cx = -w / 2 - gap; break;
    case 2: cy = h / 2 + gap; break;
    default: cx = w / 2 + gap; break;
    }
    // The shift moves body and content but not the arrow, which keeps pointing at the anchor.
    cx += (side_ == 0 || side_ == 2 || side_ == 4) ? bodyShift_ : 0.0f;
    ShapeItem item;
    // The body wraps the content with the margins round it.
    item.rect = {cx - w / 2 - margins_[1], cy - h / 2 - margins_[0], cx + w / 2 + margins_[2], cy + h / 2 + margins_[3]};
    item.rgba = {0.1f, 0.1f, 0.1f, 0.9f};
    body_.setItems({item});
    bodyRect_ = item.rect;
    content_.setPosition(cx - w / 2, cy - h / 2);
    ShapeItem tip;
    const float a = arrowSize_;
    tip.rect = side_ == 0 ? QuadRect{-a / 2, -gap, a / 2, 0} : side_ == 2 ? QuadRect{-a / 2, 0, a / 2, gap}
             : side_ == 1 ? QuadRect{-gap, -a / 2, 0, a / 2} : QuadRect{0, -a / 2, gap, a / 2};
    tip.rgba = item.rgba;
    arrow_.setItems({tip});
}

QuadRect TooltipBubble::bodyStageBounds() {
    return body_.getStageBounds();
}

// Only a bubble on side 0 tries other sides, in the order 2, 3, 1, and the side it ends on stays
// for later updates. Bounds are a snapshot, so they are read again after each layout.
void TooltipBubble::keepOnScreen() {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The body may stick out by half an arrow size before anything moves.
    const float tolerance = arrowSize_ * 0.5f;
    const float left = -tolerance;
    const float top = -tolerance;
    const float right = width + tolerance;
    const float bottom = height + tolerance;
    QuadRect b = bodyStageBounds();
    if (side_ == 0 && b.top < top) {
        setSide(2);
        layout();
        b = bodyStageBounds();
        if (b.bottom > bottom) {
            setSide(3);
            layout();
            b = bodyStageBounds();
            if (b.right > right) {
                // Saved while side 3 is laid out, because b is overwritten for side 1 and the
                // amount is needed if side 3 wins after all.
                const float rightOverflow = b.right - right;
                setSide(1);
                layout();
                b = bodyStageBounds();
                if (b.left < left) {
                    // Too wide for either side: the side whose half of the screen holds the anchor, moved in.
                    float anchorStageX = anchorX_;
                    float anchorStageY = anchorY_;
                    if (Sprite* parent = getParent()) {
                        parent->localToStage(anchorX_, anchorY_, anchorStageX, anchorStageY);
                    }
                    // The tolerances cancel out, so this is the middle of the usable width.
                    if (anchorStageX < (left + right) * 0.5f) {
                        setSide(3);
                        layout();
                        setPosition(getX() - rightOverflow, getY());
                    } else {
                        setPosition(getX() + (left - b.left), getY());
                    }
                    b = bodyStageBounds();
                }
            }
        }
    }
    if (side_ == 0 || side_ == 2 || side_ == 4) {
        float shift = 0.0f;
        // The left edge is tested first, so a body overflowing on both sides is aligned to the
        // left limit.
        if (b.left < left) {
            shift = left - b.left;
        } else if (b.right > right) {
            shift = right - b.right;
        }
        if (shift != 0.0f) {
            // The body slides; the arrow stays on the anchor, at most |body width / 2 - 3 arrow sizes| from
            // the body's centre.
            const float limit = std::fabs((bodyRect_.right - bodyRect_.left) / 2 - 3.0f * arrowSize_);
            // Added to the earlier shift, since b already includes it. A body 200 wide with arrow
            // size 10 may shift by 70 at most; the absolute value keeps the limit from going
            // negative, which clamp could not accept.
            bodyShift_ = std::clamp(bodyShift_ + shift, -limit, limit);
            layout();
            b = bodyStageBounds();
        }
    }
    if (side_ == 4) {
        // Beside the anchor: moved up or down into the area as well.
        if (b.top < top) {
            setPosition(getX(), getY() + (top - b.top));
        } else if (b.bottom > bottom) {
            setPosition(getX(), getY() - (b.bottom - bottom));
        }
    }
}

void TooltipBubble::update(float dt) {
    // Opening stops at 1, while closing has no floor and runs below 0; the alpha is clamped
    // separately.
    openProgress_ = closing_ ? openProgress_ - kOpenRate * dt : std::min(openProgress_ + kOpenRate * dt, 1.0f);
    // Fully opaque at progress 0.6, half at 0.3.
    body_.setAlpha(std::clamp(openProgress_ * 10.0f / 6.0f, 0.0f, 1.0f));
    arrow_.setAlpha(body_.getAlpha());
    if (active_) {
        // Laid out first so that keepOnScreen measures the body at its current size.
        layout();
        if (placeOnScreen_) {
            keepOnScreen();
        }
    }
    if (scaleCurve_ != nullptr) {
        setScale(scaleCurve_->evaluate(scaleCurveVariant_, openProgress_, 0.0f, 1.0f, 1.0f));
    }
}

// Lets Sprite handle the touch but ignores its answer and returns true regardless.
bool TooltipBubble::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    return true;
}

bool TooltipBubble::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    return true;
}

} // namespace ql
