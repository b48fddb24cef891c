#pragma once

#include <cstdint>

// What an attack hands to the projectiles it fires beyond their row: a replacement for the first area
// they leave where they end, its damage, damage as a share of the target's health, piercing and
// flying over walls, a cancel when the shooter falls, a stronger push, and a replacement for the objects
// they leave. The projectile copies the whole record; "-1" in the two overrides keeps the row's rule.

namespace ql {

struct ObjectRow;

struct AttackModifiers {
    const ObjectRow* areaRow = nullptr; // replaces the first finish area (once: areaRowUsed)
    bool areaRowUsed = false;
    int32_t areaDamage = 0;             // damage of the finish areas (0: the projectile's own)
    int32_t healthPercent = 0;          // a hit deals this share of the target's health (0: none)
    int32_t healthPercentUp = 0;
    int32_t healthPercentDown = 0;
    int32_t healthLevel = 0;
    int32_t healthFlat = 0;
    int32_t piercing = -1;              // -1 the row's rule, 0 stops at the first hit, 1 passes through
    int32_t flyOverWalls = -1;          // -1 the row's rule, 0 walls stop it, 1 it flies over them
    bool cancelledWhileFlying = false;  // the shot was called back by its shooter while it flew without a target
    bool strongerPush = false;          // the push of a hit is 50 stronger
    int32_t attachedDurationTicks = 0;  // life of the objects left at the finish (0: the row's)
    const ObjectRow* spawnRow = nullptr; // an object (table 18) left where the shot ends
    // A ring of characters the shot leaves where it ends (table 16), with the ring's count and the three
    // values each ring character gets: the cap on the player's characters of the row, their bonus damage
    // and their extra hit points. Handed to the shot's own ring fields when it is fired.
    const ObjectRow* ringRow = nullptr;
    int32_t ringCount = 0;
    int32_t ringCap = 0;
    int32_t ringBonus = 0;
    int32_t ringExtraHitPoints = 0;

    bool isEmpty() const {
        return areaRow == nullptr && areaDamage == 0 && healthPercent == 0 && piercing < 0 && flyOverWalls < 0 &&
               !cancelledWhileFlying && !strongerPush && attachedDurationTicks == 0 && spawnRow == nullptr &&
               ringRow == nullptr;
    }
};

} // namespace ql
