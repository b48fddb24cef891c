#include "battle_view/view/AimIndicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../battle/BattleTestSupport.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

namespace ql::test {
namespace {

// A 10 x 10 tile arena with a wall down column 5 (x 1500 .. 1800) except the bottom row.
struct WallColumnArena {
    WallColumnArena() {
        std::string layout;
        for (int row = 0; row < 10; ++row) {
            layout += row < 9 ? ".....#....\n" : "..........\n";
        }
        EXPECT_TRUE(map.load(kinds, layout, {}, 0));
    }
    TileKindSet kinds = testKinds(); // '#' a wall
    TileMap map;
};

TEST(AimIndicatorsTest, StraightPathsStopAtWallsOrBounceOffThem) {
    WallColumnArena arena;
    struct Case {
        const char* name;
        AimPathRules rules;
        AimPathPoint end;
        size_t points;
        float lastX, lastY; // of the final point (walls are met up to 100 units before their face)
        float tolerance;
    };
    const Case cases[] = {
        {"in the open the path runs its whole reach", {.rangeUnits = 10}, {600.0f, 2700.0f, 0.0f}, 2, 600.0f, 2500.0f, 0.5f},
        {"a wall ends the path", {.rangeUnits = 20}, {2600.0f, 1500.0f, 0.0f}, 2, 1450.0f, 1500.0f, 50.0f},
        {"a wall-passing shot goes through", {.rangeUnits = 20, .passesWalls = true}, {2600.0f, 1500.0f, 0.0f}, 2,
         2600.0f, 1500.0f, 0.5f},
        {"a bouncing shot comes back off the wall's side (x turned)", {.rangeUnits = 20, .bounces = true},
         {2600.0f, 1500.0f, 0.0f}, 4, 210.0f, 1500.0f, 20.0f}, // 2000 less the way to the wall, back
        {"twin shots bounce at most 600 units", {.rangeUnits = 20, .bounces = true, .twinShots = true},
         {2600.0f, 1500.0f, 0.0f}, 4, 805.0f, 1500.0f, 20.0f},
        {"a line without a shot goes on off the wall, a bounce range aside",
         {.rangeUnits = 20, .bounceRange = 300, .shot = false}, {2600.0f, 1500.0f, 0.0f}, 4, 210.0f, 1500.0f, 20.0f},
    };
    for (const Case& c : cases) {
        std::vector<AimPathPoint> path;
        buildAimPath(c.rules, {600.0f, 1500.0f, 0.0f}, c.end, &arena.map, path);
        ASSERT_EQ(path.size(), c.points) << c.name;
        EXPECT_NEAR(path.front().x, c.end.x == 600.0f ? 600.0f : 750.0f, 0.5f) << c.name; // 150 units out
        EXPECT_NEAR(path.back().x, c.lastX, c.tolerance) << c.name;
        EXPECT_NEAR(path.back().y, c.lastY, 0.5f) << c.name;
    }
    // Without a map nothing stops it; a point that is no number gives no path.
    std::vector<AimPathPoint> path;
    buildAimPath({.rangeUnits = 20}, {600.0f, 1500.0f, 0.0f}, {2600.0f, 1500.0f, 0.0f}, nullptr, path);
    EXPECT_NEAR(path.back().x, 2600.0f, 0.5f);
    buildAimPath({}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, nullptr, path);
    EXPECT_TRUE(path.empty());
}

// The wall test of a straight path: a flying shot passes low obstacles (water) and is stopped by breakable
// walls (crates) unless its wall mode lets only solid walls stop it; a line without a shot is stopped by the
// water as well; the map's border stops what goes on. Across water (column 2), a crate (column 5) and a wall
// (column 8).
TEST(AimIndicatorsTest, TheWallTestKnowsWhetherAShotFliesAndItsWallMode) {
    std::string layout;
    for (int row = 0; row < 10; ++row) layout += "..w..x..#.\n";
    const TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, layout, {}, 0));
    struct Case {
        const char* name;
        AimPathRules rules;
        size_t points;
        float hitX;  // where the line meets the first wall (the path's end without a bounce)
        float lastX; // the end of the path
    };
    // Faces met going east: the water's at 505, the crate's at 1405, the wall's at 2305; the border at 96
    // going west.
    const Case cases[] = {
        {"a flying shot passes the water, the crate stops it", {.rangeUnits = 30}, 2, 1405.0f, 1405.0f},
        {"wall mode 1 passes the crate too", {.rangeUnits = 30, .wallMode = 1}, 2, 2305.0f, 2305.0f},
        {"a line without a shot stops at the water and goes on off it", {.rangeUnits = 30, .shot = false}, 4, 505.0f,
         96.0f},
        {"a bounce in wall mode 1 comes back past the crate", {.rangeUnits = 30, .bounces = true, .bounceRange = 300,
                                                              .wallMode = 1},
         4, 2305.0f, 1160.0f},
        {"a bounce in wall mode 0 comes back off the crate, over the water to the border",
         {.rangeUnits = 30, .bounces = true, .bounceRange = 300}, 4, 1405.0f, 96.0f},
    };
    for (const Case& c : cases) {
        std::vector<AimPathPoint> path;
        buildAimPath(c.rules, {150.0f, 1500.0f, 0.0f}, {2900.0f, 1500.0f, 0.0f}, &map, path);
        ASSERT_EQ(path.size(), c.points) << c.name;
        EXPECT_NEAR(path[c.points == 4 ? 2 : 1].x, c.hitX, 15.0f) << c.name;
        EXPECT_NEAR(path.back().x, c.lastX, 20.0f) << c.name;
        EXPECT_NEAR(path.back().y, 1500.0f, 0.5f) << c.name;
    }
}

