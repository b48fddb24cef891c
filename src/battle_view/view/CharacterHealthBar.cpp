// The character visual's health bar and its reactions to hits: the fill and its delayed damage trail,
// the low-health warning, the charge ring, floating damage numbers, hit flashes and shakes.

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/CharacterObject.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/DamageNumberText.h"
#include "app/SoundManager.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table03Data.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table29Data.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

CharacterVisual::Activity& characterVisualActivity();

namespace {
constexpr float kHealthBarTrailWait = 0.35f;
constexpr float kPi = 3.14159265358979f;
// The stored effect rows of the bar's own effects.
constexpr int32_t kAmmoEmptyRow = 38;
constexpr int32_t kAmmoFullRow = 39;
constexpr int32_t kSuperReadyRow = 40;
} // namespace

void CharacterVisual::playAmmoEmptyEffect() {
    spawnEffect(storedEffectRow(kAmmoEmptyRow), 0);
    ++characterVisualActivity().ammoEmptyEffects;
}

void CharacterVisual::playAmmoFullEffect() {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    const int32_t facing = character != nullptr ? character->facing : 0;
    // The skin's ammunition effect, else the stored one.
    const Table07Data* skinOwn = skinEffect(SkinEffect::kAmmunition);
    spawnEffect(skinOwn != nullptr ? skinOwn : storedEffectRow(kAmmoFullRow), facing);
    ++characterVisualActivity().ammoFullEffects;
}

void CharacterVisual::playSuperReadyEffect() {
    spawnEffect(storedEffectRow(kSuperReadyRow), 0);
    // The ammunition bar pulses, unless its main attack charges as one bar.
    const ClientBattleObject* shownObject = object();
    const ObjectRow* row = shownObject != nullptr ? shownObject->objectRow : nullptr;
    const bool oneBar = row != nullptr && row->abilities[0].present() && row->abilities[0].chargesAsOneBar;
    if (!oneBar) shown.superPulseTime = 1.0f;
    ++characterVisualActivity().superReadyEffects;
}

bool CharacterVisual::playRowEffect() {
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const Table07Data* effect = row != nullptr ? row->getEffectRef(kChargeGainEffectRef) : nullptr;
    return effect != nullptr && spawnEffectFixed(effect) != nullptr;
}

bool CharacterVisual::showNoTargetText() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    popups->showFloatingText(String(kNoTargetText), kNoTargetTextColour);
    ++characterVisualActivity().noTargetTexts;
    return true;
}

void CharacterVisual::resetSilhouette() {
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const float rowScale = row != nullptr && row->getScaleFactor1() > 0.0f ? row->getScaleFactor1() : 1.0f;
    look.silhouetteScale = rowScale * 1.06f;
    look.silhouetteMul = Tint{};
    look.silhouetteAdd = Tint{};
}

void CharacterVisual::highlightSilhouette() {
    if (model_ != nullptr) {
        modelTint.mulR = 1.0f;
        modelTint.mulG = 0.0f;
        modelTint.mulB = 0.0f;
        return;
    }
    look.silhouetteScale *= 1.09f;
    look.silhouetteMul = Tint{1.0f, 0.0f, 0.0f};
    look.silhouetteAdd = Tint{1.0f, 0.0f, 0.0f};
}

