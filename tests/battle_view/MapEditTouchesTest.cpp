#include "battle_view/mapedit/MapEditTouches.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle_view/view/TileMapView.h"
#include "tilemap/MapEditController.h"

// Touch scripts on the map editor: taps, camera drags, painting along a line after a long press, picking
// tiles up and dropping them (with their ghosts), a map only shown, and touch positions outside the map.

namespace ql::test {
namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// The kinds carry the shipped tile rows of their symbols, so that a picked tile has a look to carry.
class MapEditTouchesTest : public SampleDataTest {
protected:
    void SetUp() override {
        const TileKindSet shipped = TileKindSet::fromTables();
        kinds_.add(TileKind{});
        for (const int32_t symbol : {'#', 'y', 'J', '4', 'c'}) {
            TileKind kind;
            kind.symbol = symbol;
            kind.row = shipped.bySymbol(symbol) != nullptr ? shipped.bySymbol(symbol)->row : nullptr;
            kind.blocksMovement = symbol == '#' || symbol == 'J';
            kind.placeable = true;
            kinds_.add(kind);
        }
        editor_ = std::make_unique<MapEditController>(kinds_);
        ASSERT_TRUE(editor_->resize(9, 11));
        editor_->setGameMode(1); // a mode that keeps no cell free
        editor_->selectKind(kinds_.bySymbol('#'));
    }

    // Cells holding the symbol, row by row.
    Cells cellsOf(int32_t symbol) const {
        Cells out;
        for (int32_t r = 0; r < editor_->height(); ++r) {
            for (int32_t c = 0; c < editor_->width(); ++c) {
                if (editor_->kindAt(c, r) != nullptr && editor_->kindAt(c, r)->symbol == symbol) {
                    out.emplace_back(c, r);
                }
            }
        }
        return out;
    }
    // A press on the cell held for `seconds` in steps of 0.05 s.
    void press(int32_t column, int32_t row, float seconds, bool viewOnly = false) {
        touches_.begin(100.0f, 100.0f, column, row, viewOnly);
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) {
            touches_.update(*editor_, &view_, 0.05f, viewOnly);
        }
    }

    TileKindSet kinds_;
    std::unique_ptr<MapEditController> editor_;
    MapEditTouches touches_;
    TileMapView view_;
};

TEST_F(MapEditTouchesTest, LinesStepFromCellToCellWithoutTheStart) {
    struct Case {
        int32_t fromC, fromR, toC, toR;
        Cells cells;
    };
    const Case cases[] = {
        {2, 2, 6, 4, {{3, 2}, {4, 3}, {5, 3}, {6, 4}}},
        {6, 4, 2, 2, {{5, 4}, {4, 3}, {3, 3}, {2, 2}}}, // each way its own cells
        {1, 1, 1, 4, {{1, 2}, {1, 3}, {1, 4}}},
        {3, 3, 3, 3, {}},
        {0, 0, 2, 2, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapEditTouches::lineCells(c.fromC, c.fromR, c.toC, c.toR), c.cells)
            << c.fromC << "," << c.fromR << " -> " << c.toC << "," << c.toR;
    }
}

