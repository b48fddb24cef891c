#include "scene3d/ModelAnimationAction.h"

#include "scene3d/ModelHolder.h"

namespace ql {

ModelAnimationAction::~ModelAnimationAction() = default;

bool ModelAnimationAction::step(float /*dt*/) {
    if (viewport_ != nullptr) {
        viewport_->setAnimation(id_, next_, -1.0f);
        viewport_ = nullptr; // once
    }
    return true;
}

} // namespace ql
