/*
 * Limits drawing to a rectangle by narrowing the renderer's scissor around Sprite::draw.
 * screenClip turns the local rectangle into whole screen pixels for both drawing and touch
 * collection. ScissorCut saves the scissor in force, sets the narrower one and restores the old
 * one when its scope ends, so nested cuts unwind in order.
 */
#include "ui/ClipRectSprite.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "ui/DrawContext.h"

namespace ql {

QuadRect clipScreenBox(const Matrix2x3& matrix, const QuadRect& local) {
    const QuadRect box = transformedBox(matrix, local);
    // Rounding outward keeps partly covered pixels: 10.3 to 20.2 becomes 10 to 21.
    return {std::floor(box.left), std::floor(box.top), std::ceil(box.right), std::ceil(box.bottom)};
}

ScissorCut::ScissorCut(BatchRenderer& renderer, const QuadRect& screenBox)
    : renderer_(renderer), previous_(renderer.clip()), wasEnabled_(renderer.clipEnabled()) {
    QuadRect clip = screenBox;
    if (wasEnabled_) { // inside another clip (a scroll view): never beyond it
        clip = {std::max(clip.left, previous_.left), std::max(clip.top, previous_.top),
                std::min(clip.right, previous_.right), std::min(clip.bottom, previous_.bottom)};
        // Boxes that do not overlap would give a negative size: 50 to 80 inside 0 to 40 leaves
        // left 50 and right 40, so right is raised to 50 and nothing shows.
        clip.right = std::max(clip.right, clip.left);
        clip.bottom = std::max(clip.bottom, clip.top);
    }
    renderer_.setClipRect(true, clip);
}

ScissorCut::~ScissorCut() { renderer_.setClipRect(wasEnabled_, previous_); }

QuadRect ClipRectSprite::screenClip(const Matrix2x3& parentMatrix) const {
    return clipScreenBox(Matrix2x3::concat(parentMatrix, matrix_), clipRect_);
}

bool ClipRectSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float dt) {
    // A measuring pass, or one without a renderer, has no scissor to cut.
    if (context.measuring || context.renderer == nullptr) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    // It must be a named local: a temporary would restore the scissor before the children draw.
    const ScissorCut cut(*context.renderer, screenClip(parentMatrix));
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

bool ClipRectSprite::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    const QuadRect clip = screenClip(parentMatrix);
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        return false;
    }
    return Sprite::collectTouchTargets(stage, parentMatrix);
}

} // namespace ql
