#pragma once

#include <cstdint>

#include "core/ActionSequence.h"

// A step of a screen's action sequence that starts an animation on every model of a viewport: the
// animation `id` followed by `next` (negative: none), with its effect and no cross-fade. Finished in its
// frame (what follows starts on the next one),
// also without a viewport. The viewport is the caller's and outlives the action.

namespace ql {

class ModelViewport;

class ModelAnimationAction final : public UiAction {
public:
    ModelAnimationAction(ModelViewport* viewport, int32_t id, int32_t next)
        : viewport_(viewport), id_(id), next_(next) {}
    ~ModelAnimationAction() override;
    bool step(float dt) override;

private:
    ModelViewport* viewport_;
    int32_t id_;
    int32_t next_;
};

// A step that eases the node property (the scalar) of every model of a viewport from the first model's
// value at construction to a target over a duration, with the model turn's curve (cubic, easing out); done
// once the duration has passed (at once for none, or without a viewport). Finishing it sets the target.
class ModelPropertyTween final : public UiAction {
public:
    ModelPropertyTween(ModelViewport* viewport, float target, float duration);
    ~ModelPropertyTween() override;
    bool step(float dt) override;
    void finish() override;
    float startValue() const { return start_; }

private:
    void apply(float eased);

    ModelViewport* viewport_;
    float start_ = 0.0f;
    float target_;
    float duration_;
    float elapsed_ = 0.0f;
};

} // namespace ql
