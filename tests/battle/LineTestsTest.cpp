#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTestSupport.h"
#include "battle/BattleGeometry.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"

namespace ql::test {
namespace {

TEST(SegmentGeometry, IntersectionsOfSegments) {
    struct Case {
        int32_t p[8];
        bool hit;
        int32_t x, y;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {{0, 0, 10, 0, 5, -5, 5, 5}, true, 5, 0},
        {{0, 0, 10, 0, 0, 1, 10, 1}, false, 0, 0},  // parallel
        {{0, 0, 4, 0, 5, -5, 5, 5}, false, 0, 0},   // ends short
        {{0, 0, 10, 0, 10, 0, 10, 5}, true, 10, 0}, // touching an end counts
        {{0, 0, 3, 7, 0, 2, 3, 2}, true, 0, 2},     // 6/7 of x truncated: 0.857 -> 0
        // In single precision: the exact points lie a hair below 4335 and 3179.
        {{4653, 3841, 7848, 4490, 5434, 6390, 7432, 3903}, true, 7084, 4335},
        {{5895, 8274, 2682, 7489, 3358, 8052, 2754, 6562}, true, 3179, 7610},
    };
    for (const Case& c : cases) {
        IntPoint out{-9, -9};
        EXPECT_EQ(segmentIntersection(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], out), c.hit)
            << c.p[0] << "," << c.p[1] << "->" << c.p[2] << "," << c.p[3];
        if (c.hit) {
            EXPECT_EQ(out.x, c.x);
            EXPECT_EQ(out.y, c.y);
        }
    }
}

TEST(SegmentGeometry, ASegmentEntersACircleAtItsNearerCrossing) {
    struct Case {
        int32_t x0, y0, x1, y1, cx, cy, r;
        bool hit;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, 1000, 0, 500, 0, 100, true, 400, 0},     // straight through: the entry point
        {0, 0, 1000, 0, 500, 300, 100, false, 0, 0},   // passes beside
        {0, 0, 1000, 0, 1500, 0, 100, false, 0, 0},    // the circle lies beyond the end
        {450, 0, 1000, 0, 500, 0, 100, true, 600, 0},  // starts inside: leaves at the far crossing
        {480, 0, 520, 0, 500, 0, 100, false, 0, 0},    // wholly inside: neither crossing on the segment
        {0, 0, 0, 0, 0, 0, 100, false, 0, 0},          // no segment
        {0, 1000, 0, 0, 0, 500, 100, true, 0, 600},    // the other direction
        {-100000, 0, 100000, 0, 0, 0, 5000, true, -5000, 0}, // a long step across the map
    };
    for (const Case& c : cases) {
        IntPoint out{-7, -7};
        EXPECT_EQ(segmentCircleHit(c.x0, c.y0, c.x1, c.y1, c.cx, c.cy, c.r, out), c.hit) << c.x0 << "," << c.y0;
        if (c.hit) {
            EXPECT_NEAR(out.x, c.x, 1);
            EXPECT_NEAR(out.y, c.y, 1);
        } else {
            EXPECT_EQ(out.x, -7); // untouched
        }
    }
}

TEST(SegmentGeometry, TheNearestSideOfARectangleIsMetFirst) {
    struct Case {
        int32_t x0, y0, x1, y1;
        int32_t side, x, y;
    };
    // Rectangle [100, 200] x [100, 200]; 1 top (y = 100), 2 right, 3 left, 4 bottom.
    const Case cases[] = {
        {150, 0, 150, 300, 1, 150, 100},
        {150, 300, 150, 0, 4, 150, 200},
        {0, 150, 300, 150, 3, 100, 150},
        {300, 150, 0, 150, 2, 200, 150},
        {0, 0, 50, 50, 0, -1, -1},
        // Only the top side must lie within 999,999,999 (squared distance): a far left side counts, and a
        // far top side gives way to the bottom.
        {-40000, 150, 300, 150, 3, 100, 150},
        {150, -40000, 150, 300, 4, 150, 200},
    };
    for (const Case& c : cases) {
        IntPoint out;
        EXPECT_EQ(segmentRectangleSide(c.x0, c.y0, c.x1, c.y1, 100, 100, 200, 200, out), c.side) << c.x0 << "," << c.y0;
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
    }
}

