/*
 * Turns a stick drag, a direction of movement or a search over the shown objects into a point in
 * logic units, 300 to a tile, and sizes the markers drawn there. AimRules is filled first from
 * data rows, and the rest reads it: aimTargetPoint makes a point from the drag,
 * computeLandingPoint holds it to reach, map and walls, and AimIndicators::update picks marker or
 * circle for it. AutoAim keeps its target, lock timer and point between calls, so each update
 * builds on the one before. Sums are made in 64 bits and clamped before they return to int32.
 */
#include "battle_view/state/BattleAim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleGeometry.h"
#include "battle/ObjectRow.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/BattleRandom.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table20Data.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace {

// A float in logic units as an int, truncated; not finite or out of range gives a bounded value.
int32_t aimWhole(double v) {
    // NaN must be caught here: std::clamp would hand it on, and casting it to an integer is
    // undefined.
    if (!std::isfinite(v)) {
        return 0;
    }
    // One billion lies inside int32, so the cast is defined for every finite input.
    return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

// Takes 64 bits so that callers can add before clamping. The upper bound is raised to the lower
// one when they cross, because std::clamp needs them ordered: on a map 50 units wide with margin
// 101 the bounds are 101 and -52, and the result is 101.
int32_t aimClamp(int64_t v, int32_t low, int32_t high) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, low, std::max(low, high)));
}

// The squared length of a difference of two int32 points: each square fits unsigned 64 bits, their sum is
// held at the largest int64.
int64_t aimSquared(int64_t dx, int64_t dy) {
    // Two int32 values differ by less than 2^32, so the square of the magnitude stays below 2^64;
    // in signed 64 bits it could overflow.
    const uint64_t ux = static_cast<uint64_t>(dx < 0 ? -dx : dx), uy = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Each square is capped before the addition, as two capped values still add up within unsigned
    // 64 bits.
    const uint64_t sx = std::min(ux * ux, largest), sy = std::min(uy * uy, largest);
    return static_cast<int64_t>(std::min(sx + sy, largest));
}

// The distance rounded down: (3000, 4000) gives 5000 and (1, 1) gives 1.
int64_t aimIntDistance(int64_t dx, int64_t dy) {
    const int64_t squared = aimSquared(dx, dy);
    // A squared length at the cap no longer tells the real length, so it is measured again in
    // floating point.
    if (squared == std::numeric_limits<int64_t>::max()) {
        return static_cast<int64_t>(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
    }
    return static_cast<int64_t>(std::sqrt(static_cast<double>(squared)));
}

// A reach beyond any map: longer reaches (a row's or a snapshot's value, unchecked) count as this one, so
// that squaring and scaling by it stay within 64 bits.
constexpr int64_t kLongestAimReach = int64_t{1} << 30;

// Bounds the reach from above only. A negative reach passes through, and callers have to deal with
// it.
int64_t aimReach(int64_t reach) { return std::min(reach, kLongestAimReach); }

// Pulls (x, y) onto the circle of `reach` around (fromX, fromY) when it lies beyond (integer division; a
// zero distance leaves the point).
void aimPullOntoReach(int32_t fromX, int32_t fromY, int32_t& x, int32_t& y, int64_t reach) {
    // With the reach at most 2^30 and a difference below 2^32, the products below stay under 2^62.
    reach = aimReach(reach);
    const int64_t dx = int64_t{x} - fromX, dy = int64_t{y} - fromY;
    // A negative reach has to be tested by itself, since its square would look like a real limit;
    // it leaves the point as it is.
    if (reach < 0 || aimSquared(dx, dy) <= reach * reach) {
        return;
    }
    const int64_t d = aimIntDistance(dx, dy);
    if (d == 0) {
        return;
    }
    // Multiplying before dividing keeps the direction: from (0, 0), the point (3000, 4000) with a
    // reach of 2500 has d = 5000 and becomes (1500, 2000). Clamping to half the int32 range leaves
    // room for later offsets.
    x = aimClamp(fromX + dx * reach / d, INT32_MIN / 2, INT32_MAX / 2);
    y = aimClamp(fromY + dy * reach / d, INT32_MIN / 2, INT32_MAX / 2);
}

} // namespace

// Covers what the ability row alone can tell; a null or absent row gives the default rules.
// fromRows builds on this and adds the projectile and the table columns.
AimRules AimRules::fromRow(const AbilityRowInfo* row) {
    AimRules rules;
    if (row == nullptr || !row->present()) {
        return rules;
    }
    rules.kind = row->type;
    rules.rangeUnits = std::max(row->rangeSubTiles, 0);
    rules.directional = row->aimsAtPoint;
    rules.passesWalls = row->aimsAtPoint; // thrown at a point: it flies over walls
    rules.continuous = row->continuous;
    rules.autoAim = !row->mustBeAimed;
    // Makes computeLandingPoint stretch the aim to the full reach and stop it short of the map
    // border, which suits attacks aimed by direction and not by point.
    rules.pullsBackFromBorder = row->performsAttack && !row->aimsAtPoint;
    rules.lobbed = row->aimsAtPoint;
    return rules;
}

// The order of the steps decides which source wins: the projectile row sets flight kind and wall
// columns first, then the ability's own columns replace them where they carry a value.
AimRules AimRules::fromRows(const AbilityRowInfo* row, const ObjectRow* projectile) {
    AimRules rules = fromRow(row);
    if (row == nullptr || !row->present()) {
        return rules;
    }
    rules.patternKind = row->kind;
    rules.shotCount = row->shots;
    // Set from the id first; takeProjectile also turns it on when a projectile row is passed
    // although the ability names none.
    rules.hasProjectile = row->projectileId != 0;
    rules.takeProjectile(projectile);
    // The cast gives null when the id finds no row or one of another type, and addAimColumns then
    // changes nothing.
    rules.addAimColumns(dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(row->globalId)));
    return rules;
}

// Lays a projectile's flight over rules that are already filled. Flying over walls is only ever
// added, so a thrown ability keeps it whatever its projectile says.
void AimRules::takeProjectile(const ObjectRow* projectile) {
    if (projectile == nullptr) {
        return;
    }
    hasProjectile = true;
    flightKind = projectile->directionMode;
    projectileWidth = std::clamp(projectile->hitRadius, 0, 10000);
    // There are 20 ticks in a second: a speed of 3000 gives 150 units for each step.
    projectileSpeed = std::clamp(projectile->flightSpeed / 20, 0, 100000); // units per tick: one step of the arc
    passesWalls = passesWalls || projectile->fliesOverWalls;
    takeWallColumns(dynamic_cast<const ProjectileData*>(projectile->data));
}

// Replaces all four wall fields together, so the last projectile given wins; null keeps the
// earlier ones.
void AimRules::takeWallColumns(const ProjectileData* shot) {
    if (shot == nullptr) {
        return;
    }
    bounces = shot->bounces();
    bounceRange = std::clamp(shot->getBounceRange(), 0, 100000);
    wallMode = std::clamp(shot->getWallMode(), 0, kWallModeSolidOnly);
    straightLine = shot->aimsStraightLine();
}

