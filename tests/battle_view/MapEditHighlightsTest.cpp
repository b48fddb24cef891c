/*
 * Checks how MapEditHighlights tints the cells of a TileMapView. The first two tests call its axis
 * and colour functions directly, with no map. The others share a fixture holding a 21 x 33 editor
 * map: a test places tiles, builds the view from the editor's map, then calls update, which reads
 * the editor and writes its result into the view's cell visuals, where the checks look. Visuals
 * keep their tint between updates, so tests that loop over settings rebuild the view and take a
 * fresh MapEditHighlights for every case.
 */
#include "battle_view/mapedit/MapEditHighlights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle_view/view/TileMapView.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"

// The map editor's tint of its cell visuals: the floor's symmetry axes and colours, the darkened cells
// where the chosen tile may not stand, the lighting of a map only shown and the blinking of marked cells.

namespace ql::test {
namespace {

TEST(MapEditHighlightsTest, FloorAxesFollowTheSymmetryAndTheMapShape) {
    struct Case {
        int32_t width, height, symmetry, column, row;
        bool onAxis;
    };
    // Symmetry 1 tests the column, 2 the row, and 0 accepts either. An even size has two middle
    // lines and an odd size one: width 20 gives columns 9 and 10, width 21 only column 10, and
    // height 33 only row 16. With symmetry 2, column 10 of a 20 x 20 map is therefore no axis cell
    // at row 3.
    const Case cases[] = {
        {20, 20, 1, 9, 0, true},  {20, 20, 1, 10, 5, true}, {20, 20, 1, 11, 5, false}, {20, 20, 1, 3, 10, false},
        {20, 20, 2, 3, 9, true},  {20, 20, 2, 10, 3, false}, {20, 20, 0, 9, 3, true},  {20, 20, 0, 3, 10, true},
        {20, 20, 0, 3, 3, false}, {21, 33, 1, 10, 0, true}, {21, 33, 1, 9, 0, false}, {21, 33, 1, 11, 0, false},
        {21, 33, 2, 0, 16, true}, {21, 33, 2, 10, 15, false}, {21, 33, 0, 10, 2, true}, {21, 33, 0, 2, 16, true},
        {21, 33, 0, 2, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapEditHighlights::onFloorAxis(c.width, c.height, c.symmetry, c.column, c.row), c.onAxis)
            << c.width << "x" << c.height << " symmetry " << c.symmetry << " cell " << c.column << "," << c.row;
    }
}

TEST(MapEditHighlightsTest, TheFloorColourIsBrighterOnTheAxisAndClamped) {
    struct Case {
        int32_t floor;
        bool onAxis;
        int32_t add;
    };
    // On the axis the floor value grows by a quarter, off it two thirds remain, fraction dropped:
    // 200 gives 250 or 133, and 90 gives 60. 240 would reach 300 and is held at 255.
    const Case cases[] = {{200, true, 250}, {200, false, 133}, {240, true, 255}, {0, true, 0}, {90, false, 60}};
    for (const Case& c : cases) {
        MapEditHighlights highlights;
        highlights.floorR = highlights.floorG = highlights.floorB = c.floor;
        TileMapVisual visual;
        // Hidden and with a time of 1 beforehand, so the checks below pass only if setFloorColour
        // itself shows the visual and resets its time.
        visual.visible = false;
        visual.time = 1.0f;
        highlights.setFloorColour(visual, c.onAxis);
        EXPECT_TRUE(visual.visible);
        EXPECT_EQ(visual.time, 0.0f);
        EXPECT_EQ(visual.multiply, (std::array<int32_t, 3>{0, 0, 0}));
        EXPECT_EQ(visual.add, (std::array<int32_t, 3>{c.add, c.add, c.add})) << c.floor << " " << c.onAxis;
    }
}

class MapEditHighlightsMapTest : public SampleDataTest {
protected:
    void SetUp() override {
        kinds_ = TileKindSet::fromTables();
        editor_ = std::make_unique<MapEditController>(kinds_);
        ASSERT_TRUE(editor_->resize(21, 33));
        wall_ = kinds_.bySymbol('#');
        start_ = kinds_.bySymbol('1');
        ASSERT_NE(wall_, nullptr);
        ASSERT_NE(start_, nullptr);
    }
    // The view is handed the address of the editor's map, so the editor has to exist first. The
    // tests pass the same viewOnly value here and as the third argument of update.
    void build(bool viewOnly) { view_.buildForEditor(&editor_->map(), nullptr, viewOnly, editor_->gameMode()); }

