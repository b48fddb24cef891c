/*
 * Turns an aim, given as rules, a start and an end, into the list of points its indicator is drawn
 * through. buildAimPath works out the direction, then takes one of four branches: sector, straight
 * line, curve or thrown arc. The straight and curved branches shorten or bend their legs where
 * aimPathWallHit reports a wall, while the arc ignores the map and steps a height that begins with
 * arcStartSpeed. aimStripVisible judges a finished path by its two ends alone.
 */
#include "battle_view/view/AimIndicators.h"

#include <algorithm>
#include <cmath>

#include "battle/TileMap.h"
#include "core/MulDiv.h"

namespace ql {

namespace {

// The first wall on the segment or the map's border, whichever is nearer (clamped onto the map), and the
// side it was met on (0: none). `flies`: a projectile flies the segment (low obstacles do not stop it);
// `solidOnly`: only solid walls stop it.
int32_t aimPathWallHit(const TileMap* map, float x0, float y0, float x1, float y1, AimPathPoint& hit, bool flies = true,
                       bool solidOnly = false) {
    // Without a usable map nothing blocks the aim. On every 0 answer `hit` stays unwritten, so
    // callers must test the side before reading it.
    if (map == nullptr || map->width() <= 0) {
        return 0;
    }
    // Converting a float outside the int32_t range is undefined, so the value is clamped first.
    const auto whole = [](float v) { return static_cast<int32_t>(std::clamp(v, -1.0e8f, 1.0e8f)); };
    IntPoint out{-1, -1};
    const int32_t side = findNearestObstacleHit(whole(x0), whole(y0), whole(x1), whole(y1), *map, out, !flies, false,
                                                solidOnly, false);
    if (side == 0) {
        return 0;
    }
    // The inner max keeps the upper bound from dropping below 1 on a tiny map, which std::clamp
    // does not allow. A width of 3000 units gives 1 to 2998.
    hit.x = static_cast<float>(std::clamp(out.x, 1, std::max(1, map->widthUnits() - 2)));
    hit.y = static_cast<float>(std::clamp(out.y, 1, std::max(1, map->heightUnits() - 2)));
    return side;
}

} // namespace

// `n` counts points, so the flight has n - 1 steps. With g = 5, n = 4 and a rise of 30, the speed
// is 30 / 3 + (15 + 1) / 2 = 18. The product is 64-bit because g times a long flight can exceed 32
// bits.
int32_t arcStartSpeed(int32_t g, int32_t n, int32_t from, int32_t to) {
    if (n < 3 || g == 0) {
        return 0;
    }
    return (to - from) / (n - 1) + static_cast<int32_t>((int64_t{g} * (n - 1) + 1) / 2);
}

void buildAimPath(const AimPathRules& rules, const AimPathPoint& start, const AimPathPoint& end, const TileMap* map,
                  std::vector<AimPathPoint>& out) {
    // Cleared before the check, so a non-finite aim leaves an empty path instead of the previous
    // one.
    out.clear();
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y)) {
        return;
    }
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    // Height counts in the length, so ux and uy are shorter than a unit vector on sloping aims:
    // for (300, 0, 400) ux is 0.6 and p0 lies 90 units ahead, not 150.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero-length aim keeps a zero direction.
    const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : 0.0f;
    const AimPathPoint p0{start.x + 150.0f * ux, start.y + 150.0f * uy, start.z};
    // The two points are equal, so aimStripVisible answers false for a sector.
    if (rules.shape == AimPathRules::Shape::kSector) {
        out.push_back({});
        out.push_back({});
        return;
    }
    if (rules.shape == AimPathRules::Shape::kStraight) {
        // The aim gives only the direction here; the distance comes from the rules. A bonus of 50
        // and a range of 7 reach 750.
        const float reach = static_cast<float>(rules.bonus) + static_cast<float>(rules.rangeUnits) * 100.0f;
        const AimPathPoint q{start.x + reach * ux, start.y + reach * uy, end.z};
        out.push_back(p0);
        AimPathPoint h;
        const bool solidOnly = rules.wallMode == 1;
        // Tested from `start`, not p0, so a wall inside the first 150 units still counts.
        const int32_t side = rules.passesWalls ? 0 : aimPathWallHit(map, start.x, start.y, q.x, q.y, h, rules.shot, solidOnly);
        if (side == 0) {
            out.push_back(q);
            return;
        }
        h.z = end.z;
        if (!rules.bounces && rules.shot) {
            out.push_back(h);
            return;
        }
        // With a reach of 1000 and a wall 640.7 away, 360 remain. A spent reach ends at the wall
        // before bounceRange is added.
        float remaining = reach - std::trunc(std::hypot(h.x - start.x, h.y - start.y));
        if (remaining <= 0.0f) {
            out.push_back(h);
            return;
        }
        if (rules.bounces) {
            remaining += static_cast<float>(rules.bounceRange);
        }
        if (rules.twinShots) {
            remaining = std::clamp(remaining, 1.0f, 600.0f);
        }
        // Off the wall: the rest of the line mirrored on the side it met.
        float bx = q.x - h.x, by = q.y - h.y;
        if (side == 1 || side == 4) {
            by = -by;
        } else {
            bx = -bx;
        }
        const float bl = std::hypot(bx, by);
        if (bl > 0.0f) {
            bx /= bl;
            by /= bl;
        }
        // The second leg is tested from 10 units before the wall, as a test from h would begin on
        // the wall just met. A second hit cuts the leg without another bounce.
        const AimPathPoint back{h.x - 10.0f * ux, h.y - 10.0f * uy, end.z};
        AimPathPoint b{h.x + remaining * bx, h.y + remaining * by, end.z};
        AimPathPoint second;
        if (aimPathWallHit(map, back.x, back.y, b.x, b.y, second, rules.shot, solidOnly) != 0) {
            b = {second.x, second.y, end.z};
        }
        out.push_back(back);
        out.push_back(h);
        out.push_back(b);
        return;
    }
    if (rules.shape == AimPathRules::Shape::kCurved) {
        // M: the aimed distance within the reach; e the end on the ground along u.
        const float reach = static_cast<float>(rules.bonus) + static_cast<float>(rules.rangeUnits) * 100.0f;
        const float m = std::min(std::hypot(dx, dy), reach);
        const float gl = std::hypot(dx, dy);
        const float gx = gl > 0.0f ? dx / gl : 0.0f, gy = gl > 0.0f ? dy / gl : 0.0f;
        AimPathPoint e{start.x + m * gx, start.y + m * gy, end.z};
        out.push_back(p0);
        AimPathPoint h;
        // Shortens a leg to `limit`, measured from `from`; a leg already shorter, such as one cut
        // by a wall, is kept. A negative limit collapses the leg onto `from`.
        const auto pullBack = [](AimPathPoint& p, const AimPathPoint& from, float limit) {
            const float ex = p.x - from.x, ey = p.y - from.y, el = std::hypot(ex, ey);
            if (el > limit && el > 0.0f) {
                const float keep = std::max(limit, 0.0f);
                p.x = from.x + ex / el * keep;
                p.y = from.y + ey / el * keep;
            }
        };
        if (rules.side == 0) {
            if (!rules.passesWalls && aimPathWallHit(map, start.x, start.y, e.x, e.y, h) != 0) {
                e.x = h.x;
                e.y = h.y;
            }
            pullBack(e, start, m - 198.00002f);
            out.push_back(e);
            return;
        }
        const float a = static_cast<float>(rules.spread) / 2.0f * 3.14159265f / 180.0f * (rules.side == 1 ? 1.0f : -1.0f);
        const float rx = gx * std::cos(a) - gy * std::sin(a), ry = gx * std::sin(a) + gy * std::cos(a);
        // The floor keeps the division below finite when half the spread nears 90 degrees.
        const float cosA = std::max(std::fabs(std::cos(a)), 0.01f);
        // Puts the corner above the middle of the aim, making both legs equally long: m = 1000 and
        // a spread of 60 give about 577 each.
        const float bend = m / 2.0f / cosA;
        const AimPathPoint c{start.x + rx * bend, start.y + ry * bend, end.z};
        if (!rules.passesWalls && aimPathWallHit(map, start.x, start.y, c.x, c.y, h) != 0) {
            out.push_back({h.x, h.y, end.z});
            return;
        }
        out.push_back({c.x - 20.0f * rx, c.y - 20.0f * ry, end.z});
        out.push_back(c);
        if (!rules.passesWalls && aimPathWallHit(map, c.x, c.y, e.x, e.y, h) != 0) {
            e.x = h.x;
            e.y = h.y;
        }
        pullBack(e, c, bend - 198.00002f);
        out.push_back(e);
        return;
    }
    // The arc: heights step by step under gravity, at most about 32 points shown.
    const float ground = std::trunc(std::hypot(end.x - p0.x, end.y - p0.y));
    const int32_t distance = rules.arcDistance > 0 ? rules.arcDistance : static_cast<int32_t>(std::min(ground, 1.0e8f));
    // Distance 900 gives a span of 18000, and a throwSpeed of 600 then makes 30 steps. arcDistance
    // changes only this step count; the points still run to `end`.
    const int64_t span = rules.flatArc ? int64_t{18000} : int64_t{distance} * 20;
    // A row's tiny throw speed would make the steps countless: they stop at kAimArcMostSteps, a flight
    // far longer than any arena's.
    const int32_t n = rules.throwSpeed > 0
                          ? static_cast<int32_t>(std::clamp<int64_t>(span / rules.throwSpeed, 1, kAimArcMostSteps))
                          : 1;
    const int32_t g = rules.gravity;
    // arcStartSpeed takes points, hence n + 1. A single step gets speed 0 and keeps the starting
    // height.
    int64_t v = arcStartSpeed(g, n + 1, static_cast<int32_t>(p0.z), static_cast<int32_t>(end.z));
    int64_t z = static_cast<int64_t>(p0.z);
    out.push_back(p0);
    // 100 steps show every third one plus the last, 34 points after p0.
    const int32_t step = std::max(1, n / 32);
    for (int32_t i = 1; i <= n; ++i) {
        z += v;
        v -= g;
        if (i % step == 0 || i == n) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const AimPathPoint due{p0.x + (end.x - p0.x) * t, p0.y + (end.y - p0.y) * t, static_cast<float>(z)};
            const float before = static_cast<float>(i - 1) / static_cast<float>(n);
            if (rules.shownFraction < t) {
                // Cut off at the shown share of the flight, between the last point and the due one.
                const float k = std::clamp((rules.shownFraction - before) / (t - before), 0.0f, 1.0f);
                // `last` refers into `out`, so it must not be read after push_back, which may
                // reallocate.
                const AimPathPoint& last = out.back();
                out.push_back({last.x + (due.x - last.x) * k, last.y + (due.y - last.y) * k,
                               last.z + (due.z - last.z) * k});
                return;
            }
            out.push_back(due);
        }
    }
}

bool aimStripVisible(const std::vector<AimPathPoint>& path) {
    if (path.size() < 2) {
        return false;
    }
    const float dx = path.back().x - path.front().x, dy = path.back().y - path.front().y;
    // Compares squares, so ends must be more than 50 units apart on the ground: (30, 40) gives
    // exactly 2500 and stays hidden.
    return dx * dx + dy * dy > 2500.0f;
}

} // namespace ql
