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

} // namespace ql
