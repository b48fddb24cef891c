#include "battle_view/view/CharacterVisual.h"

#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"

namespace ql {

namespace {
int32_t gCharacterVisualsMade = 0;
int32_t gCharacterVisualPhase = 0;
} // namespace

int32_t CharacterVisual::nextPhaseOffset() {
    const int32_t phase = gCharacterVisualPhase;
    gCharacterVisualPhase = gCharacterVisualPhase <= 230 ? gCharacterVisualPhase + 25 : 0;
    return phase;
}

CharacterVisual::CharacterVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects)
    : BattleVisual(object, scene, effects), overlay_(std::make_unique<VisualHolder>(scene, this)),
      barHolder_(std::make_unique<VisualHolder>(scene, this)), statusHolder_(std::make_unique<VisualHolder>(scene, this)),
      model_(std::make_unique<CharacterModel>(this)) {
    // Without a battle the visual shows the viewer's own character; in one, the state names it.
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    isControlled = state == nullptr || state->ownObjectId == object.id;
    tint = isOwnTeam() && isControlled ? ownTint : otherTint;
    phaseOffset = nextPhaseOffset();
    ++gCharacterVisualsMade;
}

CharacterVisual::~CharacterVisual() = default;

void CharacterVisual::release() {
    if (BattleEffectList* effects = effectList()) {
        for (StatusEffectSlot& slot : statusEffects) {
            effects->stop(slot.effectId);
        }
        for (int32_t id : trailEffectIds) {
            effects->stop(id);
        }
        effects->remove(markerEffectIdA);
        effects->remove(markerEffectIdB);
    }
    underHolder().takeContent();
    mainHolder().takeContent();
    overlay_->takeContent();
    barHolder_->takeContent();
    statusHolder_->takeContent();
    model_.reset();
    BattleVisual::release();
    resetToConstructionDefaults();
}

void CharacterVisual::resetToConstructionDefaults() {
    shown = FrameState{};
    statusEffects.fill(StatusEffectSlot{});
    trailEffectIds.fill(BattleEffectList::kNoEffect);
    markerEffectId = markerEffectIdA = markerEffectIdB = BattleEffectList::kNoEffect;
    pendingShotFlag = false;
    pendingShotValue = 0;
    pendingShotElapsed = pendingShotDuration = 0.0f;
    pendingShotRow = nullptr;
    firstFrame = snapFacing = holdTarget = wasFullAmmo = true;
    lastHp = lastMaxHp = lastLevel = lastCarried = lastPickups = lastFriendlyScore = attackClock = starTick = -1;
}

void CharacterVisual::setPendingShot(bool flag, int32_t value, int32_t durationMs, const GameData* attackRow) {
    pendingShotFlag = flag;
    pendingShotValue = value;
    pendingShotDuration = static_cast<float>(durationMs) / 1000.0f;
    pendingShotElapsed = 0.0f;
    pendingShotRow = attackRow;
}

void CharacterVisual::preUpdate(float) {}

void CharacterVisual::update(const ClientBattleObject& object, float dt) {
    preUpdate(dt);
    BattleVisual::update(object, dt);
    if (model_ != nullptr) {
        model_->updateMotion(dt);
    }
    firstFrame = false;
}

int32_t CharacterVisual::visualsMade() { return gCharacterVisualsMade; }

} // namespace ql
