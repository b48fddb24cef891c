#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/BattleInputMessage.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/AbilityHud.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleAttackSound.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle/Battle.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/RowFactory.h"
#include "data/rows/CharacterData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "core/BattleRandom.h"
#include "core/String.h"
#include "ui/PopupManager.h"

// The own character's shots: what the controls release or hold becomes battle inputs here, refused while
// the battle would not take them (so that nothing is predicted for a shot that never comes), queued for a
// moment, and checked against a guided battle's step.

namespace ql {

namespace {

// The row of a slot (0 the main attack, 1 the super), or null for a slot the object lacks.
const AbilityRowInfo* fireSlotRow(const ClientCharacterObject& object, int32_t slot) {
    const int32_t index = slot == 0 ? 0 : slot == 1 ? ClientBattleManager::superSlotIndex(object) : -1;
    if (index < 0 || static_cast<size_t>(index) >= object.abilitySlots.size()) {
        return nullptr;
    }
    const AbilityRowInfo* row = object.abilitySlots[static_cast<size_t>(index)].row;
    return row != nullptr && row->present() ? row : nullptr;
}

int32_t fireClampOffset(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32767, 32767)); }

// The text a tap shows for an attack that cannot be auto-aimed.
constexpr const char* kFireNoAutoAimText = "This attack must be aimed!";

} // namespace

int32_t ClientBattleManager::attackAnimationTicks(const Table20Data* ability, int32_t slowdownPercent, int32_t charge,
                                                  int32_t entryLength, int32_t variantRate, int32_t variantLength) {
    if (ability == nullptr) {
        return 0;
    }
    int64_t u = std::clamp(ability->getIntByColumnName(String("AnimRate")), 0, 100000);
    int64_t v = std::clamp(ability->getIntByColumnName(String("AnimLength")), 0, 100000);
    if (entryLength > 0) {
        v = std::min(entryLength, 100000);
    }
    if (slowdownPercent > 0) {
        const int64_t p = std::min<int64_t>(slowdownPercent, 100);
        u -= u * p / 100;
        v -= v * p / 100;
    }
    if (variantRate > 0) {
        u = std::min(variantRate, 100000);
        v = std::clamp(variantLength, 0, 100000);
    }
    if (u <= 0 || v <= 0) {
        return 0;
    }
    int64_t t = v / u;
    if (ability->getBoolByColumnName(String("AnimByCharge")) && charge >= 2000) {
        t = t * std::min(charge, 100000) / 1000;
    }
    return static_cast<int32_t>(std::min<int64_t>(t, 100000));
}

int32_t ClientBattleManager::attackLengthEntryAmount(const GameData* character) {
    DataTable* table = DataTables::getTable(23);
    if (character == nullptr || table == nullptr || table->getRowClassId() != rowClassId<Table23Data>()) {
        return 0;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* entry = static_cast<const Table23Data*>(table->rowAt(i));
        if (entry != nullptr && !entry->isDisabled() && entry->getKind() == kAttackLengthEntryKind &&
            static_cast<const GameData*>(entry->getReferencedRow().get()) == character) {
            if (const int32_t length = entry->getIntByColumnName(String("AnimLength")); length > 0) {
                return length;
            }
        }
    }
    return 0;
}

int32_t ClientBattleManager::superSlotIndex(const ClientCharacterObject& object) {
    if (object.objectRow != nullptr) {
        return superSlotOfRow(*object.objectRow);
    }
    return object.abilitySlots.size() > 1 ? 1 : -1;
}

bool ClientBattleManager::linkedAttackWaitsForUse(const ClientCharacterObject& object, bool settingOn) {
    if (!settingOn || object.abilitySlots.empty()) {
        return false;
    }
    const AbilityRowInfo* current = object.abilitySlots[0].row;
    return current != nullptr && current->present() && current->uses > 0 && current->shots >= 2;
}

bool ClientBattleManager::canUseAttack(const ClientCharacterObject* object, int32_t slot) const {
    if (object == nullptr) {
        return false;
    }
    const AbilityRowInfo* row = fireSlotRow(*object, slot);
    return row != nullptr && object->isAttackReady(row);
}

