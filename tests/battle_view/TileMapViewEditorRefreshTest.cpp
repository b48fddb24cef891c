#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "MeadowTileSetTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileCellShapes.h"

// The editor's view after an edit: the changed cells and their neighbours are shown again, and the view then
// holds what a full build of the edited map holds.

namespace ql::test {
namespace {

using VisualKey = std::tuple<int32_t, int32_t, int32_t, std::string, std::string, int32_t, bool, std::string>;

std::vector<VisualKey> visualsOf(const TileMapView& view) {
    std::vector<VisualKey> keys;
    for (int32_t layer = 0; layer < CellStore::kLayerCount; ++layer) {
        for (const TileMapVisual& v : view.layers().layer(layer)) {
            std::string shown;
            for (const String& s : v.alsoShown) {
                shown += std::string(s.c_str()) + "|";
            }
            keys.emplace_back(layer, v.column, v.row, v.model.c_str(), v.part.c_str(), v.rotation, v.marker, shown);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

class TileMapViewEditorRefreshTest : public MeadowTileSetTest {
protected:
    TileMapViewEditorRefreshTest() : MeadowTileSetTest("#....#\n.ww...\n.ww...\n......\n#....#\n") {}
};

TEST_F(TileMapViewEditorRefreshTest, ChangedCellsAndTheirRingsMatchAFullBuild) {
    std::vector<int32_t> links(static_cast<size_t>(map_.width() * map_.height()), -1);
    const auto linkOf = [&](int32_t column, int32_t row) {
        return links[static_cast<size_t>(row * map_.width() + column)];
    };
    TileMapView view;
    view.cellOrientation = linkOf;
    view.buildForEditor(&map_, meadow_, false, 0);
    struct Edit {
        const char* what;
        std::vector<std::tuple<int32_t, int32_t, char>> cells;
        int32_t link; // set on the first cell when 0 or above
        int32_t shown; // cells shown anew, -1: a full build is needed
    };
    const Edit edits[] = {
        {"nothing changed", {}, -1, 0},
        // Water joins its neighbours: the ring around the cell is drawn again.
        {"water joined to the pool", {{3, 2, 'w'}}, -1, 9},
        // Walls and ground do not: only the cell itself.
        {"a wall in the corner", {{0, 0, '.'}}, -1, 1},
        {"two walls apart", {{4, 3, '#'}, {0, 3, '#'}}, -1, 2},
        {"a wall turned", {{4, 3, '#'}}, 2, 1},
        {"water taken from the pool's edge", {{1, 1, '.'}}, -1, 9},
        // Path pieces keep the traced directions of the rest of the path.
        {"a path piece at the edge", {{5, 2, 'N'}}, -1, 6},
        {"the path grows", {{4, 2, 'N'}}, -1, 9},
        {"the path grows down", {{4, 3, 'N'}}, -1, 9},
        // A 2x2 tile: the block it covers and the twelve cells around it (the map ends below row 4).
        {"a teleporter placed", {{1, 2, 'c'}}, -1, 16},
        // Taken away again (an undo, a clear): the same ring.
        {"the teleporter taken away", {{1, 2, '.'}}, -1, 16},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        for (const auto& [column, row, symbol] : e.cells) {
            map_.getCell(column, row)->setTile(kinds_.bySymbol(symbol));
        }
        if (e.link >= 0) {
            const auto& [column, row, symbol] = e.cells.front();
            links[static_cast<size_t>(row * map_.width() + column)] = e.link;
        }
        const int32_t shown = view.refreshEditorCells();
        EXPECT_EQ(shown, e.shown);
        if (shown < 0) {
            view.buildForEditor(&map_, meadow_, false, 0);
        }
        TileMapView full;
        full.cellOrientation = linkOf;
        full.buildForEditor(&map_, meadow_, false, 0);
        EXPECT_EQ(visualsOf(view), visualsOf(full));
    }
}

TEST_F(TileMapViewEditorRefreshTest, EditsKeepThePathsTracedDirections) {
    TileMapView view;
    view.buildForEditor(&map_, meadow_, false, 0);
    ASSERT_TRUE(tile_cells::pathDirections().empty());
    // A path down the third column: its cells are traced when they are shown.
    map_.getCell(2, 0)->setTile(kinds_.bySymbol('N'));
    map_.getCell(2, 1)->setTile(kinds_.bySymbol('N'));
    ASSERT_GT(view.refreshEditorCells(), 0);
    ASSERT_EQ(tile_cells::pathDirections().count({2, 0}), 1u);
    const int32_t before = tile_cells::pathDirections().at({2, 1});
    // A wall far from it leaves the traced cells as they were.
    map_.getCell(4, 4)->setTile(kinds_.bySymbol('#'));
    EXPECT_EQ(view.refreshEditorCells(), 1);
    ASSERT_EQ(tile_cells::pathDirections().count({2, 1}), 1u);
    EXPECT_EQ(tile_cells::pathDirections().at({2, 1}), before);
    // Ground over the path's end redraws the path cell above, which keeps its direction.
    const int32_t top = tile_cells::pathDirections().at({2, 0});
    map_.getCell(2, 1)->setTile(kinds_.bySymbol('.'));
    ASSERT_GT(view.refreshEditorCells(), 0);
    EXPECT_EQ(tile_cells::pathDirections().at({2, 0}), top);
    // A path piece placed again gives up the direction the cell had: nothing below or to its right
    // continues the path, so it enters the directions with 0.
    tile_cells::pathDirections()[{2, 1}] = 2;
    map_.getCell(2, 1)->setTile(kinds_.bySymbol('N'));
    ASSERT_GT(view.refreshEditorCells(), 0);
    ASSERT_EQ(tile_cells::pathDirections().count({2, 1}), 1u);
    EXPECT_EQ(tile_cells::pathDirections().at({2, 1}), 0);
    EXPECT_EQ(tile_cells::pathDirections().at({2, 0}), top);
    tile_cells::pathDirections().clear();
}

TEST_F(TileMapViewEditorRefreshTest, AnotherMapSizeOrABattleBuildNeedsAFullBuild) {
    TileMapView view;
    EXPECT_EQ(view.refreshEditorCells(), -1); // nothing built yet
    view.buildForEditor(&map_, meadow_, false, 0);
    TileMap wider;
    ASSERT_TRUE(wider.load(kinds_, ".......\n.......\n", {}, 0));
    view.setMap(&wider);
    EXPECT_EQ(view.refreshEditorCells(), -1);
    view.buildForBattle(&map_, meadow_, false);
    map_.getCell(2, 3)->setTile(kinds_.bySymbol('#'));
    EXPECT_EQ(view.refreshEditorCells(), -1);
}

} // namespace
} // namespace ql::test
