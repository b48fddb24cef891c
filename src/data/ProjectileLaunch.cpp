/*
 * Turns a launch request and a projectile row into the state a flight is computed from. The start
 * point and height come first, because the flight time is measured from the clamped start, and the
 * end tick, progress and direction follow from these. The overload for loaded rows reduces the row
 * to a plain view, runs the same set-up and then adds the secondary row pointer, which the view
 * does not hold.
 */
#include "data/ProjectileLaunch.h"

#include <climits>

#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"

namespace ql {

namespace {

constexpr int32_t kLauncherOffset = 200;
constexpr int32_t kLauncherHeight = 300;
constexpr int32_t kHighShooterHeight = 700;

} // namespace

int32_t shooterLaunchOffset() {
    return kShooterLaunchOffset;
}

ProjectileLaunchRow ProjectileLaunchRow::of(const ProjectileData& row) {
    ProjectileLaunchRow view;
    view.flight = row.getFlightValues();
    view.int47 = row.getInt47();
    view.groundTargeted = row.getFlag6();
    view.hasSecondaryRow = row.getTable17Row3() != nullptr;
    return view;
}

LaunchShooterRow LaunchShooterRow::of(const CharacterData* row) {
    LaunchShooterRow view;
    if (row != nullptr) {
        view.present = true;
        view.int21 = row->getInt21();
        view.typeCode = row->getTypeCode();
    }
    return view;
}

void setUpProjectileLaunch(const ProjectileData& row, const ProjectileLaunchRequest& request,
                           ProjectileLaunchState& state) {
    setUpProjectileLaunch(ProjectileLaunchRow::of(row), request, state);
    if (state.hasSecondaryRow) {
        state.secondaryRow = row.getTable17Row3();
    }
}

void setUpProjectileLaunch(const ProjectileLaunchRow& row, const ProjectileLaunchRequest& request,
                           ProjectileLaunchState& state) {
    const LaunchObjectView& launcher = request.launcher;

    // 1, 2. How far from the launcher the projectile starts.
    int64_t offset = launcher.objectType == kProjectileObjectType ? 0 : kLauncherOffset;
    // Stays not present unless the shooter is the launcher, so any shooterRow in the request is
    // otherwise ignored and the height rules below use the launcher's type.
    LaunchShooterRow shooterRow;
    if (request.shooterIsLauncher) {
        shooterRow = request.shooterRow;
        offset = shooterLaunchOffset();
    }

    // 3.
    state.launchValue = request.launchValue;

    // 4. The start: offset units from the launcher toward the target, or the given point.
    int64_t fromX = request.fromX;
    int64_t fromY = request.fromY;
    // Only fromX is tested: -1 there discards fromY too, so an explicit start cannot have x = -1.
    if (request.fromX == -1) {
        launchPointToward(launcher.x, launcher.y, request.targetX, request.targetY, offset, fromX, fromY);
    }

    // 5. The height.
    int64_t height = launcher.height;
    // A shooter at height 0 with int21 = 450 and type 1 launches at 1,150, or at 450 when the row
    // is ground-targeted. Without a shooter row, a launching projectile passes on its own height
    // unchanged.
    if (shooterRow.present) {
        height += shooterRow.int21;
        const int32_t type = shooterRow.typeCode;
        if ((type == 1 || type == 16) && !row.groundTargeted) {
            height += kHighShooterHeight;
        }
    } else if (launcher.objectType != kProjectileObjectType) {
        height += kLauncherHeight;
    }
    const int32_t startHeight = saturateToInt32(height);

    // 6. The start is kept inside the map.
    const int32_t sx = clamp(saturateToInt32(fromX), 1, saturateToInt32(static_cast<int64_t>(request.mapWidthUnits) - 2));
    const int32_t sy = clamp(saturateToInt32(fromY), 1, saturateToInt32(static_cast<int64_t>(request.mapHeightUnits) - 2));

    // 7.
    state.amount1 = request.amount1;
    state.amount2 = request.amount2;
    state.flight.startTick = request.startTick;

    // 8, 9. The flight time: int47 when set, else from the distance (clamped start to unclamped target).
    int64_t flightTicks = row.int47;
    if (flightTicks < 1) {
        const int32_t distance =
            flightLength(static_cast<int64_t>(request.targetX) - sx, static_cast<int64_t>(request.targetY) - sy);
        // A reduction larger than the speed is harmless to the division, as flightDuration treats
        // speeds below 1 as 1. Speed 1,000 reduced by 200 needs 75 ticks for 3,000 units.
        const int32_t speed = saturateToInt32(static_cast<int64_t>(row.flight.speed) - request.speedReduction);
        flightTicks = flightDuration(row.flight, distance, speed);
    }
    int64_t endTick = static_cast<int64_t>(request.startTick) + flightTicks;
    if (row.flight.kindCode == kFlightKindDelayed) {
        // flightPosition takes the delay off the duration again, so the movement itself keeps its
        // full flightTicks: 20 ticks with a delay of 5 end after 25.
        endTick += row.flight.delayTicks;
    }
    state.flight.endTick = saturateToInt32(endTick);

    // 10.
    const int64_t span = static_cast<int64_t>(state.flight.endTick) - state.flight.startTick;
    // Truncated, so the steps need not add up to 1000: 60 ticks give 16 per tick, 960 in all, and
    // more than 1000 ticks give 0.
    state.progressPerTick = span != 0 ? saturateToInt32(1000 / span) : 0;

    // 11, 12.
    state.playerIndex = launcher.playerIndex;
    state.sideValue = launcher.sideValue;
    state.flight.targetX = request.targetX;
    state.flight.targetY = request.targetY;
    state.aimX = request.targetX;
    state.aimY = request.targetY;

    // 13, 14. The object's position, start and base height.
    state.positionX = sx;
    state.positionY = sy;
    state.positionHeight = startHeight;
    // Must be saved before startX and startY are overwritten below.
    state.previousStartX = state.startX;
    state.previousStartY = state.startY;
    state.startX = sx;
    state.startY = sy;
    state.flight.baseHeight = startHeight;

    // 15. The flight starts at the object's position; its direction.
    state.flight.startX = state.positionX;
    state.flight.startY = state.positionY;
    int64_t ax = static_cast<int64_t>(request.targetX) - state.flight.startX;
    int64_t ay = static_cast<int64_t>(request.targetY) - state.flight.startY;
    // Halving both components keeps the direction while bringing them into the int32 range.
    // INT_MIN is excluded too, because its negation would not fit.
    while (ax > INT_MAX || ax < -INT_MAX || ay > INT_MAX || ay < -INT_MAX) {
        ax /= 2;
        ay /= 2;
    }
    state.angle = fixedAtan2(static_cast<int32_t>(ax), static_cast<int32_t>(ay));

    // 16. The delayed event (int3 is in milliseconds).
    if (row.flight.int3 != 0) {
        state.eventTick = saturateToInt32(static_cast<int64_t>(request.startTick) + row.flight.int3 / kMillisecondsPerTick);
    }

    // 17. The secondary object the projectile carries.
    if (row.hasSecondaryRow) {
        // The secondary object gets the same amounts and launch value as the projectile; the flag
        // also tells the overload for loaded rows to fill in secondaryRow afterwards.
        state.hasSecondaryRow = true;
        state.secondaryAmount1 = request.amount1;
        state.secondaryAmount2 = request.amount2;
        state.secondaryValue = request.launchValue;
        state.secondaryCounter = 0;
    }
}

} // namespace ql
