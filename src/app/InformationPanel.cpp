/*
 * Sizes the panel, taking negative or NaN sizes as 0, and adds up shown time from positive, finite
 * steps only.
 */
#include "app/InformationPanel.h"

#include <cmath>

namespace ql {

InformationPanel::InformationPanel() = default;

void InformationPanel::fitToScreen(float width, float height) {
    width_ = width > 0.0f ? width : 0.0f;
    height_ = height > 0.0f ? height : 0.0f;
    setPositionRounded(0.0f, 0.0f);
}

void InformationPanel::update(float dt) {
    if (dt > 0.0f && std::isfinite(dt)) {
        shownSeconds_ += dt;
    }
}

} // namespace ql
