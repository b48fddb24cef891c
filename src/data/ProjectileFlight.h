#pragma once

#include <cstdint>

#include "core/MulDiv.h"

// The flight of a projectile: where a projectile of the battle is, and how high, at a tick, computed from
// the values of its data row (ProjectileData) and the launch values of its battle object. Also the flight
// time, the distance scaling and the arc values that the launch and battle presentation compute from a row.
//
// These run inside the battle's deterministic 50 ms step: integer arithmetic (64-bit intermediates, so
// that no product overflows; results taken modulo 2^32 where they do not fit), divisions truncating toward
// zero, and a division by zero giving 0. Two places use single-precision floats, always in the same order
// of operations (the build keeps floating-point contraction off): the rounding of the flight time, and
// the parabola of an arched flight. Pure functions; safe on any thread.

namespace ql {

// The row values a flight depends on (ProjectileData fills them when its references are resolved).
struct ProjectileFlightValues {
    int32_t flightParam = 0; // 0: straight flight; p >= 1: the last 10·p thousandths run past the target
    int32_t arc = 0;         // height of the parabola (0: none)
    bool arcFlag = false;    // fixed-range arc: the parabola and the flight time do not grow with distance
    int32_t speed = 0;       // the row's int1
    int32_t kindCode = 0;    // kFlightKindDelayed waits delayTicks before moving
    int32_t delayTicks = 0;
    int32_t int3 = 0;
    int32_t int40 = 0;       // scaleByDistance: the least distance when flag20 is set
    bool flag20 = false;
};

// The launch values of one projectile that its flight is computed from (set by the launch set-up).
struct ProjectileFlight {
    int32_t startTick = 0;
    int32_t endTick = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t baseHeight = 0;
};

inline constexpr int32_t kFlightKindDelayed = 11;
inline constexpr int32_t kMaxFlightHeight = 3000;

// The ground position at `tick` into out, and the height (0 .. kMaxFlightHeight) as the result.
int32_t flightPosition(const ProjectileFlightValues& row, const ProjectileFlight& flight, int32_t tick, IntPoint& out);
// Flight time in ticks for a distance at a speed: at least 1.
int32_t flightDuration(const ProjectileFlightValues& row, int32_t distance, int32_t speed);
// |value| scaled by the distance (by 3 for a fixed-range arc).
int32_t scaleByDistance(const ProjectileFlightValues& row, int32_t value, int32_t distance);
// The arc height scaled down for the flight kind.
int32_t scaledArc(const ProjectileFlightValues& row);
// The step of an arc spread over count points from `from` to `to`; 0 for fewer than 3 points.
int32_t scaledArcStep(const ProjectileFlightValues& row, int32_t count, int32_t from, int32_t to);

// isqrt(dx² + dy²) for any 64-bit differences: 65,535 (isqrt of the largest int) when the squares do not
// fit in 31 bits, as the battle's integer distance does.
int32_t flightLength(int64_t dx, int64_t dy);
// Where a shot starts when no start is given: `offset` units from the launcher (x, y) toward the target
// (tx, ty), measured with flightLength; the launcher's own point when the two coincide.
void launchPointToward(int64_t x, int64_t y, int64_t tx, int64_t ty, int64_t offset, int64_t& outX, int64_t& outY);

} // namespace ql
