/*
 * Draws the sprite's children into an offscreen texture when a redraw is due, then emits that
 * texture as a single quad. draw() compares the stored generation with a process-wide counter,
 * calls renderChildren() when the sprite is dirty, and passes the target's texture on. The dirty
 * flag is cleared only after a successful render, so a failed one is tried again at a later draw.
 */
#include "ui/CachedSprite.h"

#include <algorithm>
#include <atomic>

#include "render/SnapshotTarget.h"
#include "ui/DrawContext.h"

namespace ql {

// A side of at least one pixel keeps the capture scale in renderChildren() above zero.
CachedSprite::CachedSprite(int targetWidth, int targetHeight, const QuadRect& content)
    : targetWidth_(std::max(targetWidth, 1)), targetHeight_(std::max(targetHeight, 1)), content_(content) {}

CachedSprite::~CachedSprite() {
    removeFromParent();
    removeAllChildren();
}

bool CachedSprite::renderChildren(DrawContext& context, float dt) {
    if (!target_) {
        target_ = std::make_unique<SnapshotTarget>(context.renderer->device(), targetWidth_, targetHeight_,
                                                   context.renderer);
    }
    const float width = content_.right - content_.left;
    const float height = content_.bottom - content_.top;
    // The negated comparisons refuse a NaN side as well as zero and negative ones.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return false;
    }
    // The content rectangle fills the texture.
    Matrix2x3 capture;
    // With a 200 pixel target and content from -50 to 50, a is 2 and tx is 100, so x = -50 lands
    // on 0 and x = 50 on 200.
    capture.a = static_cast<float>(targetWidth_) / width;
    capture.d = static_cast<float>(targetHeight_) / height;
    capture.tx = -content_.left * capture.a;
    capture.ty = -content_.top * capture.d;
    return target_->render([&](BatchRenderer& renderer) {
        DrawContext inner;
        inner.renderer = &renderer;
        inner.pass = context.pass;
        inner.viewport = {0, 0, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_)};
        inner.glyphTexture = context.glyphTexture;
        const ColorTransform neutral;
        drawChildren(inner, capture, neutral, 0, dt);
        // Masks that the children left open are closed before the target's render ends.
        while (renderer.maskDepth() > 0) {
            renderer.popMask();
        }
    });
}

namespace {
std::atomic<uint32_t> gDirtyGeneration{0};
} // namespace

void setGlobalDirty() {
    gDirtyGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint32_t globalDirtyGeneration() {
    return gDirtyGeneration.load(std::memory_order_relaxed);
}

bool CachedSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    // Read once, before the children are drawn: a global mark set during that drawing leaves
    // generation_ behind and brings another render.
    const uint32_t generation = globalDirtyGeneration();
    if (generation != generation_) {
        dirty_ = true;
    }
    if (!context.measuring && context.renderer != nullptr && dirty_ && (dt > 0.0f || renders_ == 0)) {
        if (renderChildren(context, dt)) {
            dirty_ = false;
            generation_ = generation;
            ++renders_;
        }
    }
    const std::shared_ptr<GpuTexture> texture = target_ ? target_->texture() : nullptr;
    if (!context.measuring && !texture) {
        return false;
    }
    return context.addQuad(matrix, content_, texture, DrawContext::kImageMaterial, {1, 1, 1, 1}, colour,
                           target_ ? target_->uprightCoordinates() : QuadRect{0, 1, 1, 0});
}

} // namespace ql
