#include <gtest/gtest.h>

#include "BattleTestSupport.h"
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

TEST_F(TileMapTest, GuardCellsAreListedColumnByColumn) {
    struct Case {
        int32_t gameMode;
        const char* text;
        std::vector<int32_t> cells;
    };
    const Case cases[] = {
        // The '5' in column 0 comes first although its row is the lower one; index - 1 stays unclipped.
        {2, "..8\n5..\n", {3, 4, 2, 6, 0, 2, 3, 1, 5, -1}},
        {8, "8..\n...\n", {0, 1, -1, 3, -3}},
        {11, ".5.\n", {1, 2, 0, 4, -2}},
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

TEST_F(TileMapTest, ARouteLayerThatDoesNotParseIsDroppedSilentlyAndTheLaterOnesMoveDown) {
    const std::vector<std::string_view> layers = {"", "0..\n.1.\n...\n"};
    resetLogCounters();
    ASSERT_TRUE(map.load(kinds, "Q.Q\n...\n...\n", layers, 0));
    EXPECT_EQ(getErrorCount(), 0);
    ASSERT_EQ(map.routeCount(), 1);
    ASSERT_EQ(map.route(0).size(), 2u); // the second 'Q' layer is now route 0
    EXPECT_EQ(map.route(0)[1].x, 1);
    EXPECT_EQ(map.route(0)[1].y, 1);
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

TEST_F(TileMapTest, BrokenCratesRegrowUnlessSomethingStandsOnThem) {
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
    } cases[] = {{-100, 0}, {-1, 1}, {0, 1}, {100, 5}, {200, 13}};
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
