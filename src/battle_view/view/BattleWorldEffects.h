#pragma once

#include "views3d/WorldView.h"

// The world view's effect system over a battle's running-effect list: the effects that named parts of the
// world's models carry are started from table 7 by name and found again by their id to be moved.

namespace ql {

class BattleEffectList;

class BattleWorldEffects final : public WorldEffectHost {
public:
    // The list is not owned and must outlive this.
    explicit BattleWorldEffects(BattleEffectList& effects) : effects_(effects) {}
    // The row of table 7 of that name, started at (x, y, z) logic units, this device's own, not mirrored,
    // without an anchor; kNoEffect when the table has no such row.
    int32_t spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) override;
    // The running effect of that id takes the position (tiles); false when the list has none of that id.
    bool moveEffect(int32_t id, const Vector3& position) override;
    // The running effect of that id leaves the list; false when the list has none of that id.
    bool removeEffect(int32_t id) override;

private:
    BattleEffectList& effects_;
};

} // namespace ql