void CharacterVisual::updateHealthBar(float dt) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character == nullptr) return;
    const int32_t hp = character->hitPoints;
    const int32_t maxHp = character->maxHitPoints;
    shown.trailDelay -= dt;
    const ClientBattleState* state = getClientBattleState();
    const bool undecided = state == nullptr || state->battleOutcome == -1;
    // The state names the controlled character once its first snapshot arrives, which may be after the
    // visual was made: follow it.
    if (state != nullptr && state->ownObjectId >= 0) isControlled = state->ownObjectId == character->id;
    // The controlled character's low-health warning: a pulse that quickens below a third (not for the
    // siege side of game mode 7).
    const bool siegeSide = state != nullptr && state->gameMode == 7 && character->team == 1;
    if (isControlled && !siegeSide) {
        const int32_t t3 = maxHp / 3;
        const int32_t t23 = static_cast<int32_t>(std::floor(2.0 * maxHp / 3.0));
        if (hp > t23) {
            shown.lowHealthPhase = 0.0f;
            look.fillAddRed = 0;
            look.fillMulGreen = look.fillMulBlue = 255;
            stopStatus(0, false);
            stopStatus(1, false);
        } else if (hp > t3) {
            if (lastHp > t23) shown.lowHealthPhase = 0.0f;
            shown.lowHealthPhase += 12.0f * dt;
            const int32_t f = static_cast<int32_t>((std::sin(shown.lowHealthPhase) + 1.0f) * 120.0f);
            look.fillAddRed = f;
            look.fillMulGreen = 255;
            look.fillMulBlue = 255 - f;
            stopStatus(1, false);
            if (undecided) {
                startStatus(0, 0, 0, 0, storedEffectRow(33));
            } else {
                stopStatus(0, false);
            }
        } else {
            if (lastHp > t3) shown.lowHealthPhase = 0.0f;
            shown.lowHealthPhase += 20.0f * dt;
            const int32_t d = static_cast<int32_t>((std::sin(shown.lowHealthPhase) + 1.0f) * 120.0f);
            look.fillAddRed = d;
            look.fillMulGreen = look.fillMulBlue = 255 - d;
            stopStatus(0, false);
            if (undecided) {
                startStatus(1, 0, 0, 0, storedEffectRow(34));
            } else {
                stopStatus(1, false);
            }
        }
    }
    updateModeChargeBar(state);
    if (!character->isAlive()) {
        look.barShown = false;
        look.statusShown = false;
        return;
    }
    look.barShown = true;
    // The status clip on the ground hides while the local side cannot see the character.
    look.statusShown = character->visibility > 0;
    // A character with a body row shows no number and no trail, and its bar body only while it misses hit
    // points.
    const bool bodyRow = hasBodyRow();
    look.numberShown = !bodyRow;
    look.trailShown = !bodyRow;
    look.barBodyShown = !bodyRow || hp != maxHp;
    // The number: the hit points with the last shield on top.
    const int32_t shield = character->shieldValue();
    look.hpText = hp + shield;
    if (shield > 0) ++characterVisualActivity().shieldedNumbers;
    // The shield's own fill: the shield against the character's maximum (the record carries no maximum of
    // the shield itself), empty without one.
    look.shieldFrame = fillFrame(Shown::kBarFrames, shield, maxHp);
    // The bar and the status clip stand over the character (the status clip on the ground).
    placeHolder(barHolder(), mainHolder().worldX(), mainHolder().worldY(), mainHolder().worldZ());
    placeHolder(statusHolder(), mainHolder().worldX(), mainHolder().worldY(), 0.0f);
    // The charge ring over the super's gauge, in per cent of what it needs (none: no ring).
    const int32_t c = character->gaugeNeeded > 0
                          ? static_cast<int32_t>(int64_t{std::clamp(character->gaugeCurrent, 0, character->gaugeNeeded)} * 100 /
                                                 character->gaugeNeeded)
                          : 0;
    if (c > 0) look.chargeRingShown = true;
    if (c < 100) {
        look.chargeRingFrame = std::min(c * 95 / 100, 94);
    } else if (shown.lastCharge <= 99) {
        look.chargeRingFrame = 100;
    } else if (look.chargeRingFrame < 114) {
        ++look.chargeRingFrame;
    }
    if (c > shown.lastCharge + 10 || (c == 0 && shown.lastCharge != 0)) shown.chargeGrow = 0.3f;
    const float s = shown.chargeRingScale;
    if (shown.chargeGrow > 0.0f) {
        const float k = shown.chargeGrow / 0.3f;
        look.chargeRingScaleNow = c != 0 ? s + k * s * 0.3f : k * s;
        shown.chargeGrow -= dt;
    } else {
        look.chargeRingScaleNow = s;
        if (c < 1) look.chargeRingShown = false;
    }
    shown.lastCharge = c;
    // The fill and its trail: a heal pulls the trail back at once, a hit leaves it behind for a moment
    // and then lets it run down to the fill.
    const int32_t frames = Shown::kBarFrames;
    const int32_t frame = fillFrame(frames, hp, maxHp);
    const int32_t fillBefore = look.fillFrame;
    const int32_t trailBefore = look.trailFrame;
    if (frame < look.trailFrame) {
        look.trailFrame = frame;
        shown.trailFrame = static_cast<float>(frame);
    } else if (frame > look.trailFrame) {
        if (fillBefore == look.trailFrame) {
            shown.trailDelay = kHealthBarTrailWait;
            shown.trailFrame = static_cast<float>(look.trailFrame);
        } else if (shown.trailDelay <= 0.0f) {
            shown.trailFrame += static_cast<float>(frames) * dt;
            look.trailFrame = std::min(static_cast<int32_t>(shown.trailFrame), frame);
        }
    }
    look.fillFrame = frame;
    markEnemyFill(*character, state);
    // The charge flash runs while the attack lock holds.
    const bool locked = character->isAttackLocked();
    if (locked && !shown.lastChargeFlag) {
        look.chargeFlashShown = true;
        look.chargeFlashFrame = 1;
        ++characterVisualActivity().chargeFlashes;
    } else if (!locked && shown.lastChargeFlag) {
        look.chargeFlashShown = false;
        look.chargeFlashFrame = 0;
    } else if (look.chargeFlashShown && look.chargeFlashFrame < Shown::kChargeFlashFrames - 1) {
        ++look.chargeFlashFrame;
    }
    shown.lastChargeFlag = locked;
    updateUpgradeCounter(*character);
    // The controlled character's super becoming ready plays its effect.
    if (isControlled) {
        const BattlePlayerEntry* owner = state != nullptr ? state->player(character->ownerIndex) : nullptr;
        // The player's ready byte, or the character's own super slot standing ready.
        const ClientAbilitySlot* super = character->abilitySlots.size() > 1 ? &character->abilitySlots[1] : nullptr;
        const bool ready = (owner != nullptr && owner->superReady) ||
                           (super != nullptr && super->row != nullptr && super->row->present() &&
                            character->isAttackReady(super->row));
        if (ready && !look.superReadySeen && !firstFrame) playSuperReadyEffect();
        look.superReadySeen = ready;
    }
    updateAmmunition(*character, dt);
    // The bar body pulses with a hit.
    look.barPulse = shown.hitFlash * 0.6f;
    look.barBodyScale = look.barPulse * 0.3f + shown.barScale;
    if (!firstFrame && (frame != fillBefore || look.trailFrame != trailBefore)) {
        ++characterVisualActivity().healthBarChanges;
    }
}