// A separate step after fromRows, which does not call it. With areaOnShooter set,
// findAutoAimTarget returns the shooter without searching.
void AimRules::addProjectileArea(const ObjectRow* projectile, ObjectRowCache* rows) {
    if (projectile == nullptr || rows == nullptr || projectile->areaRowId == 0) {
        return;
    }
    const ObjectRow* area = rows->find(projectile->areaRowId);
    // Needs a row of table 17 with kind 1, while projectileAreaRow below is satisfied by a row
    // from any table.
    areaOnShooter = area != nullptr && area->table() == 17 && area->kind == 1;
    projectileAreaRow = area != nullptr;
}

// Lays the ability's own columns over the rules. Flight kind, spread and area radius replace the
// earlier value only when positive; the other numbers are overwritten even by zero.
void AimRules::addAimColumns(const Table20Data* ability) {
    if (ability == nullptr) {
        return;
    }
    // Every column is held to a range the aim's arithmetic keeps within int32.
    if (const int32_t flight = ability->getFlightKind(); flight > 0) {
        // Held to 1 to 16, the span of the mode table in aimPlacementMode; a column of 20 counts
        // as 16.
        flightKind = std::clamp(flight, 1, 16);
    }
    if (const int32_t s = ability->getSpread(); s > 0) {
        spread = std::clamp(s, 0, 360);
    }
    if (const int32_t r = ability->getAreaRadius(); r > 0) {
        areaRadiusUnits = std::clamp(r, 0, 100000);
    }
    throwSpeed = std::clamp(ability->getThrowSpeed(), 0, 100000);
    extraLength = std::clamp(ability->projectileValue(), 0, 100000);
    placementMode = std::clamp(ability->getPlacementMode(), 0, 99);
    hasAimIndicator = ability->hasAimIndicator();
    aimsAlongMovement = ability->aimsAlongMovement();
    widensByShooter = ability->widensAim();
    // A zone or summon row named but missing from the data is reported by the lookup and gives none.
    zoneSize = -1;
    // -1 stands for no zone, and aimAreaRadius tests for zero or more, so a row found with size 0
    // still counts as a zone.
    if (const String& zone = ability->getZoneRowName(); !zone.isEmpty()) {
        if (const GameData* row = DataTables::findInTable(zone, 17, ability)) {
            zoneSize = std::clamp(row->getIntByColumnName(String("Size")), 0, 1000);
        }
    }
    // As with the zone, -1 means none; the count is read only once the summon row is found, so a
    // count without its row has no effect.
    summonCount = -1;
    if (const String& summon = ability->getSummonRowName(); !summon.isEmpty()) {
        if (DataTables::findInTable(summon, 16, ability) != nullptr) {
            summonCount = std::clamp(ability->getSummonCount(), 0, 1000);
        }
    }
    // A thrown attack (a lobbed projectile, an arcing ground attack or a curved shot) is aimed by the drag's
    // length.
    lobbed = lobbed || ability->isLobbed();
    // Combined with OR so that what fromRow found is kept; a plain assignment would drop the aim
    // at a point taken from the row.
    directional = directional || ability->isSpecialInt16();
    // Without a projectile of its own the ability keeps the projectile fields set so far.
    if (const ProjectileData* shot = ability->getProjectile()) {
        // The mark may come from the projectile's row or from its template; the template is looked
        // up once for the null test and once for the value.
        groundMarker = shot->marksGround() ||
                       (shot->getTemplateRow() != nullptr && shot->getTemplateRow()->marksGround());
        flatFlight = shot->fliesFlat();
        heavyFlight = shot->fliesHeavy();
        projectileGravity = std::clamp(shot->getGravity(), 0, 100000);
        minDistance = std::clamp(shot->getMinDistance(), 0, 100000);
        // The ability's own projectile has the last word on walls, replacing what takeProjectile
        // read.
        takeWallColumns(shot);
        const Table17Data* area = shot->getTable17Row1();
        areaGrowth = area != nullptr ? std::clamp(area->getIntByColumnName(String("Growth")), -1000, 1000) : 0;
    }
}

// Tells which flight kinds count as arcs. The marker choice, the wall test of kind 2 in
// AutoAim::update and the filter for enemies locked in an attack all rely on this one list.
bool isArcFlightKind(int32_t flightKind) {
    switch (flightKind) {
    case 2:
    case 3:
    case 6:
    case 9:
    case 11:
    case 16:
        return true;
    default:
        return false;
    }
}

float aimAreaRadius(const AimAreaInputs& in, bool& markerOnly) {
    markerOnly = false;
    const float d = static_cast<float>(in.fixedRadius);
    if (in.kind == 16) {
        // The radius is fixed here, but a ground marker without a fixed radius still asks for the
        // marker alone.
        markerOnly = in.groundMarker && d <= 0.0f;
        return 2.3f;
    }
    if (in.groundMarker) {
        // A fixed radius of 250 gives a circle of 2.5, while 0 gives no circle, just the marker.
        markerOnly = d <= 0.0f;
        return d / 100.0f;
    }
    if (in.kind == 2) {
        return 8.0f;
    }
    // A radius of -1 says there is no area row, in which case the tests below go on.
    if (!in.hasAimIndicator && in.areaRowRadius >= 0) {
        return static_cast<float>(in.areaRowRadius) / 100.0f;
    }
    if (in.curved) {
        return 2.0f;
    }
    if (in.zoneSize >= 0) {
        // A zone's size loses one before it is used as the radius: size 4 gives 3.0.
        return static_cast<float>(in.zoneSize - 1);
    }
    if (in.summonCount >= 0) {
        return in.summonCount < 2 ? 2.3f : 8.0f;
    }
    const double r = in.projectileAreaRadius / 100.0;
    const int64_t distance = std::max(in.distance, 0);
    double extra = 0.0;
    if (in.flatFlight) {
        // A flat flight widens with its area's growth: at once by the spread without growth, else over
        // the reach, at most by the growth less 5 per cent.
        const int64_t u = in.areaGrowth;
        if (u < 1) {
            // Growth of zero or less does not depend on the distance: a spread of 35 adds 1.0 at
            // once.
            extra = in.spread / 35.0;
        } else {
            // The range is in hundreds of units. With growth 50, range 30 and distance 1500 the
            // reach is 3000 and byDistance is 25, below the limit of 45, so a radius of 2.0 gains
            // 0.5.
            const int64_t reach = int64_t{std::max(in.rangeUnits, 0)} * 100;
            // Without a range there is nothing to divide by, and the growth by distance counts as
            // zero.
            const int64_t byDistance = reach > 0 ? u * distance / reach : 0;
            extra = r * static_cast<double>(std::min(u - 5, byDistance)) / 100.0;
        }
    } else {
        // The distance has minDistance as its floor, so a very near aim still widens: distance
        // 2000 with spread 20 adds 2000 x 20 x 0.000025 = 1.0.
        extra = static_cast<double>(std::max<int64_t>(distance, in.minDistance)) * in.spread * 0.000025;
    }
    return static_cast<float>(r + (std::isfinite(extra) ? extra : 0.0));
}

