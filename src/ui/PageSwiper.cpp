/*
 * Scrolls a content sprite by one number, offset_, towards the page in currentPage_. Touch moves
 * change the offset through drag, and the end of a touch picks a page through snapAfterRelease.
 * goToPage changes only the target; draw then passes the frame time to animate, which brings the
 * offset there. While capturedTouch_ is not -1 a finger owns the offset, so both goToPage and
 * animate hold back.
 */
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

// The content moves against the offset: 600 on the horizontal axis puts it at x -600, bringing the
// page laid out at 600 into view.
void PageSwiper::applyOffset() {
    if (vertical_) {
        content_.setPosition(0.0f, -offset_);
    } else {
        content_.setPosition(-offset_, 0.0f);
    }
}

// Writes the offset directly instead of through setOffset, so neither page callback runs. Spring
// time left over is dropped.
void PageSwiper::showPage(int page) {
    currentPage_ = pageCount_ > 0 ? std::clamp(page, 0, pageCount_ - 1) : 0;
    offset_ = static_cast<float>(currentPage_) * pageSize();
    animationTime_ = 0.0f;
    applyOffset();
}

int PageSwiper::wrapped(int page) const {
    if (pageCount_ <= 0) {
        return 0;
    }
    // The remainder keeps the sign of a negative page, hence the added count: with 5 pages, -1
    // gives 4. The outer remainder turns the 5 that -5 would give into 0.
    return page < 0 ? (pageCount_ + page % pageCount_) % pageCount_ : page % pageCount_;
}

float PageSwiper::getPageProgress() const {
    const float size = pageSize();
    const int p = wrapAround_ ? wrapped(currentPage_) : currentPage_;
    const float base = size * static_cast<float>(p);
    const float o = offset_;
    if (o > base && currentPage_ < pageCount_ - 1) {
        return (o - base) / (size * static_cast<float>(p + 1) - base);
    }
    if (o < base && currentPage_ > 0) {
        // The divisor is negative, which gives the sign: with size 300 on page 1, offset 225
        // yields 75 / -300 = -0.25, and offset 375 yields 0.25 above.
        return (base - o) / (size * static_cast<float>(p - 1) - base);
    }
    return 0.0f;
}

void PageSwiper::setOffset(float offset) {
    // Has to be read before offset_ changes. Going from 345 to 375 on page 1 of size 300 reports
    // page 2 with previous 0.15 and progress 0.25.
    const float before = getPageProgress();
    offset_ = offset;
    applyOffset();
    const float after = getPageProgress();
    const int c = wrapAround_ ? wrapped(currentPage_) : currentPage_;
    if (after < 0.0f && c > 0) {
        onPageProgress(c - 1, std::fabs(before), -after);
    } else if (after > 0.0f && c < pageCount_ - 1) {
        onPageProgress(c + 1, std::fabs(before), after);
    }
}

void PageSwiper::goToPage(int page) {
    int next = 0;
    if (wrapAround_) {
        // The candidates are the direct way and one lap less or more. With 5 pages, from 4 to 0,
        // they are -4, -9 and 1, so the target becomes page 5. The strict comparisons keep the
        // direct way on a tie.
        const int m = wrapped(page) - wrapped(currentPage_);
        const int h = m - pageCount_;
        const int r = pageCount_ + m;
        int best = std::abs(h) < std::abs(m) ? h : m;
        best = std::abs(r) < std::abs(best) ? r : best;
        next = currentPage_ + best;
    } else {
        next = std::clamp(page, 0, std::max(pageCount_ - 1, 0));
    }
    if (next == currentPage_ || capturedTouch_ != -1) {
        return;
    }
    const int old = wrapAround_ ? wrapped(currentPage_) : currentPage_;
    currentPage_ = next;
    if (old >= 0 && old < pageCount_ && next >= 0 && next < pageCount_ && old != next) {
        onPageChanged(old, next);
    }
}

void PageSwiper::goToPageAndAlign(int page) {
    goToPage(page);
    setOffset(pageSize() * static_cast<float>(currentPage_));
}

bool PageSwiper::isMoving() const {
    return capturedTouch_ != -1 || std::fabs(offset_ - pageSize() * static_cast<float>(currentPage_)) > 2.0f;
}