bool ClientBattleManager::fireAttack(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y, bool autoAimed,
                                     int32_t value) {
    if (inputBlocked || object == nullptr) {
        return false;
    }
    // A linked object's main attack is its linked character's when that one is of the partner-attack class.
    const AbilityRowInfo* partnerRow = slot == 0 ? linkedPartnerAttack(*object) : nullptr;
    const AbilityRowInfo* row = partnerRow != nullptr ? partnerRow : fireSlotRow(*object, slot);
    if (row == nullptr) {
        return false;
    }
    // A linked object attacks through the character it is linked to: only its lock holds it back, and,
    // under the game setting, a burst of its current attack row that waits for its own use.
    if (!canUseAttack(object, slot)) {
        if (!object->linked || object->isAttackLocked() || object->busy) {
            return false;
        }
        DataTable09* settings = DataTable09::getRegistered();
        const bool settingOn = settings != nullptr && settings->findSetting(String(kLinkedBurstWaitsSetting), false) != nullptr &&
                               settings->getSettingBool(String(kLinkedBurstWaitsSetting));
        if (linkedAttackWaitsForUse(*object, settingOn)) {
            ++linkedBurstsRefused;
            return false;
        }
    }
    queuedAttack = nullptr;
    const bool isSuper = slot == 1;
    ObjectRowCache* rows = mode_.decodeRows();
    const ObjectRow* projectile = rows != nullptr && row->projectileId != 0 ? rows->find(row->projectileId) : nullptr;
    const AimRules rules = AimRules::fromRows(row, projectile);
    const ClientBattleState* s = state();
    const BattlePlayerEntry* entry = s != nullptr ? s->player(object->ownerIndex) : nullptr;
    // The row's range and the snapshot's bonus as they come, their sum held within the int range.
    const auto reachUnits = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{rules.rangeUnits} + (entry != nullptr ? std::max(entry->rangeBonus, 0) : 0), 0, INT32_MAX));
    if (isSuper && battleGuide != nullptr && s != nullptr && s->battleType == 5) {
        battleGuide->arenaMap = mode_.arenaMap();
        if (!battleGuide->acceptsAim(object->x, object->y, x, y, reachUnits)) {
            battleGuide->showHint();
            if (battleScreen != nullptr && battleScreen->setSuperArmed(false)) {
                ++superDisarms;
            }
            ++guideRefusedAims;
            return true; // handled: the guide showed where to aim
        }
    }
    // The battle's attack input carries the kind, the auto-aim flag, an optional row value and the point:
    // it has no field for a continuous or a linked attack, and adding one would change what our peer and
    // the recorded replays read. The battle tells both from the object's own row and link instead.
    BattleInputCommand input;
    input.kind = isSuper ? BattleControls::kSuperInput : BattleControls::kAttackInput;
    input.flagA = autoAimed;
    if (value != 0) {
        input.hasRow = true;
        input.row = value;
    }
    // Thrown and auto-aimed attacks name the place itself; others the way from the object.
    const bool absolute = rules.directional || autoAimed || (object->linked && row->aimsAtPoint) ||
                          partnerRow != nullptr;
    input.flagB = absolute;
    input.x = absolute ? x : fireClampOffset(int64_t{x} - object->x);
    input.y = absolute ? y : fireClampOffset(int64_t{y} - object->y);
    if (!mode_.addInput(input)) {
        return false;
    }
    heldFireTimer = 0.0f;
    idleTime = 0.0f; // a shot is play: the idle warning starts over
    ++shotsSent;
    if (object->linked) {
        return true;
    }
    // The prediction: the own character turns toward the target at once, and a plain attack (kind 0) holds
    // its attack pose toward it with its row.
    if (ClientBattleState* shown = state(); shown != nullptr && object == shown->getLocalCharacter()) {
        shown->ownCharacter.setAimFacing(fireClampOffset(int64_t{x} - object->x), fireClampOffset(int64_t{y} - object->y));
        if (row->type == 0) {
            shown->ownCharacter.setAimOverride(row, x, y);
        }
    }
    // The visual's timed attack animation, or none for a row without one.
    if (auto* visual = dynamic_cast<CharacterVisual*>(object->getVisual())) {
        const int32_t slotIndex = slot == 0 ? 0 : superSlotIndex(*object);
        const int32_t charge = slotIndex >= 0 && static_cast<size_t>(slotIndex) < object->abilitySlots.size()
                                   ? object->abilitySlots[static_cast<size_t>(slotIndex)].charge
                                   : 1000;
        const BattlePlayerEntry* entry = state() != nullptr ? state()->player(object->ownerIndex) : nullptr;
        const auto* ability = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(row->globalId));
        const int32_t variantModifier = isSuper ? kSuperAnimationModifier : kMainAnimationModifier;
        const int32_t entryLength =
            !isSuper && object->objectRow != nullptr ? attackLengthEntryAmount(object->objectRow->data) : 0;
        const int32_t ticks = attackAnimationTicks(
            ability, entry != nullptr ? entry->stat(kAttackAnimationModifier) : -1, charge, entryLength,
            entry != nullptr ? entry->secondStat(variantModifier) : -1, entry != nullptr ? entry->stat(variantModifier) : -1);
        visual->setPendingShot(ticks > 0, ticks, ticks > 0 ? ticks * Battle::kTickMs : 0,
                               ticks > 0 ? static_cast<const GameData*>(ability) : nullptr);
        ++attackAnimationsSet;
        attackAnimationsTimed += ticks > 0 ? 1 : 0;
    }
    if (isSuper) {
        ++supersFired;
        attackSoundsScheduled += playAttackSound(mode_) ? 1 : 0;
        autoAim.lockTimer = -1.0f;
        superArmedFlag = false;
    } else {
        if (autoAimed) {
            autoAim.lock(kAutoAimLockSeconds); // the target fired at is held for a moment
        }
        if (battleScreen != nullptr) {
            battleScreen->onMainAttackFired();
            battleScreen->scheduleAttackVoice(); // the character speaks once its attack is through
        }
    }
    return true;
}