// Decides between a mark at the landing point and none. For kind 2 the arcs 3, 9 and 16 and every
// flight that is no arc qualify; flight 6 does so for any kind, and flights 2 and 11 need one of
// the other conditions.
bool AimIndicators::usesTargetMarker(const AimRules& rules) {
    const bool kind2Marker = rules.kind == 2 && (rules.flightKind == 3 || rules.flightKind == 9 ||
                                                 rules.flightKind == 16 || !isArcFlightKind(rules.flightKind));
    return kind2Marker || rules.groundMarker || rules.kind == 9 || rules.kind == 16 || rules.flightKind == 6 ||
           (rules.lobbed && rules.hasAimIndicator && rules.hasAreaLink()) ||
           (!rules.hasAimIndicator && rules.areaRadiusUnits > 0);
}

// Clears just what is shown. Scales, radius, landing point and fade keep their values, and update
// sets the ones it needs when the aim returns.
void AimIndicators::hideAll() {
    markerShown = circleShown = sectorShown = false;
    stripsShown = 0;
}

// Called once a frame with the landing point already worked out. While the stick is not outside it
// hides everything; otherwise it places the marker or circle and, on the first such frame or when
// the super is newly chosen, starts the indicators.
void AimIndicators::update(bool outside, bool newSuper, const AimRules& rules, int32_t objectX, int32_t objectY,
                           IntPoint landing, float dt) {
    // A zero, negative or not finite step leaves the fade alone. At 4 per second the fade is
    // complete after a quarter of a second.
    if (std::isfinite(dt) && dt > 0.0f) {
        indicatorFade = std::min(1.0f, indicatorFade + 4.0f * dt);
    }
    if (!outside) {
        aimShown = false;
        hideAll();
        return;
    }
    aimObjectPoint[0] = objectX;
    aimObjectPoint[1] = objectY;
    aimObjectPoint[2] = 0;
    // Read before aimShown is set below; afterwards the first frame could not be told from the
    // later ones.
    const bool starting = !aimShown || newSuper;
    if (usesTargetMarker(rules)) {
        // Kind 9 and an area without aim indicator land on the object itself.
        landingPoint = rules.kind == 9 || (!rules.hasAimIndicator && rules.areaRadiusUnits > 0)
                           ? IntPoint{objectX, objectY}
                           : landing;
        AimAreaInputs area;
        area.kind = rules.kind;
        // Repeats the kind 2 test of usesTargetMarker, so that these flights take the ground
        // marker case in aimAreaRadius and not the constant 8.0 that kind 2 gets further down.
        area.groundMarker = rules.groundMarker ||
                            (rules.kind == 2 && (rules.flightKind == 3 || rules.flightKind == 9 ||
                                                 rules.flightKind == 16 || !isArcFlightKind(rules.flightKind)));
        area.hasAimIndicator = rules.hasAimIndicator;
        // A radius of zero is passed as -1, as aimAreaRadius would otherwise take zero for a real
        // area row and return an empty circle.
        area.areaRowRadius = rules.areaRadiusUnits > 0 ? rules.areaRadiusUnits : -1;
        area.curved = rules.flightKind == 6;
        area.projectileAreaRadius = rules.areaRadiusUnits;
        area.spread = rules.spread;
        area.zoneSize = rules.zoneSize;
        area.summonCount = rules.summonCount;
        area.fixedRadius = std::clamp(fixedAreaRadius, 0, 100000);
        area.flatFlight = rules.flatFlight;
        area.areaGrowth = rules.areaGrowth;
        area.rangeUnits = rules.rangeUnits;
        area.minDistance = rules.minDistance;
        // Measured to the landingPoint chosen above, so it is zero when the area lies on the
        // object. The cap is needed because two int32 points can be further apart than an int32
        // holds.
        area.distance = static_cast<int32_t>(
            std::min<int64_t>(aimIntDistance(int64_t{landingPoint.x} - objectX, int64_t{landingPoint.y} - objectY),
                              INT32_MAX));
        bool markerOnly = false;
        const float radius = aimAreaRadius(area, markerOnly);
        markerScale = 1.5f;
        circleScale = 1.0f;
        // A tile is 300 logic units and 48 layer units wide, so 100 logic units are 16: a radius
        // of 3.0 becomes 48.
        circleRadius = radius * 16.0f;
        circleShown = !markerOnly;
        markerShown = markerOnly;
    } else {
        landingPoint = landing;
        markerShown = circleShown = false;
    }
    // Comes after the placement because that sets circleScale to 1, which the start has to
    // override with 0.
    if (starting) {
        aimShown = true;
        ++aimsStarted;
        if (rules.hasAimIndicator) {
            // The circle grows in from nothing: the next frame's placement sets its scale.
            circleScale = 0.0f;
            stripsShown = 3;
            sectorShown = true;
            // Set after the fade step at the top, so the first frame is drawn at zero and the fade
            // starts with the next one.
            indicatorFade = 0.0f;
        }
    }
    ++framesShown;
    markerFrames += markerShown ? 1 : 0;
    circleFrames += circleShown ? 1 : 0;
}

// Takes the drag from the stick's origin, scales it to logic units, pulls it within reach and cuts
// it at the map border. Directional rules use the length of the drag; for the others the direction
// is what counts, and a short drag is lengthened.
IntPoint aimTargetPoint(const AimStick& stick, int32_t objectX, int32_t objectY, const AimRules& rules,
                        int32_t reachBonusUnits, int32_t mapWidth, int32_t mapHeight, int32_t reachExtra) {
    double vx = static_cast<double>(stick.point[0]) - stick.origin[0];
    double vy = static_cast<double>(stick.point[1]) - stick.origin[1];
    // A broken touch position counts as no drag, which puts the point on the object.
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        vx = vy = 0.0;
    }
    const double length = std::hypot(vx, vy);
    const double deadZone = std::isfinite(stick.deadZoneRadius) ? std::max<double>(stick.deadZoneRadius, 0.0) : 0.0;
    if (rules.directional) {
        if (length > 0.0001) {
            // The dead zone does not count toward the distance (a drag inside it stays at the object).
            const double shorter = std::max(length - 0.8 * deadZone, 0.0);
            vx = vx / length * shorter;
            vy = vy / length * shorter;
        }
        const double s = rules.aimDistance <= 0 ? 100.0 : static_cast<double>(rules.aimDistance);
        // Without a dead zone there is no measure for the drag, so the factor is 0 and the point
        // stays on the object; this also avoids dividing by zero.
        const double k = deadZone > 0.0 ? s * 76.0 / 100.0 / deadZone : 0.0;
        vx *= k;
        vy *= k;
    } else if (length > 0.0 && length < 500.0) {
        // Lengthened to 500, the aim lies 3125 units away sideways at zoom 1, and the pull onto
        // the reach then decides the distance. A drag of zero has no direction and is left at
        // zero.
        vx = vx / length * 500.0;
        vy = vy / length * 500.0;
    }
    // A scale that is not finite or hardly above zero counts as 1, since it is divided by below.
    const double zoom = std::isfinite(stick.viewScale) && stick.viewScale > 0.01f ? stick.viewScale : 1.0;
    const double sign = stick.mirrored ? -1.0 : 1.0;
    // 6.25 is 300 / 48 and 8.333333 is 300 / 36, the tile's size in logic units over its size on
    // the layer, as in screenToLogic. A mirrored view turns both axes round.
    IntPoint p{aimWhole(objectX + sign * 6.25 / zoom * vx), aimWhole(objectY + sign * 8.333333 / zoom * vy)};
    if (rules.rangeUnits > 0) {
        // Range and bonus are both in hundreds of units, and the extra fills in less than one
        // hundred: range 30, bonus 3 and extra 50 make 3350.
        const int64_t reach = aimReach((int64_t{rules.rangeUnits} + std::max(reachBonusUnits, 0)) * 100 +
                                       std::clamp(reachExtra, 0, 99));
        aimPullOntoReach(objectX, objectY, p.x, p.y, reach);
    }
    if (!rules.ignoresMapBounds) {
        const int32_t right = mapWidth - 2, bottom = mapHeight - 2;
        if (!(p.x > 0 && p.x <= right && p.y > 0 && p.y <= bottom)) {
            IntPoint cut;
            // Cutting along the line keeps the aimed direction, which clamping each axis by itself
            // would bend. When the line does not meet the rectangle the point stays as it is.
            if (segmentRectangleSide(objectX, objectY, p.x, p.y, 1, 1, right, bottom, cut) != 0) {
                p = cut;
            }
        }
    }
    return p;
}