    TileKindSet kinds_;
    // Declared before view_, so it is destroyed after it: the map the view was built on outlives
    // the view.
    std::unique_ptr<MapEditController> editor_;
    TileMapView view_;
    const TileKind* wall_ = nullptr;
    const TileKind* start_ = nullptr;
};

TEST_F(MapEditHighlightsMapTest, EmptyCellsAreDarkenedWhereTheChosenTileMayNotStandElseFloorOrHidden) {
    ASSERT_TRUE(editor_->placeTile(wall_, 4, 4, -1, false, true));
    editor_->selectKind(wall_);
    // One empty cell where a wall may not stand and one where it may.
    int32_t forbidden[2] = {-1, -1};
    // Both pairs start at -1, meaning not found. The scan goes row by row and keeps the first cell
    // of either sort, since a slot is written only while its column is negative; (4, 4) is passed
    // over because it holds the wall and is not empty.
    int32_t allowed[2] = {-1, -1};
    for (int32_t r = 0; r < 33; ++r) {
        for (int32_t c = 0; c < 21; ++c) {
            if (c == 4 && r == 4) continue;
            int32_t* slot = isTileForbiddenAt('#', c, r, 21, 33, editor_->gameMode()) ? forbidden : allowed;
            if (slot[0] < 0) {
                slot[0] = c;
                slot[1] = r;
            }
        }
    }
    ASSERT_GE(forbidden[0], 0);
    ASSERT_GE(allowed[0], 0);
    struct Case {
        bool floorColouring;
        bool allowedVisible;
    };
    // An allowed empty cell is hidden without floor colouring and shown with it, its multiply then
    // 0. The forbidden cell is dark in both cases, so darkening takes precedence over the floor
    // colour.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        build(false);
        MapEditHighlights highlights;
        highlights.floorColouring = c.floorColouring;
        highlights.update(view_, *editor_, false, 0.016f);
        EXPECT_FALSE(highlights.refreshHighlights);
        EXPECT_GT(highlights.forbiddenCells, 0);
        const TileMapVisual* dark = view_.layers().cellVisual(forbidden[0], forbidden[1]);
        ASSERT_NE(dark, nullptr);
        EXPECT_TRUE(dark->visible);
        EXPECT_EQ(dark->time, 1.0f);
        EXPECT_EQ(dark->multiply, (std::array<int32_t, 3>{128, 128, 128}));
        const TileMapVisual* open = view_.layers().cellVisual(allowed[0], allowed[1]);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->visible, c.allowedVisible);
        if (c.floorColouring) {
            EXPECT_EQ(open->multiply, (std::array<int32_t, 3>{0, 0, 0}));
        }
        // A cell that holds a tile keeps the neutral tint, multiply 255 and add 0, although the
        // selected kind is still the wall.
        const TileMapVisual* wall = view_.layers().cellVisual(4, 4);
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(wall->visible);
        EXPECT_EQ(wall->multiply, (std::array<int32_t, 3>{255, 255, 255}));
        EXPECT_EQ(wall->add, (std::array<int32_t, 3>{0, 0, 0}));
    }
    // In a map only shown nothing is darkened.
    build(true);
    MapEditHighlights shown;
    shown.update(view_, *editor_, true, 0.016f);
    EXPECT_EQ(shown.forbiddenCells, 0);
}

TEST_F(MapEditHighlightsMapTest, AMapOnlyShownIsLitByTheViewColouringChoice) {
    ASSERT_TRUE(editor_->placeTile(wall_, 5, 5, -1, false, true));
    ASSERT_TRUE(editor_->placeTile(start_, 6, 6, -1, false, true));
    struct Case {
        int32_t viewColouring;
        bool wallLit, startLit;
    };
    // Choice 0 lights both tiles, 1 leaves the wall lit but not the start tile, and 2 lights
    // neither. 7 stands for a value outside the known choices and behaves like 0.
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {7, true, true}};
    for (const Case& c : cases) {
        build(true);
        MapEditHighlights highlights;
        highlights.viewColouring = c.viewColouring;
        highlights.update(view_, *editor_, true, 0.016f);
        ASSERT_NE(view_.layers().cellVisual(5, 5), nullptr);
        ASSERT_NE(view_.layers().cellVisual(6, 6), nullptr);
        EXPECT_EQ(view_.layers().cellVisual(5, 5)->lit, c.wallLit) << c.viewColouring;
        EXPECT_EQ(view_.layers().cellVisual(6, 6)->lit, c.startLit) << c.viewColouring;
    }
}