int32_t CharacterVisual::modeChargeFrame(int32_t frames, int32_t charge, int32_t maximum) {
    const int32_t last = std::max(frames - 1, 0);
    if (maximum <= 0) return 0;
    return static_cast<int32_t>(int64_t{last} * std::clamp(charge, 0, maximum) / maximum);
}

void CharacterVisual::updateModeChargeBar(const ClientBattleState* state) {
    MovieClip* bar = chargeBarClip;
    if (bar == nullptr || state == nullptr) return;
    const BattlePlayerEntry* local = state->player(state->getLocalPlayerIndex());
    const int32_t frame = local != nullptr ? modeChargeFrame(bar->getFrameCount(), local->modeCharge, local->modeChargeMax) : 0;
    const int32_t now = bar->getCurrentFrame();
    if (frame < now) {
        bar->gotoAndStop(frame);
    } else if (frame > now && frame != shown.chargeBarFrame) {
        bar->playRangeOnce(now, frame);
        ++characterVisualActivity().modeChargeBarRises;
    }
    shown.chargeBarFrame = frame;
    // In a guided battle the manager's guide decides whether the bar shows yet.
    const ClientBattleManager* manager = getClientBattleManager();
    bar->setVisible(state->battleType != 5 || manager == nullptr || manager->guideShowsModeChargeBar());
    ++characterVisualActivity().modeChargeBarFrames;
}

