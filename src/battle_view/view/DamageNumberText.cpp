#include "battle_view/view/DamageNumberText.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "ui/TextField.h"

namespace ql {

namespace {
// The five places of a burst: (x offset, height above the bar) in display units.
constexpr int32_t kDamageNumberPlaces[5][2] = {{0, 45}, {15, 60}, {15, 30}, {-15, 30}, {-15, 60}};
// The number's field: centred on its place, wide enough for the longest number or the text for none.
constexpr float kFieldHalfWidth = 80.0f;
constexpr float kFieldHalfHeight = 20.0f;

std::array<float, 4> damageNumberRgba(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(argb & 0xFFu) / 255.0f, static_cast<float>((argb >> 24) & 0xFFu) / 255.0f};
}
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
    field_ = std::make_unique<TextField>();
    field_->setBox({-kFieldHalfWidth, -kFieldHalfHeight, kFieldHalfWidth, kFieldHalfHeight});
    field_->setAlignFlags(0x12); // centred both ways on its place
    if (value == 0) {
        field_->setLocalizedText(text_);
    } else {
        field_->setText(text_);
    }
    field_->setTextColour(damageNumberRgba(colour_));
    placeField();
}

DamageNumberText::~DamageNumberText() = default;

bool DamageNumberText::advance(int32_t dt) {
    elapsed_ = std::min(kLifetimeMs, elapsed_ + std::max(dt, 0));
    placeField();
    return elapsed_ >= kLifetimeMs;
}

void DamageNumberText::placeField() {
    field_->setPosition(x(), y());
    field_->setScale(scale());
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