TEST_F(MapEditHighlightsMapTest, RemovingANumberedTileNumbersTheOthersAgainOnTheNextFrame) {
    const TileKind* numbered = kinds_.bySymbol('g');
    ASSERT_NE(numbered, nullptr);
    ASSERT_TRUE(editor_->placeTile(numbered, 1, 1, 0, false, true));
    ASSERT_TRUE(editor_->placeTile(numbered, 2, 1, 1, false, true));
    build(false);
    MapEditHighlights highlights;
    highlights.update(view_, *editor_, false, 0.016f);
    EXPECT_EQ(highlights.renumbered, 0);
    editor_->beginUndoStep();
    ASSERT_TRUE(editor_->placeTile(kinds_.empty(), 1, 1, -1, false, false));
    editor_->endUndoStep();
    ASSERT_TRUE(editor_->numberedChanged());
    highlights.update(view_, *editor_, false, 0.016f);
    // One tile got a new number: the one at (2, 1) moves from 1 to 0 to close the gap. The update
    // also clears the editor's changed flag, so the work is not repeated.
    EXPECT_EQ(highlights.renumbered, 1);
    EXPECT_EQ(editor_->linkAt(2, 1), 0);
    EXPECT_FALSE(editor_->numberedChanged());
}

// The numbered tiles left after one is removed get their new numbers once no touch is held, and the view
// takes them in the same frame: nothing is left for the next placement's refresh to find.
TEST_F(MapEditHighlightsMapTest, RenumberedTilesAreShownOnceTheTouchIsLifted) {
    const TileKind* numbered = kinds_.bySymbol('g');
    ASSERT_NE(numbered, nullptr);
    struct Frame {
        bool touchHeld;
        int32_t linkAt3, linkAt4; // the links of the tiles at (3, 1) and (4, 1) after the frame
    };
    const Frame frames[] = {
        {true, 1, 2},  // a finger still down: nothing yet
        {true, 1, 2},
        {false, 0, 1}, // lifted: numbered again
        {false, 0, 1},
    };
    for (int32_t c = 2; c <= 4; ++c) ASSERT_TRUE(editor_->placeTile(numbered, c, 1, c - 2, false, true));
    // Makes the view take a tile's link as its orientation. Without it a new number would not show
    // up as a changed cell, and the zero refresh counts below would prove nothing.
    view_.cellOrientation = [this](int32_t column, int32_t row) { return editor_->linkAt(column, row); };
    build(false);
    MapEditHighlights highlights;
    highlights.update(view_, *editor_, false, 0.016f);
    editor_->beginUndoStep();
    ASSERT_TRUE(editor_->placeTile(kinds_.empty(), 2, 1, -1, false, false)); // number 0 goes
    editor_->endUndoStep();
    // Takes up the removal itself, so that any cell a later refresh finds could come only from the
    // renumbering.
    ASSERT_GT(view_.refreshEditorCells(), 0); // the placement's own refresh
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        const Frame& f = frames[i];
        highlights.touchHeld = f.touchHeld;
        highlights.update(view_, *editor_, false, 0.016f);
        EXPECT_EQ(editor_->linkAt(3, 1), f.linkAt3);
        EXPECT_EQ(editor_->linkAt(4, 1), f.linkAt4);
        // The changed flag stays set while the touch is held; that is how the pending renumbering
        // survives until the first frame after the lift.
        EXPECT_EQ(editor_->numberedChanged(), f.touchHeld);
        EXPECT_EQ(view_.refreshEditorCells(), 0) << "the view shows every cell's current number";
        EXPECT_FALSE(highlights.viewStale);
    }
    // The count adds up over the frames: the tiles at columns 3 and 4 go from 1 and 2 to 0 and 1
    // in the third frame, and the fourth adds nothing.
    EXPECT_EQ(highlights.renumbered, 2);
}