int32_t CharacterVisual::upgradeFrame(int32_t c, int32_t m, int32_t a, int32_t b) {
    // k: the thousandths the count lacks of the maximum (none without a maximum: the counter shows full).
    const int64_t k = m > 0 ? 1000 - int64_t{std::clamp(c, 0, m)} * 1000 / m : 0;
    return static_cast<int32_t>(((int64_t{b} - 1) * k + (1000 - k) * a) / 1000);
}

void CharacterVisual::updateUpgradeCounter(const ClientCharacterObject& character) {
    MovieClip* clip = upgradeClip;
    if (clip == nullptr) return;
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const int32_t c = character.upgradeCount;
    const int32_t m = row != nullptr ? row->getUpgradeMaximum() : 0;
    const int32_t a = std::max(clip->getFrameIndexByLabel(kUpgradeLevelsLabel), 0);
    const int32_t b = std::max(clip->getFrameIndexByLabel(kUpgradeOutLabel), a + 1);
    const int32_t last = std::max(clip->getFrameCount() - 1, 0);
    const int32_t now = clip->getCurrentFrame();
    // Playing in (before the levels) or out (from the out label to the end).
    bool animating = now < a || (now >= b && now < last);
    if (c > shown.lastUpgrades) {
        clip->setVisible(true);
        clip->playRangeOnce(std::max(clip->getFrameIndexByLabel(kUpgradeInLabel), 0), a);
        animating = true;
        ++characterVisualActivity().upgradeCounterRises;
    } else if (c < 1 && c < shown.lastUpgrades && clip->isVisible()) {
        clip->playRangeOnce(b, last);
        animating = true;
        ++characterVisualActivity().upgradeCounterFalls;
    }
    TextField* text = clip->findTextField(kUpgradeTextField);
    if (text != nullptr) text->setVisible(!animating);
    if (!animating) {
        if (c < 1) {
            clip->gotoAndStop(0);
            clip->setVisible(false);
        } else {
            clip->gotoAndStop(std::clamp(upgradeFrame(c, m, a, b), 0, last));
            if (text != nullptr) text->setText(String::format(kUpgradeTextFormat, c));
        }
    }
    shown.lastUpgrades = c;
}

bool CharacterVisual::ammoWarns(const ClientCharacterObject& character, int32_t a, int32_t m,
                                const BattlePlayerEntry* local) {
    return ammoWarns(character, a, m, local, character.inCover);
}

bool CharacterVisual::ammoWarns(const ClientCharacterObject& character, int32_t a, int32_t m,
                                const BattlePlayerEntry* local, bool coverTile) {
    bool warn = false;
    if (local != nullptr) {
        // The local player's values: 8 warns in cover, 118 with a full stock, 125 (v) below v per cent.
        if (local->stat(8) != -1) warn = coverTile;
        if (local->stat(118) > 0 && int64_t{a} >= int64_t{m} * 1000) warn = true;
        if (const int32_t v = local->stat(125); v > 0 && int64_t{a} < int64_t{v} * m * 1000 / 100) warn = true;
    }
    // A gauge that has filled warns that the ammunition is the gauge's to spend.
    if (character.gaugeCurrent > 0 && character.gaugeFull()) warn = true;
    return warn;
}

