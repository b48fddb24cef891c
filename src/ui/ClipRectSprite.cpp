#include "ui/ClipRectSprite.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "ui/DrawContext.h"

namespace ql {

QuadRect ClipRectSprite::screenClip(const Matrix2x3& parentMatrix) const {
    const QuadRect box = transformedBox(Matrix2x3::concat(parentMatrix, matrix_), clipRect_);
    return {std::floor(box.left), std::floor(box.top), std::ceil(box.right), std::ceil(box.bottom)};
}

bool ClipRectSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float dt) {
    if (context.measuring || context.renderer == nullptr) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    BatchRenderer& renderer = *context.renderer;
    const bool wasEnabled = renderer.clipEnabled();
    const QuadRect previous = renderer.clip();
    QuadRect clip = screenClip(parentMatrix);
    if (wasEnabled) { // inside another clip (a scroll view): never beyond it
        clip = {std::max(clip.left, previous.left), std::max(clip.top, previous.top),
                std::min(clip.right, previous.right), std::min(clip.bottom, previous.bottom)};
        clip.right = std::max(clip.right, clip.left);
        clip.bottom = std::max(clip.bottom, clip.top);
    }
    renderer.setClipRect(true, clip);
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    renderer.setClipRect(wasEnabled, previous);
    return drew;
}

bool ClipRectSprite::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    const QuadRect clip = screenClip(parentMatrix);
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        return false;
    }
    return Sprite::collectTouchTargets(stage, parentMatrix);
}

} // namespace ql
