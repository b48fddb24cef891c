#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MeadowTileSetTest.h"
#include "SampleDataTest.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "data/rows/Table47Data.h"
#include "battle_view/view/TileCellShapes.h"
#include "home/HomeModel.h"
#include "views3d/VertexListSet.h"

// Full builds of the arena view from the sample data set: which cells get a visual, where it stands and
// how it turns, the editor's empty-cell markers, the environment models of the sample arena, and cell
// coordinates outside the map.

namespace ql::test {
namespace {

class TileMapViewBuildTest : public MeadowTileSetTest {
protected:
    TileMapViewBuildTest() : MeadowTileSetTest("#..\n.b.\n..x\n.w.\n") {}
};

std::string modelOf(const TileMapVisual* visual) {
    return visual != nullptr ? std::string(visual->model.c_str()) : std::string("-");
}

// Whether the cell's model is one of its group's (the sample's group models share a prefix).
bool modelStartsWith(const TileMapVisual* visual, const char* prefix) {
    return modelOf(visual).rfind(prefix, 0) == 0;
}

TEST_F(TileMapViewBuildTest, CellsGetTheirKindsVisualAtTheCellCentreTurnedWithTheMap) {
    struct Case {
        bool editor;
        bool viewOnly;
        bool flipped;
        int32_t rotation;
        int32_t markers; // empty-cell markers: the editor's editable view only
    };
    const Case cases[] = {
        {false, false, false, 0, 0},
        {false, false, true, 180, 0},
        {true, false, false, 0, 0},
        {true, true, true, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "editor " << c.editor << " view-only " << c.viewOnly << " flipped "
                                        << c.flipped);
        battleMirrored = c.flipped;
        TileMapView view;
        if (c.editor) {
            view.buildForEditor(&map_, meadow_, c.viewOnly, 0);
        } else {
            view.buildForBattle(&map_, meadow_, c.viewOnly);
        }
        EXPECT_EQ(view.width(), 3);
        EXPECT_EQ(view.height(), 4);
        EXPECT_EQ(view.cellDirty().size(), 12u);
        EXPECT_EQ(view.tileSetRow(), meadow_);
        EXPECT_EQ(view.viewOnly(), c.viewOnly);
        // Every sample kind has a graphic kind, so every cell shows a model of its group.
        EXPECT_TRUE(modelStartsWith(view.layers().cellVisual(0, 0), "wall_"));
        EXPECT_TRUE(modelStartsWith(view.layers().cellVisual(1, 1), "bush_"));
        EXPECT_EQ(modelOf(view.layers().cellVisual(2, 2)), "crate");
        EXPECT_EQ(modelOf(view.layers().cellVisual(1, 3)), "water");
        EXPECT_EQ(modelOf(view.layers().cellVisual(1, 0)), "floor");
        const TileMapVisual* crate = view.layers().cellVisual(2, 2);
        ASSERT_NE(crate, nullptr);
        EXPECT_FLOAT_EQ(crate->x, 2.5f * 300);
        EXPECT_FLOAT_EQ(crate->y, 2.5f * 300);
        EXPECT_EQ(crate->rotation, c.rotation);
        EXPECT_EQ(crate->layer, 3);
        int32_t markers = 0;
        for (const TileMapVisual& v : view.layers().layer(3)) {
            markers += v.marker ? 1 : 0;
            if (v.marker) EXPECT_TRUE(v.held) << "a marker stands at the start of its animation";
        }
        EXPECT_EQ(markers, c.markers);
    }
}

TEST_F(TileMapViewBuildTest, PathCellsShowThePieceOfThePathThroughThemAndWaterJoinsItsNeighbours) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "NNN\n..N\nww.\nww.\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, nullptr, false, 0);
    struct Case {
        int32_t column, row;
        const char* part;
        int32_t rotation;
    };
    const Case cases[] = {
        {0, 0, "path_end_y", 270},    // the start: only its right neighbour
        {1, 0, "path_straight_1", 180}, // along the row, entered rightwards
        {2, 0, "path_corner_2", 90},  // the turn down
        {2, 1, "path_end_x", 0},      // the end: only its upper neighbour, entered downwards
        {0, 2, "water_t_full", 180},  // the border counts as water: open only upwards and up-right
        {1, 3, "water_t_full", 90},   // open to the right and up-right
    };
    for (const Case& c : cases) {
        const TileMapVisual* visual = view.layers().cellVisual(c.column, c.row);
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(std::string(visual->part.c_str()), c.part) << c.column << "," << c.row;
        EXPECT_EQ(visual->rotation, c.rotation) << c.column << "," << c.row;
    }
    EXPECT_TRUE(tile_cells::pathDirections().empty()); // a full build leaves no traced cells behind
}

TEST_F(TileMapViewBuildTest, TheEditorMarksEmptyCellsOnlyWhenItMayEditThem) {
    // An empty kind without a graphic kind: its cells show nothing, and the editable editor marks them.
    TileKindSet kinds;
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = true;
    kinds.add(wall);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "#.\n..\n", {}, 0));
    struct Case {
        bool editor;
        bool viewOnly;
        int32_t visuals;
    };
    const Case cases[] = {{true, false, 3}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        TileMapView view;
        if (c.editor) {
            view.buildForEditor(&map, nullptr, c.viewOnly, 0);
        } else {
            view.buildForBattle(&map, nullptr, c.viewOnly);
        }
        EXPECT_EQ(view.layers().visualCount(), c.visuals) << c.editor << c.viewOnly;
        const TileMapVisual* marker = view.layers().cellVisual(1, 1);
        if (c.visuals > 0) {
            ASSERT_NE(marker, nullptr);
            EXPECT_TRUE(marker->marker);
            EXPECT_EQ(marker->model, TileMapView::emptyCellMarkerModel());
            EXPECT_FLOAT_EQ(marker->x, 450.0f);
            EXPECT_EQ(view.layers().cellVisual(0, 0), nullptr); // the wall has no graphic kind either
        } else {
            EXPECT_EQ(marker, nullptr);
        }
    }
}