TEST(AimIndicatorsTest, ArcsRiseAndFallInAtMostAboutThirtyTwoPoints) {
    struct Case {
        int32_t throwSpeed;
        size_t points;
    };
    // 1850 units from the path's start: n = 1850 x 20 / speed steps.
    const Case cases[] = {{1000, 38}, {100, 35}, {0, 2}};
    for (const Case& c : cases) {
        std::vector<AimPathPoint> path;
        buildAimPath({.shape = AimPathRules::Shape::kArc, .throwSpeed = c.throwSpeed}, {0.0f, 1000.0f, 0.0f},
                     {2000.0f, 1000.0f, 0.0f}, nullptr, path);
        ASSERT_EQ(path.size(), c.points) << c.throwSpeed;
        EXPECT_FLOAT_EQ(path.front().x, 150.0f);
        EXPECT_FLOAT_EQ(path.back().x, 2000.0f);
        if (c.points > 2) {
            const AimPathPoint& middle = path[path.size() / 2];
            EXPECT_GT(middle.z, path.front().z) << c.throwSpeed;
            EXPECT_GT(middle.z, path.back().z) << c.throwSpeed;
        }
    }
    // A fixed distance or a flat flight counts the steps instead of the path's own 1850 units.
    struct Counted {
        int32_t arcDistance;
        bool flat;
        int32_t throwSpeed;
        size_t points;
    };
    const Counted counted[] = {{2300, false, 1000, 47}, {4000, false, 1000, 41}, {0, true, 1000, 19},
                               {0, true, 20000, 2}, {2300, false, 0, 2}};
    for (const Counted& c : counted) {
        std::vector<AimPathPoint> path;
        buildAimPath({.shape = AimPathRules::Shape::kArc, .throwSpeed = c.throwSpeed, .arcDistance = c.arcDistance,
                      .flatArc = c.flat},
                     {0.0f, 1000.0f, 0.0f}, {2000.0f, 1000.0f, 0.0f}, nullptr, path);
        ASSERT_EQ(path.size(), c.points) << c.arcDistance << " " << c.flat << " " << c.throwSpeed;
        EXPECT_FLOAT_EQ(path.back().x, 2000.0f);
    }
    // A throw speed of 1 over the longest reach and the heaviest gravity: the steps stop at their bound and
    // the heights stay finite; the arc still ends at its end point.
    std::vector<AimPathPoint> slow;
    buildAimPath({.shape = AimPathRules::Shape::kArc, .gravity = 2000000000, .throwSpeed = 1}, {0.0f, 0.0f, 0.0f},
                 {1.0e9f, 0.0f, 0.0f}, nullptr, slow);
    ASSERT_GE(slow.size(), 2u);
    ASSERT_LE(slow.size(), 40u);
    EXPECT_FLOAT_EQ(slow.back().x, 1.0e9f);
    for (const AimPathPoint& p : slow) EXPECT_TRUE(std::isfinite(p.z));
    struct Speed {
        int32_t g, n, from, to, expected;
    };
    const Speed speeds[] = {{30, 2, 0, 0, 0}, {0, 10, 0, 50, 0}, {30, 11, 0, 0, 150}, {30, 11, 100, 0, 140}};
    for (const Speed& s : speeds) {
        EXPECT_EQ(arcStartSpeed(s.g, s.n, s.from, s.to), s.expected) << s.g << " " << s.n;
    }
}

TEST(AimIndicatorsTest, SectorsAndShortPathsHideTheStrip) {
    std::vector<AimPathPoint> path;
    buildAimPath({.shape = AimPathRules::Shape::kSector}, {600.0f, 600.0f, 0.0f}, {1600.0f, 600.0f, 0.0f}, nullptr,
                 path);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_FALSE(aimStripVisible(path));
    EXPECT_FALSE(aimStripVisible({{0.0f, 0.0f, 0.0f}, {30.0f, 40.0f, 0.0f}})); // exactly 50 apart
    EXPECT_TRUE(aimStripVisible({{0.0f, 0.0f, 0.0f}, {30.0f, 41.0f, 0.0f}}));
    EXPECT_FALSE(aimStripVisible({{0.0f, 0.0f, 0.0f}}));
}

} // namespace
} // namespace ql::test
