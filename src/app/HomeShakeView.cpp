/*
 * Keeps the larger of the old and new strength and timer, then moves the sprite to a new random
 * offset per frame until the strength has run down.
 */
#include "app/HomeShakeView.h"

#include <cmath>

namespace ql {

void HomeShakeView::shake(float strength, float seconds) {
    // An infinite strength would never fade, since subtracting dt leaves it infinite.
    if (std::isfinite(strength) && strength > shakeStrength_) {
        shakeStrength_ = strength;
    }
    if (std::isfinite(seconds) && seconds > shakeTimer_) {
        shakeTimer_ = seconds;
    }
}

void HomeShakeView::updateShake(float dt) {
    shakeTimer_ -= dt;
    offsetX_ = 0.0f;
    offsetY_ = 0.0f;
    if (shakeStrength_ > 0.0f && dt > 0.0f) {
        const float angle = static_cast<float>(random_() % 10000u) / 10000.0f * 2.0f * 3.1415f;
        const float length = shakeStrength_ * kOffsetScale;
        offsetX_ = length * std::cos(angle);
        offsetY_ = length * std::sin(angle);
        shakeStrength_ = shakeStrength_ - dt > 0.0f ? shakeStrength_ - dt : 0.0f;
    }
    setPosition(offsetX_, offsetY_);
}

} // namespace ql