// The segment's height at each end of the box's span comes from a double-precision slope and offset,
// truncated: a value a hair below a whole number falls to the number below, which decides hits that
// graze a box's top or bottom edge.
TEST(SegmentGeometry, ASegmentMeetsABoxByItsTruncatedDoubleSlope) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1, left, top, right, bottom;
        bool hit;
    };
    const Case cases[] = {
        {"through the middle", 0, 0, 300, 300, 100, 100, 200, 200, true},
        {"passes above", 0, 0, 300, 50, 100, 100, 200, 200, false},
        {"vertical inside the span", 150, 0, 150, 300, 100, 100, 200, 200, true},
        {"vertical left of the span", 50, 0, 50, 300, 100, 100, 200, 200, false},
        {"right of the span", 250, 0, 400, 300, 100, 100, 200, 200, false},
        {"2749.9999999999995 stays above the top", 1973, 1165, 1196, 2750, 950, 2750, 1250, 3050, false},
        {"2698.99... stays above the top", 963, 1125, 1056, 2699, 899, 2699, 1201, 3001, false},
        {"1501.99... reaches the bottom", 1126, 3172, 2255, 1502, 2099, 1199, 2401, 1501, true},
        {"a near-vertical line far out of range", 0, INT32_MIN, 1, INT32_MAX, 0, 0, 1, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentHitsBox(c.x0, c.y0, c.x1, c.y1, c.left, c.top, c.right, c.bottom), c.hit);
    }
}

TEST(SegmentGeometry, VectorsAndRectangles) {
    IntVector3 zero;
    EXPECT_EQ(zero.setLength(50), 0);
    EXPECT_EQ(zero.x, 0);
    IntVector3 v{30, 40, 0};
    EXPECT_EQ(v.setLength(10), 50);
    EXPECT_EQ(v.x, 6);
    EXPECT_EQ(v.y, 8);
    IntVector3 far{50000, 0, 0};
    EXPECT_EQ(far.length(), 65535); // the core isqrt of the saturated square 2,147,483,647
    v.divide(0);
    EXPECT_EQ(v.x, 0);
    const IntRect r{0, 0, 10, 5};
    EXPECT_TRUE(r.contains(0, 4));
    EXPECT_FALSE(r.contains(10, 0));
    EXPECT_TRUE(r.containsRect({1, 1, 10, 5}));
    EXPECT_EQ(approxLength(-100, 50), 120);
}

class LineTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    TileMap map;
    void SetUp() override {
        // Walls at (2, 1) and (3, 1) side by side; a bush field at row 4.
        ASSERT_TRUE(map.load(kinds, "......\n..##..\n......\n......\n.bbbbb\n......\n", {}, 0));
    }
};

TEST_F(LineTest, LinesStopAtWallsAndAtTheMapEdge) {
    struct Case {
        int32_t x0, y0, x1, y1;
        bool clear;
    };
    const Case cases[] = {
        {150, 150, 1650, 150, true},   // row 0 is open
        {750, 0, 750, 800, false},     // through the wall at (2, 1)
        {900, 0, 900, 800, false},     // exactly between two walls: the boxes overlap
        {-300, 150, 150, 150, false},  // starts off the map
        {-299, 150, 150, 150, true},   // still column 0
        {150, 150, 150, 1700, true},   // vertical, column 0 is open
        {450, 450, 1350, 450, false},  // along row 1 through both walls
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.isLineClear(c.x0, c.y0, c.x1, c.y1), c.clear) << c.x0 << "," << c.y0 << "->" << c.x1 << "," << c.y1;
    }
    IntPoint hit;
    EXPECT_EQ(map.findNearestLineHit(750, 0, 750, 800, hit, false, true, false, false), 1);
    EXPECT_EQ(hit.y, 300); // the open cell above does not extend the box
}

TEST_F(LineTest, HidingCellsAreSeenOnlyFromNearby) {
    // From cell (1, 4) to points on bush cells of row 4 and beyond.
    struct Case {
        int dc, dr;
        bool diamond, circle;
    };
    const Case cases[] = {{1, 0, true, true}, {2, 0, true, true}, {3, 0, false, false}};
    for (const Case& c : cases) {
        const int32_t ax = 150 + 300 * 1;
        const int32_t ay = 150 + 300 * 4;
        const int32_t bx = ax + 300 * c.dc;
        const int32_t by = ay + 300 * c.dr;
        EXPECT_EQ(map.isSeenAcrossHides(ax, ay, bx, by, 2, false), c.diamond) << c.dc;
        EXPECT_EQ(map.isSeenAcrossHides(ax, ay, bx, by, 2, true), c.circle) << c.dc;
    }
    // A point that is not on a hiding cell is always seen.
    EXPECT_TRUE(map.isSeenAcrossHides(0, 0, 1650, 1650, 0, false));
}

