#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "ui/Stage.h"

namespace ql {

ScrollView::ScrollView(float width, float height) : width_(width), height_(height) {
    interactive_ = true;
    content_.setInteractive(true);
    addChild(&content_);
    setHitRect(getClipRect(), false);
    scroller_.setAlignment(8 | 4); // content starts at the top left
    scroller_.setGeometry(width, height, 0, 0, width, height);
    applyScroll();
}

ScrollView::~ScrollView() {
    content_.removeAllChildren();
    removeAllChildren();
}

std::unique_ptr<ScrollView> ScrollView::createFromBounds(DisplayObject& placeholder) {
    const QuadRect box = placeholder.getBounds(); // in the parent's space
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
    for (Sprite* p = getParent(); p != nullptr; p = p->getParent()) {
        if (p->isScrollView()) {
            static_cast<ScrollView*>(p)->cancelAllTouches();
        }
    }
}

void ScrollView::addContent(DisplayObject* object) {
    content_.addChild(object);
}

void ScrollView::removeContent(DisplayObject* object) {
    content_.removeChild(object);
}

void ScrollView::clearContent() {
    content_.removeAllChildren();
}

void ScrollView::updateContentSize(float width, float height) {
    scroller_.setBounds(0, 0, width, height);
    applyScroll();
}

void ScrollView::scrollTo(float left, float top, float duration) {
    const float s = scroller_.getScale();
    scroller_.scrollTo(left + width_ / (2 * s), top + height_ / (2 * s), duration);
    if (duration <= 0.0f) {
        scroller_.update(0.0f);
    }
    applyScroll();
}

void ScrollView::applyScroll() {
    float sx = 0.0f;
    float sy = 0.0f;
    localToStage(0.0f, 0.0f, sx, sy);
    scroller_.setScreenOrigin(sx, sy);
    const float s = scroller_.getScale();
    Matrix2x3 m;
    m.a = m.d = s;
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
    if (dt > 0.0f) {
        scroller_.update(dt);
    }
    applyScroll();
    if (context.measuring || context.renderer == nullptr) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    // The view's box cut to the clip in force (a view inside another view stays inside it); when no part of
    // the box is left the renderer drops what the content draws (its clips still advance). The outer clip
    // is put back afterwards.
    BatchRenderer& renderer = *context.renderer;
    const bool outerEnabled = renderer.clipEnabled();
    const QuadRect outer = renderer.clip();
    QuadRect clip = transformedBox(Matrix2x3::concat(parentMatrix, matrix_), getClipRect());
    if (outerEnabled) {
        clip.left = std::max(clip.left, outer.left);
        clip.top = std::max(clip.top, outer.top);
        clip.right = std::min(clip.right, outer.right);
        clip.bottom = std::min(clip.bottom, outer.bottom);
    }
    clip.right = std::max(clip.right, clip.left);
    clip.bottom = std::max(clip.bottom, clip.top);
    renderer.setClipRect(true, clip);
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    renderer.setClipRect(outerEnabled, outer);
    return drew;
}

bool ScrollView::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    float x = 0.0f, y = 0.0f;
    stageToLocal(event.x, event.y, x, y);
    const bool used = scroller_.beginTouch(event.touchId, x, y);
    return used && consumesTouches;
}

bool ScrollView::onTouchMove(const TouchEvent& event) {
    float x = 0.0f, y = 0.0f;
    stageToLocal(event.x, event.y, x, y);
    if (scroller_.moveTouch(event.touchId, x, y)) {
        dragStarted();
    }
    applyScroll();
    return consumesTouches && scroller_.tracksTouch(event.touchId);
}

bool ScrollView::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    const bool used = scroller_.tracksTouch(event.touchId);
    scroller_.endTouch(event.touchId);
    return used && consumesTouches;
}

void ScrollView::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    scroller_.endTouch(touchId);
}

void ScrollContentList::refill() {
    if (view == nullptr) {
        return;
    }
    view->clearContent();
    for (DisplayObject* item : items) {
        if (item != nullptr) {
            view->addContent(item);
        }
    }
    // The scrolled area reaches from the origin to the far edges of what it holds (at least the view).
    const QuadRect box = view->content().getBounds();
    const QuadRect clip = view->getClipRect();
    const float x = view->content().getX();
    const float y = view->content().getY();
    view->updateContentSize(std::max(box.right - x, clip.right), std::max(box.bottom - y, clip.bottom));
}

} // namespace ql
