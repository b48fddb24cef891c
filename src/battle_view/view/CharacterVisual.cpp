#include "battle_view/view/CharacterVisual.h"

#include <algorithm>
#include <cmath>

#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"

namespace ql {

namespace {
int32_t gCharacterVisualsMade = 0;
int32_t gCharacterVisualPhase = 0;
CharacterVisual::Activity gCharacterVisualActivity;
constexpr float kCharacterVisualPi = 3.14159265358979f;

// The stored rows by number: the data's cached effect rows in their order (3..32, 36, 37, 90..111).
int32_t characterVisualCachedRowOf(int32_t n) {
    if (n >= 1 && n <= 30) return n + 2;
    if (n == 31 || n == 32) return n + 5;
    if (n >= 33 && n <= CharacterVisual::kStoredEffectRows) return n + 57;
    return -1;
}
} // namespace

CharacterVisual::Activity& characterVisualActivity() { return gCharacterVisualActivity; }
const CharacterVisual::Activity& CharacterVisual::activity() { return gCharacterVisualActivity; }

const Table07Data* CharacterVisual::storedEffectRow(int32_t n) {
    const int32_t cached = characterVisualCachedRowOf(n);
    return cached < 0 ? nullptr : dynamic_cast<const Table07Data*>(DataTables::getCachedRow(cached));
}

int32_t CharacterVisual::fillFrame(int32_t frames, int32_t v, int32_t m) {
    const int64_t last = std::max(frames, 1) - 1;
    const int64_t part = m > 0 ? last * std::clamp<int64_t>(v, 0, m) / m : 0;
    return static_cast<int32_t>(last - part);
}

bool CharacterVisual::statusActive(int32_t slot) const {
    return slot >= 0 && slot < kStatusEffectSlots && statusEffects[static_cast<size_t>(slot)].effectId != BattleEffectList::kNoEffect;
}

void CharacterVisual::startStatus(int32_t slot, int32_t how, int32_t stopMode, int32_t altStopMode, const Table07Data* row) {
    if (slot < 0 || slot >= kStatusEffectSlots) return;
    StatusEffectSlot& entry = statusEffects[static_cast<size_t>(slot)];
    if (entry.effectId != BattleEffectList::kNoEffect) return;
    BattleEffect* effect = nullptr;
    if (how == 1) {
        effect = spawnLoopingEffectTurned(row, false);
    } else if (how == 0) {
        effect = spawnLoopingEffect(row);
    }
    entry.effectId = effect != nullptr && effectList() != nullptr ? effectList()->lastSpawnedId() : BattleEffectList::kNoEffect;
    entry.stopMode = stopMode;
    entry.altStopMode = altStopMode;
    if (entry.effectId != BattleEffectList::kNoEffect) ++gCharacterVisualActivity.statusEffectsStarted;
}

void CharacterVisual::stopStatus(int32_t slot, bool useAlt) {
    if (slot < 0 || slot >= kStatusEffectSlots) return;
    StatusEffectSlot& entry = statusEffects[static_cast<size_t>(slot)];
    if (entry.effectId == BattleEffectList::kNoEffect) return;
    if (BattleEffectList* effects = effectList()) {
        const int32_t mode = useAlt ? entry.altStopMode : entry.stopMode;
        if (mode == 0) {
            effects->remove(entry.effectId);
        } else if (mode == 2) {
            effects->stopWithSounds(entry.effectId);
        } else {
            effects->stop(entry.effectId);
        }
    }
    entry.effectId = BattleEffectList::kNoEffect;
}

void CharacterVisual::setTrailEffects(bool on) {
    BattleEffectList* effects = effectList();
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    for (int32_t i = 0; i < kTrailEffects; ++i) {
        int32_t& id = trailEffectIds[static_cast<size_t>(i)];
        if (!on) {
            if (effects != nullptr) effects->stop(id);
            id = BattleEffectList::kNoEffect;
            continue;
        }
        const Table07Data* trail = row != nullptr ? row->getTrailEffect(i + 1, row->getDefaultAppearance()) : nullptr;
        if (trail == nullptr || id != BattleEffectList::kNoEffect || effects == nullptr || !canShowEffect(trail)) continue;
        if (effects->spawn(trail, 0, 0, 0, !isOwnTeam(), isLocalPlayersObject(), this, 1) != nullptr) {
            id = effects->lastSpawnedId();
        }
    }
}

int32_t CharacterVisual::nextPhaseOffset() {
    const int32_t phase = gCharacterVisualPhase;
    gCharacterVisualPhase = gCharacterVisualPhase <= 230 ? gCharacterVisualPhase + 25 : 0;
    return phase;
}

CharacterVisual::CharacterVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects)
    : BattleVisual(object, scene, effects), overlay_(std::make_unique<VisualHolder>(scene, this)),
      barHolder_(std::make_unique<VisualHolder>(scene, this)), statusHolder_(std::make_unique<VisualHolder>(scene, this)) {
    // The visual owns the character's 3-D model when its row's appearance names a model file.
    const auto* row = dynamic_cast<const CharacterData*>(object.getData());
    if (const Table29Data* appearance = CharacterModel::modelAppearance(row)) {
        model_ = std::make_unique<CharacterModel>(this, row, appearance);
    }
    // Without a battle the visual shows the viewer's own character; in one, the state names it.
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    isControlled = state == nullptr || state->ownObjectId == object.id;
    if (state != nullptr && object.ownerIndex >= 0 && object.rowKind() == 0) {
        if (const BattlePlayerEntry* owner = state->player(object.ownerIndex)) name = owner->name;
    }
    tint = isOwnTeam() && isControlled ? ownTint : otherTint;
    // The model's pieces draw with materials of their own, set up for this character.
    if (model_ != nullptr) setupCharacterMaterials(*this, String());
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
    bodyColour = ColourTransform{};
    look = Shown{};
    animationState = 2;
    attackPoseRequested = poseStarted = false;
    footstepTimer = elapsed = 0.0f;
    footstepSide = 0;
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

void CharacterVisual::update(const ClientBattleObject& object, float dt) {
    BattleVisual::update(object, dt);
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    preUpdate(step);
    const auto* character = dynamic_cast<const ClientCharacterObject*>(&object);
    if (character == nullptr) {
        firstFrame = false;
        return;
    }
    if (firstFrame && model_ != nullptr) {
        // Appearances of model mode 2 show their trail effects the whole time.
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        if (row != nullptr && row->getModelMode(model_->appearanceRow) == 2) setTrailEffects(true);
    }
    updateHealthBar(step);
    const float hitFlashBefore = shown.hitFlash;
    const float greenFlashBefore = shown.greenFlash;
    shown.hitFlash = std::max(0.0f, shown.hitFlash - hitFlashDecay * step);
    shown.greenFlash = std::max(0.0f, shown.greenFlash - step);
    shown.recoilTime = std::max(0.0f, shown.recoilTime - 3.0f * step);
    shown.landingCooldown = std::max(0.0f, shown.landingCooldown - 4.0f * step);
    shown.greyTime = std::max(0.0f, shown.greyTime - 2.0f * step);
    shown.shakeX = shown.shakeY = shown.shakeTilt = 0.0f;
    // Alpha: hidden objects vanish; visibility is in tenths.
    const float f = character->visibility / 10.0f > 0.999f ? 1.0f : std::max(0.0f, character->visibility / 10.0f);
    const float e = character->visibility <= 0 ? 0.0f : 1.0f;
    look.alpha = std::min(f, e);
    look.partAlpha = character->visibility <= 0 ? look.alpha : f;
    look.barAlpha = f;
    updateBodyColour(*character, step);
    updateStatusEffects(*character);
    updateEvents(*character);
    updateShakes(hitFlashBefore, greenFlashBefore, step);
    if (model_ != nullptr) {
        const float h = hitFlashBefore * 0.8f;
        updateModelColours(h <= 0.0f ? greenFlashBefore * 0.8f : 0.0f);
    }
    if (isControlled && (character->stunned)) {
        if (ClientBattleManager* manager = getClientBattleManager()) manager->clearAutoAim();
    }
    updateBarLook();
    updateHitReactions(step);
    firstFrame = false;
    if (model_ != nullptr) {
        feedModel(*character);
        model_->updateMotion(step);
    }
}

void CharacterVisual::updateModelColours(float flashGreen) {
    // The controlled character shows its tint as it is; others green up with a heal's flash, and enemies
    // take the alpha of their parts.
    modelTint.mulR = tint.r;
    modelTint.mulG = isControlled ? tint.g : tint.g + (flashGreen > 0.0f ? flashGreen * 1.2f : 0.0f);
    modelTint.mulB = tint.b;
    modelTint.alpha = isControlled || isOwnTeam() ? look.alpha : look.partAlpha;
    modelFlash.addR = static_cast<float>(bodyColour.addR) / 255.0f;
    modelFlash.addG = static_cast<float>(bodyColour.addG) / 255.0f;
    modelFlash.addB = static_cast<float>(bodyColour.addB) / 255.0f;
    modelFlash.mulR = static_cast<float>(bodyColour.mulR) / 255.0f;
    modelFlash.mulG = static_cast<float>(bodyColour.mulG) / 255.0f;
    modelFlash.mulB = static_cast<float>(bodyColour.mulB) / 255.0f;
    modelFlash.alpha = modelTint.alpha;
}

void CharacterVisual::updateBarLook() {
    // The bar rides higher as the model grows (a model without a base scale keeps the bar's base).
    if (model_ != nullptr && model_->baseScale > 0.0f) {
        const int32_t rowKind = object() != nullptr ? object()->rowKind() : -1;
        const float k = rowKind == 5 ? 0.0f : 90.0f;
        look.barY = shown.barBaseY - k * (model_->scale / model_->baseScale - 1.0f);
    } else {
        look.barY = shown.barBaseY;
    }
    switch (shown.barColourMode) {
    case 1:
        look.alternativeFill = 1;
        look.superBarShown = true;
        break;
    case 2:
        look.alternativeFill = 2;
        look.superBarShown = false;
        break;
    case 3:
        look.alternativeFill = 3;
        look.superBarShown = false;
        break;
    case 0:
        look.alternativeFill = 0;
        look.superBarShown = isControlled;
        break;
    default:
        break;
    }
}

void CharacterVisual::feedModel(const ClientCharacterObject& character) {
    CharacterPoseInputs& motion = model_->motion;
    motion.facingYaw = static_cast<float>(character.facing);
    motion.aimYaw = static_cast<float>(character.aimFacing);
    motion.bodyYaw = static_cast<float>(character.facing);
    motion.trackedAim = static_cast<float>(character.aimFacing);
    motion.moveBlend = animationState == 0 ? 1.0f : 0.0f;
    motion.ownTeam = isOwnTeam();
    motion.speedBoosted = character.speedBonus > 0;
    motion.gaugeKind = character.gaugeKind;
    motion.gaugeCurrent = character.gaugeCurrent;
    motion.gaugeNeeded = character.gaugeNeeded;
    CharacterScaleInputs scaleInputs;
    scaleInputs.colourIndex = character.colourIndex;
    model_->scale = model_->targetScale(scaleInputs);
}

void CharacterVisual::updateBodyColour(const ClientCharacterObject& character, float dt) {
    ColourTransform& c = bodyColour;
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    const int32_t gameMode = state != nullptr ? state->gameMode : 0;
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const int32_t chargeTime = row != nullptr ? row->getChargeTime() : 0;
    const bool slowed = character.speedBonus < 0;
    if (gameMode == 11 && character.rowKind() == 12) {
        static constexpr int32_t kByIndex[5][6] = {{255, 255, 255, 0, 0, 0},     {255, 120, 255, 30, 0, 30},
                                                   {255, 140, 140, 100, 0, 0},   {255, 255, 180, 150, 100, 0},
                                                   {255, 255, 255, 150, 150, 150}};
        const int32_t* v = kByIndex[character.colourIndex >= 1 && character.colourIndex <= 4 ? character.colourIndex : 0];
        c = ColourTransform{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (character.stunned) {
        // Frozen: the adds only; the multipliers stay as they were.
        shown.pulsePhase = 0.0f;
        shown.greyTime = 1.0f;
        c.addR = c.addG = c.addB = 170;
    } else if (character.rageLevel >= 1 && character.rowKind() != 1) {
        c.addR = 200;
        c.addG = c.addB = 0;
    } else if (chargeTime >= 1) {
        const int32_t progress = 0;
        const int32_t n = (chargeTime - progress) * 120 / chargeTime;
        const int32_t o = 255 - ((n >> 2) & 63);
        c = ColourTransform{255, o, o, n, 0, 0};
    } else if (character.hasOtherStatus() || character.statusCount4() > 0) {
        const int32_t first = character.firstOtherStatus();
        c.addR = first == 2 ? 150 : (first == 8 ? 150 : 0);
        c.addG = first == 2 || first == 8 ? 150 : 100;
        c.addB = first == 8 ? 150 : 0;
    } else if (slowed) {
        c.addR = 0;
        c.addG = 100;
        c.addB = 170;
    } else {
        shown.pulsePhase = 0.0f;
        const int32_t grey = shown.greyTime > 0.0f ? static_cast<int32_t>(shown.greyTime * 170.0f) : 0;
        c.addR = c.addG = c.addB = grey;
    }
    (void)dt;
}

void CharacterVisual::updateStatusEffects(const ClientCharacterObject& character) {
    if (character.hasOtherStatus()) {
        startStatus(2, 0, 1, 0, storedEffectRow(1));
    } else {
        stopStatus(2, false);
    }
    const int32_t count4 = character.statusCount4();
    if (count4 != shown.lastStatusLevel) {
        stopStatus(23, false);
        shown.lastStatusLevel = count4;
    }
    if (count4 > 0) startStatus(23, 0, 1, 0, storedEffectRow(count4 == 1 ? 2 : (count4 == 2 ? 3 : 4)));
    if (character.rageLevel > 0) {
        startStatus(10, 0, 1, 0, storedEffectRow(6));
    } else {
        stopStatus(10, false);
    }
    const bool slowed = character.speedBonus < 0;
    if (slowed) {
        startStatus(13, 0, 1, 0, storedEffectRow(14));
    } else {
        stopStatus(13, false);
    }
    if (!slowed && character.speedBonus > 0) {
        startStatus(15, 0, 1, 0, storedEffectRow(15));
    } else {
        stopStatus(15, false);
    }
    if (character.stunned) {
        startStatus(3, 1, 0, 0, storedEffectRow(24));
    } else {
        stopStatus(3, false);
    }
}

void CharacterVisual::updateEvents(const ClientCharacterObject& character) {
    if (!character.isAlive() && !look.deathShown && character.maxHitPoints > 0) {
        look.deathShown = true;
        spawnEffect(storedEffectRow(25), character.facing);
    }
    if (lastCarried >= 0 && character.carriedCount > lastCarried) {
        spawnEffect(storedEffectRow(31), 0);
    }
    lastCarried = character.carriedCount;
    if (character.linked != shown.linkedShown) {
        spawnEffect(storedEffectRow(character.linked ? (isControlled ? 28 : 29) : 30), 0);
        shown.linkedShown = character.linked;
    }
}

void CharacterVisual::updateShakes(float hitFlashBefore, float greenFlashBefore, float dt) {
    // The hit flash over the body colour (as the timers stood before this frame's decay).
    const float h = hitFlashBefore * 0.8f;
    const float g = h <= 0.0f ? greenFlashBefore * 0.8f : 0.0f;
    if (g > 0.0f) {
        bodyColour.addG = std::min(255, bodyColour.addG + static_cast<int32_t>(g * 200.0f));
    } else {
        bodyColour.addR = std::min(255, bodyColour.addR + static_cast<int32_t>(h * 200.0f));
    }
    if (shown.hitFlash >= 0.5f) {
        const float s = 2.0f * std::sin(shown.hitFlash * 4.0f * kCharacterVisualPi * shakeFrequency);
        shown.shakeX += static_cast<float>(shown.hitOffsetX) * s * 0.02f;
        shown.shakeY += static_cast<float>(shown.hitOffsetY) * s * 0.02f;
        shown.shakeTilt = 0.7f * std::sin(shown.hitFlash * 2.0f * kCharacterVisualPi - kCharacterVisualPi);
    }
    if (shown.recoilTime >= 0.001f) {
        const float r = 2.0f * std::sin(shown.recoilTime * kCharacterVisualPi) * 0.01f;
        shown.shakeX += static_cast<float>(shown.recoilX) * r;
        shown.shakeY += static_cast<float>(shown.recoilY) * r;
    }
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character != nullptr && character->stunned) {
        shown.stunShakeTime += dt;
        shown.shakeX += 3.0f * std::sin(shown.stunShakeTime * 16.0f * kCharacterVisualPi);
    } else {
        shown.stunShakeTime = 0.0f;
    }
}

void CharacterVisual::preUpdate(float dt) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character == nullptr) return;
    // Action state: standing, moving, attacking.
    const int32_t s = character->isAlive() ? character->moveState : 0;
    animationState = s == 1 ? 0 : (s == 2 || s == 3 ? 3 : 2);
    const bool requested = s == 2 || s == 3;
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const Table07Data* movingTrail = row != nullptr ? row->getTrailEffect(1, row->getDefaultAppearance()) : nullptr;
    if (movingTrail != nullptr) {
        updateTrails(*character, s);
    } else if (s == 1) {
        // Footsteps while moving on the ground (characters without a moving trail).
        footstepTimer += dt;
        if (footstepTimer >= static_cast<float>(kFootstepMs) * 0.001f && character->z == 0) {
            int32_t a = character->facing + 270 - (footstepSide == 0 ? 180 : 0);
            a = ((a % 360) + 360) % 360;
            const double radians = a * 3.14159265358979 / 180.0;
            const int32_t cx = static_cast<int32_t>(std::lround(std::cos(radians) * 1024.0));
            const int32_t cy = static_cast<int32_t>(std::lround(std::sin(radians) * 1024.0));
            const int32_t px = character->x + ((cx * kFootOffset) >> 10);
            const int32_t py = character->y + ((cy * kFootOffset) >> 10);
            ClientBattleManager* manager = getClientBattleManager();
            if (manager != nullptr && canShowEffect(nullptr) && !character->isFlaggedKind13()) {
                const int32_t side = isControlled ? 0 : (isOwnTeam() ? 1 : 2);
                if (manager->viewEffects.add(px, py, character->z, character->facing, 1, "footprint", side)) {
                    ++gCharacterVisualActivity.footprints;
                }
            }
            footstepSide = footstepSide == 0 ? 1 : 0;
            footstepTimer = 0.0f;
        }
    } else {
        footstepSide = 0;
        footstepTimer = 0.0f;
    }
    // The attack pose, once per attack action.
    if (!requested) {
        poseStarted = false;
    } else if (!poseStarted) {
        poseStarted = true;
        onAttackStarted(kRecoilDistance);
    }
    attackPoseRequested = requested;
    if (isControlled) {
        const ClientBattleManager* manager = getClientBattleManager();
        look.introShown = manager != nullptr && manager->isInIntroWindow();
    }
    elapsed += dt;
    // The attack clock counts milliseconds from the pose's start up to 999, then stops (-1).
    if (attackClock >= 0) {
        attackClock += static_cast<int32_t>(dt * 1000.0f);
        if (attackClock >= 1000) attackClock = -1;
    }
    lastPositionX = static_cast<float>(character->x);
    lastPositionY = static_cast<float>(character->y);
}