TEST(PathFinderTest, LineWalksAndPathsAroundWalls) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, ".....\n..#..\n..#..\n..#..\n.....\n", {}, 0));
    PathFinder& finder = *map.pathFinder();
    // (0, 0) to (3, 1) visits 5 sub-tiles, (3, 1) last.
    IntPoint blocked;
    EXPECT_FALSE(finder.firstBlockedOnLine(0, 0, 0, 3, 1, 0, false, false, blocked));
    EXPECT_EQ(finder.lineSteps(), 5);
    // Start equals goal: the two-point path.
    IntPoint out;
    finder.findPath(0, {1, 1}, {1, 1}, false, out, false, false, 0, nullptr);
    EXPECT_EQ(finder.getPathLength(), 2);
    EXPECT_EQ(out.x, 1);
    // Around the wall column (sub-tiles 6..8 of rows 3..11) from left to right.
    finder.findPath(1, {3, 7}, {11, 7}, false, out, false, false, 0, nullptr);
    ASSERT_GT(finder.getPathLength(), 2);
    EXPECT_EQ(finder.getPathX(0), 11);
    EXPECT_EQ(finder.getPathX(finder.getPathLength() - 1), 3);
    for (int i = 0; i < finder.getPathLength(); ++i) {
        EXPECT_TRUE(map.isSubTileFree(1, finder.getPathX(i), finder.getPathY(i), false, false)) << i;
    }
    // A goal inside the wall: moved to the nearest free sub-tile, or refused without moveGoal.
    finder.findPath(0, {1, 7}, {7, 7}, true, out, false, false, 0, nullptr);
    EXPECT_GE(out.x, 0);
    EXPECT_TRUE(map.isSubTileFree(0, out.x, out.y, false, false));
    finder.findPath(0, {1, 7}, {7, 7}, false, out, false, false, 0, nullptr);
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(finder.getPathLength(), 0);
}