void PageSwiper::snapAfterRelease() {
    // Cleared first, since goToPage refuses to act while a touch is captured.
    capturedTouch_ = -1;
    const float size = pageSize();
    if (pageCount_ <= 0 || size <= 0.0f) {
        return;
    }
    const auto clampPage = [&](float pages) {
        return std::clamp(static_cast<int>(std::lround(pages)), 0, pageCount_ - 1); // halves away from zero
    };
    const int e = clampPage(offset_ / size);
    const bool stayed = e == currentPage_;
    // With size 300, page 1, offset 330, speed 1000 and factor 0.8, e is 1 and the projection 1130
    // / 300 rounds to 4. The step of 3 is then cut to 1 by the default limit, giving page 2.
    const int g = clampPage(stayed ? (offset_ + velocity_ * flingFactor_) / size : offset_ / size);
    int step = g - e;
    if (stayed) {
        step = std::clamp(step, -maxPagesPerFling_, maxPagesPerFling_);
    }
    if (g != currentPage_) {
        goToPage(e + step);
    }
}

void PageSwiper::animate(float dt) {
    if (capturedTouch_ == -1) {
        animationTime_ += dt;
        if (animationTime_ > 0.02f) {
            const float k = 2.0f * stiffness_ + 20.0f * (1.0f - stiffness_);
            // c is the divisor of the distance closed per step: stiffness 0.5 gives k = 11 and c
            // about 9.35, so 100 units away moves about 10.7.
            const float c = k * ((0.0169f - 0.0115f / k) / 0.02f + 0.68f / k - 0.005f);
            // Fixed steps make the settling independent of the frame rate. A frame of 0.05 s runs
            // two steps and carries 0.01 s over.
            while (animationTime_ > 0.02f) {
                const float o = offset_;
                const float target = pageSize() * static_cast<float>(currentPage_);
                const float next = k > 1.0f && std::fabs(o - target) > 1.0f && c >= 1.0f ? (o * (c - 1.0f) + target) / c : target;
                setOffset(next);
                animationTime_ -= 0.02f;
            }
        }
    }
    dragging_ = capturedTouch_ != -1;
}

// Not clamped, so dragging past an end gives values below 0 or above 1.
float PageSwiper::getScrollFraction() const {
    const float span = pageSize() * static_cast<float>(pageCount_ - 1);
    return pageCount_ > 1 && span > 0.0f ? offset_ / span : 0.0f;
}

float PageSwiper::drag(const TouchEvent& event) {
    float delta = vertical_ ? event.previousY - event.y : event.previousX - event.x; // content follows the finger
    const float end = pageSize() * static_cast<float>(std::max(pageCount_ - 1, 0));
    if (!wrapAround_) {
        if (offset_ + delta < 0.0f) {
            // With maxOverscroll_ 300, offset -50 and a delta of -25, the overshoot of 75 removes
            // a quarter, leaving -18.75.
            delta *= 1.0f - std::min(-(offset_ + delta) / maxOverscroll_, 1.0f);
        } else if (offset_ + delta > end) {
            delta *= 1.0f - std::min((offset_ + delta - end) / maxOverscroll_, 1.0f);
        }
    }
    setOffset(offset_ + delta);
    const float dt = sinceSample_;
    sinceSample_ = 0.0f;
    // Several moves within one frame have no time between them; the speed is then kept and the
    // division avoided.
    if (dt > 0.00001f) {
        // Smooths the speed: 10 units in 0.02 s is 500, which after 200 gives 325 + 70 = 395.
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
        // Measured from where the touch began, so slow movement adds up. Squaring accepts both
        // directions.
        const float along = vertical_ ? event.y - event.startY : event.x - event.startX;
        if (along * along >= dragThreshold_ * dragThreshold_) {
            capturedTouch_ = event.touchId;
            velocity_ = 0.0f;
            if (Stage* stage = getStage()) {
                stage->captureTouch(event.touchId, this);
            }
        }
    }
    // Also reached by the move that has just captured the touch, so that step already drags.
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
    drag(event); // the finger's last step (a finger that stopped slows the fling)
    snapAfterRelease();
    return true;
}

void PageSwiper::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    // A captured touch taken away still has to settle, or capturedTouch_ would stay set and hold
    // the spring.
    if (touchId == capturedTouch_) {
        snapAfterRelease();
    }
}

bool PageSwiper::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    if (dt > 0.0f) {
        sinceSample_ += dt;
        // Runs before the children are drawn, so they appear at this frame's offset.
        animate(dt);
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

} // namespace ql