// The editor leaves out the 'y' kind's cells while the map's game mode is 11; other modes and battles
// show them.
TEST_F(TileMapViewBuildTest, TheEditorSkipsTheYKindInGameMode11) {
    TileKindSet kinds;
    kinds.add(TileKind{});
    TileKind y;
    y.symbol = 'y';
    y.row = kinds_.bySymbol('#') != nullptr ? kinds_.bySymbol('#')->row : nullptr; // a kind with a look
    ASSERT_NE(y.row, nullptr);
    kinds.add(y);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "y.\n..\n", {}, 0));
    struct Case {
        bool editor;
        int32_t gameMode;
        bool shown;
    };
    const Case cases[] = {{true, 11, false}, {true, 0, true}, {false, 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editor << " " << c.gameMode);
        TileMapView view;
        view.battleGameMode = c.gameMode;
        if (c.editor) {
            view.buildForEditor(&map, meadow_, true, c.gameMode);
        } else {
            view.buildForBattle(&map, meadow_, true);
        }
        EXPECT_EQ(view.layers().cellVisual(0, 0) != nullptr, c.shown);
        EXPECT_EQ(view.cellDirty().size(), 4u); // every cell is visited all the same
    }
}

TEST_F(TileMapViewBuildTest, TheSampleArenaPlacesItsSceneryByHomeValueAndFlip) {
    struct Case {
        int32_t homeValue17;
        bool viewOnly;
        bool flipped;
        const char* base;
    };
    const Case cases[] = {
        {0, false, false, "meadow_b"},
        {2, false, false, "meadow_b"},
        {2, true, false, "meadow_a"}, // the view-only scenery
        {2, true, true, "meadow_a"},
        {3, true, false, "meadow_b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        battleMirrored = c.flipped;
        tileMapViewSettings().homeValue17 = c.homeValue17;
        TileMapView view;
        view.buildForBattle(&map_, meadow_, c.viewOnly);
        ASSERT_EQ(view.layers().layer(0).size(), 1u);
        const TileMapVisual& base = view.layers().layer(0)[0];
        EXPECT_EQ(std::string(base.model.c_str()), c.base);
        EXPECT_EQ(base.column, -1);
        EXPECT_FLOAT_EQ(base.x, c.flipped ? 900.0f : 0.0f);
        EXPECT_FLOAT_EQ(base.y, c.flipped ? 1200.0f : 0.0f);
        EXPECT_EQ(base.rotation, c.flipped ? 180 : 0);
        // The decorations follow the cells on layer 3.
        const auto& decorations = view.layers().layer(3);
        ASSERT_EQ(decorations.size(), 11u + 2u); // the water cell stands on layer 1
        EXPECT_EQ(std::string(decorations[11].model.c_str()), "grass");
        EXPECT_EQ(std::string(decorations[12].model.c_str()), "flowers");
        EXPECT_EQ(view.layers().layer(1).size(), 1u);
        EXPECT_TRUE(view.layers().layer(4).empty()); // the sample arena has no conditional scenery
    }
}

TEST_F(TileMapViewBuildTest, ChangedCellsOfABattleMapFollowAndBrokenTilesShowTheirDestroyedLook) {
    TileMapView view;
    view.buildForBattle(&map_, meadow_, false);
    EXPECT_EQ(view.refreshChangedCells(), 0);
    const int32_t strips = view.getStripCount();
    const TileKind* floor = kinds_.empty();
    ASSERT_NE(floor, nullptr);
    struct Case {
        int32_t column, row;
        const char* model;     // the cell's visual afterwards (its model's start)
        int32_t displaySet;    // 0: destroyed
        bool destroyedParts;
    };
    // The crate breaks (its visual stays, destroyed); the bush is cut to floor (a new visual); a floor
    // cell becomes a wall.
    map_.getCell(2, 2)->setTile(floor);
    map_.getCell(1, 1)->setTile(floor);
    map_.getCell(1, 0)->setTile(kinds_.bySymbol('#'));
    EXPECT_EQ(view.refreshChangedCells(), 3);
    const Case cases[] = {{2, 2, "crate", 0, true}, {1, 1, "floor", 1, false}, {1, 0, "wall_", 1, false}};
    for (const Case& c : cases) {
        const TileMapVisual* visual = view.layers().cellVisual(c.column, c.row);
        ASSERT_NE(visual, nullptr) << c.column << "," << c.row;
        EXPECT_TRUE(modelStartsWith(visual, c.model)) << modelOf(visual);
        EXPECT_EQ(visual->displaySet, c.displaySet);
        EXPECT_EQ(visual->partsEndingWith == TileMapView::destroyedPartSuffix(), c.destroyedParts);
        EXPECT_EQ(visual->column, c.column);
    }
    // Every other cell keeps its visual, and the layers hold one visual a cell as before.
    EXPECT_TRUE(modelStartsWith(view.layers().cellVisual(0, 0), "wall_"));
    EXPECT_EQ(modelOf(view.layers().cellVisual(1, 3)), "water");
    EXPECT_EQ(view.layers().visualCount(), 12 + 3);
    // The flat tiles follow: the crate and the bush are gone, the new wall is there.
    EXPECT_EQ(view.getStripCount(), strips - 1);
    EXPECT_EQ(view.refreshChangedCells(), 0);
    // A map of another size than the one built is not indexed.
    TileMap other;
    ASSERT_TRUE(other.load(kinds_, "..\n", {}, 0));
    view.setMap(&other);
    EXPECT_EQ(view.refreshChangedCells(), 0);
}

// The home values are the ones the home screen found when it was entered: a later change of the home's
// values, or a home left, changes nothing until the home screen is entered again.
TEST_F(TileMapViewBuildTest, TheHomeValuesAreTakenWhenTheHomeScreenIsEnteredAndKeptForTheBattle) {
    HomeModel home;
    home.addConfigValue(17, 2);
    cacheHomeEntryValues(&home); // the home screen entered
    HomeModel later17;
    later17.addConfigValue(17, 3);
    setCurrentHomeModel(&later17); // the home's values changed afterwards: not read by the builds
    TileMapView shown;
    shown.buildForEditor(&map_, meadow_, true, 0);
    setCurrentHomeModel(nullptr);
    cacheHomeEntryValues(nullptr); // no model: the values stay
    EXPECT_EQ(tileMapViewSettings().homeValue17, 2);
    ASSERT_FALSE(shown.layers().layer(0).empty());
    EXPECT_EQ(std::string(shown.layers().layer(0)[0].model.c_str()), "meadow_a");
    // Without a home the values stay.
    TileMapView later;
    later.buildForBattle(&map_, meadow_, true);
    EXPECT_EQ(std::string(later.layers().layer(0)[0].model.c_str()), "meadow_a");
}

TEST_F(TileMapViewBuildTest, CellCoordinatesOutsideTheMapIndexNothing) {
    TileMapView view;
    view.buildForEditor(&map_, nullptr, false, 0);
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 4}, {big, big}, {-big, 2}};
    for (const auto& cell : outside) {
        EXPECT_EQ(view.layers().cellVisual(cell[0], cell[1]), nullptr) << cell[0] << ", " << cell[1];
    }
    EXPECT_FALSE(view.layers().setCellDisplaySet(-1, 0, 0));
    EXPECT_FALSE(view.layers().setCellDisplaySet(0, 0, 5));
    EXPECT_FALSE(view.layers().removeCellVisual(3, 0));
    EXPECT_FALSE(view.showCellDestroyed(0, 99));
    // A visual whose cell lies outside the map is kept in its layer but takes no cell's slot; a layer
    // number outside the five goes to the cell layer.
    CellStore store;
    store.resize(2, 2);
    TileMapVisual stray;
    stray.column = 5;
    stray.row = 0;
    stray.layer = 9;
    store.place(stray);
    EXPECT_EQ(store.layer(3).size(), 1u);
    EXPECT_EQ(store.layer(9).size(), 0u);
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(store.cellVisual(c, r), nullptr);
        }
    }
    // Touches anywhere (beside the map, far away, not numbers) land on a cell inside the map or nowhere.
    view.setPlacement(10.0f, 20.0f, 16.0f);
    const float touches[][2] = {{-1e30f, 5.0f}, {1e30f, 1e30f}, {10.0f, 20.0f}, {58.0f, 84.0f},
                                {std::nanf(""), 0.0f}};
    for (const auto& t : touches) {
        int32_t x = -1;
        int32_t y = -1;
        if (!view.screenToMap(t[0], t[1], x, y)) {
            EXPECT_TRUE(std::isnan(t[0]));
            continue;
        }
        int32_t column = -1;
        int32_t row = -1;
        TileMapView::cellOf(x, y, column, row);
        EXPECT_GE(column, 0);
        EXPECT_LT(column, 3);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 4);
    }
    // Negative map positions belong to no cell of the map.
    int32_t column = 0;
    int32_t row = 0;
    TileMapView::cellOf(-1, -299, column, row);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

} // namespace
} // namespace ql::test
