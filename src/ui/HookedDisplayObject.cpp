/*
 * Places a hook's drawing in the display tree: draw combines the parent's matrix with its own,
 * then either measures, or advances the hook and lets it hand quads to the renderer.
 */
#include "ui/HookedDisplayObject.h"

#include "render/BatchRenderer.h"
#include "ui/DrawContext.h"

namespace ql {

DisplayDrawHook::~DisplayDrawHook() = default;

bool HookedDisplayObject::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform&,
                               uint32_t, float dt) {
    if (hook_ == nullptr || !isVisible()) {
        return false;
    }
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    // Returns before advance, so a measuring pass does not move the hook's time on.
    if (context.measuring) {
        return context.touchesViewport(matrix, hook_->localBounds());
    }
    hook_->advance(dt);
    if (context.renderer == nullptr || context.stopped || !context.touchesViewport(matrix, hook_->localBounds())) {
        return false;
    }
    const uint32_t quads = hook_->draw(*context.renderer, matrix);
    context.quads += quads;
    return quads > 0;
}

} // namespace ql
