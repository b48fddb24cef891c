#include "ui/Scroller.h"

#include <algorithm>
#include <cmath>

namespace ql {

namespace {

float positive(float v) {
    return v > 0.0f && std::isfinite(v) ? v : 1.0f;
}

} // namespace

void Scroller::reset() {
    touches_ = {};
    touchCount_ = 0;
    dragging_ = false;
    sampleCount_ = 0;
    samples_ = {};
    velocityX_ = velocityY_ = 0.0f;
    animating_ = false;
    scale_ = 1.0f;
    minScale_ = maxScale_ = 1.0f;
    alignment_ = 3;
    scrollWhenFitting_ = false;
    hardLimits_ = false;
    elastic_ = 0.5f;
    dragThreshold_ = 8.0f;
}

void Scroller::setGeometry(float viewWidth, float viewHeight, float contentX, float contentY, float contentWidth,
                           float contentHeight) {
    viewWidth_ = positive(viewWidth);
    viewHeight_ = positive(viewHeight);
    setBounds(contentX, contentY, contentWidth, contentHeight);
}

void Scroller::setBounds(float contentX, float contentY, float contentWidth, float contentHeight) {
    contentX_ = std::isfinite(contentX) ? contentX : 0.0f;
    contentY_ = std::isfinite(contentY) ? contentY : 0.0f;
    contentWidth_ = positive(contentWidth);
    contentHeight_ = positive(contentHeight);
    x_ = constrain(0, x_, false);
    y_ = constrain(1, y_, false);
}

void Scroller::setZoomLimits(float minScale, float maxScale) {
    minScale_ = std::min(positive(minScale), 1.0f);
    maxScale_ = std::max(positive(maxScale), minScale_);
    scale_ = std::clamp(scale_, minScale_, maxScale_);
}

void Scroller::range(int axis, float& min, float& max) const {
    const float view = axis == 0 ? viewWidth_ : viewHeight_;
    const float origin = axis == 0 ? contentX_ : contentY_;
    const float size = axis == 0 ? contentWidth_ : contentHeight_;
    const float half = view / (2.0f * scale_);
    min = origin + half;
    max = origin + size - half;
    const bool fits = size * scale_ <= view;
    if (fits && !scrollWhenFitting_) {
        const bool centre = (alignment_ & (axis == 0 ? 1u : 2u)) != 0;
        const bool start = (alignment_ & (axis == 0 ? 8u : 4u)) != 0;
        if (centre || !start) {
            min = max = origin + size / 2.0f;
        } else {
            max = min;
        }
    } else if (max < min) {
        max = min;
    }
}

float Scroller::constrain(int axis, float position, bool elastic) const {
    float min = 0.0f;
    float max = 0.0f;
    range(axis, min, max);
    const float view = axis == 0 ? viewWidth_ : viewHeight_;
    const float size = axis == 0 ? contentWidth_ : contentHeight_;
    if (size * scale_ <= view && !scrollWhenFitting_) {
        return min; // a fitting axis stays where its alignment puts it
    }
    if (!elastic || hardLimits_) {
        position = std::clamp(position, min, max);
    } else if (position < min) {
        position = min - (min - position) * elastic_;
    } else if (position > max) {
        position = max - (max - position) * elastic_;
    }
    if ((position - min) * (position - min) < 0.001f) position = min;
    if ((position - max) * (position - max) < 0.001f) position = max;
    return position;
}

Scroller::Touch* Scroller::find(int id) {
    for (int i = 0; i < touchCount_; ++i) {
        if (touches_[static_cast<size_t>(i)].id == id) {
            return &touches_[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

void Scroller::beginTouch(int id, float x, float y) {
    if (find(id) != nullptr || touchCount_ >= 2) {
        return;
    }
    Touch& t = touches_[static_cast<size_t>(touchCount_++)];
    t = Touch{id, x, y, x, y};
    velocityX_ = velocityY_ = 0.0f;
    animating_ = false;
    sampleCount_ = 0;
    if (touchCount_ == 2) {
        pinchDistance_ = std::hypot(touches_[1].x - touches_[0].x, touches_[1].y - touches_[0].y);
        pinchScale_ = scale_;
        dragging_ = true;
    }
}

bool Scroller::moveTouch(int id, float x, float y) {
    Touch* t = find(id);
    if (t == nullptr) {
        return false;
    }
    const float dx = x - t->x;
    const float dy = y - t->y;
    t->x = x;
    t->y = y;
    if (!dragging_) {
        const float mx = x - t->startX;
        const float my = y - t->startY;
        if (mx * mx + my * my < dragThreshold_ * dragThreshold_) {
            return false;
        }
        dragging_ = true;
    }
    if (touchCount_ == 2) {
        pinch();
        return true;
    }
    // The content follows the finger: the centre moves the other way, in content units.
    const float cx = -dx / scale_;
    const float cy = -dy / scale_;
    x_ = constrain(0, x_ + cx, true);
    y_ = constrain(1, y_ + cy, true);
    const int slot = sampleCount_ % 4;
    samples_[static_cast<size_t>(slot * 2)] = cx;
    samples_[static_cast<size_t>(slot * 2 + 1)] = cy;
    ++sampleCount_;
    return true;
}

void Scroller::pinch() {
    const float distance = std::hypot(touches_[1].x - touches_[0].x, touches_[1].y - touches_[0].y);
    if (pinchDistance_ <= 0.0f || distance <= 0.0f) {
        return;
    }
    // Zoom about the view's centre; slightly beyond the limits, springing back on release.
    const float wanted = pinchScale_ * distance / pinchDistance_;
    scale_ = std::clamp(wanted, minScale_ * 0.8f, maxScale_ * 1.25f);
    x_ = constrain(0, x_, true);
    y_ = constrain(1, y_, true);
}

void Scroller::endTouch(int id) {
    Touch* t = find(id);
    if (t == nullptr) {
        return;
    }
    const size_t index = static_cast<size_t>(t - touches_.data());
    if (index == 0 && touchCount_ == 2) {
        touches_[0] = touches_[1];
    }
    touches_[1] = Touch{};
    --touchCount_;
    if (touchCount_ > 0) {
        sampleCount_ = 0;
        return;
    }
    if (dragging_ && sampleCount_ > 0) {
        const int n = std::min(sampleCount_, 4);
        float sx = 0.0f;
        float sy = 0.0f;
        for (int i = 0; i < n; ++i) {
            sx += samples_[static_cast<size_t>(i * 2)];
            sy += samples_[static_cast<size_t>(i * 2 + 1)];
        }
        velocityX_ = sx / static_cast<float>(n);
        velocityY_ = sy / static_cast<float>(n);
    }
    dragging_ = false;
    sampleCount_ = 0;
}

void Scroller::cancelAllTouches() {
    while (touchCount_ > 0) {
        endTouch(touches_[static_cast<size_t>(touchCount_ - 1)].id);
    }
    velocityX_ = velocityY_ = 0.0f;
}

void Scroller::stop() {
    velocityX_ = velocityY_ = 0.0f;
    animating_ = false;
}

void Scroller::setPosition(float left, float top) {
    x_ = constrain(0, left + viewWidth_ / (2.0f * scale_), true);
    y_ = constrain(1, top + viewHeight_ / (2.0f * scale_), true);
}

void Scroller::scrollTo(float x, float y, float duration) {
    animFromX_ = x_;
    animFromY_ = y_;
    animToX_ = constrain(0, x, false);
    animToY_ = constrain(1, y, false);
    animTime_ = 0.0f;
    animDuration_ = duration > 0.0f ? duration : 0.0f;
    animating_ = true;
    velocityX_ = velocityY_ = 0.0f;
}

void Scroller::update(float dt) {
    if (touchCount_ > 0) {
        return;
    }
    if (animating_) {
        animTime_ += dt;
        const float t = animDuration_ > 0.0f ? std::min(animTime_ / animDuration_, 1.0f) : 1.0f;
        const float eased = t * t * (3.0f - 2.0f * t);
        x_ = animFromX_ + (animToX_ - animFromX_) * eased;
        y_ = animFromY_ + (animToY_ - animFromY_) * eased;
        animating_ = t < 1.0f;
        return;
    }
    // The scale springs back into its limits.
    if (scale_ < minScale_ || scale_ > maxScale_) {
        const float target = std::clamp(scale_, minScale_, maxScale_);
        scale_ += (target - scale_) * 0.5f;
        if (std::fabs(scale_ - target) < 1e-3f) scale_ = target;
    }
    if (velocityX_ != 0.0f || velocityY_ != 0.0f) {
        x_ = constrain(0, x_ + velocityX_, true);
        y_ = constrain(1, y_ + velocityY_, true);
        velocityX_ *= 0.9f;
        velocityY_ *= 0.9f;
        if (velocityX_ * velocityX_ + velocityY_ * velocityY_ < 0.01f) {
            velocityX_ = velocityY_ = 0.0f;
        }
    }
    // Elastic edges spring back: half the overshoot per update.
    for (int axis = 0; axis < 2; ++axis) {
        float& p = axis == 0 ? x_ : y_;
        const float inside = constrain(axis, p, false);
        if (p != inside) {
            p = inside + (p - inside) * 0.5f;
            if ((p - inside) * (p - inside) < 0.001f) p = inside;
        }
    }
}

} // namespace ql