// While a tile is carried, the empty cells are darkened where the carried kind may not stand, not the
// palette's kind.
TEST_F(MapEditHighlightsMapTest, ACarriedTilesKindDecidesTheForbiddenCells) {
    const TileKind* carried = start_;
    int32_t cell[2] = {-1, -1};
    for (int32_t r = 0; r < 33 && cell[0] < 0; ++r) {
        for (int32_t c = 0; c < 21 && cell[0] < 0; ++c) {
            // Looks for a cell where the two kinds get opposite answers. On any other cell the
            // result would be the same whichever kind update had asked about.
            if (isTileForbiddenAt(carried->symbol, c, r, 21, 33, editor_->gameMode()) !=
                isTileForbiddenAt(kinds_.empty()->symbol, c, r, 21, 33, editor_->gameMode())) {
                cell[0] = c;
                cell[1] = r;
            }
        }
    }
    ASSERT_GE(cell[0], 0) << "a cell where the carried kind and the empty kind differ";
    const bool carriedForbidden = isTileForbiddenAt(carried->symbol, cell[0], cell[1], 21, 33, editor_->gameMode());
    editor_->selectKind(kinds_.empty());
    const struct {
        const TileKind* picked;
        bool dark;
    } cases[] = {{nullptr, !carriedForbidden}, {carried, carriedForbidden}};
    // With nothing picked, the selected empty kind decides, and its answer is the opposite of the
    // carried kind's by the choice of cell. With a picked kind, the selection is ignored.
    for (const auto& c : cases) {
        build(false);
        MapEditHighlights highlights;
        highlights.pickedKind = c.picked;
        highlights.update(view_, *editor_, false, 0.016f);
        const TileMapVisual* visual = view_.layers().cellVisual(cell[0], cell[1]);
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->multiply == (std::array<int32_t, 3>{128, 128, 128}), c.dark) << (c.picked != nullptr);
    }
}

// Lighting a cell marks its visual registered as lit and queues its position for the layer's refresh.
TEST_F(MapEditHighlightsMapTest, LightingACellQueuesItsVisualForRefresh) {
    ASSERT_TRUE(editor_->placeTile(wall_, 5, 5, -1, false, true));
    build(true);
    bool everything = false;
    for (const bool lit : {false, true, false}) {
        // Drains what the build or the previous pass queued, so the single entry expected below
        // belongs to this setCellLit call. Switching the light off queues the cell just as
        // switching it on does.
        view_.layers().takeRefreshList(everything);
        view_.layers().setCellLit(5, 5, lit);
        const TileMapVisual* visual = view_.layers().cellVisual(5, 5);
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->lit, lit);
        EXPECT_EQ(visual->registered, lit);
        ASSERT_EQ(view_.layers().refreshList().size(), 1u);
        EXPECT_EQ(view_.layers().refreshList()[0][0], visual->x);
        EXPECT_EQ(view_.layers().refreshList()[0][1], visual->y);
    }
}

TEST_F(MapEditHighlightsMapTest, MarkedCellsBlinkRedAndRelatedCellsWhiteExceptWhilePainting) {
    build(false);
    // Cells are indexed as column + row x width: (2, 3) is 65 and (7, 8) is 175. The last valid
    // index is 692, so the stray 698 must be skipped and only two cells blink.
    editor_->addMark(2 + 3 * 21, 1);
    editor_->addRelatedCell(7 + 8 * 21);
    editor_->addMark(21 * 33 + 5, 1); // a stray index past the map's cells indexes nothing
    MapEditHighlights highlights;
    highlights.update(view_, *editor_, false, 0.1f);
    // The blink is a sine of ten times the elapsed seconds. At 0.1 s it is about 0.84, so the
    // mark's red is 26 + 64 = 90 and the related cell's white is 40 + 64 = 104.
    const float s = std::sin(10.0f * 0.1f);
    EXPECT_EQ(highlights.blinkingCells, 2);
    const TileMapVisual* mark = view_.layers().cellVisual(2, 3);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->visible);
    EXPECT_EQ(mark->multiply, (std::array<int32_t, 3>{255, 128, 128}));
    EXPECT_EQ(mark->add, (std::array<int32_t, 3>{static_cast<int32_t>(s * 32.0f) + 64, 0, 0}));
    const int32_t white = static_cast<int32_t>(s * 48.0f) + 64;
    EXPECT_EQ(view_.layers().cellVisual(7, 8)->add, (std::array<int32_t, 3>{white, white, white}));
    // While a line is painted the marks keep their last tint.
    highlights.painting = true;
    highlights.update(view_, *editor_, false, 0.2f);
    EXPECT_EQ(mark->add, (std::array<int32_t, 3>{static_cast<int32_t>(s * 32.0f) + 64, 0, 0}));
    highlights.painting = false;
    // The clock ran on while painting: 0.1 + 0.2 + 0.2 gives 0.5 s, and sin(5) is about -0.96, so
    // red becomes -30 + 64 = 34. Had it stood still, 0.3 s would give 68. The mark pointer is
    // still good because the view was not rebuilt.
    highlights.update(view_, *editor_, false, 0.2f);
    EXPECT_EQ(mark->add[0], static_cast<int32_t>(std::sin(10.0f * 0.5f) * 32.0f) + 64);
}

} // namespace
} // namespace ql::test
