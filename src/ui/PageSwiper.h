#pragma once

#include "ui/DisplayObject.h"

// Pages side by side in a content sprite, swiped one at a time: a touch that moves far enough along the
// axis (dragThreshold) is captured and drags the content, with growing resistance beyond the first and
// last page (total at maxOverscroll) unless the pages wrap around. On release the nearest page is chosen;
// when that is still the current one, the finger's speed projected over flingFactor seconds may move up
// to maxPagesPerFling pages. The content then glides to the chosen page.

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
    // offset / (page size x (pages - 1)); 0 for fewer than two pages.
    float getScrollFraction() const;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void releaseTouch(int touchId) override;

protected:
    // A subclass answers true when the touch lies on a control that keeps it.
    virtual bool isTouchOnControl(const TouchEvent&) const { return false; }
    virtual void onPageReveal(int /*neighbour*/, float /*progress*/) {}

private:
    float pageSize() const { return vertical_ ? pageHeight_ : pageWidth_; }
    float drag(const TouchEvent& event);
    void release();
    void applyOffset();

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
    float target_ = 0.0f;
    bool animating_ = false;
    float sinceSample_ = 0.0f; // seconds since the last move sample (frame time)
};

} // namespace ql
