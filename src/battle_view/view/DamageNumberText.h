#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/view/EffectPlayers.h"
#include "core/String.h"

// A floating damage number over a character: the value's size as digits (a heal in green, damage to the
// viewer's side in red, other damage in white), rising 20 display units over its first half and settling
// back, shrinking from its start scale to its end scale. A burst of numbers fans out over five places so
// that quick hits stay readable. The number is drawn by its text field, which its character's visual puts
// in the holder that follows the character; the field leaves that holder when the number is deleted.
// Main thread only.

namespace ql {

class TextField;

class DamageNumberText final : public BattleFloatingText {
public:
    static constexpr uint32_t kHealColour = 0xFF22CC22u;
    static constexpr uint32_t kOwnTeamColour = 0xFFCC2222u;
    static constexpr uint32_t kOtherColour = 0xFFEEEEEEu;
    static constexpr int32_t kLifetimeMs = 800;
    static constexpr int32_t kBigValue = 601;
    // The text a 0 shows.
    static constexpr const char* kZeroText = "TID_DAMAGE_NONE";

    // value > 0 heals; burstIndex is the place in the burst (any value: taken mod 5); barY the bar's y
    // over the point the visual stands on (display units, negative above it).
    DamageNumberText(int32_t value, bool ownTeam, int32_t burstIndex, float barY, EffectAnchor* follow);
    ~DamageNumberText() override;

    bool advance(int32_t dt) override;

    // What draws the number: placed at the offset and scale of the moment, in the colour.
    TextField& field() const { return *field_; }

    int32_t value() const { return value_; }
    const String& text() const { return text_; }
    uint32_t colour() const { return colour_; }
    float startX() const { return startX_; }
    float startY() const { return startY_; }
    // The offset from the anchor now, and the scale now.
    float x() const { return startX_; }
    float y() const;
    float scale() const;
    float startScale() const { return startScale_; }
    float endScale() const { return endScale_; }
    int32_t elapsedMs() const { return elapsed_; }

private:
    void placeField();

    int32_t value_;
    String text_;
    uint32_t colour_;
    float startX_;
    float startY_;
    float startScale_;
    float endScale_;
    int32_t elapsed_ = 0;
    std::unique_ptr<TextField> field_;
};

} // namespace ql
