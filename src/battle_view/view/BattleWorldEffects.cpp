/*
 * Starts, moves and removes effects in the shared running list, handing out ids and looking them
 * up again on each call, so no effect pointer is kept here.
 */
#include "battle_view/view/BattleWorldEffects.h"

#include "battle_view/view/EffectPlayers.h"
#include "data/rows/Table07Data.h"

namespace ql {

int32_t BattleWorldEffects::spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) {
    const Table07Data* row = findInTable7(name, nullptr);
    if (row == nullptr) {
        return kNoEffect;
    }
    const BattleEffect* effect = effects_.spawn(row, x, y, z, false, true, nullptr, 0);
    // A spawn that yields no effect reports the same value as an unknown name.
    return effect != nullptr ? effect->value() : kNoEffect;
}

bool BattleWorldEffects::moveEffect(int32_t id, const Vector3& position) {
    BattleEffect* effect = effects_.find(id);
    if (effect == nullptr) {
        return false;
    }
    effect->setPosition(position.x, position.y, position.z);
    return true;
}

bool BattleWorldEffects::removeEffect(int32_t id) {
    if (effects_.find(id) == nullptr) {
        return false;
    }
    effects_.remove(id);
    return true;
}

} // namespace ql