bool ClientBattleManager::fireOrQueueAttack(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y,
                                            bool autoAimed, int32_t value) {
    if (fireAttack(object, slot, x, y, autoAimed, value)) {
        return true;
    }
    if (inputBlocked || object == nullptr) {
        return false;
    }
    const AbilityRowInfo* row = fireSlotRow(*object, slot);
    // A linked object, or a slot without a full use, turns back from the target to the way it heads.
    const int32_t slotIndex = slot == 0 ? 0 : slot == 1 ? superSlotIndex(*object) : -1;
    const bool uncharged = slotIndex >= 0 && static_cast<size_t>(slotIndex) < object->abilitySlots.size() &&
                           object->abilitySlots[static_cast<size_t>(slotIndex)].charge < 1000;
    if (object->linked || uncharged) {
        object->aimFacing = object->facing;
        ++facingTurnBacks;
    }
    if (row == nullptr || object->linked) {
        return false;
    }
    if (row->type == 12) {
        armAttackSwitch(*object, *row);
        return false;
    }
    queuedTarget[0] = x;
    queuedTarget[1] = y;
    queuedAttack = row;
    queuedSlot = slot;
    queuedTimer = switchAttack != nullptr ? kQueuedDuringSwitchSeconds : kQueuedAttackSeconds;
    queuedAuto = autoAimed;
    queuedValue = value;
    ++shotsQueued;
    return false;
}

bool ClientBattleManager::fireAtAutoTarget(ClientCharacterObject* object) {
    if (object == nullptr) {
        return false;
    }
    // The super when it was armed for this shot, or selected while its meter is full.
    const bool useSuper = superSlotIndex(*object) >= 0 &&
                          (superArmedFlag || (controls.layout.superMeterFull && object->superSelectedOrTestFlag()));
    const int32_t slot = useSuper ? 1 : 0;
    const AbilityRowInfo* row = fireSlotRow(*object, slot);
    if (row == nullptr) {
        return false;
    }
    ObjectRowCache* rows = mode_.decodeRows();
    const ObjectRow* projectile = rows != nullptr && row->projectileId != 0 ? rows->find(row->projectileId) : nullptr;
    const AimRules autoRules = AimRules::fromRows(row, projectile);
    if (!autoRules.autoAim) {
        // The own character's visual tells it; without one the text goes up on its own.
        auto* character = dynamic_cast<CharacterVisual*>(object->getVisual());
        if (character == nullptr || !character->showNoTargetText()) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(String(kFireNoAutoAimText), kNoAutoAimColour);
            }
        }
        if (superArmedFlag && battleScreen != nullptr && battleScreen->setSuperArmed(false)) {
            ++superDisarms;
        }
        superArmedFlag = false;
        ++autoAimRefusals;
        return false;
    }
    // A row aimed along the movement fires where the object faces (a linked object takes its target).
    if (autoRules.aimsAlongMovement && !object->linked) {
        ++facingShots;
        return fireOrQueueAttack(object, slot, object->x + fixedCos(object->facing), object->y + fixedSin(object->facing),
                                 true, autoAimTargetId);
    }
    // Without a target yet the shot goes straight ahead of the object.
    const bool hasTarget = autoAim.target.x >= 0 && autoAim.target.y >= 0;
    const int32_t x = hasTarget ? autoAim.target.x : object->x;
    const int32_t y = hasTarget ? autoAim.target.y : object->y;
    return fireOrQueueAttack(object, slot, x, y, true, autoAimTargetId);
}