TEST_F(MapEditTouchesTest, TapsPlaceAndDragsBeyondTenPointsOnlyMoveTheCamera) {
    struct Case {
        float moveBy; // points the touch moves before it ends
        bool placed;
    };
    const Case cases[] = {{0.0f, true}, {8.0f, true}, {12.0f, false}, {-11.0f, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(editor_->resize(9, 11));
        touches_.begin(100.0f, 100.0f, 2, 3, false);
        touches_.move(*editor_, &view_, 100.0f + c.moveBy, 100.0f, 2, 3, false);
        touches_.end(*editor_, &view_, 2, 3, false);
        EXPECT_EQ(cellsOf('#') == (Cells{{2, 3}}), c.placed) << c.moveBy << " " << int(editor_->feedback().refusal);
        EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
        EXPECT_FALSE(touches_.touchDown);
    }
}

TEST_F(MapEditTouchesTest, ALongPressOnAnEmptyCellPaintsALineWhenTheKindIsPaintable) {
    // Held 0.15 s: still a tap in waiting; past 0.2 s the press paints its cell.
    press(2, 2, 0.15f);
    EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
    EXPECT_TRUE(cellsOf('#').empty());
    press(2, 2, 0.3f);
    EXPECT_EQ(touches_.dragState, MapEditTouches::kPainting);
    // A far cell paints the line to it, a neighbouring one only itself.
    EXPECT_TRUE(touches_.move(*editor_, &view_, 300.0f, 200.0f, 6, 4, false))
        << int(editor_->feedback().refusal);
    EXPECT_TRUE(touches_.move(*editor_, &view_, 310.0f, 200.0f, 7, 4, false));
    touches_.end(*editor_, &view_, 7, 4, false);
    EXPECT_EQ(cellsOf('#'), (Cells{{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}}));
    // One undo step takes the whole line away.
    EXPECT_TRUE(editor_->undo());
    EXPECT_TRUE(cellsOf('#').empty());

    // A kind that the mode's limits keep from painting does not start a line.
    editor_->setTileLimits(kinds_.bySymbol('#'), 0, 0, false);
    press(2, 2, 0.3f);
    EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
    touches_.move(*editor_, &view_, 300.0f, 100.0f, 5, 2, false);
    touches_.end(*editor_, &view_, 5, 2, false);
    EXPECT_TRUE(cellsOf('#').empty());
    // Held past two seconds before anything was picked: nothing happens then either.
    editor_->setTileLimits(kinds_.bySymbol('#'), 0, 0, true);
    touches_.begin(100.0f, 100.0f, 2, 2, false);
    touches_.update(*editor_, &view_, 2.5f, false);
    EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
    touches_.cancel(*editor_, &view_);
}

TEST_F(MapEditTouchesTest, PickedTilesFollowAsGhostsAndDropWhereTheTouchEndsOrGoHome) {
    ASSERT_TRUE(editor_->placeTile(kinds_.bySymbol('#'), 1, 1, -1, false, true));
    ASSERT_TRUE(editor_->placeTile(kinds_.bySymbol('c'), 5, 5, -1, false, true)); // a 2x2 kind with a look
    struct Case {
        int32_t pressC, pressR; // the pressed cell
        int32_t dropC, dropR;
        bool cancelled;
        int32_t symbol;
        Cells after;
        float ghostX; // ghost 0's position while carried over the drop cell
    };
    const Case cases[] = {
        {1, 1, 3, 2, false, '#', {{3, 2}}, 3 * 300 + 150},
        {3, 2, 4, 4, true, '#', {{3, 2}}, 4 * 300 + 150}, // cancelled: back home
        // The empty cell right of the 2x2 tile's anchor picks the tile.
        {6, 5, 2, 7, false, 'c', {{2, 7}}, 2 * 300 + 300},
        {7, 9, 0, 0, false, '#', {{3, 2}}, -1}, // an empty cell with the wall not paintable: nothing
    };
    editor_->setTileLimits(kinds_.bySymbol('#'), 0, 0, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressC << "," << c.pressR);
        press(c.pressC, c.pressR, 0.25f);
        if (c.ghostX < 0) {
            EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
            EXPECT_FALSE(view_.ghost(0).exists);
            touches_.cancel(*editor_, &view_);
            EXPECT_EQ(cellsOf(c.symbol), c.after);
            continue;
        }
        ASSERT_EQ(touches_.dragState, MapEditTouches::kMovingPicked);
        EXPECT_TRUE(view_.ghost(0).exists);
        EXPECT_TRUE(cellsOf(c.symbol).empty()); // lifted off the map
        touches_.move(*editor_, &view_, 200.0f, 200.0f, c.dropC, c.dropR, false);
        ASSERT_NE(view_.ghostVisual(0), nullptr);
        EXPECT_TRUE(view_.ghostVisual(0)->visible);
        EXPECT_FLOAT_EQ(view_.ghostVisual(0)->x, c.ghostX);
        if (c.cancelled) {
            touches_.cancel(*editor_, &view_);
        } else {
            touches_.end(*editor_, &view_, c.dropC, c.dropR, false);
        }
        EXPECT_FALSE(view_.ghost(0).exists);
        EXPECT_EQ(cellsOf(c.symbol), c.after);
        EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
    }
}


