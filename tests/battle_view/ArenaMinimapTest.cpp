#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../data/EntryRowsTestSupport.h"
#include "battle/BattleMapSource.h"
#include "battle/MapLayout.h"
#include "battle_view/view/MapSource.h"
#include "battle_view/view/Minimap.h"
#include "data/DataClasses.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapTextLayout.h"
#include "datatools/TileGraphic.h"

// The arena minimap built from small layout grids with a symbol maker that records which export each
// symbol came from.

namespace ql::test {
namespace {

struct MinimapRecorder {
    std::map<const DisplayObject*, std::string> names;
    std::vector<std::string> missing; // exports the maker refuses
    MinimapSymbolMaker maker() {
        return [this](const String& name) -> std::unique_ptr<DisplayObject> {
            const std::string text(name.c_str());
            for (const std::string& m : missing)
                if (m == text) return nullptr;
            auto symbol = std::make_unique<Sprite>();
            names[symbol.get()] = text;
            return symbol;
        };
    }
    std::vector<const DisplayObject*> named(const ArenaMinimap& map, const std::string& name) const {
        std::vector<const DisplayObject*> found;
        for (int i = 0; i < map.getNumChildren(); ++i) {
            const DisplayObject* child = map.getChildAt(i);
            auto it = names.find(child);
            if (it != names.end() && it->second == name) found.push_back(child);
        }
        return found;
    }
};

TileCodeGrid minimapGrid(const std::vector<std::string>& rows) {
    TileCodeGrid grid(static_cast<int32_t>(rows.empty() ? 0 : rows[0].size()), static_cast<int32_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid.setCode(static_cast<int32_t>(c), static_cast<int32_t>(r), rows[r][c]);
    return grid;
}

TEST(ArenaMinimapTest, FloorSquaresTakeTheEvenCellsAndStartAtScaleZero) {
    MinimapRecorder recorder;
    const TileCodeGrid grid = minimapGrid({"..", ".."});
    auto map = ArenaMinimap::create({}, 0, grid, 40.0f, 40.0f, 20.0f, recorder.maker());
    EXPECT_FLOAT_EQ(map->cellSize(), 20.0f);
    EXPECT_FLOAT_EQ(map->symbolScale(), 1.0f);
    const auto floors = recorder.named(*map, minimap_exports::kFloor);
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_FLOAT_EQ(floors[0]->getX(), 0.0f);
    EXPECT_FLOAT_EQ(floors[0]->getY(), 0.0f);
    EXPECT_FLOAT_EQ(floors[1]->getX(), 20.0f);
    EXPECT_FLOAT_EQ(floors[1]->getY(), 20.0f);
    for (const DisplayObject* symbol : map->tileSymbols()) EXPECT_FLOAT_EQ(symbol->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(map->timer(), -0.05f);
}

// The floor leaves out the cells of covering walls: kinds that block movement (the wall flag) with the
// first cover flag set and the second clear; any one of the three otherwise keeps the floor.
class ArenaMinimapCoverTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        registerAllDataClasses();
        const std::string text = csvFor(Table27Data::sColumns,
                                        {{"ground", {{"Symbol", "."}}},
                                         {"cover", {{"Symbol", "C"}, {"Flag1", "TRUE"}, {"Flag6", "TRUE"}}},
                                         {"open_cover", {{"Symbol", "D"}, {"Flag6", "TRUE"}}},
                                         {"restoring", {{"Symbol", "E"}, {"Flag1", "TRUE"}, {"Flag6", "TRUE"},
                                                        {"Flag7", "TRUE"}}},
                                         {"wall", {{"Symbol", "F"}, {"Flag1", "TRUE"}}},
                                         {"special", {{"Symbol", "G"}, {"Flag5", "TRUE"}, {"Flag6", "TRUE"}}}});
        std::shared_ptr<CsvPayload> payload = parsePayload(text, "table27.csv");
        DataTables::createTable(payload->section(), 27, payload);
        DataTables::resolveReferences();
    }
};

TEST_F(ArenaMinimapCoverTest, OnlyCoveringWallsHideTheFloor) {
    MinimapRecorder recorder;
    // Even cells: C (covering), D, E, F, G; the odd cells have no floor anyway.
    const TileCodeGrid grid = minimapGrid({"C.D.E.F.G."});
    auto map = ArenaMinimap::create({}, 0, grid, 100.0f, 10.0f, 10.0f, recorder.maker());
    std::vector<float> xs;
    for (const DisplayObject* floor : recorder.named(*map, minimap_exports::kFloor)) xs.push_back(floor->getX());
    EXPECT_EQ(xs, (std::vector<float>{20.0f, 40.0f, 60.0f, 80.0f}));
}

TEST(ArenaMinimapTest, ModeTwentyTwoSkipsEightRowsAndCentresItsSideMarkersOnTheRest) {
    MinimapRecorder recorder;
    // 2 wide, 20 high: rows 8 to 11 are drawn; a team-one cell in row 2 is cut off, one in row 9 shows.
    std::vector<std::string> rows(20, "..");
    rows[2] = "1.";
    rows[9] = ".1";
    auto map = ArenaMinimap::create({}, 22, minimapGrid(rows), 20.0f, 40.0f, 10.0f, recorder.maker());
    EXPECT_EQ(map->topSkip(), 8);
    const auto left = recorder.named(*map, "minimap_side_left");
    const auto right = recorder.named(*map, "minimap_side_right");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_FLOAT_EQ(left[0]->getY(), 10.0f * 4 / 2);
    EXPECT_FLOAT_EQ(right[0]->getX(), 20.0f);
    const auto ones = recorder.named(*map, minimap_exports::kTeamOneSecond);
    ASSERT_EQ(ones.size(), 1u);
    EXPECT_FLOAT_EQ(ones[0]->getX(), 10.0f);
    EXPECT_FLOAT_EQ(ones[0]->getY(), 10.0f);
    // Floors of the four drawn rows only: cells of even parity among rows 8..11.
    EXPECT_EQ(recorder.named(*map, minimap_exports::kFloor).size(), 4u);
}

TEST(ArenaMinimapTest, TeamMarkersFollowTheMode) {
    struct Case {
        int32_t mode;
        const char* one;
        const char* two;
        float twoShift;
    };
    const Case cases[] = {
        {6, minimap_exports::kTeamOneFirst, nullptr, 0.0f},
        {30, minimap_exports::kTeamOneSecond, nullptr, 0.0f},
        {10, minimap_exports::kTeamOneSecond, minimap_exports::kTeamTwoMode10, 5.0f},
        {18, minimap_exports::kTeamOneSecond, minimap_exports::kTeamTwoMode18, 5.0f},
        {12, nullptr, nullptr, 0.0f},
        {7, minimap_exports::kTeamOneFirst, minimap_exports::kTeamTwoMode7, 5.0f},
        {4, minimap_exports::kTeamOneSecond, minimap_exports::kTeamTwoOther, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MinimapRecorder recorder;
        auto map = ArenaMinimap::create({}, c.mode, minimapGrid({"1.", ".2"}), 20.0f, 20.0f, 10.0f,
                                        recorder.maker());
        size_t markers = 0;
        for (const auto& [symbol, name] : recorder.names)
            if (name.rfind("minimap_team", 0) == 0) ++markers;
        EXPECT_EQ(markers, static_cast<size_t>((c.one ? 1 : 0) + (c.two ? 1 : 0)));
        if (c.one != nullptr) {
            EXPECT_EQ(recorder.named(*map, c.one).size(), 1u);
        }
        if (c.two != nullptr) {
            const auto two = recorder.named(*map, c.two);
            ASSERT_EQ(two.size(), 1u);
            EXPECT_FLOAT_EQ(two[0]->getX(), 10.0f + c.twoShift);
        }
    }
}

TEST(ArenaMinimapTest, TrackCellsTakeThePieceOfTheirNeighbours) {
    struct Case {
        std::vector<std::string> rows; // the cell under test is (1, 1)
        std::string piece;
        int32_t rotation;
        float anchorX, anchorY; // cells
    };
    const Case cases[] = {
        {{".b.", ".b.", ".b."}, minimap_exports::kTrackStraight, 90, 2, 1},
        {{"...", "bbb", "..."}, minimap_exports::kTrackStraight, 0, 1, 1},
        {{".b.", "bb.", "..."}, minimap_exports::kTrackCorner, 0, 1, 1},
        {{".b.", ".bb", "..."}, minimap_exports::kTrackCorner, 90, 2, 1},
        {{"...", ".bb", ".b."}, minimap_exports::kTrackCorner, 180, 2, 2},
        {{"...", "bb.", ".b."}, minimap_exports::kTrackCorner, 270, 1, 2},
        {{"...", ".bb", "..."}, minimap_exports::kTrackEnd, 0, 1, 1},
        {{"...", ".b.", ".b."}, minimap_exports::kTrackEnd, 90, 2, 1},
        {{"...", "bb.", "..."}, minimap_exports::kTrackEnd, 180, 2, 2},
        {{".b.", ".b.", "..."}, minimap_exports::kTrackEnd, 270, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece + " " + std::to_string(c.rotation));
        MinimapRecorder recorder;
        auto map = ArenaMinimap::create({}, 26, minimapGrid(c.rows), 30.0f, 30.0f, 10.0f, recorder.maker());
        // No '8' in these grids: the side is -1, not zero, so every piece takes the top suffix.
        const auto pieces = recorder.named(*map, c.piece + minimap_exports::kTrackTop);
        bool found = false;
        for (const DisplayObject* symbol : pieces) {
            const Matrix2x3& m = symbol->getMatrix();
            const double angle = std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
            const int32_t degrees = (static_cast<int32_t>(std::lround(angle)) + 360) % 360;
            if (degrees == c.rotation && symbol->getX() == c.anchorX * 10.0f && symbol->getY() == c.anchorY * 10.0f)
                found = true;
        }
        EXPECT_TRUE(found);
        for (const DisplayObject* symbol : map->markerSymbols()) EXPECT_NEAR(std::hypot(symbol->getMatrix().a, symbol->getMatrix().b), 1.0, 1e-5);
    }
}

TEST(ArenaMinimapTest, TrackSideLeadsToTheEndItReaches) {
    struct Case {
        std::vector<std::string> rows;
        int32_t column, row;
        int32_t side;
    };
    const Case cases[] = {
        {{".8..", ".b..", ".b..", ".b.."}, 1, 3, 1},      // up to an end in the top half
        {{"8...", "b...", "b...", "b..."}, 0, 3, -1},     // a walk stops on reaching column 0
        {{".bbb", ".b.b", ".bbb", "...8"}, 1, 0, -1},     // a loop away from the end: no end reached
        {{"....", ".bb.", "...8", "...."}, 2, 1, -1},     // a dead end
        {{"....", "....", "....", "....", "8bb.", "...."}, 2, 4, 0}, // along the row to an end in the bottom half
        {{"....", "....", "8bb.", "...."}, 2, 2, 1},      // an end on the middle row counts as the top half
        {{".8..", ".b..", "bb..", "...."}, 1, 2, 1},      // the first walk stops in column 0, the second finds the end
        {{"..", "b."}, 5, 5, -1},                         // outside the grid
        {{".bbbb", ".b..b", ".bbbb", "8...."}, 3, 0, -1}, // a closed loop stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0]);
        EXPECT_EQ(trackSide(minimapGrid(c.rows), c.column, c.row), c.side);
    }
}

TEST(ArenaMinimapTest, SymbolsPopInAsAWaveFromTheCentre) {
    MinimapRecorder recorder;
    // 11 x 11 cells of 20 pixels around the centre (110, 110): the symbol nearest the centre and the one
    // nearest to 100 pixels from it start to grow 0.003 s per pixel apart, after the -0.05 s start delay.
    std::vector<std::string> rows(11, "...........");
    auto map = ArenaMinimap::create({}, 1, minimapGrid(rows), 220.0f, 220.0f, 20.0f, recorder.maker());
    ASSERT_FALSE(map->tileSymbols().empty());
    const float centre = 110.0f;
    auto distance = [centre](const DisplayObject* s) { return std::hypot(s->getX() - centre, s->getY() - centre); };
    const DisplayObject* near = map->tileSymbols().front();
    const DisplayObject* far = map->tileSymbols().front();
    for (const DisplayObject* s : map->tileSymbols()) {
        if (distance(s) < distance(near)) near = s;
        if (std::fabs(distance(s) - 100.0f) < std::fabs(distance(far) - 100.0f)) far = s;
    }
    const float nearStart = (0.05f + 0.003f * distance(near)) / 1.5f;
    const float farStart = (0.05f + 0.003f * distance(far)) / 1.5f;
    EXPECT_NEAR(farStart - nearStart, 0.003f * (distance(far) - distance(near)) / 1.5f, 1e-6);
    float elapsed = 0.0f;
    const float step = 0.001f;
    while (elapsed + step < nearStart - 0.002f) { map->update(step); elapsed += step; }
    EXPECT_FLOAT_EQ(near->getScaleX(), 0.0f);
    for (int i = 0; i < 5; ++i) { map->update(step); elapsed += step; }
    EXPECT_GT(near->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(far->getScaleX(), 0.0f);
    EXPECT_FALSE(map->done());
    for (int i = 0; i < 2000 && !map->done(); ++i) map->update(0.01f);
    ASSERT_TRUE(map->done());
    for (const DisplayObject* s : map->tileSymbols()) EXPECT_NEAR(s->getScaleX(), map->symbolScale(), 1e-5);
}

TEST(ArenaMinimapTest, MissingExportsAreSkippedAndAnEmptyGridGivesAnEmptyMap) {
    MinimapRecorder recorder;
    recorder.missing = {minimap_exports::kFloor};
    auto map = ArenaMinimap::create({}, 0, minimapGrid({"..", ".."}), 40.0f, 40.0f, 20.0f, recorder.maker());
    EXPECT_EQ(map->getNumChildren(), 0);
    auto empty = ArenaMinimap::create({}, 0, TileCodeGrid(), 40.0f, 40.0f, 20.0f, recorder.maker());
    EXPECT_EQ(empty->getNumChildren(), 0);
}

TEST(ArenaMinimapTest, TheFrameFollowsModeEntryTypeAndLayout) {
    struct Case {
        int32_t mode, entryType;
        bool hasQ;
        int32_t frame;
    };
    const Case cases[] = {{6, 18, true, 2}, {30, 0, false, 2}, {5, 0, false, 3}, {11, 0, false, 4},
                          {22, 0, false, 7}, {23, 0, false, 6}, {0, 18, true, 8}, {0, 0, true, 5},
                          {1, 0, false, 1}};
    for (const Case& c : cases) EXPECT_EQ(minimapFrameFor(c.mode, c.entryType, c.hasQ), c.frame) << c.mode;
}

// The minimap of a location is the map a battle there loads: a layout row of unequal lines is read as the
// battle reads it (the first line gives the width, a short line pulls the later characters up), not padded.
class MinimapLayoutRowTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        registerAllDataClasses();
        loadText(47, csvFor(Table47Data::sColumns, {{"small", {{"Width", "4"}, {"Height", "3"}}}}));
        loadText(48, csvFor(Table48Data::sColumns, {{"brawl", {{"Index", "20"}, {"Int1", "20"}}}}));
        loadText(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                     "String,Boolean,String,String,String\n"
                     "pairing,,brawl,small,ragged\n");
        loadText(19, "Name,Rows,Extras\nString,String,String\n"
                     "ragged,1..#,\"{'extras':[{'x':1,'y':1,'link':3}]}\"\n,.2\n,#..g..\n");
        loadText(15, "Name,Ref1,Ref2\nString,String,String\nspot,small,brawl\n");
        DataTables::resolveReferences();
    }
};

TEST_F(MinimapLayoutRowTest, ARaggedLayoutRowShowsTheBattlesGrid) {
    const auto* spot = static_cast<const Table15Data*>(DataTables::getTable(15)->findByNameSilent(String("spot")));
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(locationLayoutName(*spot), String("ragged"));
    const std::unique_ptr<TileCodeGrid> grid = MapSource(spot, nullptr, nullptr, nullptr).createLayout();
    ASSERT_NE(grid, nullptr);
    MapLayout battle;
    String error;
    ASSERT_TRUE(battle.parseShifted(layoutTextOfName(String("ragged")), error));
    ASSERT_EQ(grid->getWidth(), battle.width());
    ASSERT_EQ(grid->getHeight(), battle.height());
    // "1..#" ".2" "#..g.." in a row: the second row ".2#.", the third ".g..".
    const char* expected[] = {"1..#", ".2#.", ".g.."};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(grid->getCode(c, r), expected[r][c]) << c << "," << r;
            EXPECT_EQ(grid->getCode(c, r), battle.symbolAt(c, r)) << c << "," << r;
        }
    }
    // The row's extras are read with it: the numbered tile at (1, 2) has none, the record names (1, 1).
    MapTextLayout layout;
    ASSERT_TRUE(layout.readTableRow(19, String("ragged")));
    ASSERT_EQ(layout.extras().size(), 1u);
    EXPECT_EQ(layout.extraAt(1, 1)->value1, 3);
}

} // namespace
} // namespace ql::test

#include "SampleDataTest.h"

namespace ql::test {
namespace {

class ArenaMinimapKindsTest : public SampleDataTest {};

// An 'a' cell shows the export of the tile-set prefix and its kind's model name (the sample's "stream"
// kind, model "stream_bank"); the bare model name stands in when the prefixed export is missing.
TEST_F(ArenaMinimapKindsTest, AnACellShowsItsKindsModelExport) {
    MinimapTileSet tileSet;
    tileSet.prefix = String("desert_");
    MinimapRecorder recorder;
    auto map = ArenaMinimap::create(tileSet, 0, minimapGrid({"a.", ".."}), 20.0f, 20.0f, 10.0f, recorder.maker());
    EXPECT_EQ(recorder.named(*map, "desert_stream_bank").size(), 1u);
    EXPECT_TRUE(recorder.named(*map, "desert_Stream").empty()); // not the kind's name
    MinimapRecorder bare;
    bare.missing = {"desert_stream_bank"};
    auto fallback = ArenaMinimap::create(tileSet, 0, minimapGrid({"a.", ".."}), 20.0f, 20.0f, 10.0f, bare.maker());
    EXPECT_EQ(bare.named(*fallback, "stream_bank").size(), 1u);
}

} // namespace
} // namespace ql::test
