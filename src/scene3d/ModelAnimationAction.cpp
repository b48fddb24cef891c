/*
 * Acts on a viewport's models from an action sequence: one step starts an animation and is done,
 * the other moves a scalar along a curve. The curve's start value is read in the constructor, so a
 * change made to the scalar before the first step is overwritten.
 */
#include "scene3d/ModelAnimationAction.h"

#include <algorithm>
#include <cmath>

#include "core/Easing.h"
#include "scene3d/ModelHolder.h"

namespace ql {

ModelAnimationAction::~ModelAnimationAction() = default;

bool ModelAnimationAction::step(float /*dt*/) {
    // The pointer doubles as the not-yet-run mark, so a repeated step starts nothing.
    if (viewport_ != nullptr) {
        viewport_->setAnimation(id_, next_, -1.0f);
        viewport_ = nullptr; // once
    }
    return true;
}

ModelPropertyTween::ModelPropertyTween(ModelViewport* viewport, float target, float duration)
    : viewport_(viewport), target_(target), duration_(std::isfinite(duration) ? duration : 0.0f) {
    if (ModelView* first = viewport_ != nullptr ? viewport_->firstModel() : nullptr) {
        start_ = first->node.getScalar();
    }
}

ModelPropertyTween::~ModelPropertyTween() = default;

void ModelPropertyTween::apply(float eased) {
    if (viewport_ == nullptr) {
        return;
    }
    const float value = start_ + eased * (target_ - start_);
    for (const std::unique_ptr<ModelView>& view : viewport_->views) {
        if (view != nullptr && view.get() != viewport_->sceneView()) {
            view->node.setScalarAndInvalidate(value);
        }
    }
}

bool ModelPropertyTween::step(float dt) {
    // A NaN, infinite, zero or negative step adds no time, but the current value is still applied
    // again.
    if (std::isfinite(dt) && dt > 0.0f) {
        elapsed_ = std::min(elapsed_ + dt, std::max(duration_, 0.0f));
    }
    apply(duration_ > 0.0f ? CubicEasing().easeOut(elapsed_, 0.0f, 1.0f, duration_) : 1.0f);
    // Elapsed time starts at 0, so a zero or negative duration is done on the first step.
    return !(elapsed_ < duration_);
}

void ModelPropertyTween::finish() {
    elapsed_ = std::max(duration_, 0.0f);
    apply(1.0f);
}

} // namespace ql
