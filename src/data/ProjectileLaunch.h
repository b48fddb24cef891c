#pragma once

#include <cstdint>

#include "data/ProjectileFlight.h"

// The launch set-up of a projectile: where it starts (on the launcher, offset toward the target), at what
// height, when it lands, where it aims, its direction, the tick of its delayed event and the values it
// carries. The battle's ProjectileObject::launch (battle/GameObject.h) fills a ProjectileLaunchRequest and a
// ProjectileLaunchRow from its objects and their rows, calls setUpProjectileLaunch once, right after the
// projectile is made and added to the battle, and keeps the resulting ProjectileLaunchState in its members
// (its `flight` is what ProjectileData::flightPosition reads).
//
// Integer arithmetic throughout (64-bit intermediates; results outside the int range saturate), except
// for the single-precision rounding inside ProjectileData::flightDuration. No checks and no reports: a
// zero distance leaves the start on the launcher, the start is always clamped into the map and the flight
// lasts at least one tick. Pure; safe on any thread.

namespace ql {

class CharacterData;
class ProjectileData;
class Table17Data;

// How far from its own position a shooter firing its own projectile launches it.
inline constexpr int32_t kShooterLaunchOffset = 50;
int32_t shooterLaunchOffset();

// What the launch reads of the launching battle object.
struct LaunchObjectView {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t objectType = 0; // GameObject::objectType: 0 character, 1 projectile, 2 and 3 the other kinds
    int32_t playerIndex = -1;
    int32_t sideValue = 0;
};

inline constexpr int32_t kProjectileObjectType = 1;

// What the launch reads of the projectile's row (ProjectileData): its flight values (int1 as the speed,
// kindCode, delayTicks, int3, flag20 and what flightDuration reads), int47, flag6 and whether it names a
// Table17Row3.
struct ProjectileLaunchRow {
    ProjectileFlightValues flight;
    int32_t int47 = 0; // the flight time in ticks when at least 1
    bool groundTargeted = false; // Flag6: a shooter of type 1 or 16 fires it from its own height only
    bool hasSecondaryRow = false;

    static ProjectileLaunchRow of(const ProjectileData& row);
};

// What the launch reads of the shooter's CharacterData when the shooter fires its own projectile.
struct LaunchShooterRow {
    bool present = false; // false: no shooter row (another launcher, or a shooter that is no character)
    int32_t int21 = 0;
    int32_t typeCode = 0;

    static LaunchShooterRow of(const CharacterData* row); // not present for null
};

struct ProjectileLaunchRequest {
    // An explicit start point, or fromX = -1 to start from the launcher toward the target.
    int32_t fromX = -1;
    int32_t fromY = 0;
    LaunchObjectView launcher;
    // Whether the shooter (the projectile's owner) is the launcher itself, and then its data row when it is
    // a character (none for a shooter of another kind: it launches at the shooter offset, and its height
    // is raised as for a launcher without a row).
    bool shooterIsLauncher = false;
    LaunchShooterRow shooterRow;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t startTick = 0;
    int32_t amount1 = 0;
    int32_t amount2 = 0;
    int32_t speedReduction = 0; // subtracted from the row's speed (int1) for the flight time
    int32_t launchValue = 0;
    // The map's size in units (tiles × 300): TileMap::widthUnits, TileMap::heightUnits.
    int32_t mapWidthUnits = 0;
    int32_t mapHeightUnits = 0;
};

// The projectile's members that the launch sets.
struct ProjectileLaunchState {
    // Start and end tick, the flight's start (the start point), the target and the base height.
    ProjectileFlight flight;
    int32_t launchValue = 0;
    int32_t amount1 = 0;
    int32_t amount2 = 0;
    int32_t progressPerTick = 0; // 1000 / flight ticks
    int32_t playerIndex = -1;
    int32_t sideValue = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    // The object's position (GameObject::setPosition).
    int32_t positionX = 0;
    int32_t positionY = 0;
    int32_t positionHeight = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t previousStartX = 0; // what startX, startY held before this launch
    int32_t previousStartY = 0;
    int32_t angle = 0;     // whole degrees 0 .. 359 from the start toward the target
    int32_t eventTick = 0; // left as it was unless the row's int3 is not 0
    // Set (with the four below) when the row names a Table17Row3; the row itself only by the ProjectileData
    // form of setUpProjectileLaunch.
    bool hasSecondaryRow = false;
    const Table17Data* secondaryRow = nullptr;
    int32_t secondaryAmount1 = 0;
    int32_t secondaryAmount2 = 0;
    int32_t secondaryValue = 0;
    int32_t secondaryCounter = 0;
};

void setUpProjectileLaunch(const ProjectileLaunchRow& row, const ProjectileLaunchRequest& request,
                           ProjectileLaunchState& state);
// The same for a row of the loaded data, with its Table17Row3 as the secondary row.
void setUpProjectileLaunch(const ProjectileData& row, const ProjectileLaunchRequest& request,
                           ProjectileLaunchState& state);

} // namespace ql
