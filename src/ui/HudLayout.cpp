/*
 * Centres rows of HUD objects and runs additive colour pulses. fitRowBelow520 repeats
 * centreChildrenInRow with tighter spacing, while the pulses depend on update calls that count
 * time down and stop writing once it has run out.
 */
#include "ui/HudLayout.h"

#include <algorithm>
#include <cmath>

#include "ui/DisplayListHelpers.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace {

constexpr float kHudLayoutPi = 3.14159265f;

} // namespace

float centreChildrenInRow(Sprite& container, float spacing, float centreX) {
    const int n = container.getNumChildren();
    if (n == 0) {
        return 0.0f;
    }
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
        total += getHeldWidth(container.getChildAt(i));
    }
    // Widths 100 and 50 with spacing 10 start at -80, which puts the centres at -30 and 55 from
    // centreX and makes a row 160 wide.
    float edge = -(total + static_cast<float>(n - 1) * spacing) * 0.5f;
    for (int i = 0; i < n; ++i) {
        DisplayObject* child = container.getChildAt(i);
        const float width = getHeldWidth(child);
        if (child != nullptr) {
            child->setX(edge + width * 0.5f + centreX);
        }
        edge += width + spacing;
    }
    DisplayObject* first = container.getChildAt(0);
    DisplayObject* last = container.getChildAt(n - 1);
    const float right = (last != nullptr ? last->getX() : 0.0f) + getHeldWidth(last) * 0.5f;
    const float left = (first != nullptr ? first->getX() : 0.0f) - getHeldWidth(first) * 0.5f;
    return right - left;
}

float fitRowBelow520(Sprite& container, float centreX) {
    float width = 0.0f;
    // Each try moves the children, so the last one stands, even if still too wide. Eleven children
    // 50 wide stop at -4, where 550 - 40 = 510.
    for (int spacing = 0; spacing >= -49; --spacing) {
        width = centreChildrenInRow(container, static_cast<float>(spacing), centreX);
        if (width < 520.0f) {
            break;
        }
    }
    return width;
}

void ColourPulse::update(float dt) {
    if (clip == nullptr || time <= 0.0f) {
        return;
    }
    // Clamped to 0, where the sine is 0, so the last update also takes the added colour away.
    time = std::max(time - dt, 0.0f);
    const float a = std::sin(time * 2.0f * kHudLayoutPi) * 0.3f;
    clip->colorTransform().setAddRgb(a, a, a);
}

void ColourPulseGroup::update(float dt) {
    if (time <= 0.0f || duration <= 0.0f) {
        return;
    }
    time -= dt;
    float c = 0.0f;
    // The last update writes 0 to the clips, which ends the flash; halfway through, c equals
    // amplitude.
    if (time < 0.0f) {
        time = 0.0f;
    } else {
        c = std::sin(time / duration * kHudLayoutPi) * amplitude;
    }
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (*it != nullptr) {
            (*it)->colorTransform().setAddRgb(c, c, c);
        }
    }
}

} // namespace ql
