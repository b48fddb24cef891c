#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/DisplayObject.h"
#include "ui/Scroller.h"

// A view onto a larger content sprite: the content is clipped to the view's rectangle (scissor) and moved
// by a Scroller. Touches that begin inside reach the view (it is a scroll view, so it hears the begin even
// when a button below consumed it); once a touch drags, the view captures it from the objects under it and
// every scroll view it sits in lets go of its touches (with cancelChildTouchesOnDrag, the default). The
// view reports a touch as consumed only when consumesTouches is set and its scroller used the touch, so
// enclosing objects hear moves too. At zoom 1 and no pinch the content lands on whole pixels.

namespace ql {

class ScrollView : public Sprite {
public:
    // A view of width x height (local units) at its own origin.
    ScrollView(float width, float height);
    ~ScrollView() override;
    // A view over the rectangle `placeholder` covers in its parent's space, placed at that rectangle's
    // top-left corner (the caller adds it where the placeholder was).
    static std::unique_ptr<ScrollView> createFromBounds(DisplayObject& placeholder);

    bool isScrollView() const override { return true; }

    // The touch option byte for the view's touch handlers (0 at start).
    uint8_t touchOption = 0;

    // The content lives in the view's content sprite (the caller keeps owning what it adds); each change
    // measures the content again.
    void addContent(DisplayObject* object);
    // At `index` of the content's children (clamped).
    void insertContentAt(DisplayObject* object, int index);
    void removeContent(DisplayObject* object);
    void clearContent();
    Sprite& content() { return content_; }
    // Measures the content in its own units (or takes the fixed content rectangle), adds the extra margin
    // as the margin bytes ask, and hands the size to the scroller, keeping the visible window's top-left
    // corner; then places the content. An empty content measures as the empty box at its origin.
    void updateContentSize();
    // A fixed scrolled area of width x height from the origin (setContentRect with that rectangle).
    void updateContentSize(float width, float height);
    // A fixed content rectangle used instead of measuring; null measures again. The size follows at once.
    void setContentRect(const QuadRect* rect);
    const QuadRect& getContentRect() const { return contentRect_; }
    float getContentWidth() const { return contentWidth_; }
    float getContentHeight() const { return contentHeight_; }
    Scroller& getScroller() { return scroller_; }
    const Scroller& getScroller() const { return scroller_; }
    // The view's rectangle in its own space: the scissor it draws with and its hit rectangle (at first the
    // view's width x height from its origin).
    QuadRect getClipRect() const { return clipRect_; }
    // Replaces that rectangle; the next frame draws and takes touches within it.
    void setClipRect(const QuadRect& rect);
    void scrollTo(float left, float top, float duration = 0.0f);
    // The visible height (local units): a new one keeps the width and the content, and cuts drawing and
    // touches to it; a negative or non-finite height counts as 0.
    float getViewWidth() const { return width_; }
    float getViewHeight() const { return height_; }
    void setViewHeight(float height);
    // Moves the view's centre to the content point (x, y) at `scale` over `duration` seconds (eased); a
    // duration below 0.001 s arrives within this frame. Targets outside the content are held at its edges;
    // a non-finite target keeps the current place.
    void scrollCentreTo(float x, float y, float scale, float duration);
    // How far the content is scrolled: minus its x (y).
    float getNegatedX() const { return -content_.getX(); }
    float getNegatedY() const { return -content_.getY(); }
    void setScrollWhenFitting(bool scroll) { scroller_.setScrollWhenFitting(scroll); }

    // Scrolling per axis (both on by default); a list usually scrolls along one.
    void setScrollX(bool enabled);
    void setScrollY(bool enabled);
    bool getScrollX() const { return scrollX; }
    bool getScrollY() const { return scrollY; }
    void setDragEnabled(bool on) { scroller_.setDragEnabled(on); }
    // The two scroller options screens set when they make a list: the byte turns pinch zoom on (non-zero)
    // or off (lists scroll only); the int is the alignment of content smaller than the view (Scroller: 1
    // centres across, 2 centres down, 4 pins to the top, 8 to the left; lists use 12).
    void setScrollerByteOption(uint8_t value) { scroller_.setZoomEnabled(value != 0); }
    void setScrollerIntOption(int flags);
    int getScrollerIntOption() const { return static_cast<int>(scroller_.getAlignment()); }
    // The content's leading offset counts: a content rectangle whose left (top) is above 0 adds it to the
    // content width (height).
    void setCountLeadingOffset(bool count);
    bool countsLeadingOffset() const { return countLeadingOffset_; }
    // The first margin byte: a positive extraMargin is added to the content height while it is set.
    void setExtraOption(uint8_t value) { extraOption = value; }
    uint8_t getExtraOption() const { return extraOption; }
    // Whether the scroller is dragging.
    bool getOptionFlag() const { return scroller_.isDragging(); }
    // The scroller's glide and touches for one frame (the view's draw runs it).
    void update(float dt);
    // Lets go of every touch, the scroller's included.
    void cancelAllTouches();

    bool cancelChildTouchesOnDrag = true;
    bool consumesTouches = false;
    // Drawing and touches are cut to the view's rectangle (owners of content meant to show beyond it clear
    // it; the view then draws and collects touches as a plain sprite).
    bool clipEnabled = true;
    // Added to the content height once per set margin byte (the extra option, then this one) when positive.
    float extraMargin = 0.0f;
    bool addMarginToHeightAgain = false;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void releaseTouch(int touchId) override;

private:
    void applyScroll();
    void dragStarted();

    float width_;
    float height_;
    QuadRect clipRect_;
    Sprite content_;
    Scroller scroller_;
    QuadRect contentRect_{0, 0, 0, 0};
    float contentWidth_ = 1.0f;
    float contentHeight_ = 1.0f;
    bool useCachedRect_ = false;
    bool countLeadingOffset_ = false;
    uint8_t extraOption = 0;
    bool scrollY = true;
    bool scrollX = true;
};

// A scroll view with the list of objects it shows (not owned): refill puts them back into the view's
// content in list order (after the content was cleared) and sizes the scrolled area to them.
struct ScrollContentList {
    ScrollView* view = nullptr;
    std::vector<DisplayObject*> items;
    // Nothing without a view; null items are skipped.
    void refill();
};

} // namespace ql
