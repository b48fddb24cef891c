#include "battle_view/state/ClientBattleObject.h"

#include <algorithm>

#include "battle/ObjectRow.h"
#include "battle/SnapshotRecords.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/GameData.h"

namespace ql {

namespace {

constexpr int32_t kTicksPerSecond = 20;

} // namespace

ClientBattleObject::ClientBattleObject(const GameData* data) : row(data) { setVisual(BattleVisual::placeholder()); }

ClientBattleObject::~ClientBattleObject() { setVisual(nullptr); }

void ClientBattleObject::setVisual(BattleVisual* newVisual) {
    if (newVisual == visual_) {
        return;
    }
    if (visual_ != nullptr && visual_ != BattleVisual::placeholder()) {
        visual_->release();
        delete visual_;
    }
    visual_ = newVisual;
}

void ClientBattleObject::release() {
    setVisual(nullptr);
    id = 0;
    row = nullptr;
    objectRow = nullptr;
    isNew = false;
    set = nullptr;
    moveStartTick = moveEndTick = -1;
    x = y = z = 0;
    ownerIndex = 0;
    team = 0;
    visibility = 10;
}

int32_t ClientBattleObject::rowKind() const { return objectRow != nullptr ? objectRow->kind : -1; }

ClientBattleObject* ClientBattleObject::findFollowedIfMainCharacter(const ClientBattleState& state) const {
    if (rowKind() != 0 || state.followedObjectId == 0 || state.currentSet == nullptr) {
        return nullptr;
    }
    return state.currentSet->find(state.followedObjectId);
}

void ClientBattleObject::decode(const ObjectRecord& record, int32_t) {
    id = record.id;
    objectRow = record.row;
    x = record.common.x;
    y = record.common.y;
    z = record.common.z;
    ownerIndex = record.common.owner;
    team = record.common.team;
    visibility = std::clamp(record.common.visibility, 0, 10);
}

// ---- characters ----

void ClientCharacterObject::release() {
    ClientBattleObject::release();
    hitPoints = maxHitPoints = 0;
    facing = aimFacing = 90;
    moveAngle = 0;
    moveState = 0;
    bodyState = 0;
    speed = speedBonus = speedStacks = 0;
    lifeTicks = carriedCount = heldPoints = 0;
    busy = superAiming = specialMove = stunned = dashing = movementBlocked = companionLinked = spawnProtected = superSelected = false;
    abilitySlots.clear();
}

void ClientCharacterObject::decode(const ObjectRecord& record, int32_t gameMode) {
    decodeCharacter(record, false, gameMode, nullptr);
}

void ClientCharacterObject::decodeCharacter(const ObjectRecord& record, bool, int32_t gameMode,
                                            const SnapshotPlayerRecord*) {
    ClientBattleObject::decode(record, gameMode);
    const CharacterRecord& c = record.character;
    hitPoints = c.hitPoints;
    maxHitPoints = std::max(c.maxHitPoints, 0);
    facing = aimFacing = ((c.facingAngle % 360) + 360) % 360;
    moveAngle = ((c.moveAngle % 360) + 360) % 360;
    bodyState = std::clamp(c.actionState, 0, 7);
    moveState = c.busy ? 2 : (c.actionState != 0 ? 1 : 0);
    speed = record.row != nullptr ? record.row->speed : 0;
    lifeTicks = c.lifeTicks;
    carriedCount = c.hasCarriedItem || c.carrying ? 1 : 0;
    heldPoints = c.heldPoints;
    stunned = c.stunned;
    busy = c.busy;
    superAiming = c.superAiming;
    dashing = c.inDash;
    specialMove = c.knockedBack; // moved by the battle, not by its own steps
    movementBlocked = c.stunned || c.stepBlocked;
    companionLinked = c.ownedCompanions;
    spawnProtected = c.spawnProtected;
    // The slots follow the row's abilities; the record holds none when the row's first ability is
    // missing. A charge the snapshot carries is in twentieths for a row with the charge flag; the shown
    // charge never exceeds the full charge.
    abilitySlots.clear();
    if (record.row == nullptr) {
        return;
    }
    for (size_t s = 0; s < 2; ++s) {
        const AbilityRowInfo& ability = record.row->abilities[s];
        if (!ability.present()) {
            continue;
        }
        ClientAbilitySlot slot(&ability);
        if (s < c.slots.size()) {
            const AbilitySlotRecord& r = c.slots[s];
            slot.valueA = std::max(0, r.activeTime);
            slot.valueB = std::max(0, r.cooldown);
            slot.flags[kSlotActive] = r.activated ? 1 : 0;
            if (ability.chargeColumn > 0) {
                const int64_t charge = ability.chargeFlag ? int64_t{r.charge} * 20 : int64_t{r.charge};
                slot.charge = static_cast<int32_t>(std::clamp<int64_t>(charge, 0, slot.charge));
                slot.flags[kSlotChargeSent] = 1;
            }
        }
        abilitySlots.push_back(slot);
    }
}

const ClientAbilitySlot* ClientCharacterObject::activeSlot() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.valueA > 0) {
            return &slot;
        }
    }
    return nullptr;
}

