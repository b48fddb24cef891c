#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/ObjectRow.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"
#include "core/Log.h"

namespace ql::test {
namespace {

class TileMapTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    TileMap map;
    void load(const std::string& text, int mode = 0) { ASSERT_TRUE(map.load(kinds, text, {}, mode)); }
    // Free sub-tiles of one size class in the rectangle, as rows of '.' free and '#' blocked.
    std::string freeRows(int sizeClass, int x0, int y0, int x1, int y1, bool passLow = false) {
        std::string out;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                out += map.isSubTileFree(sizeClass, x, y, passLow, false) ? '.' : '#';
            }
            out += '|';
        }
        return out;
    }
};

TEST_F(TileMapTest, AHolderReplacesItsMapByABlankOneOfTheNewSize) {
    TileMapHolder holder;
    EXPECT_EQ(holder.map(), nullptr);
    holder.resetBlank(kinds, 4, 3);
    ASSERT_NE(holder.map(), nullptr);
    holder.map()->getCell(1, 1)->setTile(kinds.bySymbol('#'));
    EXPECT_FALSE(holder.map()->isSubTileFree(0, 4, 4, false, false));
    holder.resetBlank(kinds, 6, 2);
    ASSERT_NE(holder.map(), nullptr);
    EXPECT_EQ(holder.map()->width(), 6);
    EXPECT_EQ(holder.map()->height(), 2);
    for (int32_t i = 0; i < holder.map()->cellCount(); ++i) {
        EXPECT_EQ(holder.map()->getCell(i % 6, i / 6)->tile, kinds.empty()) << i; // nothing of the old map
    }
}

// An ability's point: the aim within the range and the map; a dash along the ground comes back from a
// wall, a sub-tile at a time, to where a character of its size class stands.
TEST_F(TileMapTest, AnAbilitysPointIsTheAimInRangeAndOnTheMapAndAGroundDashLandsWhereItCanStand) {
    std::string text = openText(11, 11);
    text[5 + 5 * 12] = '#'; // units 1500..1799 both ways
    load(text);
    AbilityRowInfo shot;
    shot.type = 1;
    AbilityRowInfo dash;
    dash.type = 2;
    dash.subType = 1;
    AbilityRowInfo launchedDash = dash;
    launchedDash.projectileId = 6000001;
    AbilityRowInfo airDash = dash;
    airDash.subType = 0;
    struct Case {
        const char* name;
        const AbilityRowInfo* ability;
        int32_t aimX, range, sizeClass;
        int32_t wantX;
    };
    const Case cases[] = {
        {"a shot aims into the wall", &shot, 1650, 2000, 1, 1650},
        {"out of range", &shot, 3000, 600, 1, 1500},
        {"off the map", &shot, -500, 5000, 1, 1},
        {"ground dash, medium", &dash, 1650, 2000, 1, 1350}, // sub-tiles 14..18 blocked for class 1
        {"ground dash, small", &dash, 1650, 2000, 0, 1450},  // 15..17 for class 0
        {"ground dash, free aim", &dash, 1200, 2000, 1, 1200},
        {"a dash that fires", &launchedDash, 1650, 2000, 1, 1650},
        {"a dash of another kind", &airDash, 1650, 2000, 1, 1650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntPoint p = abilityTarget(900, 1650, c.aimX, 1650, map, *c.ability, c.range, c.sizeClass);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, 1650);
    }
    // With no standable point on the way the dash stays where it starts.
    const IntPoint stays = abilityTarget(1450, 1650, 1650, 1650, map, dash, 2000, 1);
    EXPECT_EQ(stays.x, 1450);
}

TEST_F(TileMapTest, OneCellMapBlocksItsRingsBySizeClass) {
    load(".\n");
    EXPECT_EQ(freeRows(0, 0, 0, 2, 2), "...|...|...|");
    EXPECT_EQ(freeRows(1, 0, 0, 2, 2), "###|#.#|###|");
    EXPECT_EQ(freeRows(2, 0, 0, 2, 2), "###|###|###|");
}

TEST_F(TileMapTest, AWallGrowsOneSubTileForMediumAndTwoForLargeMovers) {
    std::string text = openText(11, 11);
    text[5 + 5 * 12] = '#';
    load(text);
    // Sub-tiles 12..20 of row 16 (the wall covers 15..17).
    struct Case {
        int sizeClass;
        const char* row;
    };
    const Case cases[] = {{0, "...###...|"}, {1, "..#####..|"}, {2, ".#######.|"}};
    for (const Case& c : cases) {
        EXPECT_EQ(freeRows(c.sizeClass, 12, 16, 20, 16), c.row) << c.sizeClass;
    }
    EXPECT_EQ(map.subTileCost(0, 16, 16, false, false), INT32_MAX);
    EXPECT_EQ(map.subTileCost(0, -1, 0, false, false), INT32_MAX);
    EXPECT_EQ(map.subTileCost(0, 3, 3, false, false), 0);
}

TEST_F(TileMapTest, LowObstaclesAreFreeOnlyForMoversThatPassThem) {
    load("...\n.w.\n...\n");
    EXPECT_FALSE(map.isSubTileFree(0, 4, 4, false, false));
    EXPECT_TRUE(map.isSubTileFree(0, 4, 4, true, false));
    std::string text = openText(3, 3);
    text[1 + 1 * 4] = '#';
    load(text);
    EXPECT_FALSE(map.isSubTileFree(0, 4, 4, true, true));
}

TEST_F(TileMapTest, TeleportersPairInColumnOrderAndFindEachOther) {
    load("d...\n..d.\n.d..\n");
    // Column-major: (0,0), then (1,2), then (2,1).
    ASSERT_EQ(map.teleporterPairs().size(), 2u);
    const IntPoint* partner = map.findTeleportPartner(0, 0);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->x, 1);
    EXPECT_EQ(partner->y, 2);
    partner = map.findTeleportPartner(1, 2);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->x, 0);
    EXPECT_EQ(map.findTeleportPartner(2, 1), nullptr);
}

