#include "battle_view/view/DamageNumberText.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ql {

namespace {
// The five places of a burst: (x offset, height above the bar) in display units.
constexpr int32_t kDamageNumberPlaces[5][2] = {{0, 45}, {15, 60}, {15, 30}, {-15, 30}, {-15, 60}};
} // namespace

DamageNumberText::DamageNumberText(int32_t value, bool ownTeam, int32_t burstIndex, float barY, EffectAnchor* follow)
    : value_(value) {
    anchor = follow;
    const int64_t size = value < 0 ? -int64_t{value} : int64_t{value};
    text_ = value == 0 ? String(kZeroText) : String(std::to_string(size).c_str());
    colour_ = value > 0 ? kHealColour : (ownTeam ? kOwnTeamColour : kOtherColour);
    const int32_t place = ((burstIndex % 5) + 5) % 5;
    startX_ = static_cast<float>(kDamageNumberPlaces[place][0]);
    startY_ = static_cast<float>(static_cast<int32_t>(0.75f * barY) - kDamageNumberPlaces[place][1]);
    const float s = size >= kBigValue ? 1.2f : 0.9f;
    startScale_ = 0.8f * s;
    endScale_ = 0.4f * s;
}

bool DamageNumberText::advance(int32_t dt) {
    elapsed_ = std::min(kLifetimeMs, elapsed_ + std::max(dt, 0));
    return elapsed_ >= kLifetimeMs;
}

float DamageNumberText::y() const {
    // Start, middle (20 higher) and end (back at the start) offsets, straight lines between them.
    const float t = static_cast<float>(elapsed_) / static_cast<float>(kLifetimeMs);
    const float rise = t <= 0.5f ? t * 2.0f : (1.0f - t) * 2.0f;
    return startY_ - 20.0f * rise;
}

float DamageNumberText::scale() const {
    const float t = static_cast<float>(elapsed_) / static_cast<float>(kLifetimeMs);
    return startScale_ + (endScale_ - startScale_) * t;
}

} // namespace ql
