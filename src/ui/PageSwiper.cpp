#include "ui/PageSwiper.h"

#include <algorithm>
#include <cmath>

#include "ui/Stage.h"

namespace ql {

PageSwiper::PageSwiper(float left, float top, float pageWidth, float pageHeight)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), maxOverscroll_(std::max(0.75f * pageWidth, 0.001f)) {
    interactive_ = true;
    content_.setInteractive(true);
    addChild(&content_);
    setHitRect({left, top, left + pageWidth, top + pageHeight}, false);
}

PageSwiper::~PageSwiper() {
    content_.removeAllChildren();
    removeAllChildren();
}

void PageSwiper::applyOffset() {
    if (vertical_) {
        content_.setPosition(0.0f, -offset_);
    } else {
        content_.setPosition(-offset_, 0.0f);
    }
}

void PageSwiper::showPage(int page) {
    currentPage_ = pageCount_ > 0 ? std::clamp(page, 0, pageCount_ - 1) : 0;
    offset_ = target_ = static_cast<float>(currentPage_) * pageSize();
    animating_ = false;
    applyOffset();
}

float PageSwiper::getScrollFraction() const {
    const float span = pageSize() * static_cast<float>(pageCount_ - 1);
    return pageCount_ > 1 && span > 0.0f ? offset_ / span : 0.0f;
}

float PageSwiper::drag(const TouchEvent& event) {
    float delta = vertical_ ? event.previousY - event.y : event.previousX - event.x; // content follows the finger
    const float end = pageSize() * static_cast<float>(std::max(pageCount_ - 1, 0));
    if (!wrapAround_) {
        if (offset_ + delta < 0.0f) {
            delta *= 1.0f - std::min(-(offset_ + delta) / maxOverscroll_, 1.0f);
        } else if (offset_ + delta > end) {
            delta *= 1.0f - std::min((offset_ + delta - end) / maxOverscroll_, 1.0f);
        }
    }
    offset_ += delta;
    applyOffset();
    const float size = pageSize();
    if (size > 0.0f) {
        const float progress = offset_ / size - static_cast<float>(currentPage_);
        if (progress != 0.0f) {
            onPageReveal(currentPage_ + (progress > 0.0f ? 1 : -1), std::fabs(progress));
        }
    }
    const float dt = sinceSample_;
    sinceSample_ = 0.0f;
    if (dt > 0.00001f) {
        velocity_ = delta / dt * 0.65f + velocity_ * 0.35f;
        return velocity_;
    }
    return 0.00001f;
}

bool PageSwiper::onTouchMove(const TouchEvent& event) {
    Sprite::onTouchMove(event);
    if (!enabled_) {
        return false;
    }
    if (capturedTouch_ == -1 && !isTouchOnControl(event)) {
        const float along = vertical_ ? event.y - event.startY : event.x - event.startX;
        if (along * along >= dragThreshold_ * dragThreshold_) {
            capturedTouch_ = event.touchId;
            velocity_ = 0.0f;
            animating_ = false;
            if (Stage* stage = getStage()) {
                stage->captureTouch(event.touchId, this);
            }
        }
    }
    if (event.touchId == capturedTouch_) {
        drag(event);
    }
    return capturedTouch_ != -1;
}

bool PageSwiper::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    if (event.touchId != capturedTouch_) {
        return false;
    }
    release();
    return true;
}

void PageSwiper::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    if (touchId == capturedTouch_) {
        release();
    }
}

void PageSwiper::release() {
    capturedTouch_ = -1;
    const float size = pageSize();
    if (pageCount_ <= 0 || size <= 0.0f) {
        return;
    }
    const auto clampPage = [&](int p) {
        return wrapAround_ ? ((p % pageCount_) + pageCount_) % pageCount_ : std::clamp(p, 0, pageCount_ - 1);
    };
    int page = clampPage(static_cast<int>(std::lround(offset_ / size)));
    if (page == currentPage_) {
        const int projected = static_cast<int>(std::lround((offset_ + velocity_ * flingFactor_) / size));
        page = clampPage(std::clamp(projected, currentPage_ - maxPagesPerFling_, currentPage_ + maxPagesPerFling_));
    }
    currentPage_ = page;
    target_ = static_cast<float>(page) * size;
    if (wrapAround_) {
        offset_ = std::fmod(offset_, size * static_cast<float>(pageCount_));
    }
    animating_ = true;
}

bool PageSwiper::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    if (dt > 0.0f) {
        sinceSample_ += dt;
        if (animating_) {
            // Eases toward the page: the remaining distance shrinks by a constant share per 1/60 s.
            const float keep = std::pow(0.775f, dt * 60.0f);
            offset_ = target_ + (offset_ - target_) * keep;
            if (std::fabs(offset_ - target_) < 0.5f) {
                offset_ = target_;
                animating_ = false;
            }
            applyOffset();
        }
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

} // namespace ql
