/*
 * Turns an object's current width and scale into the x scale that makes it span the stage.
 */
#include "render/StageFit.h"

#include <algorithm>

#include "render/ScreenMetrics.h"

namespace ql {

float stageFitScale(const BatchRenderer& renderer, float scaleX, float width, bool extendIntoInsets) {
    if (!(width > 0.0f) || !std::isfinite(width) || !std::isfinite(scaleX)) return scaleX;
    const float scale = renderer.scale() == 0.0f ? 0.1f : renderer.scale();
    const float insetUnits = (renderer.insetLeft() + renderer.insetRight()) / scale;
    float target = static_cast<float>(renderer.stageWidth());
    // Casting a float beyond the int range is undefined, so such insets are not subtracted.
    if (std::isfinite(insetUnits) && std::fabs(insetUnits) < 2147483647.0f) {
        target -= static_cast<float>(static_cast<int>(insetUnits));
    }
    if (extendIntoInsets) {
        target += 2.0f * static_cast<float>(std::max(safeAreaLeftInsetPixels(), safeAreaRightInsetPixels()));
    }
    // Width grows linearly with scale: 200 wide at 0.5, target 800, gives 2.
    return scaleX * target / width;
}

} // namespace ql
