/*
 * Shows a movable, zoomable window onto a content sprite. Touches go to the scroller in the view's
 * local units, the scroller works out the visible window, and applyScroll turns that into the
 * content's matrix. Every change of content or size passes through updateContentSize, which gives
 * the scroller its bounds and then places the content. Drawing advances the scroller, places the
 * content again and cuts it to the clip rectangle. The view never owns the objects added to its
 * content.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "ui/ClipRectSprite.h"
#include "ui/Stage.h"

namespace ql {

ScrollView::ScrollView(float width, float height) : width_(width), height_(height), clipRect_{0, 0, width, height} {
    interactive_ = true;
    content_.setInteractive(true);
    addChild(&content_);
    setHitRect(getClipRect(), false);
    // The 1 by 1 content size is a placeholder that the call below replaces with the measured one.
    scroller_.setGeometry(width, height, 0, 0, 1, 1);
    updateContentSize();
}

void ScrollView::setClipRect(const QuadRect& rect) {
    // Only drawing and touches follow this rectangle; the scroller keeps working with width_ and
    // height_.
    clipRect_ = rect;
    setHitRect(clipRect_, false);
}

void ScrollView::setViewHeight(float height) {
    // The isfinite test turns NaN and infinity into 0, so neither reaches the clip rectangle or
    // the scroller.
    height_ = std::isfinite(height) && height > 0.0f ? height : 0.0f;
    clipRect_.bottom = clipRect_.top + height_;
    setHitRect(clipRect_, false);
    scroller_.setGeometry(width_, height_, 0, 0, std::max(contentWidth_, 1.0f), std::max(contentHeight_, 1.0f));
    applyScroll();
}

ScrollView::~ScrollView() {
    // The content's objects belong to others and may outlive the view, so they are detached first.
    // Then content_ itself is detached, because as a member it is destroyed before the Sprite base
    // that lists it as a child.
    content_.removeAllChildren();
    removeAllChildren();
}

std::unique_ptr<ScrollView> ScrollView::createFromBounds(DisplayObject& placeholder) {
    const QuadRect box = placeholder.getBounds(); // in the parent's space
    // At least 1 unit each way, so an empty placeholder still gives a view with a size.
    auto view = std::make_unique<ScrollView>(std::max(box.right - box.left, 1.0f), std::max(box.bottom - box.top, 1.0f));
    view->setPosition(box.left, box.top);
    return view;
}

void ScrollView::setScrollX(bool enabled) {
    scrollX = enabled;
    scroller_.setAxisEnabled(0, enabled);
    applyScroll();
}

void ScrollView::setScrollY(bool enabled) {
    scrollY = enabled;
    scroller_.setAxisEnabled(1, enabled);
    applyScroll();
}

void ScrollView::update(float dt) {
    scroller_.update(dt);
    applyScroll();
}

// Two sets of touches are let go: those held by the sprite and those followed by the scroller.
void ScrollView::cancelAllTouches() {
    releaseAllTouches();
    scroller_.cancelAllTouches();
}

void ScrollView::dragStarted() {
    if (!cancelChildTouchesOnDrag) {
        return;
    }
    // The drag's touches leave the objects under them; enclosing scroll views let go of theirs.
    if (Stage* stage = getStage()) {
        for (int i = 0; i < scroller_.touchCount; ++i) {
            const int id = scroller_.touchIds[static_cast<size_t>(i)];
            if (scroller_.tracksTouch(id)) {
                stage->captureTouch(id, this);
            }
        }
    }
    // The walk starts at the parent, so this view keeps its own drag. It goes on to the root, as
    // scroll views can be nested more than once, and it runs even without a stage.
    for (Sprite* p = getParent(); p != nullptr; p = p->getParent()) {
        if (p->isScrollView()) {
            static_cast<ScrollView*>(p)->cancelAllTouches();
        }
    }
}

void ScrollView::addContent(DisplayObject* object) {
    content_.addChild(object);
    updateContentSize();
}

void ScrollView::insertContentAt(DisplayObject* object, int index) {
    content_.addChildAt(object, index);
    updateContentSize();
}

void ScrollView::removeContent(DisplayObject* object) {
    content_.removeChild(object);
    updateContentSize();
}

void ScrollView::clearContent() {
    content_.removeAllChildren();
    updateContentSize();
}

void ScrollView::updateContentSize() {
    // A fixed rectangle skips the measuring but not the additions below, so leading offsets and
    // margins count for it too.
    if (!useCachedRect_) {
        // In content units: the scroll offset and the zoom stay out of the measure.
        const Matrix2x3 placed = content_.getMatrix();
        content_.setMatrix(Matrix2x3());
        contentRect_ = content_.getBounds();
        content_.setMatrix(placed);
    }
    contentWidth_ = contentRect_.right - contentRect_.left;
    contentHeight_ = contentRect_.bottom - contentRect_.top;
    if (countLeadingOffset_) {
        // A rectangle from left 20 to right 120 is 100 wide, but 120 with its leading offset. A
        // negative left adds nothing.
        contentWidth_ += std::max(contentRect_.left, 0.0f);
        contentHeight_ += std::max(contentRect_.top, 0.0f);
    }
    if (extraOption != 0 && extraMargin > 0.0f) {
        contentHeight_ += extraMargin;
    }
    // Independent of the test above: with both set, a height of 500 and a margin of 30 give 560.
    if (addMarginToHeightAgain && extraMargin > 0.0f) {
        contentHeight_ += extraMargin;
    }
    // The view size is unchanged, so the centre the scroller keeps (clamped) holds the visible corner.
    scroller_.setBounds(0, 0, contentWidth_, contentHeight_);
    applyScroll();
}

void ScrollView::updateContentSize(float width, float height) {
    const QuadRect rect{0, 0, width, height};
    setContentRect(&rect);
}

void ScrollView::setContentRect(const QuadRect* rect) {
    // The rectangle is copied, so the caller's need not outlive the call. It stays in force
    // through later content changes until null is passed.
    useCachedRect_ = rect != nullptr;
    if (rect != nullptr) {
        contentRect_ = *rect;
    }
    updateContentSize();
}

void ScrollView::scrollTo(float left, float top, float duration) {
    const float s = scroller_.getScale();
    // The scroller aims at the centre of the window, so half the visible size is added, in content
    // units. At scale 2 a view 400 wide shows 200 units, and left 100 becomes centre 200.
    scroller_.scrollTo(left + width_ / (2 * s), top + height_ / (2 * s), duration);
    if (duration <= 0.0f) {
        // A zero step lets the scroller take the new place now, before applyScroll reads it.
        scroller_.update(0.0f);
    }
    applyScroll();
}

void ScrollView::scrollCentreTo(float x, float y, float scale, float duration) {
    scroller_.animateOver(x, y, std::isfinite(scale) && scale > 0.0f ? scale : scroller_.getScale(), duration);
    // Written as a negation so that a NaN duration also lands at once.
    if (!(duration >= 0.001f)) {
        update(0.001f); // the move lands within this frame
    } else {
        applyScroll();
    }
}

void ScrollView::setScrollerIntOption(int flags) {
    scroller_.setAlignment(static_cast<uint32_t>(flags < 0 ? 0 : flags));
    updateContentSize();
}

void ScrollView::setCountLeadingOffset(bool count) {
    countLeadingOffset_ = count;
    updateContentSize();
}

// Must run after anything that moves the scroller or changes its bounds, since the content shows
// the new state only through this matrix. It replaces the whole matrix, so a position set on the
// content sprite from outside does not last.
void ScrollView::applyScroll() {
    float sx = 0.0f;
    float sy = 0.0f;
    localToStage(0.0f, 0.0f, sx, sy);
    scroller_.setScreenOrigin(sx, sy);
    const float s = scroller_.getScale();
    Matrix2x3 m;
    m.a = m.d = s;
    // With visible left 50 at scale 2, tx is -100, and content point 50 lands on the view's left
    // edge (50 * 2 - 100 = 0). An axis switched off stays at 0 whatever the scroller says.
    m.tx = scrollX ? -scroller_.getVisibleLeft() * s : 0.0f;
    m.ty = scrollY ? -scroller_.getVisibleTop() * s : 0.0f;
    if (s == 1.0f && !scroller_.isPinching()) {
        m.tx = std::round(m.tx); // whole pixels keep texts and images sharp while scrolling
        m.ty = std::round(m.ty);
    }
    content_.setMatrix(m);
}

bool ScrollView::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    // The scroller's time advances here, so calling update with the same dt as well would move it
    // twice in a frame. A draw with dt 0 does not advance it.
    if (dt > 0.0f) {
        scroller_.update(dt);
    }
    applyScroll();
    if (!clipEnabled) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    if (context.measuring) {
        // The content stays out of the measure: a scroll view measures as its view area.
        context.touchesViewport(matrix, getClipRect());
        return true;
    }
    if (context.renderer == nullptr) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    // Cut inside any scissor in force (a view in a view), which is put back afterwards.
    const ScissorCut cut(*context.renderer, clipScreenBox(matrix, getClipRect()));
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

bool ScrollView::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    if (clipEnabled) {
        const QuadRect box = clipScreenBox(Matrix2x3::concat(parentMatrix, matrix_), getClipRect());
        // A view with no visible area, such as one of height 0, offers neither itself nor its
        // children as targets.
        if (box.right <= box.left || box.bottom <= box.top) {
            return false;
        }
    }
    return Sprite::collectTouchTargets(stage, parentMatrix);
}

bool ScrollView::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    float x = 0.0f, y = 0.0f;
    // The view's own space is used, not the content's, so the coordinates do not shift as the
    // content scrolls under the finger.
    stageToLocal(event.x, event.y, x, y);
    const bool used = scroller_.beginTouch(event.touchId, x, y);
    return used && consumesTouches;
}

bool ScrollView::onTouchMove(const TouchEvent& event) {
    float x = 0.0f, y = 0.0f;
    stageToLocal(event.x, event.y, x, y);
    // A true result starts the drag handling, which captures the touches before the content is
    // moved below.
    if (scroller_.moveTouch(event.touchId, x, y)) {
        dragStarted();
    }
    applyScroll();
    return consumesTouches && scroller_.tracksTouch(event.touchId);
}

bool ScrollView::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    // Read before endTouch, while the scroller still has the touch.
    const bool used = scroller_.tracksTouch(event.touchId);
    if (scroller_.holdsTouch(event.touchId)) {
        scroller_.endTouch(event.touchId);
    }
    return used && consumesTouches;
}

void ScrollView::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    if (scroller_.holdsTouch(touchId)) {
        scroller_.endTouch(touchId);
    }
}

void ScrollContentList::refill() {
    if (view == nullptr) {
        return;
    }
    // Cleared first so that the children end up in list order, without leftovers from an earlier
    // fill.
    view->clearContent();
    for (DisplayObject* item : items) {
        if (item != nullptr) {
            view->addContent(item);
        }
    }
    // The scrolled area reaches from the origin to the far edges of what it holds (at least the view).
    const QuadRect box = view->content().getBounds();
    const QuadRect clip = view->getClipRect();
    // The bounds are in the view's space and so include the scroll offset. With the content at x
    // -100 and a right edge of 500, the area must reach 600.
    const float x = view->content().getX();
    const float y = view->content().getY();
    // This fixes the scrolled area, so objects added to the view afterwards do not enlarge it
    // until the next refill or a new content rectangle.
    view->updateContentSize(std::max(box.right - x, clip.right), std::max(box.bottom - y, clip.bottom));
}

} // namespace ql
