#pragma once

#include <cstdint>

// The 2D stage is laid out in design units, about 576 high; the UI scale is pixels per design unit.

namespace ql {

// The UI scale of a screen of `width` x `height` pixels whose left and right edges lose the given insets:
// the width scale (safe width / 1024) unless the stage would then be less than 576 units high, in which
// case the full screen height maps to 576 units. 0 for an empty screen.
float computeUiScale(uint32_t width, uint32_t height, uint32_t leftInset, uint32_t rightInset);

// Stage size in design units: the viewport divided by the scale, rounded up; 0 when the scale is not
// positive.
int stageUnits(int pixels, float scale);

} // namespace ql