// Settles where an attack aimed at a point comes down. The steps build on each other: hold to the
// map, pull into reach, stretch to full reach and stop at the border where the rules ask for it,
// and last move off blocking tiles.
IntPoint computeLandingPoint(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t mapWidth,
                             int32_t mapHeight, const AimRules& rules, bool noWallPullBack, bool pushToFullRange,
                             int32_t rangeBonus, int32_t largeMargins, const TileMap* tileMap,
                             LandingPlacement* placed, int32_t placementScheme) {
    // A margin of 1 keeps a coordinate between 1 and the map's size less 2.
    const auto clampOnMap = [&](IntPoint& p, int32_t margin) {
        p.x = aimClamp(p.x, margin, mapWidth - 1 - margin);
        p.y = aimClamp(p.y, margin, mapHeight - 1 - margin);
    };
    IntPoint p{toX, toY};
    if (!rules.ignoresMapBounds) {
        clampOnMap(p, 1);
    }
    // Unlike in aimTargetPoint the bonus is in single units here: range 30 with a bonus of 150
    // gives 3150.
    const int64_t reach = aimReach(int64_t{std::max(rangeBonus, 0)} + int64_t{rules.rangeUnits} * 100);
    if (rules.rangeUnits > 0) {
        aimPullOntoReach(fromX, fromY, p.x, p.y, reach);
    }
    // pushToFullRange stretches whatever the rules say; noWallPullBack just switches off the
    // stretch that comes from the rules.
    if (pushToFullRange || (rules.pullsBackFromBorder && !noWallPullBack)) {
        int64_t dx = int64_t{p.x} - fromX, dy = int64_t{p.y} - fromY;
        const int64_t d = aimIntDistance(dx, dy);
        // An aim on the shooter itself has no direction to stretch in, and stays there.
        if (d > 0 && reach > 0) {
            dx = dx * reach / d;
            dy = dy * reach / d;
        }
        p = {aimClamp(fromX + dx, INT32_MIN / 2, INT32_MAX / 2), aimClamp(fromY + dy, INT32_MIN / 2, INT32_MAX / 2)};
        if (!rules.ignoresMapBounds) {
            const int32_t right = mapWidth - 2, bottom = mapHeight - 2;
            // The four border lines, one unit inside the map and extended by 100000 at both ends,
            // so that a shot past a corner meets one too. The first that is met is taken, and the
            // clamp after this block brings a hit beyond a corner back onto the map.
            const int32_t lines[4][4] = {{-100000, 1, 100000 + mapWidth, 1},
                                         {1, -100000, 1, 100000 + mapHeight},
                                         {-100000, bottom, 100000 + mapWidth, bottom},
                                         {right, -100000, right, 100000 + mapHeight}};
            for (const auto& line : lines) {
                IntPoint hit;
                if (segmentIntersection(fromX, fromY, p.x, p.y, line[0], line[1], line[2], line[3], hit)) {
                    // A full push ends on the border line itself. Otherwise the point stops 200
                    // units before it, or 300 with largeMargins at 2: a border 1000 away leaves
                    // 800, and one 150 away leaves the start.
                    const int64_t back = pushToFullRange ? 0 : (largeMargins == 2 ? 300 : 200);
                    const int64_t hx = int64_t{hit.x} - fromX, hy = int64_t{hit.y} - fromY;
                    const int64_t hd = aimIntDistance(hx, hy);
                    if (hd > 0 && back > 0) {
                        const int64_t keep = std::max<int64_t>(hd - back, 0);
                        hit = {aimClamp(fromX + hx * keep / hd, INT32_MIN / 2, INT32_MAX / 2),
                               aimClamp(fromY + hy * keep / hd, INT32_MIN / 2, INT32_MAX / 2)};
                    }
                    p = hit;
                    break;
                }
            }
        }
    }
    if (!rules.ignoresMapBounds) {
        clampOnMap(p, 1);
    }
    if (rules.kind == 2 || rules.kind == 8) {
        // Keeps the point at least 101 units in from every side, more than the single unit the
        // other kinds have to keep.
        clampOnMap(p, 101);
    }
    // Without a tile map the point is final here, with walls not looked at.
    if (tileMap != nullptr) {
        if (const int32_t mode = aimPlacementMode(rules, placementScheme); mode > 0) {
            const IntPoint before = p;
            p = placeLandingPoint(fromX, fromY, p, *tileMap, mode, largeMargins);
            // Placing returns cell centres or points cut at walls, so the map's limits are applied
            // once more.
            if (!rules.ignoresMapBounds) {
                clampOnMap(p, 1);
            }
            // Written only when a placement took place; the caller has to set the fields up
            // beforehand if it reads them afterwards.
            if (placed != nullptr) {
                placed->mode = mode;
                placed->moved = p.x != before.x || p.y != before.y;
            }
        }
    }
    return p;
}