// With the map mirrored left to right, a long press on an empty cell whose mirror holds a tile: a paintable
// selection paints and picks nothing, any other selection leaves the press to pick the mirror's tile.
TEST_F(MapEditTouchesTest, ALongPressOnAnEmptyCellStillPicksTheMirroredTileWhenNothingCanBePainted) {
    struct Case {
        bool paintable;
        int32_t dragState;
        Cells walls; // after the press
    };
    const Case cases[] = {
        {true, MapEditTouches::kPainting, {{1, 2}, {7, 2}}},
        {false, MapEditTouches::kMovingPicked, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paintable);
        ASSERT_TRUE(editor_->resize(9, 11));
        editor_->setSymmetry(1);
        editor_->setTileLimits(kinds_.bySymbol('#'), 0, 0, true);
        ASSERT_TRUE(editor_->placeTile(kinds_.bySymbol('#'), 7, 2, -1, false, true));
        editor_->setTileLimits(kinds_.bySymbol('#'), 0, 0, c.paintable);
        press(1, 2, 0.25f);
        EXPECT_EQ(touches_.dragState, c.dragState);
        EXPECT_EQ(view_.ghost(1).exists, !c.paintable);
        EXPECT_EQ(cellsOf('#'), c.walls);
        touches_.cancel(*editor_, &view_);
    }
    editor_->setSymmetry(0);
}
TEST_F(MapEditTouchesTest, ATouchFlashesTheTouchedCellsWhoseKindLightsUpWhenTouched) {
    TileKindSet kinds;
    kinds.add(TileKind{});
    for (const int32_t symbol : {'#', '4', 'x'}) {
        TileKind kind;
        kind.symbol = symbol;
        kind.placeable = true;
        kind.viewFlag = symbol != 'x'; // '#' and '4' light up when touched
        kind.hides = symbol == '#';    // a cell that hides flashes longer
        kinds.add(kind);
    }
    MapEditController editor(kinds);
    ASSERT_TRUE(editor.resize(9, 11));
    editor.setGameMode(1);
    ASSERT_TRUE(editor.placeTile(kinds.bySymbol('#'), 1, 1, -1, false, true));
    ASSERT_TRUE(editor.placeTile(kinds.bySymbol('4'), 7, 1, -1, false, true));
    ASSERT_TRUE(editor.placeTile(kinds.bySymbol('x'), 2, 6, -1, false, true));
    struct Case {
        const char* name;
        int32_t column, row;
        int32_t symmetry;
        bool viewOnly;
        float at11, at71, at26; // the flash's duration on (1, 1), (7, 1), (2, 6); 0 none
    };
    const Case cases[] = {
        {"the touched cell alone", 1, 1, 0, false, 0.73333335f, 0.0f, 0.0f},
        {"with its mirrored copy", 1, 1, 1, false, 0.73333335f, 0.26666668f, 0.0f},
        {"a kind that does not light up", 2, 6, 0, false, 0.0f, 0.0f, 0.0f},
        {"an empty cell", 4, 4, 0, false, 0.0f, 0.0f, 0.0f},
        {"a map only shown", 1, 1, 1, true, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMapView view;
        view.layers().resize(9, 11);
        editor.setSymmetry(c.symmetry);
        MapEditTouches touches;
        touches.begin(editor, &view, 100.0f, 100.0f, c.column, c.row, c.viewOnly);
        EXPECT_TRUE(touches.touchDown);
        const std::pair<int32_t, int32_t> cells[] = {{1, 1}, {7, 1}, {2, 6}};
        const float durations[] = {c.at11, c.at71, c.at26};
        for (int i = 0; i < 3; ++i) {
            const CellStore::CellHighlight* h = view.layers().cellHighlight(cells[i].first, cells[i].second);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->mode, durations[i] > 0.0f ? 1 : 0) << "cell " << i;
            EXPECT_FLOAT_EQ(h->duration, durations[i]) << "cell " << i;
        }
    }
}

TEST_F(MapEditTouchesTest, AMapOnlyShownTakesNoEditsFromAnyTouch) {
    press(2, 2, 0.5f, true);
    EXPECT_EQ(touches_.dragState, MapEditTouches::kPending);
    EXPECT_FALSE(touches_.move(*editor_, &view_, 300.0f, 300.0f, 5, 5, true));
    EXPECT_FALSE(touches_.end(*editor_, &view_, 5, 5, true));
    EXPECT_EQ(cellsOf('#'), Cells{});
}

TEST_F(MapEditTouchesTest, TouchPositionsAlwaysGiveACellInsideTheMap) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t selected; // the selected kind's symbol
        int32_t mode;
        int32_t x, y;
        int32_t column, row;
    };
    const Case cases[] = {
        {'#', 0, 450, 750, 1, 2},
        {'#', 0, -big, -big, 0, 0},
        {'#', 0, big, big, 8, 10},
        {'y', 0, 450, 750, 1, 2},   // a 2x2 kind takes the block around the nearest corner
        {'y', 0, big, big, 7, 9},   // and keeps its whole block inside the map
        {'#', 5, 2 * 300, 1 * 300, 2, 4},  // a corner area of mode 5 pushes the row out
        {'#', 5, 2 * 300, 9 * 300, 2, 6},
        {'#', 5, 2 * 300, 5 * 300, 2, 5},  // between the corner areas
    };
    for (const Case& c : cases) {
        editor_->selectKind(kinds_.bySymbol(c.selected));
        editor_->setGameMode(c.mode);
        int32_t column = -1;
        int32_t row = -1;
        ASSERT_TRUE(MapEditTouches::cellForPosition(*editor_, c.x, c.y, column, row));
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // A map without cells gives none.
    MapEditController empty(kinds_);
    int32_t column = -1;
    int32_t row = -1;
    EXPECT_FALSE(MapEditTouches::cellForPosition(empty, 0, 0, column, row));
}

} // namespace
} // namespace ql::test
