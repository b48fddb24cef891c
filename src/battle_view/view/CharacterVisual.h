#pragma once

#include <array>
#include <memory>

#include "battle_view/state/BattleVisual.h"

// The visual of a character: its clip holders placed like every visual's, three holders of its own (the
// overlay on the ground, the health bar, the status clip), the effects it keeps by id (attack trails,
// markers, status effects) and the character's 3-D model, which it owns and moves once a frame after the
// placement. Main thread only.

namespace ql {

class CharacterModel;

class CharacterVisual final : public BattleVisual {
public:
    static constexpr int32_t kStatusEffectSlots = 37;
    static constexpr int32_t kTrailEffects = 4;

    struct StatusEffectSlot {
        int32_t effectId = BattleEffectList::kNoEffect;
        int32_t stopMode = 0;
        int32_t altStopMode = 0;
    };

    CharacterVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects);
    ~CharacterVisual() override;

    // Stops the character's status, trail and marker effects, takes the holders' contents back and lets
    // the model go; then the root release.
    void release() override;
    void update(const ClientBattleObject& object, float dt) override;
    bool isCharacter() const override { return true; }
    int32_t layer() const override { return layerNumber; }
    VisualHolder* overlayHolder() const override { return overlay_.get(); }
    bool hasModelHealthBar() const { return true; }
    // The character's work before the placement (its shown state of the pre-update); nothing yet.
    virtual void preUpdate(float dt);

    // What the aiming code hands over for the next shot (durationMs in milliseconds).
    void setPendingShot(bool flag, int32_t value, int32_t durationMs, const GameData* attackRow);

    CharacterModel* characterModel() const { return model_.get(); }
    VisualHolder& barHolder() const { return *barHolder_; }
    VisualHolder& statusHolder() const { return *statusHolder_; }
    // Character visuals made by this process (the battle run reports it).
    static int32_t visualsMade();
    // The process-wide phase counter: 0, 25, ..., 250, then 0 again.
    static int32_t nextPhaseOffset();

    struct Tint {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
    };
    Tint ownTint;
    Tint otherTint;
    Tint specialTint{0.9f, 0.1f, 0.9f};
    Tint tint;
    int32_t layerNumber = 4;
    bool isControlled = true;
    bool firstFrame = true;
    bool snapFacing = true;
    bool holdTarget = true;
    bool wasFullAmmo = true;
    int32_t starTick = -1;
    int32_t starCount = 0;
    float starScaleBase = 100.0f;
    int32_t lastFriendlyScore = -1;
    int32_t lastCarried = -1;
    int32_t lastPickups = -1;
    int32_t lastHp = -1;
    int32_t lastMaxHp = -1;
    int32_t lastLevel = -1;
    int32_t attackClock = -1;
    float hitFlashDecay = 1.0f;
    float shakeFrequency = 1.0f;
    int32_t phaseOffset = 0;
    std::array<StatusEffectSlot, kStatusEffectSlots> statusEffects{};
    std::array<int32_t, kTrailEffects> trailEffectIds{-1, -1, -1, -1};
    int32_t markerEffectId = BattleEffectList::kNoEffect;
    int32_t markerEffectIdA = BattleEffectList::kNoEffect;
    int32_t markerEffectIdB = BattleEffectList::kNoEffect;
    // The per-frame state of the character's bars, body and aim (read and written by its frame update);
    // a release puts it back to these defaults.
    struct FrameState {
        int32_t barColourMode = 0;
        int32_t lastCharge = 0;
        float chargeGrow = 0.0f;
        float chargeRingScale = 1.0f;
        bool lastChargeFlag = false;
        float hitFlash = 0.0f;
        float stunShakeTime = 0.0f;
        float lowHealthPhase = 0.0f;
        float recoilTime = 0.0f;
        float landingCooldown = 0.0f;
        float greyTime = 0.0f;
        int32_t damageBurstCount = 0;
        int32_t lastDamageStamp = 0;
        float shakeX = 0.0f;
        float shakeY = 0.0f;
        float shakeTilt = 0.0f;
        float damageNumberTime = 0.0f;
        float superPulseTime = 0.0f;
        float greenFlash = 0.0f;
        float pulsePhase = 0.0f;
        float trackedFacing = 0.0f;
        float trackedAim = 0.0f;
        float targetAngle = 0.0f;
        float trackedTarget = 0.0f;
        int32_t lastPlayerEffectStamp = 0;
        bool deathDone = false;
        bool introDone = false;
        bool markerOn = false;
        int32_t hitOffsetX = 0;
        int32_t hitOffsetY = 0;
        int32_t recoilX = 0;
        int32_t recoilY = 0;
        int32_t lastStatusLevel = 0;
        int32_t lastAuraLevel = 0;
        float trailDelay = 0.0f;
        float trailFrame = 0.0f;
        bool altAttack = false;
        float barScale = 1.0f;
        std::array<bool, 4> segmentFull{};
        bool linkedShown = false;
        bool bodyEventShown = false;
        float superBarScale = 1.0f;
        float superBarX = 0.0f;
        int32_t chargeBarFrame = 0;
        float barBaseY = 0.0f;
        int32_t lastUpgrades = 0;
        bool scoreRose = false;
        float starScale = 1.0f;
    };
    FrameState shown;
    bool pendingShotFlag = false;
    int32_t pendingShotValue = 0;
    float pendingShotElapsed = 0.0f;
    float pendingShotDuration = 0.0f;
    const GameData* pendingShotRow = nullptr;

private:
    void resetToConstructionDefaults();

    std::unique_ptr<VisualHolder> overlay_;
    std::unique_ptr<VisualHolder> barHolder_;
    std::unique_ptr<VisualHolder> statusHolder_;
    std::unique_ptr<CharacterModel> model_;
};

} // namespace ql
