#pragma once

#include <memory>

#include "ui/DisplayObject.h"

// A display object whose drawing belongs to a library above the UI (particle effects, for example): the
// object places it in the display tree (matrix, visibility, parent), the hook draws it.

namespace ql {

class BatchRenderer;

class DisplayDrawHook {
public:
    virtual ~DisplayDrawHook();
    // Moves the drawing on by dt seconds; called once for each frame the object is drawn in, before draw.
    virtual void advance(float dt) = 0;
    // Hands quads to the renderer with `matrix` (the object's space to the renderer's pixels); returns how
    // many quads were handed on.
    virtual uint32_t draw(BatchRenderer& renderer, const Matrix2x3& matrix) = 0;
    // The box of what the hook may draw, in the object's space (measuring and viewport tests).
    virtual QuadRect localBounds() const = 0;
};

class HookedDisplayObject : public DisplayObject {
public:
    explicit HookedDisplayObject(std::shared_ptr<DisplayDrawHook> hook) : hook_(std::move(hook)) {}

    DisplayDrawHook* hook() const { return hook_.get(); }

    // Measuring grows the box by the hook's bounds; drawing advances the hook by dt and lets it draw when
    // its bounds reach into the viewport (it still advances when they do not).
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    std::shared_ptr<DisplayDrawHook> hook_;
};

} // namespace ql
