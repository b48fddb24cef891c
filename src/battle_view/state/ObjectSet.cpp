#include "battle_view/state/ObjectSet.h"

#include <unordered_set>

#include "battle/BattleSnapshot.h"

namespace ql {

void ClientBattleObject::release() {
    id = 0;
    isNew = false;
    set = nullptr;
    moveStartTick = moveEndTick = -1;
    x = y = z = 0;
    ownerIndex = 0;
    team = 0;
    visibility = 10;
    hitPoints = 0;
    angle = 0;
}

int32_t clientObjectKindOf(int32_t objectType) {
    return objectType >= 0 && objectType <= 3 ? objectType : -1;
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
}

ClientBattleObject* ObjectSet::find(int32_t id) const {
    for (const auto& object : objects) {
        if (object->id == id) {
            return object.get();
        }
    }
    return nullptr;
}

void ObjectSet::fill(const BattleSnapshot& snapshot, int32_t snapshotTick) {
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
        auto object = std::make_unique<ClientBattleObject>(kind);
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
        }
        object->attachToSet(this);
        objects.push_back(std::move(object));
    }
    ownObjectId = snapshot.characterId;
    secondObjectId = snapshot.controlledObjectId;
    tick = snapshotTick;
}

} // namespace ql
