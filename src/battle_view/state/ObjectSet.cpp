#include "battle_view/state/ObjectSet.h"

#include <algorithm>
#include <unordered_set>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/GameData.h"

namespace ql {

void ClientBattleObject::release() {
    id = 0;
    row = nullptr;
    isNew = false;
    set = nullptr;
    moveStartTick = moveEndTick = -1;
    x = y = z = 0;
    ownerIndex = 0;
    team = 0;
    visibility = 10;
    hitPoints = 0;
    angle = 0;
    speed = 0;
    objectRow = nullptr;
    abilitySlots.clear();
}

namespace {

int expectedTableOf(int32_t kind) {
    static constexpr int kTables[] = {16, 6, 17, 18};
    return kind >= 0 && kind <= 3 ? kTables[kind] : -1;
}

// One slot per ability of the row, with the record's values of that slot (the record holds none when the
// row's first ability is missing). A charge the snapshot carries is in twentieths for a row with the charge
// flag; the shown charge never exceeds the full charge.
void fillAbilitySlots(ClientBattleObject& object, const ObjectRow& row, const CharacterRecord& record) {
    object.objectRow = &row;
    object.abilitySlots.clear();
    for (size_t s = 0; s < 2; ++s) {
        const AbilityRowInfo& ability = row.abilities[s];
        if (!ability.present()) {
            continue;
        }
        ClientAbilitySlot slot(&ability);
        if (s < record.slots.size()) {
            const AbilitySlotRecord& r = record.slots[s];
            slot.valueA = std::max(0, r.activeTime);
            slot.valueB = std::max(0, r.cooldown);
            slot.flags[ClientBattleObject::kSlotActive] = r.activated ? 1 : 0;
            if (ability.chargeColumn > 0) {
                const int64_t charge = ability.chargeFlag ? int64_t{r.charge} * 20 : int64_t{r.charge};
                slot.charge = static_cast<int32_t>(std::clamp<int64_t>(charge, 0, slot.charge));
                slot.flags[ClientBattleObject::kSlotChargeSent] = 1;
            }
        }
        object.abilitySlots.push_back(slot);
    }
}

} // namespace

int32_t clientObjectKindOf(int32_t objectType) {
    return objectType >= 0 && objectType <= 3 ? objectType : -1;
}

std::unique_ptr<ClientBattleObject> makeClientBattleObject(int32_t kind) {
    switch (kind) {
    case ClientBattleObject::kCharacter: return std::make_unique<ClientCharacter>();
    case ClientBattleObject::kProjectile: return std::make_unique<ClientProjectile>();
    case ClientBattleObject::kAreaEffect: return std::make_unique<ClientAreaEffect>();
    case ClientBattleObject::kItem: return std::make_unique<ClientItem>();
    default: return nullptr;
    }
}

std::unique_ptr<ClientBattleObject> createClientBattleObject(const GameData* row) {
    if (row == nullptr) {
        reportError("client battle object: no data row", false);
        return nullptr;
    }
    int32_t kind = -1;
    switch (row->getTableId()) {
    case 6: kind = ClientBattleObject::kProjectile; break;
    case 16: kind = ClientBattleObject::kCharacter; break;
    case 17: kind = ClientBattleObject::kAreaEffect; break;
    case 18: kind = ClientBattleObject::kItem; break;
    default:
        reportError(String::format("client battle object: no object kind for a row of table %d", row->getTableId()));
        return nullptr;
    }
    std::unique_ptr<ClientBattleObject> object = makeClientBattleObject(kind);
    object->row = row;
    return object;
}

void ObjectSet::clear() {
    for (auto& object : objects) {
        object->release();
    }
    objects.clear();
    ownObjectId = secondObjectId = 0;
    tick = 0;
    modeValueA = modeValueB = 100;
    running = true;
    hasOwnPlayer = ownSuperReady = false;
    ownSuperCharge = 0;
}

ClientBattleObject* ObjectSet::find(int32_t id) const {
    for (const auto& object : objects) {
        if (object->id == id) {
            return object.get();
        }
    }
    return nullptr;
}

void ObjectSet::fill(const BattleSnapshot& snapshot, int32_t snapshotTick, const SnapshotPlayerRecord* ownPlayer) {
    std::unordered_set<int32_t> known;
    for (const auto& object : objects) {
        known.insert(object->id);
    }
    objects.clear();
    objects.reserve(snapshot.objects.size());
    for (const ObjectRecord& record : snapshot.objects) {
        const int32_t kind = clientObjectKindOf(record.objectType);
        if (kind < 0) {
            continue;
        }
        // The row decides the object's class when the snapshot named a row of the kind's table.
        const GameData* data = record.row != nullptr ? record.row->data : nullptr;
        std::unique_ptr<ClientBattleObject> object =
            data != nullptr && expectedTableOf(kind) == data->getTableId() ? createClientBattleObject(data)
                                                                           : makeClientBattleObject(kind);
        object->id = record.id;
        object->isNew = known.count(record.id) == 0;
        object->x = record.common.x;
        object->y = record.common.y;
        object->z = record.common.z;
        object->ownerIndex = record.common.owner;
        object->team = record.common.team;
        object->visibility = record.common.visibility;
        if (kind == ClientBattleObject::kCharacter) {
            object->hitPoints = record.character.hitPoints;
            object->angle = record.character.facingAngle;
            object->speed = record.row != nullptr ? record.row->speed : 0;
            if (record.row != nullptr) {
                fillAbilitySlots(*object, *record.row, record.character);
            }
        }
        object->attachToSet(this);
        objects.push_back(std::move(object));
    }
    ownObjectId = snapshot.characterId;
    secondObjectId = snapshot.controlledObjectId;
    tick = snapshotTick;
    hasOwnPlayer = ownPlayer != nullptr;
    ownSuperCharge = ownPlayer != nullptr ? std::max(0, ownPlayer->superCharge) : 0;
    ownSuperReady = ownPlayer != nullptr && ownPlayer->superReady;
}

} // namespace ql