// Gives the mode for placeLandingPoint, with 0 for no placement. Only kinds 2 and 8 with flight 1,
// 4, 8 or 10 are placed.
int32_t aimPlacementMode(const AimRules& rules, int32_t placementScheme) {
    if (rules.kind != 2 && rules.kind != 8) {
        return 0;
    }
    if (rules.flightKind != 1 && rules.flightKind != 4 && rules.flightKind != 8 && rules.flightKind != 10) {
        return 0;
    }
    // The mode a flight kind places with when its row names none: a dash along the ground (1) keeps off
    // every wall and kind-less tile, flight 4 only off tiles that stop fully, flight 8 stops before the
    // walls on its way, flight 10 keeps off the walls it cannot pass.
    static constexpr int32_t kModeByFlight[16] = {2, 2, 2, 5, 2, 2, 2, 3, 2, 6, 2, 2, 2, 2, 2, 2};
    // The table starts at flight 1, hence the subtraction: flight 4 reads 5, flight 8 reads 3 and
    // flight 10 reads 6.
    int32_t derived = rules.flightKind >= 1 && rules.flightKind <= 16 ? kModeByFlight[rules.flightKind - 1] : 2;
    // A player who has placements stop at walls gets the point stopped before the first wall on its way.
    if (placementScheme == BattlePlayerEntry::kPlacementStopsAtWalls) {
        derived = 7;
    }
    // A mode named by the row beats both the flight's own mode and the player's choice; 99 in the
    // row switches placing off.
    const int32_t mode = rules.placementMode >= 1 ? rules.placementMode : derived;
    return mode == 99 ? 0 : mode;
}

namespace {

// The roles of one tile as the placement reads them; outside the map a tile blocks movement and has no kind.
struct PlacementTile {
    // placementTile fills these by position with destructible, specialObstacle, blocksMovement and
    // blocksLines, so their order must not change without it.
    bool t1 = false, t2 = false, t3 = false, t4 = false;
    bool hasKind = false;
};

PlacementTile placementTile(const TileMap& map, int32_t column, int32_t row) {
    const TileCell* cell = map.getCell(column, row);
    if (cell == nullptr) {
        // Counts as stopping fully, as neither t1 nor t4 is set, so no search settles beyond the
        // map's edge.
        return {false, false, true, false, false};
    }
    if (cell->tile == nullptr) {
        // A cell without a tile blocks nothing by its roles, but the missing kind still keeps
        // modes 2 and 5 away.
        return {};
    }
    const TileKind& kind = *cell->tile;
    return {kind.destructible, kind.specialObstacle, kind.blocksMovement, kind.blocksLines, true};
}

// A tile that blocks movement stops unless it is both destructible and blocking lines. One that is
// destructible alone passes this test but not tileStopsFully, which wants neither.
bool tileStops(const PlacementTile& t) { return t.t3 && !(t.t4 && t.t1); }
bool tileStopsFully(const PlacementTile& t) { return t.t3 && !t.t4 && !t.t1; }
bool tileSpecial(const PlacementTile& t) { return t.t2 && (t.t3 || t.t4); }

// Whether a tile between the start and the point stops the placement of this mode.
bool blocksOnTheWay(int32_t mode, const PlacementTile& t) {
    // Modes 3 and 7 share a test here and differ later: placeLandingPoint goes on to search for a
    // free cell in mode 3 and is done after the cut in mode 7.
    switch (mode) {
    case 3:
    case 7:
        return tileStops(t);
    case 4:
        return t.t3 && !tileSpecial(t);
    case 6:
        return t.t3 && !tileStopsFully(t) && !tileSpecial(t);
    default:
        return false;
    }
}

// Whether a tile keeps this mode's placement out of the cells near it.
bool blocksCell(int32_t mode, const PlacementTile& t) {
    // Modes missing here block no cell; placeLandingPoint returns before the search for them. Mode
    // 3 arrives as mode 5.
    switch (mode) {
    case 1:
        return t.t3;
    case 2:
        return !t.hasKind || tileStops(t);
    case 5:
        return !t.hasKind || tileStopsFully(t);
    case 6:
        return t.t3 && !tileStopsFully(t);
    case 8:
        return t.t3 && !tileSpecial(t);
    default:
        return false;
    }
}

// In logic units, so a tile of 300 holds three by three cells.
constexpr int32_t kPlacementCell = 100;

} // namespace

