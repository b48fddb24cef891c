#pragma once

#include <array>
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
    enum class Shape { kStraight, kArc, kSector, kCurved };
    Shape shape = Shape::kStraight;
    int32_t rangeUnits = 0;     // reach in range units (100 logic units)
    int32_t bonus = 0;          // extra reach, logic units
    bool bounces = false;       // a straight shot goes on off the wall
    int32_t bounceRange = 0;    // extra length after a bounce
    bool passesWalls = false;
    bool twinShots = false;     // the bounce of twin shots is kept to [1, 600]
    int32_t gravity = 30;       // arc: the drop of the vertical speed per step
    int32_t throwSpeed = 0;     // arc: logic units per step x 20 (0: one step)
    int32_t side = 0;           // curved: 0 the centre, 1 and 2 the flanks turned by +/- spread / 2 degrees
    int32_t spread = 0;         // curved: the opening in degrees
    float shownFraction = 1.0f; // arc: the share of the flight shown (the rest is cut off)
    int32_t arcDistance = 0;    // arc: the distance its steps are counted over (0: from p0 to the end)
    bool flatArc = false;       // arc: a flat flight counts 18000 / throwSpeed steps whatever the distance
    bool shot = true;           // straight: a projectile (without one the line goes on off the wall)
    // Straight: which walls the line is tested against. A flying projectile passes over low obstacles,
    // anything else is stopped by them; wall mode 1 (AimRules::kWallModeSolidOnly) lets breakable walls be.
    int32_t wallMode = 0;
};

// The start height of an arc with n steps from height `from` to `to` under gravity g (integer arithmetic):
// 0 when n < 3 or g is 0.
int32_t arcStartSpeed(int32_t g, int32_t n, int32_t from, int32_t to);

// The most steps an arc is computed in.
inline constexpr int32_t kAimArcMostSteps = 20000;

// The path from start to end (points in logic units, heights in z); map may be null (no walls).
void buildAimPath(const AimPathRules& rules, const AimPathPoint& start, const AimPathPoint& end, const TileMap* map,
                  std::vector<AimPathPoint>& out);

// A strip shows a path of two points or more whose ends lie more than 50 units apart.
bool aimStripVisible(const std::vector<AimPathPoint>& path);

// A colour transform of an aim indicator: add terms and multipliers (red, green, blue, 0..255) and alpha.
struct AimTint {
    int32_t add[3] = {0, 0, 0};
    int32_t multiply[3] = {255, 255, 255};
    float alpha = 1.0f;
};

// One of the three path strips: its points (logic units), width (logic units) and whether it shows.
struct AimStrip {
    std::vector<AimPathPoint> points;
    float width = 50.0f;
    bool visible = false;
};

// The aim sector as the indicators set it: inner radius and radius (world-layer units), its flag, rotation
// (radians), opening and detail value.
struct AimSectorShape {
    float innerRadius = 24.0f;
    float radius = 0.0f;
    int32_t flag = 1;
    float rotation = 0.0f;
    float opening = 0.0f;
    int32_t detail = 32;
};

} // namespace ql