TEST(PathFinderTest, NoDiagonalStepBetweenWallsThatTouchAtACorner) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "....\n.#..\n..#.\n....\n", {}, 0));
    PathFinder& finder = *map.pathFinder();
    IntPoint out;
    // From the open corner sub-tile of (2, 1) to that of (1, 2) for the small class.
    finder.findPath(0, {6, 5}, {5, 6}, false, out, true, false, 0, nullptr);
    ASSERT_GE(finder.getPathLength(), 2);
    for (int i = 1; i < finder.getPathLength(); ++i) {
        const int dx = std::abs(finder.getPathX(i) - finder.getPathX(i - 1));
        const int dy = std::abs(finder.getPathY(i) - finder.getPathY(i - 1));
        EXPECT_FALSE(dx == 1 && dy == 1 && !map.isSubTileFree(0, finder.getPathX(i), finder.getPathY(i - 1), false, false) &&
                     !map.isSubTileFree(0, finder.getPathX(i - 1), finder.getPathY(i), false, false));
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(PathFinderTest, TeleportersShortenPathsAndAvoidedSubTilesCostExtra) {
    TileKindSet kinds = testKinds();
    TileMap map;
    // Two rooms joined only by the teleporter pair 'c'.
    ASSERT_TRUE(map.load(kinds, "c..#...\n...#...\n...#..c\n", {}, 0));
    PathFinder& finder = *map.pathFinder();
    IntPoint out;
    finder.findPath(0, {4, 4}, {16, 4}, false, out, false, false, 0, nullptr);
    EXPECT_EQ(out.x, -1); // without teleporters there is no way through the wall
    finder.findPath(0, {4, 4}, {16, 4}, false, out, false, false, 0x100, nullptr);
    ASSERT_EQ(out.x, 16);
    bool jumped = false;
    for (int i = 1; i < finder.getPathLength(); ++i) {
        jumped = jumped || std::abs(finder.getPathX(i) - finder.getPathX(i - 1)) > 1;
    }
    EXPECT_TRUE(jumped);
    // Only the byte above the pass flags turns the teleporters on: a bit beyond it does not.
    finder.findPath(0, {4, 4}, {16, 4}, false, out, false, false, 0x10000, nullptr);
    EXPECT_EQ(out.x, -1);
    finder.findPath(0, {4, 4}, {16, 4}, false, out, false, false, 0x18000, nullptr);
    EXPECT_EQ(out.x, 16);
    // An avoid list forces a search even on a straight open line, and the path bends around the marks.
    TileMap open;
    ASSERT_TRUE(open.load(kinds, openText(5, 5), {}, 0));
    std::vector<int32_t> avoid;
    for (int y = 5; y <= 9; ++y) {
        avoid.push_back(7 + y * open.subWidth());
    }
    PathFinder& second = *open.pathFinder();
    second.findPath(0, {3, 7}, {11, 7}, false, out, false, false, 0, &avoid);
    ASSERT_GT(second.getPathLength(), 2);
    for (int i = 0; i < second.getPathLength(); ++i) {
        const int32_t index = second.getPathX(i) + second.getPathY(i) * open.subWidth();
        EXPECT_EQ(std::count(avoid.begin(), avoid.end(), index), 0) << i;
    }
}

TEST(PathFinderTest, AFailedSearchLeavesTheClosestReachedSubTileAsTheFallbackGoal) {
    TileKindSet kinds = testKinds();
    TileMap map;
    // A wall column (sub-tiles x 6..8) parts the map: the right half cannot be reached.
    ASSERT_TRUE(map.load(kinds, "..#..\n..#..\n..#..\n..#..\n..#..\n", {}, 0));
    PathFinder& finder = *map.pathFinder();
    EXPECT_EQ(finder.closestReached(), -1); // nothing searched yet
    IntPoint out;
    finder.findPath(0, {1, 1}, {12, 7}, false, out, true, false, 0, nullptr);
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(finder.getPathLength(), 0);
    EXPECT_EQ(finder.closestReached(), 5 + 7 * map.subWidth()); // the last free column, on the goal's row
    EXPECT_GT(finder.openedCount(), 0);
    EXPECT_GE(finder.largestOpenCount(), 1);
}

TEST(PathFinderTest, NearestFreeSubTileSkipsBlockedAndExcludedOnes) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, ".....\n.....\n..#..\n.....\n.....\n", {}, 0));
    IntPoint out;
    ASSERT_TRUE(map.findNearestFreeSubTile(0, 7, 7, -1, -1, out, nullptr));
    EXPECT_TRUE(map.isSubTileFree(0, out.x, out.y, false, false));
    EXPECT_EQ(std::abs(out.x - 7) + std::abs(out.y - 7), 2); // the wall covers 6..8: two steps out
    const std::vector<int32_t> excluded = {out.x + out.y * map.subWidth()};
    IntPoint other;
    ASSERT_TRUE(map.findNearestFreeSubTile(0, 7, 7, -1, -1, other, &excluded));
    EXPECT_FALSE(other.x == out.x && other.y == out.y);
}

