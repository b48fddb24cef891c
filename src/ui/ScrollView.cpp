#include "ui/ScrollView.h"

#include <algorithm>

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
    const float s = scroller_.getScale();
    Matrix2x3 m;
    m.a = m.d = s;
    m.tx = -scroller_.getVisibleLeft() * s;
    m.ty = -scroller_.getVisibleTop() * s;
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
    const QuadRect clip = transformedBox(Matrix2x3::concat(parentMatrix, matrix_), getClipRect());
    context.renderer->setClipRect(true, clip);
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    context.renderer->setClipRect(false);
    return drew;
}

bool ScrollView::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    float x = 0.0f, y = 0.0f;
    stageToLocal(event.x, event.y, x, y);
    scroller_.beginTouch(event.touchId, x, y);
    return true;
}

bool ScrollView::onTouchMove(const TouchEvent& event) {
    float x = 0.0f, y = 0.0f;
    stageToLocal(event.x, event.y, x, y);
    const bool wasDragging = scroller_.isDragging();
    if (!scroller_.moveTouch(event.touchId, x, y)) {
        return false;
    }
    if (!wasDragging) {
        // The drag starts: the objects under the finger let go of the touch.
        if (Stage* stage = getStage()) {
            stage->captureTouch(event.touchId, this);
        }
    }
    applyScroll();
    return true;
}

bool ScrollView::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    scroller_.endTouch(event.touchId);
    return true;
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