// Works in two stages. Modes 3, 4, 6 and 7 first cut the way at the nearest blocking tile; modes
// 1, 2, 5, 6 and 8, and 3 continued as 5, then look for the free cell nearest to the point. Other
// modes return the target unchanged.
IntPoint placeLandingPoint(int32_t fromX, int32_t fromY, IntPoint target, const TileMap& map, int32_t mode,
                           int32_t largeMargins) {
    // How far every tile is widened on each side. It must stay below 300, since both stages look
    // just one tile beyond their own.
    const int32_t margin = largeMargins == 2 ? 200 : 100;
    const int32_t columns = map.width(), rows = map.height();
    if (columns <= 0 || rows <= 0) {
        return target;
    }
    // The crossing with the nearest blocking tile on the way (squared distance from the start; -1: none).
    int64_t crossingSquared = -1;
    if (mode == 3 || mode == 4 || mode == 6 || mode == 7) {
        // One tile more on each side than the line covers, because a widened tile can reach onto
        // the line from next to it.
        const int32_t c0 = std::clamp(std::min(fromX, target.x) / 300 - 1, 0, columns - 1);
        const int32_t c1 = std::clamp(std::max(fromX, target.x) / 300 + 1, 0, columns - 1);
        const int32_t r0 = std::clamp(std::min(fromY, target.y) / 300 - 1, 0, rows - 1);
        const int32_t r1 = std::clamp(std::max(fromY, target.y) / 300 + 1, 0, rows - 1);
        IntPoint nearest{0, 0};
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t c = c0; c <= c1; ++c) {
                if (!blocksOnTheWay(mode, placementTile(map, c, r))) {
                    continue;
                }
                IntPoint hit;
                if (segmentRectangleSide(fromX, fromY, target.x, target.y, c * 300 - margin, r * 300 - margin,
                                         c * 300 + 299 + margin, r * 300 + 299 + margin, hit) == 0) {
                    continue;
                }
                const int64_t d2 = aimSquared(int64_t{hit.x} - fromX, int64_t{hit.y} - fromY);
                // Tiles are met in map order and not along the way, so the nearest crossing has to
                // be picked by distance.
                if (crossingSquared < 0 || d2 < crossingSquared) {
                    crossingSquared = d2;
                    nearest = hit;
                }
            }
        }
        if (crossingSquared >= 0) {
            const int64_t hx = int64_t{nearest.x} - fromX, hy = int64_t{nearest.y} - fromY;
            const int64_t d = aimIntDistance(hx, hy);
            // Stops 50 units before the crossing: one 400 away leaves 350, and one closer than 50
            // leaves the start.
            const int64_t keep = std::max<int64_t>(d - 50, 0);
            target = d > 0 ? IntPoint{aimClamp(fromX + hx * keep / d, INT32_MIN / 2, INT32_MAX / 2),
                                      aimClamp(fromY + hy * keep / d, INT32_MIN / 2, INT32_MAX / 2)}
                           : IntPoint{fromX, fromY};
        }
        if (mode == 3) {
            mode = 5;
        }
    }
    // Modes 4 and 7 end here with the cut point, as does any mode unknown to the search.
    if (mode != 1 && mode != 2 && mode != 5 && mode != 6 && mode != 8) {
        return target;
    }
    const int32_t cellColumns = map.subWidth(), cellRows = map.subHeight();
    // Rounds down and not toward zero, and the clamp puts a point off the map into the cell at its
    // edge.
    const auto cellOf = [&](int32_t v, int32_t count) {
        return std::clamp(static_cast<int32_t>(std::floor(v / static_cast<double>(kPlacementCell))), 0, count - 1);
    };
    const auto centre = [](int32_t cell) { return cell * kPlacementCell + kPlacementCell / 2; };
    // Tests a cell by its centre against the nine tiles around it, each widened by the margin.
    // With margin 100, tile 0 reaches to 399: it affects the centre 350 of cell 3 in the next
    // tile, but not the centre 450 of cell 4.
    const auto blocked = [&](int32_t cx, int32_t cy) {
        const int32_t px = centre(cx), py = centre(cy);
        const int32_t tx = px / 300, ty = py / 300;
        for (int32_t r = ty - 1; r <= ty + 1; ++r) {
            for (int32_t c = tx - 1; c <= tx + 1; ++c) {
                if (px < c * 300 - margin || px > c * 300 + 299 + margin || py < r * 300 - margin ||
                    py > r * 300 + 299 + margin) {
                    continue;
                }
                if (blocksCell(mode, placementTile(map, c, r))) {
                    return true;
                }
            }
        }
        return false;
    };
    const int32_t tcx = cellOf(target.x, cellColumns), tcy = cellOf(target.y, cellRows);
    // A free cell keeps the exact target; snapping to the centre happens only when the point has
    // to move.
    if (!blocked(tcx, tcy)) {
        return target;
    }
    const int64_t centreSquared = aimSquared(int64_t{centre(tcx)} - fromX, int64_t{centre(tcy)} - fromY);
    // The way was already cut, and the cell's centre lies at or beyond that crossing, so the cut
    // point stands and no other cell is sought.
    if (crossingSquared >= 0 && centreSquared >= crossingSquared) {
        return target;
    }
    const int32_t scx = cellOf(fromX, cellColumns), scy = cellOf(fromY, cellRows);
    // In cells. The box around the target takes in the start's cell and goes four cells beyond the
    // distance between them.
    const int32_t reach = static_cast<int32_t>(aimIntDistance(tcx - scx, tcy - scy)) + 4;
    int64_t bestTarget = -1, bestStart = -1;
    // If no cell is free, the centre of the start's own cell is the answer.
    IntPoint best{centre(scx), centre(scy)};
    for (int32_t cy = std::max(tcy - reach, 0); cy <= std::min(tcy + reach, cellRows - 1); ++cy) {
        for (int32_t cx = std::max(tcx - reach, 0); cx <= std::min(tcx + reach, cellColumns - 1); ++cx) {
            const int64_t toStart = aimSquared(cx - scx, cy - scy);
            // Mode 1 leaves out cells next to the start: two cells away on both axes gives 8 and
            // is skipped, three along one axis gives 9 and is allowed.
            if (mode == 1 && toStart <= 8) {
                continue;
            }
            const int64_t toTarget = aimSquared(cx - tcx, cy - tcy);
            // The nearest to the target wins, and among equals the one nearer to the start. This
            // runs before the blocked test because that looks up to nine tiles.
            if (bestTarget >= 0 && (toTarget > bestTarget || (toTarget == bestTarget && toStart >= bestStart))) {
                continue;
            }
            if (blocked(cx, cy)) {
                continue;
            }
            bestTarget = toTarget;
            bestStart = toStart;
            best = {centre(cx), centre(cy)};
        }
    }
    return best;
}

// Inverts the layer's transform and then scales a tile of 48 by 36 layer units to 300 by 300: 96
// across is 600.
void screenToLogic(const Sprite& worldLayer, float screenX, float screenY, bool mirrored, int32_t mapWidth,
                   int32_t mapHeight, int32_t& x, int32_t& y) {
    float lx = screenX, ly = screenY;
    if (!worldLayer.globalToLocal(screenX, screenY, lx, ly)) {
        lx = screenX; // a layer that cannot be inverted (zero scale): the point as it is
        ly = screenY;
    }
    // A hundredth of a unit more before the whole unit is taken: the float rounding of the layer's camera
    // (the battle camera's perspective brought onto the layer) never drops a point shown at a whole unit
    // to the unit before it.
    constexpr double kRounding = 0.01;
    x = aimWhole(static_cast<double>(lx) * 300.0 / 48.0 + kRounding);
    y = aimWhole(static_cast<double>(ly) * 300.0 / 36.0 + kRounding);
    // Mirrored after rounding, as a whole-number turn about the map: on a width of 18000, 600
    // becomes 17400.
    if (mirrored) {
        x = aimWhole(static_cast<double>(mapWidth) - x);
        y = aimWhole(static_cast<double>(mapHeight) - y);
    }
}

// The same conversion held one unit inside the map, for callers that need a point on it.
void screenToLogicClamped(const Sprite& worldLayer, float screenX, float screenY, bool mirrored, int32_t mapWidth,
                          int32_t mapHeight, int32_t& x, int32_t& y) {
    screenToLogic(worldLayer, screenX, screenY, mirrored, mapWidth, mapHeight, x, y);
    x = aimClamp(x, 1, mapWidth - 2);
    y = aimClamp(y, 1, mapHeight - 2);
}

// Holds the current target for the given seconds, which update counts down. Without a target it
// does nothing, so it has to follow the call that found one.
void AutoAim::lock(float seconds) {
    if (targetId != 0) {
        lockTimer = seconds;
    }
}

// Drops target and ring, while the point and the timer stay as they are. An alpha of -1 means no
// ring.
void AutoAim::clear() {
    targetId = 0;
    ringAlpha = -1.0f;
}

// A super, a missing entry or another gadget kind gives the default modifier, which changes
// nothing.
EntryAttackModifier entryAttackModifier(const BattlePlayerEntry* entry, bool superAttack, ObjectRowCache* rows) {
    EntryAttackModifier modifier;
    // The modes are those of an overdrive (gadget kind 23). The entry's row counts, running or not: the
    // local player's snapshot record tells no running state.
    const auto* gadget = entry != nullptr && !superAttack && entry->gadgetKind == kOverdriveGadgetKind
                             ? dynamic_cast<const Table23Data*>(entry->gadgetRow)
                             : nullptr;
    if (gadget == nullptr) {
        return modifier;
    }
    const int32_t mode = gadget->getGadgetMode();
    if (mode == 2 && rows != nullptr && !gadget->getGadgetShot().isEmpty()) {
        const ObjectRow* shot = rows->findByName(6, gadget->getGadgetShot().c_str());
        // The name has to lead to a row of table 6 whose object type is 1; otherwise no
        // replacement projectile is given.
        modifier.projectile = shot != nullptr && shot->objectType() == 1 ? shot : nullptr;
    } else if (mode == 14) {
        // A value of 400 counts as 360, and one below 1 as no spread.
        modifier.spread = gadget->getGadgetValue() >= 1 ? std::min(gadget->getGadgetValue(), 360) : 0;
    } else if (mode == 16) {
        modifier.passesWalls = gadget->getGadgetValue() > 0;
    }
    return modifier;
}

