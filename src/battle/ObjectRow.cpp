#include "battle/ObjectRow.h"

#include "data/CharacterData.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/Table20Data.h"

namespace ql {

int32_t ObjectRow::objectType() const {
    switch (table()) {
    case 16: return 0;
    case 6: return 1;
    case 17: return 2;
    case 18: return 3;
    default: return -1;
    }
}

ObjectRow objectRowFromData(const GameData& row) {
    ObjectRow info;
    info.globalId = row.getGlobalId();
    info.data = &row;
    if (const auto* character = dynamic_cast<const CharacterData*>(&row)) {
        info.kind = character->getKind();
        info.hitpoints = character->getHitpoints();
        info.speed = character->getInt2();
        info.radius = character->getInt3();
        info.rangeSubTiles = character->getInt4();
        info.lifeTime = character->getInt19();
        info.largeHealth = character->hasLargeHitpoints();
        info.hasAttack = character->getProjectile() != nullptr;
        info.linkedRow = character->getLinkedCharacter() != nullptr;
        info.carriable = character->getTable60Row().isSet();
        const RowRef<Table20Data>* abilities[2] = {&character->getTable20Row1(), &character->getTable20Row2()};
        for (int i = 0; i < 2; ++i) {
            if (const GameData* ability = abilities[i]->get()) {
                info.abilities[i].globalId = ability->getGlobalId();
            }
        }
    }
    return info;
}

const ObjectRow* ObjectRowCache::add(const ObjectRow& row) {
    rows_[row.globalId] = row;
    return &rows_[row.globalId];
}

const ObjectRow* ObjectRowCache::find(int32_t globalId) {
    if (globalId == 0) {
        return nullptr;
    }
    const auto it = rows_.find(globalId);
    if (it != rows_.end()) {
        return &it->second;
    }
    if (const GameData* data = DataTables::getRowByGlobalId(globalId)) {
        return add(objectRowFromData(*data));
    }
    return nullptr;
}

const ObjectRow* ObjectRowCache::fromData(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    const auto it = rows_.find(row->getGlobalId());
    if (it != rows_.end()) {
        return &it->second;
    }
    return add(objectRowFromData(*row));
}

} // namespace ql
