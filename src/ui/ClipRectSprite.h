#pragma once

#include "ui/DisplayObject.h"

// A sprite whose children show only inside a rectangle of its own space: the renderer's scissor is cut to
// that rectangle (on screen, whole pixels out) while they draw, and touches reach them only while some of
// it is on screen. A rectangle whose screen box is empty hides them.

namespace ql {

class BatchRenderer;

// The whole pixels covering `local` through `matrix` (left and top floored, right and bottom raised).
QuadRect clipScreenBox(const Matrix2x3& matrix, const QuadRect& local);

// Cuts the renderer's scissor to a screen box inside the scissor in force (never beyond it) for as long as
// it lives, then puts the scissor that was in force back.
class ScissorCut {
public:
    ScissorCut(BatchRenderer& renderer, const QuadRect& screenBox);
    ~ScissorCut();
    ScissorCut(const ScissorCut&) = delete;
    ScissorCut& operator=(const ScissorCut&) = delete;

private:
    BatchRenderer& renderer_;
    QuadRect previous_;
    bool wasEnabled_;
};

class ClipRectSprite : public Sprite {
public:
    ClipRectSprite() = default;

    void setClipRect(const QuadRect& rect) { clipRect_ = rect; }
    const QuadRect& getClipRect() const { return clipRect_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;

private:
    // The rectangle on screen (whole pixels covering it) under the composed matrix.
    QuadRect screenClip(const Matrix2x3& parentMatrix) const;

    QuadRect clipRect_{0, 0, 0, 0};
};

} // namespace ql
