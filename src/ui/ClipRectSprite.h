#pragma once

#include "ui/DisplayObject.h"

// A sprite whose children show only inside a rectangle of its own space: the renderer's scissor is cut to
// that rectangle (on screen, whole pixels out) while they draw, and touches reach them only while some of
// it is on screen. A rectangle whose screen box is empty hides them.

namespace ql {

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
