#pragma once

#include <cmath>

#include "render/BatchRenderer.h"

// Stretching a display object across the stage: the scale that makes an object as wide as the stage
// between its safe-area insets (or, extended into the insets, wider by twice the larger side inset).

namespace ql {

// The new x scale of an object now `width` wide at x scale `scaleX`: the target width is the renderer's
// stage width in design units less its left and right insets in design units (the insets divided by the
// scale, 0.1 standing in for a scale of 0, truncated); extendIntoInsets adds twice the larger of the left
// and right safe-area insets, in pixels as measured. An object of no width (or a non-finite one) keeps its
// scale.
float stageFitScale(const BatchRenderer& renderer, float scaleX, float width, bool extendIntoInsets);

// Rescales `object` (anything with getScaleX, setScaleX, setScale and getBounds giving left and right) to
// the stage width; scaleXOnly leaves its y scale alone. Returns the new scale.
template <class Object>
float fitToStageWidth(Object& object, const BatchRenderer& renderer, bool scaleXOnly, bool extendIntoInsets) {
    const auto box = object.getBounds();
    const float scale = stageFitScale(renderer, object.getScaleX(), box.right - box.left, extendIntoInsets);
    if (scaleXOnly) {
        object.setScaleX(scale);
    } else {
        object.setScale(scale);
    }
    return scale;
}

} // namespace ql
