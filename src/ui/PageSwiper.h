#pragma once

#include <cstdint>
#include <memory>

#include "ui/DisplayObject.h"

// Pages side by side in a content sprite, swiped one at a time: a touch that moves far enough along the
// axis (dragThreshold) is captured and drags the content, with growing resistance beyond the first and
// last page (total at maxOverscroll) unless the pages wrap around. On release the nearest page is chosen;
// when that is still the current one, the finger's speed projected over flingFactor seconds may move up
// to maxPagesPerFling pages. The content then settles on the chosen page with a spring stepped every 20 ms
// (stiffness 0: each step closes 1/16.9 of the distance; 1: 1/1.785), jumping the last unit.
//
// With wrap-around, going to a page takes the shorter way round: the current page may leave [0, count)
// and the offset keep growing the same way (pages are shown by the caller's layout modulo the count).

namespace ql {

class PageSwiper : public Sprite {
public:
    PageSwiper(float left, float top, float pageWidth, float pageHeight);
    ~PageSwiper() override;

    // Pages are the content's children, placed by the caller at multiples of the page size.
    Sprite& content() { return content_; }
    void setPageCount(int count) { pageCount_ = count > 0 ? count : 0; }
    int getPageCount() const { return pageCount_; }
    int getCurrentPage() const { return currentPage_; }
    void setVertical(bool vertical) { vertical_ = vertical; }
    void setWrapAround(bool wrap) { wrapAround_ = wrap; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setMaxPagesPerFling(int pages) { maxPagesPerFling_ = pages > 0 ? pages : 1; }
    // Shows the page at once (clamped).
    void showPage(int page);
    float getOffset() const { return offset_; }
    // Moves the content to the offset and tells the neighbour page how far it shows.
    void setOffset(float offset);
    // The signed fraction of the way from the current page to a neighbour (positive: the next one).
    float getPageProgress() const;
    // Changes the current page (clamped, or the shorter way round with wrap-around); nothing while a
    // touch drags. The offset is left where it is.
    void goToPage(int page);
    void goToPageAndAlign(int page);
    // The page to settle on after the dragging touch ends.
    void snapAfterRelease();
    // A touch drags, or the offset lies more than 2 units from the current page.
    bool isMoving() const;
    // The spring step (nothing while a touch drags).
    void animate(float dt);
    void setStiffness(float stiffness) { stiffness_ = stiffness; }
    int dragTouchId() const { return capturedTouch_; }
    void setVelocity(float velocity) { velocity_ = velocity; }
    void setVelocityScale(float seconds) { flingFactor_ = seconds; }
    // offset / (page size x (pages - 1)); 0 for fewer than two pages.
    float getScrollFraction() const;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void releaseTouch(int touchId) override;

    // An object the swiper owns and destroys with itself (none at start).
    std::unique_ptr<DisplayObject> ownedObject;
    // The page animation's factor and a further flag (0.775 and 0 at start).
    float pageAnimationFactor = 0.775f;
    uint8_t extraFlag = 0;

protected:
    // A subclass answers true when the touch lies on a control that keeps it.
    virtual bool isTouchOnControl(const TouchEvent&) const { return false; }
    // The neighbour page shows `progress` of the way (its previous magnitude `previous`).
    virtual void onPageProgress(int /*neighbour*/, float /*previous*/, float /*progress*/) {}
    virtual void onPageChanged(int /*oldPage*/, int /*newPage*/) {}

private:
    float pageSize() const { return vertical_ ? pageHeight_ : pageWidth_; }
    float drag(const TouchEvent& event);
    void applyOffset();
    int wrapped(int page) const;

    Sprite content_;
    int pageCount_ = 0;
    int maxPagesPerFling_ = 1;
    float pageWidth_;
    float pageHeight_;
    int currentPage_ = 0;
    int capturedTouch_ = -1;
    float dragThreshold_ = 25.0f;
    float maxOverscroll_;
    float flingFactor_ = 0.8f;
    bool enabled_ = true;
    bool wrapAround_ = false;
    bool vertical_ = false;
    float velocity_ = 0.0f;
    float offset_ = 0.0f;
    float stiffness_ = 0.5f;
    float animationTime_ = 0.0f;
    bool dragging_ = false;
    float sinceSample_ = 0.0f; // seconds since the last move sample (frame time)
};

} // namespace ql
