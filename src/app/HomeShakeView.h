#pragma once

#include <cstdint>
#include <random>

#include "ui/DisplayObject.h"

// The home's screen shake: a sprite in the popup manager's layer 4 whose offset jumps along a random
// angle while its strength lasts. shake() starts (or strengthens) a shake; updateShake runs every frame.
// Main thread only.

namespace ql {

class HomeShakeView final : public Sprite {
public:
    static constexpr float kOffsetScale = 36.0f * 0.5f; // offset = strength x this, along the angle

    // Strength in offset units of kOffsetScale; seconds the timer runs.
    void shake(float strength, float seconds);
    // Decreases the timer by dt and clears the offset; while strength is left and dt is above 0, sets the
    // offset to strength x kOffsetScale along a random angle and decreases the strength by dt (never below 0).
    void updateShake(float dt);

    float shakeTimer() const { return shakeTimer_; }
    float shakeStrength() const { return shakeStrength_; }
    float offsetX() const { return offsetX_; }
    float offsetY() const { return offsetY_; }
    void seed(uint32_t value) { random_.seed(value); }

private:
    float shakeTimer_ = 0.0f;
    float shakeStrength_ = 0.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    std::minstd_rand random_{1};
};

} // namespace ql