void CharacterVisual::updateTrails(const ClientCharacterObject& character, int32_t s) {
    // The row's trails: A and B while it moves (or attacks on the move), the standing ones while it
    // stands; none in the air.
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const Table29Data* appearance = row->getDefaultAppearance();
    if (character.z > 0) {
        for (int32_t slot : {16, 20, 17, 21}) stopStatus(slot, false);
        return;
    }
    if (s == 1 || s == 3) {
        stopStatus(17, false);
        stopStatus(21, false);
        startStatus(16, 0, 1, 0, row->getTrailEffect(1, appearance));
        if (const Table07Data* b = row->getTrailEffect(2, appearance)) startStatus(20, 0, 1, 0, b);
    } else {
        stopStatus(16, false);
        stopStatus(20, false);
        stopStatus(31, false);
        if (const Table07Data* a = row->getTrailEffect(3, appearance)) startStatus(17, 0, 1, 0, a);
        if (const Table07Data* b = row->getTrailEffect(4, appearance)) startStatus(21, 0, 1, 0, b);
    }
}

void CharacterVisual::onAttackStarted(int32_t recoilDistance) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    attackClock = 0;
    shown.recoilTime = 1.0f;
    const int32_t b = character != nullptr ? character->aimFacing : 0;
    const double radians = b * 3.14159265358979 / 180.0;
    shown.recoilX = -static_cast<int32_t>(std::lround(std::cos(radians) * recoilDistance));
    shown.recoilY = -static_cast<int32_t>(std::lround(std::sin(radians) * recoilDistance));
}

int32_t CharacterVisual::visualsMade() { return gCharacterVisualsMade; }

} // namespace ql