TEST_F(TileMapTest, CellAtUnitsClampsIntoTheMap) {
    load(openText(10, 10));
    const TileCell* cell = map.cellAtUnits(-50, 10000);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->column, 0);
    EXPECT_EQ(cell->row, 9);
    EXPECT_EQ(map.getCell(10, 0), nullptr);
}

TEST_F(TileMapTest, TheCellUnderAPointRoundsDownAndStaysOnTheMap) {
    load(openText(4, 3)); // 1200 x 900 units
    const struct {
        int32_t x, y;
        int32_t column, row; // -1: no cell
    } cases[] = {
        {0, 0, 0, 0},       {299, 299, 0, 0},  {300, 0, 1, 0},   {1199, 899, 3, 2},
        {1200, 0, -1, -1},  {0, 900, -1, -1},  {-1, 0, -1, -1},  {0, -299, -1, -1},
        {-300, 10, -1, -1}, {INT32_MIN, 0, -1, -1}, {INT32_MAX, INT32_MAX, -1, -1},
    };
    for (const auto& c : cases) {
        const TileCell* cell = map.cellUnderPoint(c.x, c.y);
        if (c.column < 0) {
            EXPECT_EQ(cell, nullptr) << c.x << ", " << c.y;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ(cell->column, c.column) << c.x << ", " << c.y;
        EXPECT_EQ(cell->row, c.row) << c.x << ", " << c.y;
    }
}

TEST_F(TileMapTest, TheTwoCellFormsPartOnlyOffTheMap) {
    load(openText(4, 3)); // 1200 x 900 units
    const TileMap& shown = map;
    const struct {
        int32_t x, y;
        bool under;           // cellUnderPoint finds a cell (the same one)
        int32_t column, row;  // cellAtUnits' cell
    } cases[] = {
        {0, 0, true, 0, 0},        {299, 300, true, 0, 1},      {1199, 899, true, 3, 2},
        {-1, 0, false, 0, 0},      {-299, -1, false, 0, 0},     {-301, 450, false, 0, 1},
        {1200, 0, false, 3, 0},    {0, 900, false, 0, 2},       {5000, -5000, false, 3, 0},
        {INT32_MIN, INT32_MAX, false, 0, 2},
    };
    for (const auto& c : cases) {
        const TileCell* nearest = shown.cellAtUnits(c.x, c.y);
        ASSERT_NE(nearest, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ(nearest, map.cellAtUnits(c.x, c.y)) << c.x << ", " << c.y;
        EXPECT_EQ(nearest->column, c.column) << c.x << ", " << c.y;
        EXPECT_EQ(nearest->row, c.row) << c.x << ", " << c.y;
        EXPECT_EQ(shown.cellUnderPoint(c.x, c.y), c.under ? nearest : nullptr) << c.x << ", " << c.y;
    }
    TileMap empty;
    EXPECT_EQ(static_cast<const TileMap&>(empty).cellAtUnits(0, 0), nullptr);
}

TEST_F(TileMapTest, ViewReachGrowsAtTheEdgesOfTheGrid) {
    ViewWindowSettings saved = viewWindowSettings();
    viewWindowSettings().horizontalReach = 43;
    viewWindowSettings().horizontalSlack = 6;
    TileMap wide;
    ASSERT_TRUE(wide.load(kinds, openText(50, 3), {}, 0)); // 150 sub-tiles
    struct Case {
        int subTile;
        int right;
        int left;
    };
    const Case cases[] = {{10, 70, 16}, {75, 43, 43}, {140, 15, 71}};
    for (const Case& c : cases) {
        EXPECT_EQ(wide.viewExtentRight(c.subTile * 100), c.right) << c.subTile;
        EXPECT_EQ(wide.viewExtentLeft(c.subTile * 100), c.left) << c.subTile;
    }
    viewWindowSettings() = saved;
}

// Vertically the reach toward row 0 and the one toward the last row have their own values; a mirrored
// view swaps them.
TEST_F(TileMapTest, VerticalReachesTakeTheirOwnValuesAndSwapWhenMirrored) {
    ViewWindowSettings saved = viewWindowSettings();
    viewWindowSettings().reachTowardRow0 = 20;
    viewWindowSettings().slackTowardRow0 = 2;
    viewWindowSettings().reachTowardLastRow = 35;
    viewWindowSettings().slackTowardLastRow = 5;
    TileMap tall;
    viewWindowSettings() = saved;
    ASSERT_TRUE(tall.load(kinds, openText(3, 50), {}, 0)); // 150 sub-tiles down
    struct Case {
        int subTile;
        bool mirrored;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {10, false, 12, 55}, {75, false, 20, 35}, {140, false, 29, 14},
        {10, true, 15, 28},  {75, true, 35, 20},  {140, true, 56, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subTile << (c.mirrored ? " mirrored" : ""));
        EXPECT_EQ(tall.viewExtentTop(c.subTile * 100, c.mirrored), c.top);
        EXPECT_EQ(tall.viewExtentBottom(c.subTile * 100, c.mirrored), c.bottom);
        EXPECT_EQ(tall.viewExtentTopUnits(c.subTile * 100, c.mirrored), 100 * c.top);
    }
    // The window's rows: the margins and the reaches from a viewer at y 7,500.
    struct Edge {
        int32_t y;
        bool mirrored;
        bool inside;
    };
    const Edge edges[] = {
        {5400, false, true}, {5399, false, false}, {11100, false, true}, {11101, false, false},
        {3900, true, true},  {3899, true, false},  {9600, true, true},   {9601, true, false},
    };
    for (const Edge& e : edges) {
        EXPECT_EQ(tall.isInViewWindow(450, 7500, 450, e.y, 100, 100, 100, e.mirrored), e.inside) << e.y;
    }
}

TEST_F(TileMapTest, ALayoutWithoutRowsLeavesAnEmptyMap) {
    for (const std::string& text : {std::string(), std::string("\n\n"), std::string("\n...\n")}) {
        resetLogCounters();
        EXPECT_FALSE(map.load(kinds, text, {}, 0)) << text;
        EXPECT_EQ(map.width(), 0);
        EXPECT_GE(getErrorCount(), 1);
        // The layout itself stays unread: -1 by -1, no cell.
        MapLayout layout;
        String error;
        EXPECT_FALSE(layout.parse(text, error)) << text;
        EXPECT_EQ(layout.width(), -1);
        EXPECT_EQ(layout.height(), -1);
        EXPECT_TRUE(layout.isEmpty());
    }
    EXPECT_EQ(MapLayout().width(), -1);
    EXPECT_EQ(MapLayout().height(), -1);
    // Windows line ends and a missing last line end are fine; unknown symbols show the empty kind.
    ASSERT_TRUE(map.load(kinds, "..\r\n.?", {}, 0));
    EXPECT_EQ(map.width(), 2);
    EXPECT_EQ(map.getCell(1, 1)->tile, kinds.empty());
}

TEST_F(TileMapTest, ALayoutLargerThanAMapIsBuiltFromItsFirstRowsAndColumns) {
    // Never refused: the map holds what the grid a map can address holds of it, and the clip is reported.
    struct Case {
        std::string text;
        int32_t width, height;
    };
    const Case cases[] = {
        {std::string(65, '.'), 64, 1},
        {openText(3, 65), 3, 64},
        {"...\n" + std::string(65, '.'), 3, 2},
        {openText(70, 70), 64, 64},
    };
    for (const Case& c : cases) {
        resetLogCounters();
        ASSERT_TRUE(map.load(kinds, c.text, {}, 0)) << c.width << "x" << c.height;
        EXPECT_EQ(map.width(), c.width);
        EXPECT_EQ(map.height(), c.height);
        EXPECT_EQ(getErrorCount(), c.width == 3 && c.height == 2 ? 0 : 1) << c.width << "x" << c.height;
    }
}

TEST_F(TileMapTest, ALayoutReadOutsideItsGridIsReported) {
    ASSERT_TRUE(map.load(kinds, "#.\n..\n", {}, 0));
    const MapLayout& layout = map.layout();
    struct Case {
        int32_t column, row, symbol, errors;
    };
    const Case cases[] = {{0, 0, '#', 0}, {1, 1, '.', 0}, {2, 0, 0, 1}, {0, 2, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}};
    for (const Case& c : cases) {
        resetLogCounters();
        EXPECT_EQ(layout.symbolAt(c.column, c.row), c.symbol) << c.column << "," << c.row;
        EXPECT_EQ(getErrorCount(), c.errors) << c.column << "," << c.row;
    }
}

TEST_F(TileMapTest, GuardCellsAreListedColumnByColumnWithTheirNeighboursOnTheMap) {
    struct Case {
        int32_t gameMode;
        const char* text;
        std::vector<int32_t> cells; // each guard, then its right, left, lower and upper neighbours
    };
    const Case cases[] = {
        // The '5' in column 0 comes first although its row is the lower one. The '8' on the right edge
        // lists no cell of the next row (index 3 is column 0 there), the '5' none of the row above.
        {2, "..8\n5..\n", {3, 4, 0, 2, 1, 5}},
        {8, "8..\n...\n", {0, 1, 3}},
        {11, ".5.\n", {1, 2, 0}},
        {2, "...\n..8\n...\n", {5, 4, 8, 2}},    // right edge: not 6, the first cell of the next row
        {2, "...\n8..\n...\n", {3, 4, 6, 0}},    // left edge: not 2, the last cell of the row above
        {2, "85.\n", {0, 1, 1, 2, 0}},              // neighbours of two guards are listed twice
        {5, "8..\n...\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(map.load(kinds, c.text, {}, c.gameMode));
        EXPECT_EQ(map.noBuildCells(), c.cells);
    }
}

TEST_F(TileMapTest, RouteLayersListWaypointsUntilTheFirstMissingNumber) {
    const std::vector<std::string_view> layers = {"0..\n.21\n..4\n"};
    ASSERT_TRUE(map.load(kinds, "Q..\n...\n...\n", layers, 0));
    ASSERT_EQ(map.routeCount(), 1);
    const auto& route = map.route(0);
    ASSERT_EQ(route.size(), 3u); // 0, 1, 2; 3 is missing, so 4 is not reached
    EXPECT_EQ(route[1].x, 2);
    EXPECT_EQ(route[1].y, 1);
    // Clearing the route layers leaves the cells.
    map.clearRouteLayers();
    EXPECT_EQ(map.routeCount(), 0);
    EXPECT_EQ(map.width(), 3);
    EXPECT_NE(map.getCell(0, 0), nullptr);
}

TEST_F(TileMapTest, RowsOfUnequalLengthBuildTheMapFromTheShiftedSymbols) {
    // The grid keeps the first row's width and the row count; the symbols follow one another, so a short
    // row pulls the later ones forward, and cells past the last symbol hold the empty kind.
    struct Case {
        const char* text;
        int32_t width, height;
        const char* cells; // row-major: '#' a wall, '.' the empty kind
    };
    const Case cases[] = {
        {"...\n..\n", 3, 2, "......"},
        {"#..\n#\n#..\n", 3, 3, "#..##...."},
        {"..\n####\n..\n", 2, 3, "..####"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetLogCounters();
        ASSERT_TRUE(map.load(kinds, c.text, {}, 0));
        EXPECT_EQ(getErrorCount(), 0); // no check is made on the row lengths
        ASSERT_EQ(map.width(), c.width);
        ASSERT_EQ(map.height(), c.height);
        for (int32_t i = 0; i < c.width * c.height; ++i) {
            const TileCell* cell = map.getCell(i % c.width, i / c.width);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->tile == kinds.bySymbol('#'), c.cells[i] == '#') << i;
        }
    }
}

// A route layer's faults are reported: one that does not load is dropped (the later ones move down), one
// that loads cut to the grid a map holds still gives its route.
TEST_F(TileMapTest, ARouteLayersLayoutErrorsAreReported) {
    const std::string wide = "0" + std::string(70, '.') + "\n.1" + std::string(69, '.') + "\n";
    struct Case {
        const char* name;
        std::vector<std::string_view> layers;
        int errors;
        int32_t routes;
    };
    const Case cases[] = {
        {"first empty", {"", "0..\n.1.\n...\n"}, 1, 1},
        {"both load", {"0..\n", "0..\n.1.\n...\n"}, 0, 2},
        {"one too wide", {wide, "0..\n.1.\n"}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLogCounters();
        ASSERT_TRUE(map.load(kinds, "Q.Q\n...\n...\n", c.layers, 0));
        EXPECT_EQ(getErrorCount(), c.errors);
        ASSERT_EQ(map.routeCount(), c.routes);
        const std::vector<IntPoint>& last = map.route(c.routes - 1);
        ASSERT_EQ(last.size(), 2u); // 0 then 1, wherever the layer landed
        EXPECT_EQ(last[1].x, 1);
        EXPECT_EQ(last[1].y, 1);
    }
}

TEST_F(TileMapTest, ASubTileBlockedForAClassAboveLargeIsBlockedForThatClassAlone) {
    struct Case {
        int blockedClass;
        const char* freeByClass; // classes 0 to 4 at the blocked sub-tile: '.' free, '#' blocked
    };
    const Case cases[] = {{0, "###.."}, {1, ".##.."}, {2, "..#.."}, {3, "...#."}, {4, "....#"}};
    for (const Case& c : cases) {
        load(openText(5, 5));
        map.blockSubTile(c.blockedClass, 7, 8, false, false, false);
        std::string got;
        for (int k = 0; k <= 4; ++k) {
            got += map.isSubTileFree(k, 7, 8, false, false) ? '.' : '#';
        }
        EXPECT_EQ(got, c.freeByClass) << c.blockedClass;
        EXPECT_TRUE(map.isSubTileFree(c.blockedClass, 8, 8, false, false)); // its neighbour stays free
    }
    // Classes whose bits lie beyond the mask block nothing and are never blocked inside the grid.
    map.blockSubTile(9, 7, 8, false, false, false);
    EXPECT_TRUE(map.isSubTileFree(9, 7, 8, false, false));
    EXPECT_FALSE(map.isSubTileFree(9, -1, 8, false, false));
}

TEST_F(TileMapTest, TileChangeQueueKeepsChangesInsideTheMapInCallOrder) {
    load(openText(4, 3));
    map.queueTileChange(1, 2, 7);
    map.queueTileChange(4, 0, 1);  // column = width
    map.queueTileChange(0, -1, 1); // negative row
    map.queueTileChange(1, 2, 9);
    ASSERT_EQ(map.changedIndices().size(), 2u);
    EXPECT_EQ(map.changedIndices()[0], 9);
    EXPECT_EQ(map.changedValues()[0], 7);
    EXPECT_EQ(map.changedValues()[1], 9);
    EXPECT_EQ(map.changedMarks()[1], 1);
}

TEST_F(TileMapTest, BrokenCratesRegrowAfterTheirCountdown) {
    load("...\n.x.\n...\n");
    map.breakTile(1, 1, 0);
    TileCell* cell = map.getCell(1, 1);
    EXPECT_TRUE(cell->empty);
    EXPECT_EQ(cell->regrowTicks, 40);
    map.tick(nullptr); // the map changed: masks rebuilt
    EXPECT_TRUE(map.isSubTileFree(0, 4, 4, false, false));
    for (int i = 0; i < 39; ++i) {
        map.tick(nullptr);
    }
    EXPECT_FALSE(cell->empty);
    EXPECT_EQ(cell->tile->symbol, 'x');
}

TEST_F(TileMapTest, PlacedTilesAreListedOnceAndFillGapsRefusesAKindThatDoesNotBlock) {
    load(openText(5, 5));
    const TileKind* wall = kinds.bySymbol('#');
    map.placeTile(wall, 2, 2, 1);
    map.placeTile(wall, 2, 2, 1);
    EXPECT_EQ(map.placedCells().size(), 1u);
    EXPECT_EQ(map.getCell(2, 2)->owner, 1);
    resetLogCounters();
    EXPECT_FALSE(map.fillGaps(kinds.bySymbol('b'), 1, 1, 0));
    EXPECT_EQ(getErrorCount(), 1);
    // A blocking kind closes the one-cell gap between (2, 2) and the wall placed at (0, 2).
    map.placeTile(wall, 0, 2, 0);
    EXPECT_TRUE(map.fillGaps(wall, 2, 2, 0));
    EXPECT_TRUE(map.getCell(1, 2)->tile->blocksMovement);
}

TEST_F(TileMapTest, BlockRectanglesBlockMediumAndLargeMoversUntilTheNextUpdate) {
    load(openText(4, 4));
    map.addBlockRect(2, 2, 5, 3);
    for (int x = 2; x <= 4; ++x) {
        EXPECT_TRUE(map.isSubTileFree(0, x, 2, false, false)) << x;
        EXPECT_FALSE(map.isSubTileFree(1, x, 2, false, false)) << x;
    }
    EXPECT_TRUE(map.isSubTileFree(1, 5, 2, false, false));
    map.addBlockRect(3, 3, 3, 3); // empty: nothing
    EXPECT_EQ(map.blockRects().size(), 1u);
    map.tick(nullptr);
    EXPECT_TRUE(map.isSubTileFree(1, 3, 2, false, false));
}

TEST_F(TileMapTest, ARectangleEmptyOneWayIsListedAndOneEmptyBothWaysIsNot) {
    struct Case {
        int x0, y0, x1, y1;
        size_t listed;
    };
    const Case cases[] = {
        {2, 2, 5, 3, 1}, {3, 3, 3, 3, 0}, {5, 3, 2, 1, 0}, // empty both ways
        {5, 2, 5, 6, 1},                                   // no width: listed, blocks nothing
        {2, 6, 7, 6, 1},                                   // no height: listed, blocks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        load(openText(4, 4));
        map.addBlockRect(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(map.blockRects().size(), c.listed);
        if (c.x0 == c.x1 || c.y0 == c.y1) {
            for (int x = 0; x < 12; ++x) {
                for (int y = 0; y < 12; ++y) {
                    EXPECT_EQ(map.getCell(x / 3, y / 3)->rectMask, 0u);
                }
            }
        }
    }
}

TEST_F(TileMapTest, AChainOfBushCellsIsTracedWithoutItsEnds) {
    struct Case {
        const char* name;
        const char* text;
        int startColumn, startRow;
        std::vector<IntPoint> expected; // cell centres
    };
    const Case cases[] = {
        {"a bend: five cells, the first and last dropped", ".......\n.bbbb..\n....b..\n.......\n", 0, 1,
         {{750, 450}, {1050, 450}, {1350, 450}}},
        {"two cells stay whole", ".bb.\n....\n", 0, 0, {{450, 150}, {750, 150}}},
        {"no bush next to the start", "..b.\n....\n", 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        std::vector<IntPoint> out;
        resetLogCounters();
        map.traceTileChain(300 * c.startColumn + 150, 300 * c.startRow + 150, out);
        EXPECT_EQ(getErrorCount(), 0) << "the cells beyond the border are no chain cells, not faults";
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, c.expected[i].x) << i;
            EXPECT_EQ(out[i].y, c.expected[i].y) << i;
        }
    }
    // A closed ring of bushes (a map file may hold one) ends the walk instead of circling for ever.
    load(".....\n.bb..\n.bb..\n.....\n");
    std::vector<IntPoint> out;
    map.traceTileChain(150, 450, out);
    EXPECT_LE(out.size(), static_cast<size_t>(map.cellCount()));
}

// The client's copy of an online arena: every decode replaces the blocking rectangles, and one compaction a
// shown snapshot keeps their avoid marks to what the last rectangles marked.
TEST_F(TileMapTest, ReplacedBlockingRectanglesKeepTheirMarksBoundedWithACompactionASnapshot) {
    load(openText(7, 7));
    int32_t most = 0;
    for (int snapshot = 0; snapshot < 50; ++snapshot) {
        for (int decode = 0; decode < 3; ++decode) {
            map.clearBlockRects();
            map.addBlockRect(3, 3, 6, 6); // nine sub-tiles
        }
        map.compactMarks();
        most = std::max(most, map.avoidMarkCount());
    }
    EXPECT_LE(most, 2 * 3 * 9);
    EXPECT_EQ(map.blockRects().size(), 2u);
}

TEST_F(TileMapTest, ADiscMarksTheSubTilesWithinItsRadius) {
    const struct {
        int32_t radius;
        int32_t marks;
    } cases[] = {{-100, 0}, {-1, 1}, {0, 1}, {100, 5}, {200, 13}, {1000000000, 21 * 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        load(openText(7, 7));
        map.markDisc(1050, 1050, c.radius, 1);
        EXPECT_EQ(map.avoidMarkCount(), c.marks);
    }
}

TEST_F(TileMapTest, BreakableWallsAreCountedByTheLayoutsKindsAndLowObstaclesAreNearWithin400Units) {
    load("x.x.#\n..w..\nx....\n");
    EXPECT_EQ(map.countSolidDestructibleWalls(), 3); // the crates; the solid wall is not breakable
    map.breakTile(0, 0, 0);
    EXPECT_EQ(map.countSolidDestructibleWalls(), 3); // counted by what the layout gave the cell
    struct Case {
        int x, y;
        bool near;
    };
    // The water cell (2, 1) has its centre at (750, 450).
    const Case cases[] = {{750, 450, true}, {750, 850, true}, {1150, 450, true}, {750, 851, false},
                          {1033, 733, false}, {1032, 732, true}, {150, 150, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.isNearLowObstacle(c.x, c.y), c.near) << c.x << "," << c.y;
    }
}

TEST_F(TileMapTest, AvoidMarksLiveThroughTheNextCompaction) {
    load(openText(4, 4));
    map.markSubTile(3, 3, -1);
    std::vector<int32_t> marks;
    map.collectAvoidMarks(0, marks);
    EXPECT_TRUE(marks.empty()); // still fresh
    map.compactMarks();
    map.collectAvoidMarks(0, marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], 3 + 3 * 12);
    map.compactMarks();
    EXPECT_EQ(map.avoidMarkCount(), 0);
}

// Which cells the passage fix may break, by the cell's current kind and the mode.
TEST_F(TileMapTest, ACellIsDestroyableByItsKindAndTheMode) {
    TileKind linesOnlySpecial; // special, stops lines but not movers
    linesOnlySpecial.symbol = 'l';
    linesOnlySpecial.blocksLines = linesOnlySpecial.specialObstacle = true;
    TileKind openCrate; // destructible but nothing blocks
    openCrate.symbol = 'g';
    openCrate.destructible = true;
    TileKind specialCrate;
    specialCrate.symbol = 'k';
    specialCrate.blocksMovement = specialCrate.destructible = specialCrate.specialObstacle = true;
    kinds.add(linesOnlySpecial);
    kinds.add(openCrate);
    kinds.add(specialCrate);
    struct Case {
        char symbol;
        bool mode0;
        bool mode1;
    };
    const Case cases[] = {
        {'x', true, false},  // destructible crate: mode 0 only
        {'s', true, true},   // special blocking
        {'k', true, true},   // special and destructible
        {'#', false, false}, // solid wall
        {'w', false, false}, // low obstacle
        {'l', false, false}, // special but movers pass
        {'g', false, false}, // destructible but movers pass
        {'.', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        load(std::string("...\n.") + c.symbol + ".\n...\n");
        const TileCell* cell = map.getCell(1, 1);
        EXPECT_EQ(cell->isDestroyable(0), c.mode0);
        EXPECT_EQ(cell->isDestroyable(1), c.mode1);
        EXPECT_EQ(cell->isDestroyable(2), c.mode1); // any mode other than 0 reads as mode 1
    }
    // The predicate reads the current kind: a broken cell is not destroyable.
    load("...\n.s.\n...\n");
    map.breakTile(1, 1, 1);
    EXPECT_FALSE(map.getCell(1, 1)->isDestroyable(0));
}

// Mode 0 breaks destructible tiles only, mode 1 special blocking ones too; solid walls never break.
TEST_F(TileMapTest, BreakingInARadiusTakesTheTilesOfItsMode) {
    struct Case {
        char symbol;
        int32_t mode;
        bool broken;
    };
    const Case cases[] = {
        {'x', 0, true}, {'x', 1, true}, {'s', 0, false}, {'s', 1, true}, {'#', 0, false}, {'#', 1, false},
        {'w', 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbol << " mode " << c.mode);
        load(std::string(".....\n.....\n..") + c.symbol + "..\n.....\n.....\n");
        map.breakTilesInRadius(tileCentre(2), tileCentre(2), 100, c.mode);
        EXPECT_EQ(map.getCell(2, 2)->empty, c.broken);
        EXPECT_EQ(map.isChanged(), c.broken);
    }
}

// A broken wall does not grow back while a live character stands within 300 units of its centre, heads
// there (the first point of its path), or dashes anywhere; once nothing holds it, it comes back on the
// next update. A kind that does not block comes back whatever stands on it.
TEST_F(TileMapTest, ARegrowingWallWaitsForTheCharactersNearItOrDashing) {
    TileKind grass; // destructible, regrows, blocks nothing
    grass.symbol = 'g';
    grass.destructible = true;
    grass.regrowSeconds = 1;
    kinds.add(grass);
    struct Case {
        const char* what;
        char symbol;
        int32_t dx, dy; // the character from the cell centre (no character when dx is -1)
        bool dead;
        bool dashing;
        std::vector<int32_t> pathDx; // the path's points from the cell centre along x (dy 0)
        bool grows;
    };
    const int32_t far = 1100;
    const Case cases[] = {
        {"nobody", 'x', -1, 0, false, false, {}, true},
        {"300 units off", 'x', 300, 0, false, false, {}, false},
        {"on the diagonal, 212 and 212", 'x', 212, 212, false, false, {}, false},
        {"301 units off", 'x', 301, 0, false, false, {}, true},
        {"dead on the cell", 'x', 0, 100, true, false, {}, true},
        {"dashing far away", 'x', far, far, false, true, {}, false},
        {"dead and dashing", 'x', far, far, true, true, {}, true},
        {"heading to 250 units off", 'x', far, far, false, false, {250}, false},
        {"heading to 301 units off", 'x', far, far, false, false, {301}, true},
        {"passing by on the way further", 'x', far, far, false, false, {far, 0}, true},
        {"grass under the character", 'g', 0, 0, false, true, {}, true},
    };
    ObjectRow hero = characterRow(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle battle(localVariantOfMode(1), 1, getModePlayerCount(1));
        std::string text = openText(11, 11);
        text[5 + 5 * 12] = c.symbol;
        ASSERT_TRUE(battle.loadTileMap(kinds, text, {}));
        const int32_t cx = tileCentre(5);
        const int32_t cy = tileCentre(5);
        CharacterObject* character = nullptr;
        if (c.dx >= 0) {
            battle.addPlayer(makePlayer(0, false, &hero));
            character = battle.placeCharacter(0, &hero, cx + c.dx, cy + c.dy);
            ASSERT_NE(character, nullptr);
            character->x = cx + c.dx;
            character->y = cy + c.dy;
            character->hitPoints = c.dead ? 0 : 3000;
            character->inDash = c.dashing;
            for (const int32_t pdx : c.pathDx) {
                character->pathX.push_back(cx + pdx);
                character->pathY.push_back(cy);
            }
        }
        TileMap& tiles = battle.tileMap;
        tiles.breakTile(5, 5, 0);
        TileCell* cell = tiles.getCell(5, 5);
        ASSERT_TRUE(cell->empty);
        cell->regrowTicks = 1;
        tiles.tick(&battle.objects);
        EXPECT_EQ(cell->empty, !c.grows);
        if (!c.grows) {
            // Held back: it tries again each update and comes back once the character has gone.
            character->x = character->y = 150;
            character->inDash = false;
            character->pathX.clear();
            character->pathY.clear();
            EXPECT_EQ(cell->regrowTicks, 0);
            tiles.tick(&battle.objects);
            EXPECT_FALSE(cell->empty);
            EXPECT_EQ(cell->tile->symbol, c.symbol);
        }
    }
}

// A placed tile breaks at the update that finds it on a no-build cell or with its lifetime run out; the
// tile after it in the list moves into its place and waits for the next update.
TEST_F(TileMapTest, PlacedTilesBreakOnNoBuildCellsAndWhenTheirLifetimeRunsOut) {
    TileKind shortLived;
    shortLived.symbol = 'p';
    shortLived.blocksMovement = shortLived.blocksLines = shortLived.destructible = true;
    shortLived.lifetimeTicks = 1;
    TileKind longLived = shortLived;
    longLived.symbol = 'q';
    longLived.lifetimeTicks = 5;
    const TileKind* brief = kinds.add(shortLived);
    const TileKind* lasting = kinds.add(longLived);
    struct Case {
        const char* what;
        int32_t gameMode;
        IntPoint guard; // a '8' guard cell, (-1, -1) none
        const TileKind* firstKind;
        IntPoint first;
        bool firstBroken;
        std::vector<int32_t> lifetimesAfter; // of the placed tiles left, in list order
    };
    const Case cases[] = {
        {"lifetime run out", 0, {-1, -1}, brief, {1, 1}, true, {5, 4}},
        {"on the guard's upper neighbour", 2, {1, 2}, lasting, {1, 1}, true, {5, 4}},
        {"on the guard itself", 8, {1, 1}, lasting, {1, 1}, true, {5, 4}},
        {"beside a guard outside its modes", 0, {1, 2}, lasting, {1, 1}, false, {4, 4, 4}},
        // The cell after a guard on the right edge is the first of the next row: not a neighbour.
        {"after a guard on the right edge", 2, {10, 1}, lasting, {0, 2}, false, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = openText(11, 5);
        if (c.guard.x >= 0) {
            text[static_cast<size_t>(c.guard.x + c.guard.y * 12)] = '8';
        }
        load(text, c.gameMode);
        map.placeTile(c.firstKind, c.first.x, c.first.y, 0);
        map.placeTile(lasting, 5, 1, 0);
        map.placeTile(lasting, 8, 3, 0);
        TileCell* first = map.getCell(c.first.x, c.first.y);
        map.tick(nullptr);
        EXPECT_EQ(first->empty, c.firstBroken);
        std::vector<int32_t> lifetimes;
        for (const TileCell* cell : map.placedCells()) {
            lifetimes.push_back(cell->lifetimeLeft);
        }
        EXPECT_EQ(lifetimes, c.lifetimesAfter);
        if (c.firstBroken) {
            EXPECT_TRUE(map.isSubTileFree(0, 3 * c.first.x + 1, 3 * c.first.y + 1, false, false)); // masks rebuilt
        }
    }
}

// A placed tile that breaks leaves its cell empty, unless the cell's base kind restores itself.
TEST_F(TileMapTest, ABrokenPlacedTileGivesBackABaseThatRestoresItself) {
    TileKind restoring; // ground that shows again when what was placed on it goes
    restoring.symbol = 'r';
    restoring.restoresBase = true;
    kinds.add(restoring);
    TileKind crate;
    crate.symbol = 'p';
    crate.blocksMovement = crate.destructible = true;
    const TileKind* placed = kinds.add(crate);
    struct Case {
        char base;
        bool empty;
    };
    for (const Case& c : {Case{'r', false}, Case{'.', true}}) {
        SCOPED_TRACE(c.base);
        load(std::string(".....\n.....\n..") + c.base + "..\n.....\n.....\n");
        map.placeTile(placed, 2, 2, 0);
        map.breakTile(2, 2, 1);
        const TileCell* cell = map.getCell(2, 2);
        EXPECT_TRUE(map.placedCells().empty());
        EXPECT_EQ(cell->empty, c.empty);
        EXPECT_EQ(cell->tile->symbol, c.empty ? '.' : 'r');
    }
}

// A pass of the passage fix widens a one-cell corridor: a free cell shut in on both sides breaks the first
// destroyable cell beside it (the cell above for a corridor across, the cell to the left for one down).
TEST_F(TileMapTest, APassageFixPassWidensACorridorAcrossAndDown) {
    struct Case {
        const char* what;
        const char* text;
        int32_t mode;
        std::vector<IntPoint> broken; // in cell order
    };
    const char* down = ".x.x.\n.x.x.\n.x.x.\n.x.x.\n.x.x.\n";
    const Case cases[] = {
        {"down between crates", down, 0, {{1, 1}, {1, 2}, {1, 3}}},
        {"across between crates", ".....\nxxxxx\n.....\nxxxxx\n.....\n", 0, {{1, 1}, {2, 1}, {3, 1}}},
        {"crates in mode 1", down, 1, {}},
        {"down between special tiles in mode 1", ".s.s.\n.s.s.\n.s.s.\n.s.s.\n.s.s.\n", 1, {{1, 1}, {1, 2}, {1, 3}}},
        {"down between walls", ".#.#.\n.#.#.\n.#.#.\n.#.#.\n.#.#.\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.text);
        EXPECT_EQ(map.fixPassages(2 + 2 * 5, 0, c.mode), !c.broken.empty());
        std::vector<IntPoint> broken;
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t col = 0; col < 5; ++col) {
                if (map.getCell(col, r)->empty && map.getCell(col, r)->baseTile->blocksMovement) {
                    broken.push_back({col, r});
                }
            }
        }
        EXPECT_EQ(broken, c.broken);
    }
}

// When the broken cell is a corner of the map, the passage fix also breaks its three inner neighbours
// that are destroyable in the mode.
TEST_F(TileMapTest, ABrokenCornerFreesItsInnerNeighbours) {
    struct Case {
        const char* what;
        const char* text;
        IntPoint broken; // broken with breakTile; (-1, -1): the pass runs on the intact corner (0, 0)
        int32_t mode;
        std::vector<IntPoint> neighbours;
        bool neighboursBroken;
    };
    const Case cases[] = {
        {"special neighbours, mode 1", "xs..\nss..\n....\n....\n", {0, 0}, 1, {{1, 0}, {0, 1}, {1, 1}}, true},
        {"crate neighbours, mode 1", "xx..\nxx..\n....\n....\n", {0, 0}, 1, {{1, 0}, {0, 1}, {1, 1}}, false},
        {"crate neighbours, mode 0", "xx..\nxx..\n....\n....\n", {0, 0}, 0, {{1, 0}, {0, 1}, {1, 1}}, true},
        {"the far corner", "....\n....\n..ss\n..sx\n", {3, 3}, 1, {{3, 2}, {2, 3}, {2, 2}}, true},
        {"wall neighbours", "x#..\n##..\n....\n....\n", {0, 0}, 0, {{1, 0}, {0, 1}, {1, 1}}, false},
        {"an intact corner", "#s..\nss..\n....\n....\n", {-1, -1}, 1, {{1, 0}, {0, 1}, {1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.text);
        if (c.broken.x >= 0) {
            map.breakTile(c.broken.x, c.broken.y, c.mode);
            EXPECT_TRUE(map.getCell(c.broken.x, c.broken.y)->empty);
        } else {
            EXPECT_FALSE(map.fixPassages(0, 0, c.mode));
        }
        for (const IntPoint& n : c.neighbours) {
            EXPECT_EQ(map.getCell(n.x, n.y)->empty, c.neighboursBroken) << n.x << ", " << n.y;
        }
    }
}

// The gap filling closes diagonal contacts and one-cell gaps with the placed kind, fill by fill, each fill
// looked at again from the stack; cells off the map count as blocking.
TEST_F(TileMapTest, FillingGapsClosesDiagonalContactsAroundThePlacedTile) {
    struct Case {
        const char* what;
        std::vector<IntPoint> walls;
        IntPoint start;
        std::vector<IntPoint> fills; // in the order they are placed
    };
    const Case cases[] = {
        {"touching at a corner", {{4, 4}}, {5, 5}, {{4, 5}}},
        {"two apart up and left", {{3, 3}}, {5, 5}, {{4, 4}, {4, 5}, {3, 4}}},
        {"two apart up and right", {{7, 3}}, {5, 5}, {{6, 4}, {6, 5}, {7, 4}}},
        {"two apart down and left", {{3, 7}}, {5, 5}, {{4, 6}, {4, 5}, {3, 6}}},
        {"two apart down and right", {{7, 7}}, {5, 5}, {{6, 6}, {6, 5}, {7, 6}}},
        {"one cell from the border", {}, {1, 5}, {{0, 5}}},
        {"nothing near", {{1, 9}}, {5, 5}, {}},
    };
    const TileKind* wall = kinds.bySymbol('#');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = openText(11, 11);
        for (const IntPoint& w : c.walls) {
            text[static_cast<size_t>(w.x + w.y * 12)] = '#';
        }
        load(text);
        map.placeTile(wall, c.start.x, c.start.y, 3);
        EXPECT_TRUE(map.fillGaps(wall, c.start.x, c.start.y, 3));
        std::vector<IntPoint> placed;
        for (const TileCell* cell : map.placedCells()) {
            placed.push_back({cell->column, cell->row});
            EXPECT_EQ(cell->owner, 3);
        }
        std::vector<IntPoint> expected{c.start};
        expected.insert(expected.end(), c.fills.begin(), c.fills.end());
        EXPECT_EQ(placed, expected);
    }
}

TEST_F(TileMapTest, PassageFixBreaksTheFirstDiagonalContact) {
    // Two crates touching at a corner with both cells between them free.
    load(".....\n.x...\n..x..\n.....\n");
    map.breakTile(4, 0, 0); // nothing to break there
    EXPECT_FALSE(map.getCell(1, 1)->empty);
    EXPECT_TRUE(map.fixPassages(1 + 1 * 5, 0, 0));
    EXPECT_TRUE(map.getCell(1, 1)->empty);
    EXPECT_FALSE(map.getCell(2, 2)->empty);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(TileChangesTest, BreakingInARadiusOpensANarrowPassageAndRestoringBringsTheCratesBack) {
    TileKindSet kinds = testKinds();
    TileMap map;
    // A crate wall with a one-cell hole at (2, 2); breaking the hole's neighbourhood widens it.
    ASSERT_TRUE(map.load(kinds, ".....\n.....\nxx.xx\n.....\n.....\n", {}, 0));
    map.breakTilesInRadius(tileCentre(2), tileCentre(2), 10, 0); // hits no crate centre
    EXPECT_FALSE(map.getCell(1, 2)->empty);
    map.breakTilesInRadius(tileCentre(1), tileCentre(2), 10, 0); // breaks (1, 2) ...
    EXPECT_TRUE(map.getCell(1, 2)->empty);
    EXPECT_TRUE(map.isChanged());
    // ... and the passage fix leaves no one-cell-wide gap beside it.
    for (int c = 0; c < 5; ++c) {
        const TileCell* cell = map.getCell(c, 2);
        if (cell->empty) {
            const bool left = c > 0 && map.getCell(c - 1, 2)->empty;
            const bool right = c < 4 && map.getCell(c + 1, 2)->empty;
            EXPECT_TRUE(left || right || c == 2) << c;
        }
    }
    EXPECT_TRUE(map.restoreInRadius(tileCentre(1), tileCentre(2), 100, true));
    EXPECT_TRUE(map.getCell(1, 2)->empty); // the test alone restores nothing
    EXPECT_TRUE(map.restoreInRadius(tileCentre(1), tileCentre(2), 100, false));
    EXPECT_FALSE(map.getCell(1, 2)->empty);
    EXPECT_FALSE(map.restoreInRadius(tileCentre(1), tileCentre(2), 100, false));
}

TEST(TileChangesTest, ALineToAnAreaTriesFourOffsetsAroundTheTarget) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, ".....\n..#..\n.....\n", {}, 0));
    // Straight down through the wall is blocked; 300 units to the side the line passes.
    EXPECT_FALSE(map.isLineClear(750, 150, 750, 750));
    EXPECT_TRUE(map.isLineClearToArea(750, 150, 750, 750, 600));
    EXPECT_FALSE(map.isLineClearToArea(750, 150, 750, 750, 0));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The presentation's regrowth tells its listener of each cell that came back, in cell order, once.
TEST(TileMapRegrowth, EachCellThatComesBackIsToldToTheListener) {
    const TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "x.x\n", {}, 0));
    struct Recorder : TileListener {
        std::vector<std::pair<int32_t, int32_t>> cells;
        void tileRestored(int32_t column, int32_t row) override { cells.emplace_back(column, row); }
    } listener;
    const float waits[] = {0.5f, 0.25f}; // seconds
    for (int32_t column : {2, 0}) {
        TileCell* cell = map.getCell(column, 0);
        ASSERT_NE(cell, nullptr);
        cell->openSpecial = cell->regrows = true;
        cell->destroy();
        ASSERT_TRUE(cell->empty);
        cell->regrowSecondsLeft = waits[column / 2];
    }
    map.updateRegrowTimers(&listener, 0.125f);
    EXPECT_TRUE(listener.cells.empty());
    map.updateRegrowTimers(&listener, 0.375f); // both are due now: told in cell order
    EXPECT_EQ(listener.cells, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2, 0}}));
    EXPECT_FALSE(map.getCell(0, 0)->empty);
    map.updateRegrowTimers(&listener, 0.5f);
    EXPECT_EQ(listener.cells.size(), 2u);
    map.updateRegrowTimers(nullptr, 0.01f); // no listener: nothing to tell
}

// The presentation counts the wait in seconds by the frame's own time: a 5-second wait at 60 frames a
// second ends on the 300th frame (whole milliseconds a frame would end it five frames early).
TEST(TileMapRegrowth, ThePresentationCountsFrameSeconds) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "x\n", {}, 0));
    TileCell* cell = map.getCell(0, 0);
    ASSERT_NE(cell, nullptr);
    cell->openSpecial = cell->regrows = true;
    cell->destroy();
    cell->regrowSecondsLeft = 5.0f;
    int frames = 0;
    while (cell->empty && frames < 400) {
        map.updateRegrowTimers(nullptr, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 300);
}

} // namespace
} // namespace ql::test