bool ClientBattleManager::fireSuperAtAutoTarget(ClientCharacterObject* object) {
    superArmedFlag = true;
    if (battleScreen != nullptr && battleScreen->setSuperArmed(true)) {
        ++superArms;
    }
    return fireAtAutoTarget(object);
}

const AbilityRowInfo* ClientBattleManager::switchRowOf(const ClientCharacterObject& object, const Table20Data& row) {
    const int32_t id = row.getGlobalId();
    if (object.objectRow != nullptr) {
        for (const AbilityRowInfo& own : object.objectRow->abilities) {
            if (own.present() && own.globalId == id) {
                return &own;
            }
        }
    }
    auto [it, added] = switchRows_.try_emplace(id);
    if (added) {
        it->second = abilityRowFromData(row);
    }
    return &it->second;
}

bool ClientBattleManager::armAttackSwitch(ClientCharacterObject& object, const AbilityRowInfo& row) {
    queuedAttack = nullptr;
    if (object.abilitySlots.empty()) {
        return false;
    }
    ClientAbilitySlot& main = object.abilitySlots[0];
    const auto* data = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(row.globalId));
    if (data == nullptr) {
        return false;
    }
    const int32_t previousId = main.previousRow != nullptr ? main.previousRow->globalId : 0;
    // A name that is missing from table 20 is reported by the lookup and names no row.
    const AbilityRowInfo* chosen = nullptr;
    for (const String* name : {&data->text3, &data->text4}) {
        if (name->isEmpty()) {
            continue;
        }
        const Table20Data* linked = findInTable20(*name, data);
        if (linked != nullptr && linked->getGlobalId() != previousId) {
            chosen = switchRowOf(object, *linked);
            break;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    switchAttack = chosen;
    switchTimer = kSwitchSeconds;
    main.switched = true;
    ++switchesArmed;
    return true;
}

void ClientBattleManager::updateQueuedAttacks(ClientCharacterObject* object, float dt, bool otherPlayer) {
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    queuedTimer -= step;
    if (queuedTimer <= 0.0f) {
        queuedAttack = nullptr;
    }
    switchTimer -= step;
    ClientAbilitySlot* main = object != nullptr && !object->abilitySlots.empty() ? &object->abilitySlots[0] : nullptr;
    // The switch ends when its time ran out or once the snapshot's row of the main slot is the switched one:
    // the slot shows its own row again.
    if (!otherPlayer && switchAttack != nullptr &&
        (switchTimer <= 0.0f || main == nullptr ||
         (main->previousRow != nullptr && main->previousRow->globalId == switchAttack->globalId))) {
        if (main != nullptr) {
            main->row = main->previousRow;
            main->switched = false;
        }
        switchAttack = nullptr;
    }
    if (object == nullptr || object->linked || object->busy || object->isAttackLocked()) {
        queuedAttack = nullptr;
        return;
    }
    if (!controlsEnabled) {
        return;
    }
    if (otherPlayer) {
        // Another player's object: its queued shot goes out once its first slot still holds that attack.
        if (queuedAttack != nullptr && queuedSlot == 0 && fireSlotRow(*object, 0) == queuedAttack &&
            sendAttackInput(object, 0, queuedTarget[0], queuedTarget[1], queuedAuto, queuedValue)) {
            ++queuedShotsFired;
            ++controls.queuedFired;
        }
        return;
    }
    if (switchAttack != nullptr && main != nullptr && (queuedTimer <= 0.0f || switchTimer < queuedTimer)) {
        // The pending switch: the super slot's switching attack goes out (auto-aimed, no point) and the main
        // slot shows the attack it switches to until the snapshots do.
        if (fireAttack(object, 1, 0, 0, true, 0)) {
            ++switchShotsSent;
        }
        if (!object->abilitySlots.empty()) {
            object->abilitySlots[0].row = switchAttack;
            object->abilitySlots[0].switched = true;
        }
        return;
    }
    if (queuedAttack == nullptr) {
        return;
    }
    const int32_t slot = queuedSlot;
    if (fireSlotRow(*object, slot) != queuedAttack) {
        queuedAttack = nullptr; // the slot holds another attack now
        return;
    }
    const int32_t x = queuedTarget[0], y = queuedTarget[1];
    if (fireAttack(object, slot, x, y, queuedAuto, queuedValue)) {
        ++queuedShotsFired;
        ++controls.queuedFired;
    }
}

bool ClientBattleManager::sendAttackInputOrCancel(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y,
                                                  bool autoAimed, int32_t value) {
    if (sendAttackInput(object, slot, x, y, autoAimed, value)) {
        return true;
    }
    if (object != nullptr) {
        if (auto* visual = dynamic_cast<CharacterVisual*>(object->getVisual())) {
            visual->setPendingShot(false, 0, 0, nullptr);
        }
    }
    return false;
}

const AbilityRowInfo* ClientBattleManager::linkedPartnerAttack(const ClientCharacterObject& object) const {
    const ClientBattleState* s = state();
    if (!object.linked || s == nullptr) {
        return nullptr;
    }
    const ClientCharacterObject* partner = asCharacter(object.findLinkedCharacter(*s));
    if (partner == nullptr || partner->characterClass() != kLinkedPartnerAttackClass || partner->objectRow == nullptr) {
        return nullptr;
    }
    const AbilityRowInfo* row = &partner->objectRow->abilities[0];
    return row->present() ? row : nullptr;
}

bool ClientBattleManager::fireSteeredAttack(ClientCharacterObject& steered, const BattleInputCommand& input,
                                            bool queue) {
    bool sent = false;
    int32_t x = input.x, y = input.y, value = 0;
    if (!input.flagA) {
        sent = sendAttackInputOrCancel(&steered, 0, input.x, input.y, false, 0);
    } else {
        const AbilityRowInfo* partnerRow = linkedPartnerAttack(steered);
        const AbilityRowInfo* row = partnerRow != nullptr ? partnerRow : fireSlotRow(steered, 0);
        if (row == nullptr) {
            return false;
        }
        ObjectRowCache* rows = mode_.decodeRows();
        const ObjectRow* projectile = rows != nullptr && row->projectileId != 0 ? rows->find(row->projectileId) : nullptr;
        const AimRules rules = AimRules::fromRows(row, projectile);
        if (!rules.autoAim) {
            return false; // the steered object's attack takes no tap
        }
        x = steered.x;
        y = steered.y;
        if (rules.aimsAlongMovement && !steered.linked) {
            x = steered.x + fixedCos(steered.facing);
            y = steered.y + fixedSin(steered.facing);
        } else if (autoAim.target.x >= 0 && autoAim.target.y >= 0) {
            x = autoAim.target.x;
            y = autoAim.target.y;
        }
        value = autoAimTargetId;
        sent = sendAttackInputOrCancel(&steered, 0, x, y, true, autoAimTargetId);
    }
    ++(sent ? steeredShots : steeredRefusals);
    // A refused shot of another player's object waits queued for its first slot.
    const ClientBattleState* s = state();
    const AbilityRowInfo* row = fireSlotRow(steered, 0);
    if (!sent && queue && !inputBlocked && row != nullptr && !steered.linked && s != nullptr &&
        steered.ownerIndex != s->localPlayerIndex) {
        queuedTarget[0] = x;
        queuedTarget[1] = y;
        queuedAttack = row;
        queuedSlot = 0;
        queuedTimer = kQueuedAttackSeconds;
        queuedAuto = input.flagA;
        queuedValue = value;
        ++shotsQueued;
    }
    return sent;
}

bool ClientBattleManager::fireFromControls(const BattleInputCommand& input, bool queue) {
    ClientBattleState* s = state();
    ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
    if (own == nullptr) {
        return false;
    }
    if (s->followedObjectId != 0 && s->followedObjectId != own->id && s->currentSet != nullptr) {
        ClientCharacterObject* steered = asCharacter(s->currentSet->find(s->followedObjectId));
        if (steered != nullptr && input.kind == BattleControls::kAttackInput) {
            return controlsEnabled && fireSteeredAttack(*steered, input, queue);
        }
    }
    const bool isSuper = input.kind == BattleControls::kSuperInput;
    if (input.flagA) {
        // A tap: the attack goes to the auto-aim target.
        return isSuper ? fireSuperAtAutoTarget(own) : fireAtAutoTarget(own);
    }
    const int32_t slot = isSuper ? 1 : 0;
    return queue ? fireOrQueueAttack(own, slot, input.x, input.y, false, 0)
                 : fireAttack(own, slot, input.x, input.y, false, 0);
}

bool ClientBattleManager::isAtKind3GuideStep() const { return battleGuide != nullptr && battleGuide->isAtKind3Step(); }

bool ClientBattleManager::isAtFlaggedGuideStep() const {
    return battleGuide != nullptr && battleGuide->isAtFlaggedStep();
}

bool ClientBattleManager::isAtAimGuideStep() const { return battleGuide != nullptr && battleGuide->isAtAimStep(); }

bool ClientBattleManager::hasReachedKind3GuideStep() const {
    return battleGuide != nullptr && battleGuide->hasReachedKind3Step();
}

} // namespace ql