const AbilityRowInfo* ClientCharacterObject::activeAttack() const {
    const ClientAbilitySlot* slot = activeSlot();
    return slot != nullptr ? slot->row : nullptr;
}

const ClientAbilitySlot* ClientCharacterObject::usableAttack() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.row != nullptr && slot.valueA <= 0 && slot.valueB <= 0 && slot.charge >= 1000) {
            return &slot;
        }
    }
    return nullptr;
}

const AbilityRowInfo* ClientCharacterObject::readyAttack() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.valueA > 0 || (slot.valueB <= 0 && slot.charge >= 1000)) {
            return slot.row;
        }
    }
    return nullptr;
}

const ClientAbilitySlot* ClientCharacterObject::slotForAttack(const AbilityRowInfo* attack) const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (attack != nullptr && slot.row == attack) {
            return &slot;
        }
    }
    return nullptr;
}

const ClientAbilitySlot* ClientCharacterObject::slotForAttackKind(int32_t attackKind) const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.row != nullptr && slot.row->kind == attackKind) {
            return &slot;
        }
    }
    return nullptr;
}

bool ClientCharacterObject::isAttackKindActive(int32_t attackKind) const {
    const ClientAbilitySlot* slot = slotForAttackKind(attackKind);
    return slot != nullptr && slot->valueA > 0;
}

bool ClientCharacterObject::isAttackReady(const AbilityRowInfo* attack) const {
    if (movementBlocked || !isAlive()) {
        return false;
    }
    const ClientAbilitySlot* slot = slotForAttack(attack);
    return slot != nullptr && slot->valueB <= 0 && slot->valueA <= 0 && slot->charge >= 1000;
}

const ClientAbilitySlot* ClientCharacterObject::mainAttackSlot(bool superReady) const {
    if (abilitySlots.empty()) {
        return nullptr;
    }
    return superReady && superSelectedOrTestFlag() && abilitySlots.size() > 1 ? &abilitySlots[1] : &abilitySlots[0];
}

bool ClientCharacterObject::mainAttackCharged() const { return abilitySlots.empty() || abilitySlots[0].charge >= 1000; }

bool ClientCharacterObject::isStaticStructure() const {
    return objectRow != nullptr && !objectRow->hasAttack && objectRow->speed == 0 && objectRow->kind != 7 &&
           objectRow->kind != 5;
}

bool ClientCharacterObject::isMainOrOwned() const { return rowKind() == 0 || ownerIndex >= 0; }

bool ClientCharacterObject::isLongDash() const {
    const ClientAbilitySlot* slot = activeSlot();
    // Active time is in ticks here: more than 100 ms is more than two ticks.
    return dashing && slot != nullptr && slot->valueA * (1000 / kTicksPerSecond) > 100;
}

// ---- projectiles ----

void ClientProjectileObject::release() {
    ClientBattleObject::release();
    state = targetX = targetY = targetTick = flightProgress = hitTile = angle = displayAngle = extraX = extraY = 0;
    hasExtra = flagA = flagB = false;
}

