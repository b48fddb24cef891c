#pragma once

#include <vector>

// Small layout and colour operations of the battle HUD and its panels: a row of display objects centred
// on a point, a row squeezed until it fits 520 units, and the additive colour pulses of one clip or of a
// list of clips. Main thread only.

namespace ql {

class DisplayObject;
class Sprite;

// Places the container's children side by side, `spacing` apart, centred on centreX; the width the row
// covers (0 without children).
float centreChildrenInRow(Sprite& container, float spacing, float centreX);
// Lays the row out at the spacings 0, -1, -2 … and stops at the first whose width is below 520 (or at -49).
float fitRowBelow520(Sprite& container, float centreX);

// A clip that flashes white: while time runs down, the additive colour sin(time x 2 pi) x 0.3.
struct ColourPulse {
    DisplayObject* clip = nullptr;
    float time = 0.0f;
    void update(float dt);
};

// Clips that flash together: while time runs down over duration, sin(time / duration x pi) x amplitude.
struct ColourPulseGroup {
    std::vector<DisplayObject*> clips;
    float time = 0.0f;
    float duration = 0.0f;
    float amplitude = 0.0f;
    void update(float dt);
};

} // namespace ql