// With a target, only a free sub-tile with a walkable line to it counts: the nearest one on the far side
// of a wall loses to one on the target's side.
TEST(PathFinderTest, NearestFreeSubTileWithATargetNeedsAWalkableLineToIt) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "...#...\n...#...\n...#...\n", {}, 0)); // the wall covers sub-tiles x 9..11
    struct Case {
        int32_t targetX, targetY; // sub-tiles; -1: no target
        bool found;
        int32_t x, y;
    };
    const Case cases[] = {
        {-1, -1, true, 8, 4},  // a tie: the first in column order, left of the wall
        {2, 4, true, 8, 4},    // the target on the left
        {18, 4, true, 12, 4},  // the target on the right: the left candidates cannot walk there
        {10, 4, false, 10, 4}, // a target inside the wall: no line reaches it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetX << ", " << c.targetY);
        IntPoint out{-5, -5};
        EXPECT_EQ(map.findNearestFreeSubTile(0, 10, 4, c.targetX, c.targetY, out, nullptr), c.found);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(ObstacleHitTest, TheNearerOfTileAndBorderWins) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, ".....\n.....\n..#..\n.....\n.....\n", {}, 0)); // 1,500 x 1,500 units
    struct Case {
        int32_t x0, y0, x1, y1;
        int32_t side;
        int32_t x, y;
    };
    const Case cases[] = {
        {750, 100, 750, 1400, 1, 750, 600},   // the wall's top side comes first
        {150, 750, -500, 750, 2, 1, 750},     // out through the left border (inner rectangle)
        {150, 150, 300, 300, 0, -1, -1},      // nothing in the way
    };
    for (const Case& c : cases) {
        IntPoint out{-1, -1};
        EXPECT_EQ(findNearestObstacleHit(c.x0, c.y0, c.x1, c.y1, map, out, true, true, false, true), c.side) << c.x0;
        EXPECT_EQ(out.x, c.x) << c.x0;
        EXPECT_EQ(out.y, c.y) << c.x0;
    }
    IntPoint out{-1, -1};
    EXPECT_EQ(findNearestObstacleHitWide(750, 100, 750, 1400, map, out, true, true, false, true), 1);
    IntPoint border;
    EXPECT_EQ(borderHit(750, 750, 750, 5000, map, false, border), 1);
    EXPECT_EQ(border.y, 1500 - 97);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(WallEdgeTest, EdgesRunAlongOpenSidesAndReachIntoCorners) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "....\n.##.\n....\n", {}, 0));
    IntPoint a, b;
    // The left side of (1, 1): its neighbour (0, 1) is open; above and below the corner cells are open too.
    ASSERT_TRUE(buildWallEdgeLine(map, 300, 300, 300, 600, 10, 0, 1, 1, a, b));
    EXPECT_EQ(a.y, 300);
    EXPECT_EQ(b.y, 600);
    // The right side of (1, 1) faces the wall (2, 1): no edge.
    EXPECT_FALSE(buildWallEdgeLine(map, 600, 300, 600, 600, 10, 1, 1, 1, a, b));
    // The top side of (1, 1): the wall (2, 1) beside it extends the end by one step.
    ASSERT_TRUE(buildWallEdgeLine(map, 300, 300, 600, 300, 10, 2, 1, 1, a, b));
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(b.x, 610);
    // At the map's edge the missing neighbour stops the edge.
    EXPECT_FALSE(buildWallEdgeLine(map, 0, 0, 0, 300, 10, 0, 0, 0, a, b));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SegmentGeometry, GuardedSquaredDistances) {
    struct Case {
        int32_t x1, y1, z1, x2, y2, z2;
        int32_t square;
    };
    const Case cases[] = {
        {0, 0, 0, 46340, 0, 0, 2147395600},
        {0, 0, 0, 46341, 0, 0, INT32_MAX},
        {0, 0, 0, 0, 0, -46341, INT32_MAX},
        {0, 0, 0, 30000, 30000, 30000, INT32_MAX}, // each difference in range, the sum is not
        {0, 0, 0, 40000, 20000, 0, 2000000000},
        {3, 4, 0, 0, 0, 0, 25},
        {INT32_MAX, 0, 0, -INT32_MAX, 0, 0, INT32_MAX}, // a difference that would wrap to -2 in 32 bits
        {INT32_MIN, 0, 0, 0, 0, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(squaredDistance(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.square) << c.x1 << "," << c.x2;
        EXPECT_EQ(squaredDistance(c.x2, c.y2, c.z2, c.x1, c.y1, c.z1), c.square) << "symmetric " << c.x1;
        EXPECT_EQ(IntVector3(c.x1, c.y1, c.z1).squaredDistanceTo(IntVector3(c.x2, c.y2, c.z2)), c.square);
    }
    const IntVector3 origin(0, 0, 0);
    EXPECT_EQ(origin.distanceTo(IntVector3(46341, 0, 0)), 65535);
    EXPECT_EQ(origin.distanceTo(46340, 0, 0), 46340);
    EXPECT_EQ(IntVector3(-3, -4, 0).squaredLength(), 25);
    EXPECT_EQ(IntVector3(-3, -4, 0).length(), 5);
    // The 2D form is the same guard with z left out.
    EXPECT_EQ(saturatedSquaredDistance(0, 0, 46340, 0), 2147395600);
    EXPECT_EQ(saturatedSquaredDistance(0, 0, 40000, 30000), INT32_MAX);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SegmentGeometry, VectorArithmeticInPlace) {
    enum Op { kSubtract, kSetLength, kDivide };
    struct Case {
        IntVector3 v;
        Op op;
        int32_t a, b, c; // subtract: dx, dy, dz; setLength: n; divide: d
        IntVector3 result;
        int32_t returned; // setLength only
    };
    const Case cases[] = {
        {{1, 2, 3}, kSubtract, 4, -5, 6, {-3, 7, -3}, 0},
        {{INT32_MIN, INT32_MAX, 0}, kSubtract, 1, -1, 0, {INT32_MAX, INT32_MIN, 0}, 0}, // wraps, never traps
        {{0, 0, 0}, kSetLength, 50, 0, 0, {0, 0, 0}, 0},                                // the zero vector stays
        {{30, 40, 0}, kSetLength, 10, 0, 0, {6, 8, 0}, 50},
        {{-30, 0, 40}, kSetLength, 5, 0, 0, {-3, 0, 4}, 50},
        {{-5, 5, 0}, kSetLength, 3, 0, 0, {-2, 2, 0}, 7},          // length isqrt(50) = 7; 15 / 7 toward zero
        {{1, 1, 1}, kSetLength, 10, 0, 0, {10, 10, 10}, 1},         // isqrt(3) = 1
        {{50000, 0, 0}, kSetLength, 100, 0, 0, {76, 0, 0}, 65535},  // out of range: the "too far" length
        {{7, -7, 9}, kDivide, 2, 0, 0, {3, -3, 4}, 0},
        {{7, -7, 9}, kDivide, 0, 0, 0, {0, 0, 0}, 0},
        {{7, -7, 9}, kDivide, -1, 0, 0, {-7, 7, -9}, 0},
        {{INT32_MIN, 1, 0}, kDivide, -1, 0, 0, {INT32_MAX, -1, 0}, 0}, // the one quotient past int32 saturates
    };
    for (const Case& k : cases) {
        IntVector3 v = k.v;
        int32_t returned = 0;
        switch (k.op) {
        case kSubtract:
            v.subtract(k.a, k.b, k.c);
            break;
        case kSetLength:
            returned = v.setLength(k.a);
            break;
        case kDivide:
            v.divide(k.a);
            break;
        }
        EXPECT_EQ(v, k.result) << "op " << k.op << " on " << k.v.x << "," << k.v.y << "," << k.v.z << " with " << k.a;
        EXPECT_EQ(returned, k.returned) << "op " << k.op << " on " << k.v.x << " with " << k.a;
    }
}

TEST(SegmentGeometry, VectorLengthAndBoxTests) {
    struct LengthCase {
        IntVector3 v;
        int32_t length;
    };
    const LengthCase lengths[] = {
        {{0, 0, 0}, 0},
        {{-3, 0, -4}, 5},
        {{46340, 0, 0}, 46340},
        {{0, -46341, 0}, 65535},          // a component out of range
        {{26754, 26754, 26754}, 46339},   // the largest cube under the guard
        {{30000, 30000, 30000}, 65535},   // the sum out of range
    };
    for (const LengthCase& c : lengths) {
        EXPECT_EQ(c.v.length(), c.length) << c.v.x << "," << c.v.y << "," << c.v.z;
    }

    struct BoxCase {
        IntVector3 p;
        int32_t bx, by, bz, w, h, d;
        bool inside;
    };
    const BoxCase boxes[] = {
        {{0, 0, 0}, 0, 0, 0, 10, 10, 10, true},     // the low corner belongs to the box
        {{9, 9, 9}, 0, 0, 0, 10, 10, 10, true},
        {{10, 5, 5}, 0, 0, 0, 10, 10, 10, false},   // the high faces do not
        {{5, 10, 5}, 0, 0, 0, 10, 10, 10, false},
        {{5, 5, 10}, 0, 0, 0, 10, 10, 10, false},
        {{-1, 5, 5}, 0, 0, 0, 10, 10, 10, false},
        {{5, 5, -1}, 0, 0, 0, 10, 10, 10, false},
        {{-5, -5, -5}, -10, -10, -10, 6, 6, 6, true},
        {{3, 3, 3}, 3, 3, 3, 0, 1, 1, false},       // an empty box holds nothing
        {{INT32_MAX, 0, 0}, INT32_MAX - 5, 0, 0, 10, 1, 1, true}, // the far face past int32 does not wrap
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(c.p.isInBox(c.bx, c.by, c.bz, c.w, c.h, c.d), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

} // namespace
} // namespace ql::test