// A character whose row is missing or of another type counts as a primary target.
bool isSecondaryAutoAimTarget(const ClientCharacterObject& character) {
    const auto* data = dynamic_cast<const CharacterData*>(character.row);
    return data != nullptr && data->isSecondaryTarget();
}

// Tells isInViewWindow to swap its window for team 1, except in the five modes listed.
bool autoAimWindowSwapped(int32_t team, int32_t gameMode) {
    if (team != 1) {
        return false;
    }
    switch (gameMode) {
    case 6:
    case 9:
    case 14:
    case 15:
    case 28: return false;
    default: return true;
    }
}

// Goes through fromRows so that the ability's own flight column beats the projectile's. 0 stands
// for no attack and is no arc.
int32_t attackFlightKind(const AbilityRowInfo* attack, ObjectRowCache* rows) {
    if (attack == nullptr || !attack->present()) {
        return 0;
    }
    const ObjectRow* projectile = rows != nullptr && attack->projectileId != 0 ? rows->find(attack->projectileId) : nullptr;
    return AimRules::fromRows(attack, projectile).flightKind;
}

int32_t lockedFlightKind(const ClientCharacterObject& character, ObjectRowCache* rows) {
    return character.isAttackLocked() ? attackFlightKind(character.activeAttack(), rows) : 0;
}

bool isLockedInArcAttack(const ClientCharacterObject& character, ObjectRowCache* rows) {
    return character.isAttackLocked() && isArcFlightKind(lockedFlightKind(character, rows));
}

// Chooses the wall test of findAutoAimTarget: true asks isLineClear, false asks
// isLineClearOfSolidWalls.
bool autoAimUsesProjectileLine(const AimRules& rules) {
    if (rules.kind == 2 && rules.flightKind == 1) {
        return true;
    }
    return rules.straightLine || rules.wallMode != 0; // both stay clear without a projectile
}

// Returns the best target of one search, or null. The pointer belongs to the scene's object set or
// is the shooter itself, so it is valid no longer than these.
const ClientBattleObject* findAutoAimTarget(const AutoAimScene& scene, const ClientCharacterObject& shooter,
                                            int64_t reach, bool ignoreWalls, bool projectileLine,
                                            const AimRules& attack, bool wide, bool secondary, int32_t team) {
    if (scene.set == nullptr) {
        return nullptr;
    }
    const TileMap* map = scene.map;
    const bool hurt = shooter.hitPoints < shooter.maxHitPoints;
    bool allowOwnObjects = false, allowTeam = false;
    if (secondary) {
        const BattlePlayerEntry* entry = scene.entry;
        // A hurt shooter with this stat is its own target in the secondary search, before any
        // other object is looked at.
        if (entry != nullptr && entry->stat(5) >= 0 && hurt) {
            return &shooter;
        }
        allowOwnObjects = entry != nullptr && entry->stat(6) >= 0;
        allowTeam = (entry != nullptr && entry->stat(24) >= 0) || attack.kind == 2;
    }
    // These attacks take place on the shooter, so nobody is searched for.
    if ((attack.placesCharacter && attack.kind != 2) ||
        (attack.kind == 2 && (attack.flightKind == 6 || attack.flightKind == 9)) || attack.areaOnShooter) {
        return &shooter;
    }
    const bool heal = attack.heals;
    // Without a map, half the int32 range stands in for the border, so that the clamps below still
    // work.
    const int32_t right = map != nullptr ? map->widthUnits() - 2 : INT32_MAX / 2;
    const int32_t bottom = map != nullptr ? map->heightUnits() - 2 : INT32_MAX / 2;
    const bool swapped = autoAimWindowSwapped(shooter.team, scene.gameMode);
    const auto lineClear = [&](int32_t x1, int32_t y1) {
        // The wide search does not ask for a clear line, so a target behind walls can be found by
        // it.
        if (map == nullptr || ignoreWalls || wide) {
            return true;
        }
        return projectileLine ? map->isLineClear(shooter.x, shooter.y, x1, y1)
                              : map->isLineClearOfSolidWalls(shooter.x, shooter.y, x1, y1);
    };
    // The first pass wants a clear line to the target itself, the second accepts one to a point
    // beside it. The wide search needs no second pass, as every line is clear to it.
    const int passes = wide ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        const int64_t limit = wide ? AutoAim::kWideReach : std::max<int64_t>(reach, 0);
        const ClientBattleObject* best = nullptr;
        int64_t bestSquared = INT64_MAX;
        for (const auto& object : scene.set->objects) {
            // Relies on the set holding its characters in front; one behind another kind of object
            // would not be found.
            if (object->kind() != ClientBattleObject::kCharacter) {
                break; // the characters come first
            }
            const auto* c = static_cast<const ClientCharacterObject*>(object.get());
            if (!c->isAlive() || c->x == ClientBattleObject::kNotPlaced || c->linked || c->getVisibility() <= 0) {
                continue;
            }
            if (const int32_t k = c->characterClass(); k == 13 || k == 19) {
                continue;
            }
            bool candidate = false;
            if (c->team != team) {
                // An enemy is a target of the search its row's secondary flag names. A steered shooter of
                // another team than its player's side is no enemy of itself.
                candidate = c != &shooter && !heal && isSecondaryAutoAimTarget(*c) == secondary &&
                            (wide || (!c->stunned && !isLockedInArcAttack(*c, scene.rows)));
            } else if (heal && !secondary) {
                // A healing attack looks for wounded members of the team with class 0. The shooter
                // is left out here and comes last, at the end of the function.
                candidate = c != &shooter && c->characterClass() == 0 && c->hitPoints < c->maxHitPoints;
            } else if (secondary && c != &shooter) {
                candidate = (allowOwnObjects && c->ownerIndex == shooter.ownerIndex) || (allowTeam && c->characterClass() == 0);
            }
            if (!candidate) {
                continue;
            }
            if (map != nullptr && !map->isInViewWindow(shooter.x, shooter.y, c->x, c->y, 0, 0, 0, swapped)) {
                continue;
            }
            // The target's radius extends the reach, so its edge counts and not its centre: reach
            // 3000 and radius 100 accept a distance of 3100.
            const int64_t radius = c->objectRow != nullptr ? std::max(c->objectRow->radius, 0) : 0;
            const int64_t squared = aimSquared(int64_t{c->x} - shooter.x, int64_t{c->y} - shooter.y);
            // Compared before the lines of sight, which cost more. At equal distance the earlier
            // object stays.
            if (squared > (limit + radius) * (limit + radius) || squared >= bestSquared) {
                continue;
            }
            bool seen = lineClear(c->x, c->y);
            for (int side = 0; pass == 1 && !seen && side < 4; ++side) {
                const int32_t ox = side == 0 ? -AutoAim::kSideOffset : side == 1 ? AutoAim::kSideOffset : 0;
                const int32_t oy = side == 2 ? -AutoAim::kSideOffset : side == 3 ? AutoAim::kSideOffset : 0;
                seen = lineClear(aimClamp(int64_t{c->x} + ox, 1, right), aimClamp(int64_t{c->y} + oy, 1, bottom));
            }
            if (seen) {
                best = c;
                bestSquared = squared;
            }
        }
        // Returned at the end of the pass, so a target in plain sight beats a nearer one that is
        // seen only past a corner.
        if (best != nullptr) {
            return best;
        }
    }
    // With nobody else to heal, a hurt shooter heals itself; otherwise the search is empty.
    return heal && hurt ? &shooter : nullptr;
}

