/*
 * Places 3-D content in the 2D display list and runs its play time. Each draw combines the
 * parent's matrix and colour with the view's own, moves the time on, hands the content a frame of
 * camera, time and viewport, then draws the 2D children over it. Touches rely on that draw: the
 * view takes one only when its pass stamp matches the stage's pass, and without a clip rectangle
 * it reuses the viewport the draw stored. Part visibility is only recorded here, with a flag that
 * says it changed.
 */
#include "ui/Scene3DView.h"

#include <cmath>

#include "ui/Stage.h"

namespace ql {

void Scene3DView::setContent(std::shared_ptr<IScene3DContent> content) {
    content_ = std::move(content);
    start_ = end_ = 0.0f;
    if (content_ != nullptr) {
        content_->timeRange(start_, end_);
        // NaN makes the order test false, so finiteness is tested apart from it.
        if (!std::isfinite(start_) || !std::isfinite(end_) || end_ < start_) {
            start_ = end_ = 0.0f;
        }
        const float rate = content_->playRate();
        // Replaces a rate set earlier with setRate; without content the old rate stays.
        rate_ = std::isfinite(rate) && rate > 0.0f ? rate : 1.0f;
    }
    time_ = start_;
    rangeStart_ = start_;
    rangeEnd_ = end_;
}

bool Scene3DView::clipToObject(DisplayObject& object) {
    const QuadRect box = object.getStageBounds();
    if (box.right <= box.left || box.bottom <= box.top) {
        return false;
    }
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!stageToLocal(box.left, box.top, x0, y0) || !stageToLocal(box.right, box.bottom, x1, y1)) {
        return false;
    }
    // A mirrored or turned view can swap the mapped corners, and setClipRect takes an inverted
    // rectangle as a request to remove the clip, so the corners are sorted first.
    setClipRect({std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)});
    return true;
}

void Scene3DView::setTime(float offset) {
    // The cap is the end of the whole animation, not of the play range: for 5 to 20, an offset of
    // 30 gives 20.
    time_ = std::fmin(start_ + offset, end_);
}

void Scene3DView::setPartNames(const std::vector<String>& names) {
    parts_.clear();
    parts_.reserve(names.size());
    for (const String& name : names) {
        parts_.push_back(Part{name, true});
    }
    partsChanged_ = true;
}

const String& Scene3DView::getPartName(int i) const {
    // Static, because the function returns a reference that must outlive the call.
    static const String none;
    return i >= 0 && i < partCount() ? parts_[static_cast<size_t>(i)].name : none;
}

void Scene3DView::setPartVisible(Part& part, bool visible) {
    if (part.visible != visible) {
        part.visible = visible;
        partsChanged_ = true;
    }
}

void Scene3DView::showOnlyPart(const String& name) {
    for (Part& part : parts_) {
        setPartVisible(part, part.name == name);
    }
}

void Scene3DView::showPart(const String& name) {
    for (Part& part : parts_) {
        if (part.name == name) {
            setPartVisible(part, true);
        }
    }
}

void Scene3DView::hidePartsWithPrefix(const String& prefix) {
    for (Part& part : parts_) {
        if (part.name.view().substr(0, prefix.view().size()) == prefix.view()) {
            setPartVisible(part, false);
        }
    }
}

void Scene3DView::advanceAnimation(float dt) {
    if (!playing_ || !(dt > 0.0f)) {
        return;
    }
    time_ += dt * rate_;
    if (!(time_ > rangeEnd_)) {
        return;
    }
    if (!looping_) {
        time_ = rangeEnd_;
        return;
    }
    // The range counts its last frame whole: the time wraps only once it passes rangeEnd + 1, by whole
    // lengths of the range until it is at most rangeEnd + 1.
    const float wrapAt = rangeEnd_ + 1.0f;
    if (!(time_ > wrapAt)) {
        return;
    }
    const float span = wrapAt - rangeStart_;
    // A range that starts at or past rangeEnd + 1 has no length to wrap by, and an infinite time
    // would turn into NaN below.
    if (!(span > 0.0f) || !std::isfinite(time_)) {
        time_ = rangeStart_;
        return;
    }
    // For the range 0 to 10, wrapAt and span are both 11: time 25 is 14 too far, which rounds up
    // to two spans, and becomes 3.
    time_ -= std::ceil((time_ - wrapAt) / span) * span;
    // Rounding in the division can leave the time just above the limit.
    if (time_ > wrapAt) {
        time_ -= span;
    }
}

Scene3DFrame Scene3DView::frameFor(const DrawContext& context, const Matrix2x3& matrix,
                                   const ColorTransform& colour) const {
    Scene3DFrame frame;
    frame.viewport = hasClipRect_ ? transformedBox(matrix, clipRect_) : context.viewport;
    frame.screenMatrix = matrix;
    frame.view = view_;
    frame.projection = projection_;
    frame.time = time_;
    frame.uniformScale = uniformScale_;
    frame.colour = colour;
    return frame;
}

bool Scene3DView::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                       uint32_t flags, float dt) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t childFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, childFlags);
    if (!context.measuring) {
        advanceAnimation(dt);
    }
    bool any = false;
    if (content_ != nullptr) {
        if (context.measuring) {
            // The measured box is the clip rectangle (3-D content has no 2D box of its own).
            any = hasClipRect_ && context.touchesViewport(matrix, clipRect_);
        } else if (!hasClipRect_ || context.touchesViewport(matrix, clipRect_)) {
            Scene3DFrame frame = frameFor(context, matrix, colour);
            frame.dt = dt;
            lastViewport_ = frame.viewport;
            if (hasClipRect_ && context.renderer != nullptr) {
                context.renderer->setClipRect(true, frame.viewport);
            }
            any = content_->drawScene(context, frame);
            // The scissor ends before the children are drawn, so it does not cut them to the clip
            // rectangle.
            if (hasClipRect_ && context.renderer != nullptr) {
                context.renderer->setClipRect(false);
            }
        }
    }
    // drawChildren stands first in the condition: the other way round, content that drew would
    // short-circuit it and the children would be skipped.
    any = drawChildren(context, matrix, colour, childFlags, dt) || any;
    if (any && !context.measuring) {
        // The low render flags stay and the high bits take this pass, which is what
        // collectTouchTargets later checks against the stage.
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any;
}

bool Scene3DView::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    // The children lie on top, so they get the touch first.
    if (Sprite::collectTouchTargets(stage, parentMatrix)) {
        return true;
    }
    if (!interactive_ || content_ == nullptr || getPassStamp() != (stage.pass() & ~RenderFlag::kLowBits)) {
        return false;
    }
    // The touch point and the view's box in the space of the touch pass.
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    const float x = stage.touchPointX();
    const float y = stage.touchPointY();
    const QuadRect v = hasClipRect_ ? transformedBox(matrix, clipRect_) : lastViewport_;
    if (!stage.insideTouchArea(x, y) || (hasClipRect_ && !(v.left <= x && x <= v.right && v.top <= y && y <= v.bottom))) {
        return false;
    }
    Scene3DFrame frame;
    frame.viewport = v;
    frame.screenMatrix = matrix;
    frame.view = view_;
    frame.projection = projection_;
    frame.time = time_;
    frame.uniformScale = uniformScale_;
    if (!content_->hitTest(frame, x, y)) {
        return false;
    }
    stage.touchTargets().push_back(this);
    return true;
}

} // namespace ql