void CharacterVisual::markEnemyFill(const ClientCharacterObject& character, const ClientBattleState* state) {
    look.fillAddBlue = 0;
    if (state == nullptr || isOwnTeam() || (character.isStaticStructure() && character.team < 0)) return;
    const BattlePlayerEntry* local = state->player(state->getLocalPlayerIndex());
    const int32_t r = local != nullptr ? local->stat(2) : -1;
    if (r == -1) return;
    // The local player's value 2 marks enemies at or below r per cent of their hit points in purple.
    const int32_t percent = character.maxHitPoints > 0
                                ? static_cast<int32_t>(int64_t{character.hitPoints} * 100 / character.maxHitPoints)
                                : 0;
    const bool under = r >= percent;
    look.fillAddRed = look.fillAddBlue = under ? 200 : 0;
    if (under) ++characterVisualActivity().markedEnemyBars;
}

void CharacterVisual::updateAmmunition(const ClientCharacterObject& character, float dt) {
    if (!look.superBarShown) return;
    // The pulse after the super became ready.
    shown.superPulseTime -= 2.0f * dt;
    const float t = shown.superPulseTime;
    if (t > 0.0f) {
        look.superBarScaleNow = (0.2f * std::sin(t * kPi) + 1.0f) * shown.superBarScale;
        look.superBarXNow = shown.superBarX + 6.0f * std::sin(t * 8.0f * kPi);
        look.superBarAddRed = static_cast<int32_t>((std::sin((1.0f - t) * 4.0f * kPi - kPi / 2.0f) + 1.0f) * 120.0f);
    } else {
        look.superBarScaleNow = shown.superBarScale;
        look.superBarXNow = shown.superBarX;
        look.superBarAddRed = 0;
    }
    if (character.abilitySlots.empty()) return;
    // The first slot's charge in thousandths; running dry plays the empty effect once.
    const ClientAbilitySlot& slot = character.abilitySlots.front();
    const int32_t a = slot.charge;
    if (a <= 999 && wasFullAmmo) playAmmoEmptyEffect();
    const ClientBattleState* state = getClientBattleState();
    const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
    const BattlePlayerEntry* local = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
    const int32_t m = character.maxCharges(slot, owner);
    look.ammoWarn = ammoWarns(character, a, local != nullptr ? character.maxCharges(slot, local) : m, local, look.coverTile);
    if (look.ammoWarn) ++characterVisualActivity().ammoWarnFrames;
    const bool oneBar = slot.row != nullptr && slot.row->chargesAsOneBar;
    if (oneBar) ++characterVisualActivity().oneBarAmmoFrames;
    // The segments the bar was made with (without bar clips: three, four for four charges or more).
    const int32_t count = ammoSegments.count > 0 ? std::min(ammoSegments.count, Shown::kAmmoSegments) : (m >= 4 ? 4 : 3);
    const int32_t last = Shown::kSegmentFrames - 1;
    for (int32_t i = 0; i < Shown::kAmmoSegments; ++i) {
        const auto at = static_cast<size_t>(i);
        if (i >= count) {
            look.segmentShown[at] = false;
            continue;
        }
        // One bar: every segment shows the whole charge spread over the stored uses.
        const int32_t c = std::clamp(oneBar ? (m > 0 ? a / m : 0) : a - i * 1000, 0, 1000);
        look.segmentFrame[at] = last * c / 1000;
        look.segmentShown[at] = i < m || count > 3;
        if (look.segmentFrame[at] == last) {
            if (!shown.segmentFull[at] && look.segmentShown[at] && !firstFrame) playAmmoFullEffect();
            shown.segmentFull[at] = true;
        } else {
            shown.segmentFull[at] = false;
        }
    }
    wasFullAmmo = a > 999;
}

void CharacterVisual::showDamageNumber(int32_t value) {
    // The numbers stand over the bar: a character whose bar has no body (or who carries none) floats none.
    if (barClip == nullptr || barBody == nullptr) return;
    BattleEffectList* effects = effectList();
    if (effects == nullptr || !canShowEffect(nullptr)) return;
    // Placed from the bar's height over the character, in the holder that follows the character.
    auto number = std::make_unique<DamageNumberText>(value, isOwnTeam(), shown.damageBurstCount, barClip->getY(), this);
    numberHolder().addChild(&number->field());
    effects->addFloatingText(std::move(number));
    ++shown.damageBurstCount;
    shown.damageNumberTime = 0.5f;
    ++characterVisualActivity().damageNumbers;
}

