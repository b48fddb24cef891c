#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <string>

#include "MeadowTileSetTest.h"
#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileCellShapes.h"
#include "data/rows/Table47Data.h"

// A placed tile's timed flash on its cell, and the 4-neighbour edge piece with its side suffix.

namespace ql::test {
namespace {

class TileMapViewCellFlashTest : public MeadowTileSetTest {};

TEST_F(TileMapViewCellFlashTest, AFlashRunsItsTimeByModeAndFlagThenEnds) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "....\n....\n....\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 0);
    struct Case {
        bool flag;
        bool strong;
        int32_t mode;
        float duration;
    };
    const Case cases[] = {
        {false, false, 1, 0.26666668f},
        {true, false, 1, 0.73333335f},
        {false, true, 3, 1.2666667f},
        {true, true, 3, 1.2666667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " strong " << c.strong);
        view.highlightCell(2, 1, c.flag, c.strong);
        const CellStore::CellHighlight* h = view.layers().cellHighlight(2, 1);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mode, c.mode);
        EXPECT_FLOAT_EQ(h->duration, c.duration);
        // Just before its time it still runs; once its time is up it ends.
        EXPECT_EQ(view.layers().updateHighlights(c.duration - 0.05f), 1);
        EXPECT_EQ(view.layers().updateHighlights(0.1f), 0);
        EXPECT_EQ(h->mode, 0);
    }
    EXPECT_EQ(view.highlightedCells, 4);
    // Outside the map there is nothing to flash.
    view.highlightCell(4, 0, false, false);
    view.highlightCell(-1, 0, true, true);
    EXPECT_EQ(view.layers().cellHighlight(4, 0), nullptr);
    EXPECT_EQ(view.highlightedCells, 4);
}

TEST_F(TileMapViewCellFlashTest, ARunningPulseIsNotRestartedByAnotherButAPlainFlashReplacesIt) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "...\n...\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 0);
    view.highlightCell(1, 1, false, true);
    view.layers().updateHighlights(0.5f);
    view.highlightCell(1, 1, false, true);
    const CellStore::CellHighlight* h = view.layers().cellHighlight(1, 1);
    EXPECT_EQ(h->mode, 3);
    EXPECT_FLOAT_EQ(h->elapsed, 0.5f);
    view.highlightCell(1, 1, true, false);
    EXPECT_EQ(h->mode, 1);
    EXPECT_FLOAT_EQ(h->elapsed, 0.0f);
}

TEST_F(TileMapViewCellFlashTest, AFlashOutlivesTheRebuildAfterItsPlacement) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "....\n....\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 0);
    view.highlightCell(0, 1, true, false);
    view.buildForEditor(&map, meadow_, false, 0);
    EXPECT_EQ(view.layers().cellHighlight(0, 1)->mode, 1);
    // A map of another size starts without flashes.
    TileMap other;
    ASSERT_TRUE(other.load(kinds_, "...\n...\n", {}, 0));
    view.buildForEditor(&other, meadow_, false, 0);
    EXPECT_EQ(view.layers().cellHighlight(0, 1)->mode, 0);
}

TEST_F(TileMapViewCellFlashTest, EdgePieceFollowsTheFourNeighbours) {
    // A plus of walls with one arm longer: every mask the layout gives, read at its cell.
    TileMap map;
    ASSERT_TRUE(map.load(kinds_,
                         ".....\n"
                         "..#..\n"
                         ".###.\n"
                         "..#..\n"
                         "..#..\n",
                         {}, 0));
    const TileKind* wall = kinds_.bySymbol('#');
    ASSERT_NE(wall, nullptr);
    struct Case {
        int32_t column, row, mask;
        const char* name;
        int32_t rotation;
    };
    const Case cases[] = {
        {2, 2, 15, "edge_full", 0},     {2, 1, 1, "edge_end", 180},  {1, 2, 2, "edge_end", 270},
        {3, 2, 8, "edge_end", 90},      {2, 4, 4, "edge_end", 0},    {2, 3, 5, "edge_straight", 90},
        {0, 0, 0, "edge_single", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        EXPECT_EQ(tile_cells::edgeMask(&map, wall, c.column, c.row), c.mask);
        String name;
        int32_t rotation = -1;
        EXPECT_TRUE(tile_cells::edgePiece(c.mask, name, rotation));
        EXPECT_EQ(std::string(name.c_str()), c.name);
        EXPECT_EQ(rotation, c.rotation);
    }
    // The table's other entries, and a value beyond it.
    const Case table[] = {
        {0, 0, 3, "edge_corner", 270}, {0, 0, 6, "edge_corner", 0},  {0, 0, 9, "edge_corner", 180},
        {0, 0, 12, "edge_corner", 90}, {0, 0, 10, "edge_straight", 0}, {0, 0, 14, "edge_t", 0},
        {0, 0, 13, "edge_t", 90},      {0, 0, 11, "edge_t", 180},    {0, 0, 7, "edge_t", 270},
    };
    for (const Case& c : table) {
        String name;
        int32_t rotation = -1;
        EXPECT_TRUE(tile_cells::edgePiece(c.mask, name, rotation));
        EXPECT_EQ(std::string(name.c_str()), c.name) << c.mask;
        EXPECT_EQ(rotation, c.rotation) << c.mask;
    }
    String name;
    int32_t rotation = 90;
    EXPECT_FALSE(tile_cells::edgePiece(16, name, rotation));
    EXPECT_EQ(std::string(name.c_str()), "edge_single");
    EXPECT_EQ(rotation, 0);
}

TEST_F(TileMapViewCellFlashTest, SideSuffixOnlyInItsGameModeAndByTheCellsSide) {
    // The wall's top cell is beside the track's end in the top half, its bottom cell beside the end in the
    // bottom half; the cells between lead to no end.
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, ".#8\n.#.\n.#.\n.#8\n", {}, 0));
    const TileKind* wall = kinds_.bySymbol('#');
    TileMapView view;
    const auto edge = [&](int32_t column, int32_t row) {
        String name;
        int32_t rotation = 0;
        view.edgePartName(wall, column, row, name, rotation);
        return std::string(name.c_str());
    };
    view.buildForEditor(&map, meadow_, false, 0);
    EXPECT_EQ(edge(1, 0), "edge_end");
    view.buildForEditor(&map, meadow_, false, TileMapView::kSideSuffixGameMode);
    // In the editor the own side is side 0, the bottom half.
    EXPECT_EQ(edge(1, 3), "edge_end_own");
    EXPECT_EQ(edge(1, 0), "edge_end_other");
    EXPECT_EQ(edge(1, 2), "edge_straight_other");
    // A cell beyond the map keeps its name.
    String beyond("edge_single");
    view.appendSideSuffix(beyond, 3, 0);
    EXPECT_EQ(std::string(beyond.c_str()), "edge_single");
    // In a battle the local team's side is its own: team 1 holds the top half.
    view.buildForBattle(&map, meadow_, false);
    view.battleGameMode = TileMapView::kSideSuffixGameMode;
    view.localTeam = 1;
    EXPECT_EQ(edge(1, 0), "edge_end_own");
    EXPECT_EQ(edge(1, 3), "edge_end_other");
    EXPECT_EQ(edge(1, 1), "edge_straight_other");
    view.battleGameMode = 0;
    EXPECT_EQ(edge(1, 0), "edge_end");
}

} // namespace
} // namespace ql::test