void ClientProjectileObject::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const ProjectileRecord& p = record.projectile;
    state = std::clamp(p.finishReason, 0, 7);
    targetX = p.aimX;
    targetY = p.aimY;
    targetTick = p.endOrArrival;
    flightProgress = std::clamp(p.progress, 0, 1000);
    flagA = p.flagA;
    flagB = p.flagB;
    hitTile = p.finishReason == 4 || p.hitTilePresent ? p.hitTile : 0;
    angle = displayAngle = ((p.direction % 360) + 360) % 360;
    hasExtra = p.isNew;
    extraX = p.isNew ? p.startX : 0;
    extraY = p.isNew ? p.startY : 0;
}

// ---- area objects ----

void ClientGameObjectType2::release() {
    ClientBattleObject::release();
    flag = false;
    percent = progressPercent = scalePermille = 0;
    linkValue = -1;
}

void ClientGameObjectType2::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const Type2Record& t = record.type2;
    flag = t.stateFlag;
    percent = std::clamp(t.progress, 0, 127);
    progressPercent = std::clamp(t.secondPercent, 0, 127);
    linkValue = t.hasFollowed ? t.followedId : -1;
    scalePermille = t.stackCount;
}

// ---- item objects ----

void ClientGameObjectType3::release() {
    ClientBattleObject::release();
    timeA = 750;
    timeB = 0;
    endTick = 1;
    startTick = secondEndTick = state = stateTicks = selectedIndex = countValue = paletteRow = valueC = 0;
    slotIndex = -1;
    lampFlag = true;
    flagB = false;
}

void ClientGameObjectType3::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const int32_t* v = record.type3.values;
    switch (record.row != nullptr ? record.row->kind : -1) {
    case 5: case 7: case 8: case 11: case 13: case 24:
        endTick = v[0];
        startTick = v[1];
        secondEndTick = record.row->kind == 24 ? v[2] : 0;
        break;
    case 6: case 12: case 14: case 25: case 33: case 41:
        // The fuse left and the whole fuse, sent in 50 ms steps.
        timeA = v[0] * 50;
        timeB = v[1] * 50;
        break;
    case 32:
        flagB = v[0] != 0;
        timeB = v[1] * 50;
        break;
    default:
        break;
    }
}

// ---- making objects ----

ClientCharacterObject* asCharacter(ClientBattleObject* object) {
    return object != nullptr && object->kind() == ClientBattleObject::kCharacter ? static_cast<ClientCharacterObject*>(object)
                                                                                 : nullptr;
}

const ClientCharacterObject* asCharacter(const ClientBattleObject* object) {
    return object != nullptr && object->kind() == ClientBattleObject::kCharacter
               ? static_cast<const ClientCharacterObject*>(object)
               : nullptr;
}

int32_t clientObjectKindOf(int32_t objectType) { return objectType >= 0 && objectType <= 3 ? objectType : -1; }

std::unique_ptr<ClientBattleObject> makeClientBattleObject(int32_t kind) {
    switch (kind) {
    case ClientBattleObject::kCharacter: return std::make_unique<ClientCharacterObject>();
    case ClientBattleObject::kProjectile: return std::make_unique<ClientProjectileObject>();
    case ClientBattleObject::kAreaEffect: return std::make_unique<ClientGameObjectType2>();
    case ClientBattleObject::kItem: return std::make_unique<ClientGameObjectType3>();
    default: return nullptr;
    }
}

std::unique_ptr<ClientBattleObject> createClientBattleObject(const GameData* row) {
    if (row == nullptr) {
        reportError("client battle object: no data row", false);
        return nullptr;
    }
    switch (row->getTableId()) {
    case 6: return std::make_unique<ClientProjectileObject>(row);
    case 16: return std::make_unique<ClientCharacterObject>(row);
    case 17: return std::make_unique<ClientGameObjectType2>(row);
    case 18: return std::make_unique<ClientGameObjectType3>(row);
    default:
        reportError(String::format("client battle object: no object kind for a row of table %d", row->getTableId()));
        return nullptr;
    }
}

std::unique_ptr<ClientBattleObject> createClientBattleObjectOfKind(const GameData* row, int32_t kind) {
    std::unique_ptr<ClientBattleObject> object = createClientBattleObject(row);
    if (object != nullptr && object->kind() != kind) {
        reportError(String::format("client battle object: a row of table %d makes kind %d, the snapshot says %d",
                                   row->getTableId(), object->kind(), kind));
    }
    return object;
}

} // namespace ql