bool CharacterVisual::isQuietLoss(const ObjectRow* row, int32_t loss) {
    if (row == nullptr) return false;
    // A poisoned row (one whose regeneration counts in hit points, not in per cent: no player's row)
    // loses its negative regeneration step by itself.
    const bool countsHitPoints = row->kind != 0 && row->characterClass != 13;
    return countsHitPoints && row->regeneration < 0 && loss == -row->regeneration;
}

int32_t CharacterVisual::hitFeedbackLevel() {
    const Table03Data* level = Table03Data::findInTable3(kHitFeedbackLevelRow);
    return level != nullptr ? level->intValue : 0;
}

bool CharacterVisual::isHeavyLoss(const ObjectRow* row, int32_t loss, int32_t maxHp) {
    return isHeavyLoss(row, loss, maxHp, hitFeedbackLevel());
}

bool CharacterVisual::isHeavyLoss(const ObjectRow* row, int32_t loss, int32_t maxHp, int32_t feedbackLevel) {
    if (feedbackLevel == kEveryHitHeavy) return true;
    if (loss < 151) return false;
    // A decaying row's own loss each second is never a heavy hit.
    if (row != nullptr && row->decay > 0 && loss == static_cast<int32_t>(int64_t{maxHp} * row->decay / 1000)) return false;
    return true;
}

void CharacterVisual::reactToHitPointLoss(const ClientCharacterObject& character, int32_t d) {
    const ObjectRow* row = character.objectRow;
    const int32_t maxHp = character.maxHitPoints;
    if (isQuietLoss(row, d)) {
        ++characterVisualActivity().quietLosses;
        return;
    }
    const bool heavy = isHeavyLoss(row, d, maxHp);
    int32_t strength = 100;
    if (heavy) {
        hitFlashDecay = 3.2f;
        shakeFrequency = 1.0f;
    }
    if (d >= 601) {
        hitFlashDecay = 1.5f;
        strength = 150;
    }
    ClientBattleManager* manager = getClientBattleManager();
    if (isControlled && manager != nullptr && (heavy || !character.damageEvents.empty())) {
        manager->setPulse(d >= 601 ? 2.5f : 1.8f, d >= 601 ? 5.0f : 6.0f);
    }
    if (heavy || character.rowKind() == 8) {
        // A hit that knocked the character back shakes it harder and longer.
        if (character.knockedBack) {
            hitFlashDecay = 1.3f;
            shakeFrequency = 3.0f;
            strength = 200;
            ++characterVisualActivity().knockedBackHits;
        }
        // The hit plays, and pushes the body, along the way the hit came from.
        const int32_t angle = character.lastHitAngle;
        spawnEffect(storedEffectRow(37), angle);
        playHitSound(character);
        shown.hitFlash = 1.0f;
        IntPoint push{strength, 0};
        rotateVector(push, angle);
        shown.hitOffsetX = -push.x;
        shown.hitOffsetY = -push.y;
        ++characterVisualActivity().hitReactions;
    }
}

void CharacterVisual::playHitSound(const ClientCharacterObject& character) {
    const auto* sound = dynamic_cast<const Table04Data*>(DataTables::findInTable4(String(kHitSoundRow)));
    if (sound == nullptr) return;
    const ClientBattleState* state = getClientBattleState();
    if (isControlled && character.hitPoints > 0) {
        // The own character's hit is heard at once, unless a sound already waits.
        if (SoundManager::instance().scheduleSound(sound, 0, 0, false, 0, 0)) ++characterVisualActivity().hitSounds;
    } else if (isOwnTeam() && state != nullptr && state->gameMode == 7 && character.team == 1) {
        if (SoundManager::instance().playSound(sound, -1, -1, 1.1f, 0.0f, 0.5f)) ++characterVisualActivity().hitSounds;
    }
}

