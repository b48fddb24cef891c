/*
 * Turns a push or pull of a given strength into a destination, a waypoint list and start and
 * arrival ticks on the character. knockback picks the destination, stopping it at walls through
 * lineStopPoint or landing it beyond them; setMovePath then asks the path finder for a route, and
 * snapDestination nudges its end away from blocked cells. Waypoints sit in the parallel lists
 * pathX and pathY, from the destination at the front to the character's own position at the back.
 * Positions are in units, 100 to a sub-tile with the centre at +50, while the finder works in
 * whole sub-tiles. overWallsPush has to be set before setMovePath runs, because that reads it to
 * decide whether other teams' cells block.
 */
#include <algorithm>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattleUtilities.h"
#include "battle/CharacterObject.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"

// Pushes and pulls of characters, and the move paths they (and ordinary moves) run along. Integer
// arithmetic only; the draws come from the battle's generator in a fixed order.

namespace ql {

namespace {

// Saturates at INT32_MAX, so a very long vector cannot wrap to a negative length.
int32_t length64(int64_t dx, int64_t dy) {
    return static_cast<int32_t>(std::min<int64_t>(isqrt64(dx * dx + dy * dy), INT32_MAX));
}

} // namespace

// Walks the sub-tiles the line crosses and returns true at the first one that is not free, with
// the centre of the last free one in out. A blocked start cell gives its own centre. A clear line
// returns false and sets out to {-1, -1}, so out is a position only after true.
bool lineStopPoint(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map,
                   IntPoint& out, int32_t movementRule, int32_t flag) {
    (void)flag;
    const bool passLow = movementRule != 0;
    const int64_t sx0 = x0 / 100;
    const int64_t sy0 = y0 / 100;
    const int64_t sx1 = x1 / 100;
    const int64_t sy1 = y1 / 100;
    const int64_t dx = std::llabs(sx1 - sx0);
    const int64_t dy = std::llabs(sy1 - sy0);
    int64_t cx = sx0;
    int64_t cy = sy0;
    int64_t e = dx - dy;
    IntPoint lastFree{static_cast<int32_t>(cx) * 100 + 50, static_cast<int32_t>(cy) * 100 + 50};
    // Each pass moves along one axis only, so dx + dy + 1 cells are tested, both ends included,
    // and the line cannot slip diagonally between two blocked cells. From cell (0,0) to (2,1), e
    // starts at 1 and the cells are (0,0), (1,0), (1,1), (2,1). On a tie (e == 0) the y step comes
    // first.
    for (int64_t n = dx + dy + 1; n > 0; --n) {
        if (!map.isSubTileFree(sizeClass, static_cast<int32_t>(cx), static_cast<int32_t>(cy), passLow, false)) {
            out = lastFree;
            return true;
        }
        lastFree = {static_cast<int32_t>(cx) * 100 + 50, static_cast<int32_t>(cy) * 100 + 50};
        if (e <= 0) {
            cy += sy0 < sy1 ? 1 : -1;
            e += 2 * dx;
        } else {
            cx += sx0 < sx1 ? 1 : -1;
            e -= 2 * dy;
        }
    }
    out = {-1, -1};
    return false;
}

// Returns the farthest path index below count that can be reached in a straight line from index,
// stopping at the first failure even if a later point would be visible again. Returns index itself
// when the next point already fails.
int32_t skipStraightRun(int32_t index, int32_t sizeClass, int32_t count, PathFinder& finder, int32_t rule) {
    int32_t last = index;
    const int32_t fromX = finder.getPathX(index);
    const int32_t fromY = finder.getPathY(index);
    for (int32_t next = index + 1; next < count; ++next) {
        if (!finder.isLineWalkable(sizeClass, fromX, fromY, finder.getPathX(next), finder.getPathY(next), 0, true,
                                   rule != 0 ? 1 : 0)) {
            break;
        }
        last = next;
    }
    return last;
}

// Route points are in sub-tiles and the result is in units. Scaling by 100 before the root keeps
// the fraction of a diagonal: one step of (1,1) counts 141, not 100. An empty or one-point route
// gives 0.
int32_t routeLength(const std::vector<IntPoint>& route) {
    int64_t total = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        total += length64((int64_t{route[i].x} - route[i - 1].x) * 100, (int64_t{route[i].y} - route[i - 1].y) * 100);
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Scales the whole vector so that the chosen component gets the magnitude length, keeping the
// direction: {30, 40} with axis 1 and length 100 becomes {75, 100}. Invalid arguments or a zero on
// that axis leave the vector as it was.
void scaleToAxis(int32_t* vector, int32_t components, int32_t axis, int32_t length) {
    if (vector == nullptr || components < 2 || components > 3 || axis < 0 || axis >= components) {
        return;
    }
    // Copied out before the loop, which overwrites vector[axis] while later components still need
    // the old divisor. Widening first also gives INT32_MIN a valid absolute value.
    const int64_t c = std::llabs(int64_t{vector[axis]});
    if (c == 0) {
        return;
    }
    for (int32_t i = 0; i < components; ++i) {
        const int64_t scaled = int64_t{vector[i]} * length / c;
        vector[i] = static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
    }
}

// Whole days, rounded toward zero: 86399 gives 0 and -86400 gives 1. Dividing before abs keeps
// INT32_MIN from overflowing.
int32_t daysFromSeconds(int32_t seconds) { return std::abs(seconds / 86400); }

void CharacterObject::clearWaypoints() {
    pathX.clear();
    pathY.clear();
}

// Finds the carriers by scanning for a carriedItem that points here rather than by following
// heldBy, so several live carriers would all be cleared. Without a manager nothing changes, heldBy
// included.
void CharacterObject::releaseHolders() {
    if (manager == nullptr) {
        return;
    }
    for (CharacterObject* other : manager->characters()) {
        if (other != this && other->isAlive() && other->carriedItem == this) {
            other->carriedItem = nullptr;
        }
    }
    heldBy = nullptr;
    holdAngle = -1;
}

// The link is stored on both characters, so the carried one is cleared first, while carriedItem
// still leads to it.
void CharacterObject::releaseCarried() {
    if (carriedItem != nullptr) {
        carriedItem->heldBy = nullptr;
        carriedItem->holdAngle = -1;
        carriedItem = nullptr;
    }
}

// Moves the destination, the front waypoint, back to its sub-tile's centre line on each side where
// a neighbouring sub-tile is blocked. With x = 230 in cell 2 and the left neighbour blocked, x
// becomes 250; a blocked right neighbour would leave 230 alone. Returns whether the point moved.
bool CharacterObject::snapDestination(PathFinder* finder) {
    (void)finder;
    const Battle* b = battle();
    if (b == nullptr || pathX.empty() || inDash || hasActiveAbility(15)) {
        return false;
    }
    const TileMap& map = b->tileMap;
    // References into the lists, so the assignments below edit the path itself; the lists must not
    // grow while these are in use.
    int32_t& dx = pathX.front();
    int32_t& dy = pathY.front();
    const int32_t cx = dx / 100;
    const int32_t cy = dy / 100;
    const int32_t centreX = cx * 100 + 50;
    const int32_t centreY = cy * 100 + 50;
    const int32_t size = sizeClass();
    const auto blocked = [&](int32_t ox, int32_t oy) { return !map.isSubTileFree(size, cx + ox, cy + oy, false, false); };
    const int32_t beforeX = dx;
    const int32_t beforeY = dy;
    for (int32_t oy = -1; oy <= 1; ++oy) {
        for (int32_t ox = -1; ox <= 1; ++ox) {
            if ((ox == 0 && oy == 0) || !blocked(ox, oy)) {
                continue;
            }
            // A blocked diagonal neighbour limits both axes, a straight one only its own.
            if (ox < 0) {
                dx = std::max(dx, centreX);
            } else if (ox > 0) {
                dx = std::min(dx, centreX);
            }
            if (oy < 0) {
                dy = std::max(dy, centreY);
            } else if (oy > 0) {
                dy = std::min(dy, centreY);
            }
        }
    }
    return dx != beforeX || dy != beforeY;
}

// Fills the waypoint lists with a route to the given point. The return value says whether
// snapDestination moved the end, not whether a route was found: with no route between different
// cells, only the character's own position is listed. outPoint is the centre of the route's end
// cell, or the current position without a route.
bool CharacterObject::setMovePath(int32_t toX, int32_t toY, IntPoint& outPoint, PathFinder* finder,
                                  int32_t movementRule, bool retryNearest) {
    clearWaypoints();
    const Battle* b = battle();
    pathStartCell = {x / 100, y / 100};
    pathEndCell = {toX / 100, toY / 100};
    outPoint = {x, y};
    if (b == nullptr || finder == nullptr || b->tileMap.width() == 0) {
        pathX.push_back(x);
        pathY.push_back(y);
        return false;
    }
    const int32_t size = sizeClass();
    // The other teams' blocking cells stand in the way, except for a player character that does not heed
    // them and for a character passing over everything (dashing, pushed over walls).
    std::vector<int32_t> blockers;
    const bool heedsBlockers = (rowKind() != 0 || routesAroundBlockers) && !inDash && !overWallsPush;
    if (heedsBlockers) {
        b->tileMap.collectAvoidMarks(team, blockers);
    }
    const bool passLow = movementRule != 0;
    const std::vector<int32_t>* avoid = blockers.empty() ? nullptr : &blockers;
    IntPoint reached;
    const int32_t searchesBefore = finder->searchCount();
    finder->findPath(size, pathStartCell, pathEndCell, false, reached, false, passLow, 0, avoid);
    int32_t n = finder->getPathLength();
    if (n == 0 && retryNearest && pathStartCell != pathEndCell) {
        // The destination cannot be reached: the nearest sub-tile the search did reach stands in for it.
        // A destination that cannot be stood on ends the route request before any search, so the
        // search is run here to learn what can be reached (the finder would otherwise still hold the
        // last search of whoever asked before).
        const int32_t w = b->tileMap.subWidth();
        const int32_t h = b->tileMap.subHeight();
        // Both cells must lie inside the map before they are flattened to x + y * w, since an x
        // out of range would name a cell in another row.
        if (finder->searchCount() == searchesBefore && pathStartCell.x >= 0 && pathStartCell.y >= 0 &&
            pathStartCell.x < w && pathStartCell.y < h && pathEndCell.x >= 0 && pathEndCell.y >= 0 &&
            pathEndCell.x < w && pathEndCell.y < h) {
            finder->search(size, pathStartCell.x + pathStartCell.y * w, pathEndCell.x + pathEndCell.y * w, passLow,
                           0);
        }
        const int32_t nearest = finder->searchCount() == searchesBefore ? -1 : finder->closestReached();
        if (nearest >= 0 && w > 0) {
            // Undoes the flattening: with w = 60, index 125 is cell (5, 2). The end cell and toX
            // and toY change together, so the loop below still recognises the end of the route and
            // puts the substitute's centre there.
            pathEndCell = {nearest % w, nearest / w};
            toX = pathEndCell.x * 100 + 50;
            toY = pathEndCell.y * 100 + 50;
            finder->findPath(size, pathStartCell, pathEndCell, false, reached, false, passLow, 0, avoid);
            n = finder->getPathLength();
        }
    }
    if (n > 0) {
        outPoint = {finder->getPathX(0) * 100 + 50, finder->getPathY(0) * 100 + 50};
        // Straight runs are cut short only on a map without blocking cells.
        const bool skip = blockers.empty() && b->tileMap.avoidMarkCount() == 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t cx = finder->getPathX(i);
            const int32_t cy = finder->getPathY(i);
            // The finder lists the route from the destination back to the start. The start cell is
            // left out because the exact position is appended after the loop.
            if (i == n - 1 && cx == pathStartCell.x && cy == pathStartCell.y) {
                break;
            }
            // The end of the route keeps the exact requested point instead of the cell centre.
            if (i == 0 && cx == pathEndCell.x && cy == pathEndCell.y) {
                pathX.push_back(toX);
                pathY.push_back(toY);
            } else {
                pathX.push_back(cx * 100 + 50);
                pathY.push_back(cy * 100 + 50);
            }
            if (skip && i + 1 < n - 1) {
                const int32_t far = skipStraightRun(i, size, n - 1, *finder, movementRule);
                // The loop's own increment lands on far, so with i = 0 and far = 4 the points 1 to
                // 3 are dropped. The max keeps i from stepping back when no run was found.
                i = std::max(i, far - 1);
            }
        }
    } else if (pathStartCell.x == pathEndCell.x && pathStartCell.y == pathEndCell.y) {
        // Start and end share a sub-tile and there is no route, so the character moves straight to
        // the point.
        pathX.push_back(toX);
        pathY.push_back(toY);
    }
    pathX.push_back(x);
    pathY.push_back(y);
    return snapDestination(finder);
}

// Lays a path without asking the finder or testing for walls. A non-empty points list replaces toX
// and toY.
void CharacterObject::setWaypoints(int32_t toX, int32_t toY, int32_t speed, const std::vector<IntPoint>* points) {
    clearWaypoints();
    if (points != nullptr && !points->empty()) {
        // The lists run from the destination back to the character: the given route's last point first.
        for (auto p = points->rbegin(); p != points->rend(); ++p) {
            pathX.push_back(p->x);
            pathY.push_back(p->y);
        }
    } else {
        pathX.push_back(toX);
        pathY.push_back(toY);
    }
    pathX.push_back(x);
    pathY.push_back(y);
    pathLength = computePathLength();
    const Battle* b = battle();
    if (pathLength > 0 && b != nullptr) {
        startTick = b->tick;
        // Speed is in units per 20 ticks: 900 units at speed 300 take 60 ticks. The inner max
        // avoids division by zero, the outer one makes a move last at least a tick.
        arrivalTick = b->tick + std::max<int32_t>(1, static_cast<int32_t>(int64_t{pathLength} * 20 / std::max(1, speed)));
    }
}

CharacterObject* CharacterObject::farthestOwnObject() const {
    if (manager == nullptr) {
        return nullptr;
    }
    CharacterObject* best = nullptr;
    // Starting below zero lets an object at the same position count. The strict comparison further
    // down keeps the first of equally distant ones.
    int64_t bestDistance = -1;
    for (CharacterObject* other : manager->characters()) {
        if (other == this || !other->isAlive() || other->owner != owner) {
            continue;
        }
        const int64_t dx = int64_t{other->x} - x;
        const int64_t dy = int64_t{other->y} - y;
        const int64_t d = dx * dx + dy * dy;
        if (d > bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    return best;
}

// A positive amount pushes away from the origin, a negative one pulls toward it. The steps run in
// order: refusals, strength, target point, landing place, path, then speed and ticks.
void knockback(CharacterObject& c, int32_t originX, int32_t originY, int32_t amount, bool keepSpeed, bool overWalls,
               bool shortPush, bool forced, int32_t tag, bool halfSpeed, bool strong, bool override, int32_t unused,
               int32_t extraPercent) {
    (void)unused;
    Battle* b = c.battle();
    if (b == nullptr || c.row == nullptr || b->tileMap.width() == 0) {
        return;
    }
    // Each refusal has its own override: strong beats immunity, overWalls beats spawn protection,
    // and forced or override replaces a push still running. Nothing overrides being held.
    if ((c.knockbackImmune && !strong) || (c.spawnProtected && !overWalls) ||
        (c.knockedBack && !c.pushEnded && !forced && !override) || c.heldBy != nullptr) {
        return;
    }
    // A strong push leaves the character immune to later ones that are not strong.
    c.knockbackImmune = strong;
    const ObjectRow& row = *c.row;
    const bool exempt = row.exempt;
    const int32_t a = amount == 0 && exempt ? 10 : amount;
    bool movable = row.speed > 0 || exempt || shortPush || strong || row.kind == 7;
    if (row.kind == 6 || row.kind == 10) {
        return;
    }
    if ((isDashKindInSet(c) && !forced) || a == 0 || !movable) {
        return;
    }
    // Large characters take half of a push, 75 becoming 37, while pulls keep their full strength.
    const int32_t l = a >= 1 && row.radius >= 150 && !shortPush && !forced && !strong && !exempt ? a / 2 : a;
    TileMap& map = b->tileMap;
    const int32_t w = map.widthUnits();
    const int32_t h = map.heightUnits();
    // An origin on the character gives no direction, so one is drawn nearby. The four draws are
    // stored in a fixed order; reordering them would change the result for the same seed.
    if (originX == c.x && originY == c.y) {
        const int32_t k = b->nextInRange(10, 100);
        const int32_t m = b->nextInRange(10, 100);
        const int32_t sx = b->nextInRange(0, 2);
        const int32_t sy = b->nextInRange(0, 2);
        originX = std::clamp(c.x + (sx == 1 ? -k : k), 0, w - 1);
        originY = std::clamp(c.y + (sy == 1 ? -m : m), 0, h - 1);
    }
    // The push vector: 6 units per point of strength; a pull ends at the origin at the latest.
    int64_t vx = int64_t{c.x} - originX;
    int64_t vy = int64_t{c.y} - originY;
    const int64_t current = std::max<int64_t>(1, length64(vx, vy));
    int64_t want = 6 * std::llabs(int64_t{l});
    // For a character at (300, 400) and an origin at (0, 0), the distance is 500. Strength 50
    // wants 300 units and targets (480, 640); strength -100 wants 600, is capped at 500 and ends
    // on the origin.
    if (l < 1) {
        want = std::min(want, current);
    }
    vx = vx * want / current;
    vy = vy * want / current;
    const int32_t sign = l >= 1 ? 1 : -1;
    const int32_t targetX = static_cast<int32_t>(std::clamp<int64_t>(c.x + sign * vx, INT32_MIN / 2, INT32_MAX / 2));
    const int32_t targetY = static_cast<int32_t>(std::clamp<int64_t>(c.y + sign * vy, INT32_MIN / 2, INT32_MAX / 2));
    c.knockedBack = true;
    c.pushEnded = false;
    const int32_t size = c.sizeClass();
    const int32_t rule = row.movementRule;
    const bool passLow = rule != 0;
    IntPoint dest{c.x, c.y};
    // Here dest stays at the current position, so the character is marked as pushed without being
    // given a new place.
    if (exempt && row.exemptGround && !strong) {
        c.overWallsPush = overWalls;
    } else if (overWalls) {
        c.overWallsPush = true;
        // heldBy is already null after the checks above; this clears the carriedItem of live
        // characters that still point here.
        c.releaseHolders();
        IntPoint crossing;
        dest = borderHit(c.x, c.y, targetX, targetY, map, true, crossing) != 0 ? crossing : IntPoint{targetX, targetY};
        dest.x = std::clamp(dest.x, 0, w - 1);
        dest.y = std::clamp(dest.y, 0, h - 1);
        const int32_t gx = dest.x / 100;
        const int32_t gy = dest.y / 100;
        if (!map.isSubTileFree(size, gx, gy, passLow, false)) {
            const int32_t sx0 = c.x / 100;
            const int32_t sy0 = c.y / 100;
            const int64_t ddx = gx - sx0;
            const int64_t ddy = gy - sy0;
            // The radius is the distance travelled plus 2, so the searched square reaches back
            // past the start cell. From (10,10) to (13,14) it is 7.
            const int32_t s = static_cast<int32_t>(isqrt64(ddx * ddx + ddy * ddy)) + 2;
            const int32_t cols = w / 100;
            const int32_t rows = h / 100;
            int64_t best = INT64_MAX;
            int64_t bestStart = INT64_MAX;
            IntPoint found{-1, -1};
            for (int32_t cx = std::max(0, gx - s); cx <= std::min(cols - 1, gx + s); ++cx) {
                for (int32_t cy = std::max(0, gy - s); cy <= std::min(rows - 1, gy + s); ++cy) {
                    if (!map.isSubTileFree(size, cx, cy, passLow, false)) {
                        continue;
                    }
                    const int64_t d = int64_t{cx - gx} * (cx - gx) + int64_t{cy - gy} * (cy - gy);
                    const int64_t ds = int64_t{cx - sx0} * (cx - sx0) + int64_t{cy - sy0} * (cy - sy0);
                    // The free cell nearest the landing point wins, and among equals the one
                    // nearer the start. If none is free, the centre of the start cell is used.
                    if (d < best || (d == best && ds < bestStart)) {
                        best = d;
                        bestStart = ds;
                        found = {cx, cy};
                    }
                }
            }
            dest = found.x >= 0 ? IntPoint{found.x * 100 + 50, found.y * 100 + 50} : IntPoint{sx0 * 100 + 50, sy0 * 100 + 50};
        }
    } else {
        dest = {targetX, targetY};
        IntPoint stop;
        if (lineStopPoint(size, c.x, c.y, targetX, targetY, map, stop, rule, 0)) {
            // Short of the wall: 20 units back along the line, or R - 5 for a stop closer than that.
            const int64_t rx = int64_t{stop.x} - c.x;
            const int64_t ry = int64_t{stop.y} - c.y;
            const int64_t r = length64(rx, ry);
            // A wall stop 200 units away becomes 180, one 20 away becomes 5, and one 3 away
            // becomes 2. A stop at distance 0 is taken as it is, which avoids dividing by zero.
            const int64_t back = r > 20 ? 20 : std::max<int64_t>(1, r - 5);
            dest = stop;
            if (r > 0) {
                dest.x = static_cast<int32_t>(stop.x - rx * back / r);
                dest.y = static_cast<int32_t>(stop.y - ry * back / r);
            }
        }
        // Keeps the target more than one sub-tile from the map edge. The inner max keeps the
        // bounds in order on a tiny map, as std::clamp requires.
        dest.x = std::clamp(dest.x, 101, std::max(101, w - 102));
        dest.y = std::clamp(dest.y, 101, std::max(101, h - 102));
    }
    const int32_t t = b->tick;
    // Clears the old timing first, so a path of no length does not keep the ticks of an earlier
    // move.
    c.startTick = c.arrivalTick = -1;
    IntPoint first;
    c.setMovePath(dest.x, dest.y, first, map.pathFinder(), rule, false);
    // Speed is 12 per point for a push and 8 for a pull, positive in both cases. Only the first
    // matching case below adjusts it, so strong outranks halfSpeed, and halfSpeed outranks
    // shortPush. Strength 70 gives 840, or 360 as a short push of a character that is not exempt.
    int64_t s = l >= 0 ? int64_t{l} * 12 : int64_t{l} * -8;
    if (strong) {
        s *= 2;
    } else if (halfSpeed) {
        s = std::max<int64_t>(1, s / 2);
    } else if (exempt) {
        s = std::max<int64_t>(1, 6 * s / 14);
    } else if (shortPush) {
        s = std::max<int64_t>(1, s * (l > 500 ? 4 : 6) / 14);
    } else if (overWalls) {
        s = std::max<int64_t>(1, s / 2);
    }
    if (extraPercent != 0) {
        s = s * (int64_t{extraPercent} + 100) / 100;
    }
    s = std::clamp<int64_t>(s, INT32_MIN / 4, INT32_MAX / 4);
    c.pathLength = c.computePathLength();
    if (c.pathLength > 0) {
        c.startTick = t;
        // 420 units at speed 840 take 10 ticks. A zero speed falls back to the minimum, 20 ticks
        // for exempt rows and 1 for others.
        const int64_t ticks = std::max<int64_t>(exempt ? 20 : 1, s != 0 ? int64_t{c.pathLength} * 20 / s : 0);
        c.arrivalTick = static_cast<int32_t>(std::min<int64_t>(int64_t{t} + ticks, INT32_MAX));
    }
    if (exempt) {
        // From here on the changes affect only the stored dashSpeed; the arrival tick is already
        // fixed.
        s = s * 9 / 4;
    } else if (c.carriedItem != nullptr) {
        // Two draws nothing reads: the generator must advance as it does on every device.
        b->nextInRange(-100, 100);
        b->nextInRange(-100, 100);
    }
    if (shortPush) {
        s = std::max<int64_t>(1, s * 13 / 14);
    }
    // Without keepSpeed the stored speed is 0, yet the path and its ticks still stand.
    if (!keepSpeed) {
        s = 0;
    }
    c.dashSpeed = static_cast<int32_t>(s);
    c.movedFlag = true;
    c.pushTag = tag;
    c.pushedNormally = !(c.overWallsPush || exempt) && !c.pushEnded;
}

// Pushes along a direction by placing the origin 1000 units behind the character; a zero direction
// falls back to moveAngle. A negative amount pulls backwards, by at most about those 1000 units.
// With halfSpeed set, strength 70 on a character that is not exempt gives 840, halved to 420, then
// 390 after the short-push reduction.
void knockbackAlong(int32_t dx, int32_t dy, CharacterObject& character, int32_t amount, int32_t arc) {
    const int32_t a = dx != 0 || dy != 0 ? fixedAtan2(dx, dy) : character.moveAngle;
    const int32_t ox = character.x - fixedRotateSecond(1000, 0, a);
    const int32_t oy = character.y - fixedRotate(1000, 0, a);
    knockback(character, ox, oy, amount, true, true, true, false, 1, true, false, false, arc, 0);
}

} // namespace ql