// Puts the point a fixed distance from the shooter in the direction of movement, whose length does
// not matter; without movement it lies on the shooter. Target and lock are dropped and the ring is
// left as it was.
void AutoAim::aimAlongMovement(int32_t shooterX, int32_t shooterY, int32_t dx, int32_t dy) {
    const int64_t length = aimIntDistance(dx, dy);
    int64_t ox = 0, oy = 0;
    if (length > 0) {
        ox = int64_t{dx} * kAlongMovementDistance / length;
        oy = int64_t{dy} * kAlongMovementDistance / length;
    }
    target = {aimClamp(shooterX + ox, INT32_MIN / 2, INT32_MAX / 2), aimClamp(shooterY + oy, INT32_MIN / 2, INT32_MAX / 2)};
    if (targetId != 0) {
        ++lockChanges;
    }
    targetId = 0;
    lockTimer = -1.0f;
    isDefault = false;
}

// Takes a point chosen elsewhere and shows the ring there. As isDefault is false, a later update
// may keep this point when it finds no target.
void AutoAim::aimAtPoint(IntPoint point) {
    target = point;
    lockTimer = -1.0f;
    ringAlpha = kRingAlpha;
    isDefault = false;
    targetId = 0;
}

// Shorthand without player entry, row cache or game mode, which keep the scene's defaults; targets
// that depend on the entry's stats are then not offered.
void AutoAim::update(const ObjectSet& set, int32_t shooterId, int32_t shooterTeam, const AimRules& rules,
                     int32_t reachUnits, const TileMap* map, float dt) {
    AutoAimScene scene;
    scene.set = &set;
    scene.map = map;
    update(scene, shooterId, shooterTeam, rules, reachUnits, dt);
}

// Tries in order: the locked target, a visible one in reach, the point kept from before, a target
// in the wide search, and at last a point ahead of the shooter. Expects one call a frame, as the
// timer runs down by dt.
void AutoAim::update(const AutoAimScene& scene, int32_t shooterId, int32_t shooterTeam, const AimRules& rules,
                     int32_t reachUnits, float dt) {
    // A step that is not finite would spoil the timer for good, so it is left out.
    if (std::isfinite(dt) && dt > 0.0f) {
        lockTimer -= dt;
    }
    const ClientCharacterObject* shooter = scene.set != nullptr ? asCharacter(scene.set->find(shooterId)) : nullptr;
    if (shooter == nullptr || !rules.autoAim) {
        clear();
        return;
    }
    const TileMap* map = scene.map;
    const auto take = [this](const ClientBattleObject& object) {
        // Counts changes of target and not frames, so it has to come before targetId is
        // overwritten.
        if (object.id != targetId) {
            ++lockChanges;
        }
        target = {object.x, object.y};
        targetId = object.id;
        isDefault = false;
        ringAlpha = kRingAlpha;
    };
    // A locked target is kept while it lasts.
    if (lockTimer > 0.0f && targetId != 0) {
        // A locked target needs only to be alive: reach and walls are not tested, and its point
        // follows it as it moves.
        if (const ClientBattleObject* held = scene.set->find(targetId); held != nullptr && held->isAlive()) {
            take(*held);
            return;
        }
    }
    const bool ignoreWalls = rules.passesWalls || (rules.kind == 2 && isArcFlightKind(rules.flightKind)) || rules.lobbed;
    const bool projectileLine = autoAimUsesProjectileLine(rules);
    const int64_t reach = std::max(reachUnits, 0);
    const auto found = [&](const ClientBattleObject* best) {
        // A new target ends the old one's lock. This must come before take, which would make the
        // two ids equal.
        if (best->id != targetId) {
            lockTimer = -1.0f;
        }
        take(*best);
    };
    // Every primary target in reach goes before any secondary one, however near that is.
    for (const bool secondary : {false, true}) {
        if (const ClientBattleObject* best =
                findAutoAimTarget(scene, *shooter, reach, ignoreWalls, projectileLine, rules, false, secondary, shooterTeam)) {
            found(best);
            return;
        }
    }
    const int32_t right = map != nullptr ? map->widthUnits() - 2 : INT32_MAX / 2;
    const int32_t bottom = map != nullptr ? map->heightUnits() - 2 : INT32_MAX / 2;
    // (-1, -1) stands for no point yet, and a default point is worked out anew instead of being
    // kept.
    const bool kept = !isDefault && !(target.x == -1 && target.y == -1);
    if (lockTimer <= 0.0f && kept) {
        // Nothing seen: a kept point still within reach stays aimed at when a line to it, or to it moved
        // 150 units aside, is clear (left and right first, then up and down).
        const int64_t keep = reach + kKeptSlack;
        if (aimSquared(int64_t{target.x} - shooter->x, int64_t{target.y} - shooter->y) <= keep * keep) {
            const auto clear = [&](int32_t x, int32_t y) {
                return ignoreWalls || map == nullptr ||
                       map->isLineClear(shooter->x, shooter->y, aimClamp(x, 1, right), aimClamp(y, 1, bottom));
            };
            const int32_t o = kSideOffset;
            if (clear(target.x, target.y) || clear(target.x - o, target.y) || clear(target.x + o, target.y) ||
                clear(target.x, target.y - o) || clear(target.x, target.y + o)) {
                // The point stays aimed at, but no object is followed any more.
                targetId = 0;
                return;
            }
        }
    }
    // Comes after the kept point, so a distant target does not pull the aim away from a point that
    // is still good.
    for (const bool secondary : {false, true}) {
        if (const ClientBattleObject* best =
                findAutoAimTarget(scene, *shooter, reach, ignoreWalls, projectileLine, rules, true, secondary, shooterTeam)) {
            found(best);
            return;
        }
    }
    if (targetId != 0) {
        ++lockChanges;
    }
    targetId = 0;
    if (kept) {
        isDefault = false; // a kept point out of reach or sight is held without a target
        return;
    }
    // Nothing anywhere: a point ahead of the shooter, without a ring, turned with the simulation's
    // fixed-point rotation so that every device aims at the same point.
    const int64_t aheadX = fixedRotateSecond(kDefaultDistance, 0, shooter->facing);
    const int64_t aheadY = fixedRotate(kDefaultDistance, 0, shooter->facing);
    target = {aimClamp(int64_t{shooter->x} + aheadX, 1, right), aimClamp(int64_t{shooter->y} + aheadY, 1, bottom)};
    // Marks the point as made up, so the next update does not keep it and works it out from the
    // new place and facing.
    isDefault = true;
    ringAlpha = -1.0f;
}

} // namespace ql