const Table07Data* CharacterVisual::skinImpactEffect(const Table29Data* skin) {
    if (skin == nullptr || skin->findColumn(String(kSkinImpactColumn)) < 0) return nullptr;
    return effectRowNamed(skin->getStringByColumnName(String(kSkinImpactColumn)));
}

void CharacterVisual::updateHitReactions(float dt) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character == nullptr) return;
    shown.damageNumberTime -= dt;
    if (shown.damageNumberTime <= 0.0f) shown.damageBurstCount = 0;
    // The numbers float where the character stands, as its bar does.
    placeHolder(numberHolder(), mainHolder().worldX(), mainHolder().worldY(), mainHolder().worldZ());
    // The hits of a new snapshot float their numbers: a damage event counts down (negated), a heal up.
    if (character->set != nullptr && character->set->tick > shown.lastDamageStamp) {
        for (const int32_t amount : character->damageEvents) showDamageNumber(-amount);
        // The shot that hit the character in this snapshot (its row's number in table 6, plus one) shows
        // its impact on the character.
        const int32_t shotNumber = character->hitMarkers[0];
        DataTable* shots = shotNumber > 0 ? DataTables::getTable(6) : nullptr;
        if (shots != nullptr && shots->rowCount() >= shotNumber) {
            const auto* shot = dynamic_cast<const ProjectileData*>(shots->rowAt(shotNumber - 1));
            const Table07Data* impact = shot != nullptr ? effectRowNamed(shot->getImpactEffect()) : nullptr;
            if (impact != nullptr && spawnEffectUnturned(impact, 0) != nullptr) ++characterVisualActivity().impactEffects;
        }
        // The skin the shooter was shown in (its row's number in table 29, plus one) adds its own impact.
        const int32_t skinNumber = character->hitMarkers[1];
        DataTable* skins = skinNumber > 0 ? DataTables::getTable(29) : nullptr;
        if (skins != nullptr && skins->rowCount() >= skinNumber) {
            const Table07Data* impact = skinImpactEffect(dynamic_cast<const Table29Data*>(skins->rowAt(skinNumber - 1)));
            if (impact != nullptr && spawnEffectUnturned(impact, 0) != nullptr) ++characterVisualActivity().skinImpactEffects;
        }
        shown.lastDamageStamp = character->set->tick;
    }
    // A pickup of kind 4 (a heal) greens the body once the last green flash is over.
    if (character->pickupKind == kHealingPickupKind && character->pickupCount > 0 && shown.greenFlash <= 0.0f) {
        shown.greenFlash = 1.0f;
    }
    const int32_t hp = character->hitPoints;
    const int32_t maxHp = character->maxHitPoints;
    if (lastHp != -1 && hp != lastHp) {
        if (hp > lastHp) {
            spawnEffect(storedEffectRow(lastMaxHp < maxHp - 200 ? 36 : 35), 0);
            // The own character's heal is heard too.
            if (isControlled) {
                if (const auto* sound = dynamic_cast<const Table04Data*>(DataTables::findInTable4(String(kHealSoundRow)))) {
                    SoundManager::instance().playSound(sound, -1, -1, 1.0f, 0.0f, 1.0f);
                    ++characterVisualActivity().healSounds;
                }
            }
        } else {
            reactToHitPointLoss(*character, lastHp - hp);
        }
    }
    lastHp = hp;
    lastMaxHp = maxHp;
    // The auto-aim's target shows its silhouette in red; every other character the plain one.
    resetSilhouette();
    const ClientBattleManager* manager = getClientBattleManager();
    if (manager != nullptr && manager->autoAimTargetId != 0 && manager->autoAimTargetId == character->id) {
        highlightSilhouette();
        ++characterVisualActivity().targetHighlights;
    }
}

} // namespace ql
