#pragma once

#include <cstdint>
#include <vector>

// The aim path of an attack as the player aims it, in logic units with a height: a straight line that
// stops at the first wall (a bouncing shot goes on off the wall for what is left of its reach), an arc for
// a thrown attack, or no path (the attack is shown as a sector). The path starts 150 units out from the
// shooter. Main thread only.

namespace ql {

class TileMap;

struct AimPathPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// What the path needs of the attack.
struct AimPathRules {
    enum class Shape { kStraight, kArc, kSector };
    Shape shape = Shape::kStraight;
    int32_t rangeUnits = 0;     // reach in range units (100 logic units)
    int32_t bonus = 0;          // extra reach, logic units
    bool bounces = false;       // a straight shot goes on off the wall
    int32_t bounceRange = 0;    // extra length after a bounce
    bool passesWalls = false;
    bool twinShots = false;     // the bounce of twin shots is kept to [1, 600]
    int32_t gravity = 30;       // arc: the drop of the vertical speed per step
    int32_t throwSpeed = 0;     // arc: logic units per step x 20 (0: one step)
};

// The start height of an arc with n steps from height `from` to `to` under gravity g (integer arithmetic):
// 0 when n < 3 or g is 0.
int32_t arcStartSpeed(int32_t g, int32_t n, int32_t from, int32_t to);

// The path from start to end (points in logic units, heights in z); map may be null (no walls).
void buildAimPath(const AimPathRules& rules, const AimPathPoint& start, const AimPathPoint& end, const TileMap* map,
                  std::vector<AimPathPoint>& out);

// A strip shows a path of two points or more whose ends lie more than 50 units apart.
bool aimStripVisible(const std::vector<AimPathPoint>& path);

} // namespace ql
