#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "TileMapTestSupport.h"
#include "battle/TileMap.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"

namespace ql::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

class MapEditControllerTest : public ::testing::Test {
protected:
    TileKindSet kinds = tileMapKinds();
    MapEditController edit{kinds};
    const TileKind* kind(int symbol) { return kinds.bySymbol(symbol); }
    Cells cellsOf(int symbol) {
        Cells out;
        for (int r = 0; r < edit.height(); ++r) {
            for (int c = 0; c < edit.width(); ++c) {
                if (edit.kindAt(c, r)->symbol == symbol) {
                    out.insert({c, r});
                }
            }
        }
        return out;
    }
    Cells marked(int code) {
        Cells out;
        for (int i : edit.marks()) {
            if (edit.markCodeAt(i) == code) {
                out.insert({i % edit.width(), i / edit.width()});
            }
        }
        return out;
    }
    void paint(const std::vector<std::string>& rows) {
        edit.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        ASSERT_TRUE(edit.loadTemplateGrid([&] {
            std::string grid;
            for (const std::string& row : rows) grid += row + "\n";
            return grid;
        }()));
    }
};

TEST_F(MapEditControllerTest, SymmetryCopies) {
    struct Case {
        int width, height, symmetry, symbol, column, row;
        Cells expected;
    };
    const Case cases[] = {
        {21, 37, 4, '#', 10, 18, {{10, 18}}},
        {21, 37, 4, '#', 3, 5, {{3, 5}, {17, 5}, {3, 31}, {17, 31}}},
        {21, 37, 1, '#', 3, 5, {{3, 5}, {17, 5}}},
        {21, 37, 1, '#', 10, 5, {{10, 5}}},
        {21, 37, 2, '#', 3, 5, {{3, 5}, {3, 31}}},
        {21, 37, 3, '#', 3, 5, {{3, 5}, {17, 31}}},
        {21, 37, 0, '#', 3, 5, {{3, 5}}},
        {19, 11, 1, 'K', 9, 2, {{7, 2}, {10, 2}}}, // a 2x2 anchor on the middle column moves left first
        {19, 11, 3, 'c', 3, 2, {{3, 2}, {14, 7}}},
        {21, 37, 4, 'g', 3, 5, {{3, 5}}}, // numbered tiles are never copied
    };
    for (const Case& c : cases) {
        edit.setGameMode(20);
        edit.resize(c.width, c.height);
        edit.setSymmetry(c.symmetry);
        edit.selectKind(kind(c.symbol));
        edit.placeWithSymmetry(c.column, c.row);
        EXPECT_EQ(cellsOf(c.symbol), c.expected) << c.symmetry << " " << c.column << "," << c.row;
    }
}

// Every load marks the cells a 2x2 tile covers as its parts 1 to 3, a shown map's grid too; a template
// letter whose kind the mode does not allow becomes the empty kind but keeps its letter's link.
TEST_F(MapEditControllerTest, LoadsMarkTheCellsUnderA2x2TileAndKeepTheLettersLinks) {
    const std::string grid = "....\n.G..\n....\n";
    struct Case {
        const char* name;
        int32_t gameMode;
        bool viewGrid;
        int32_t anchorSymbol;
        int32_t parts[3]; // of (2, 1), (1, 2), (2, 2)
    };
    const Case cases[] = {
        {"shown map", 0, true, 'K', {1, 2, 3}},
        {"template", 0, false, 'K', {1, 2, 3}},
        {"template, mode 5", 5, false, '.', {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.setGameMode(c.gameMode);
        edit.resize(4, 3);
        ASSERT_TRUE(c.viewGrid ? edit.loadViewGrid(grid) : edit.loadTemplateGrid(grid));
        EXPECT_EQ(edit.kindAt(1, 1)->symbol, c.anchorSymbol);
        EXPECT_EQ(edit.linkAt(1, 1), linkForLetter('G'));
        EXPECT_EQ(edit.partAt(2, 1), c.parts[0]);
        EXPECT_EQ(edit.partAt(1, 2), c.parts[1]);
        EXPECT_EQ(edit.partAt(2, 2), c.parts[2]);
    }
}

// A layout row whose lines are of unequal length is read as the battle's map reads it: the first line gives
// the width, the characters follow one another, so a short line pulls the later ones up and a long one
// pushes them on; cells past the characters are empty. Template and shown map alike.
TEST_F(MapEditControllerTest, UnequalLayoutRowsShiftAsInTheBattlesMap) {
    const std::string grid = "1..\n.2\n#...\n";
    TileMap battle;
    ASSERT_TRUE(battle.load(kinds, grid, {}, 0));
    ASSERT_EQ(battle.width(), 3);
    ASSERT_EQ(battle.height(), 3);
    // "1.." ".2" "#..." in a row: the second row is ".2#", the third "...".
    const char* expected[] = {"1..", ".2#", "..."};
    for (const bool viewGrid : {false, true}) {
        SCOPED_TRACE(viewGrid ? "shown map" : "template");
        edit.setGameMode(0);
        edit.resize(3, 3);
        ASSERT_TRUE(viewGrid ? edit.loadViewGrid(grid) : edit.loadTemplateGrid(grid));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(edit.kindAt(c, r)->symbol, expected[r][c]) << c << "," << r;
                EXPECT_EQ(edit.kindAt(c, r)->symbol, battle.getCell(c, r)->tile->symbol) << c << "," << r;
            }
        }
    }
    // Lines that fall short in all leave the last cells empty; a template still has to be the map's size.
    edit.resize(3, 2);
    ASSERT_TRUE(edit.loadTemplateGrid("1.2\n1\n"));
    EXPECT_EQ(edit.kindAt(0, 1)->symbol, '1');
    EXPECT_EQ(edit.kindAt(2, 1)->symbol, '.');
    EXPECT_FALSE(edit.loadTemplateGrid("1.2\n1\n.\n"));
}

TEST_F(MapEditControllerTest, BlockTurnsWithEachTap) {
    edit.setGameMode(20);
    edit.resize(21, 37);
    edit.setSymmetry(4);
    edit.selectKind(kind('K'));
    edit.placeWithSymmetry(3, 5);
    EXPECT_EQ(edit.linkAt(3, 5), 0);
    EXPECT_EQ(edit.linkAt(16, 5), 0);
    EXPECT_EQ(edit.linkAt(3, 30), 4);
    EXPECT_EQ(edit.linkAt(16, 30), 4);
    edit.placeWithSymmetry(3, 5); // link 0: (1, 7, 3, 5)
    EXPECT_EQ(edit.linkAt(3, 5), 1);
    EXPECT_EQ(edit.linkAt(16, 5), 7);
    EXPECT_EQ(edit.linkAt(3, 30), 3);
    EXPECT_EQ(edit.linkAt(16, 30), 5);
}

TEST_F(MapEditControllerTest, ASymmetricPlacementTellsOfAllItsCopies) {
    struct Case {
        const char* what;
        int limit;          // of '#' (0: none)
        int paintedBefore;  // the symmetry the tapped cell was painted with first (-1: not painted)
        int placed;
        MapEditFeedback::Refusal refusal;
        Cells expected;
        int refused; // copies refused, each shown on its own
        Cells highlighted;
    };
    using R = MapEditFeedback::Refusal;
    const Cells all = {{3, 5}, {17, 5}, {3, 31}, {17, 31}};
    const Case cases[] = {
        {"all four", 0, -1, 4, R::None, all, 0, {{3, 5}, {17, 5}, {3, 31}, {17, 31}}},
        {"two of four under the limit: two placed, two refused", 2, -1, 2, R::Limit, {{3, 5}, {17, 5}}, 2,
         {{3, 5}, {17, 5}}},
        {"a painted cell gets its copies", 0, 0, 3, R::None, all, 0, {{17, 5}, {3, 31}, {17, 31}}},
        {"a painted cell at the limit: its own copy is refused too", 1, 0, 0, R::Limit, {{3, 5}}, 4, {}},
        {"nothing left to do: no refusal", 0, 4, 0, R::None, all, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.setGameMode(20);
        edit.resize(21, 37);
        edit.recountKinds();
        edit.selectKind(kind('#'));
        edit.setKindLimit(kind('#'), 0);
        if (c.paintedBefore >= 0) {
            edit.setSymmetry(c.paintedBefore);
            edit.placeWithSymmetry(3, 5);
        }
        edit.setKindLimit(kind('#'), c.limit);
        edit.setSymmetry(4);
        EXPECT_EQ(edit.placeWithSymmetry(3, 5), c.placed);
        EXPECT_EQ(cellsOf('#'), c.expected);
        EXPECT_EQ(edit.feedback().refusal, c.refusal);
        EXPECT_EQ(edit.feedback().placedSound, c.placed > 0);
        EXPECT_EQ(edit.feedback().placedSounds, c.placed); // one sound per copy placed
        EXPECT_EQ(static_cast<int>(edit.feedback().refusals.size()), c.refused);
        EXPECT_EQ(Cells(edit.feedback().highlights.begin(), edit.feedback().highlights.end()), c.highlighted);
        if (c.placed > 0) {
            EXPECT_EQ(edit.feedback().highlightColumn, c.paintedBefore >= 0 ? 17 : 3); // the first copy placed
            EXPECT_EQ(edit.feedback().highlightRow, 5);
        }
    }
}

TEST_F(MapEditControllerTest, AnEmptyUndoStepIsDropped) {
    edit.setGameMode(20);
    edit.resize(21, 37);
    edit.selectKind(kind('#'));
    edit.beginUndoStep();
    edit.placeWithSymmetry(3, 5);
    edit.endUndoStep();
    EXPECT_EQ(edit.undoStepIndex(), 0);
    edit.beginUndoStep();
    edit.placeWithSymmetry(3, 5); // nothing to do
    edit.endUndoStep();
    EXPECT_EQ(edit.undoStepIndex(), 0);
    EXPECT_TRUE(edit.undo());
    EXPECT_TRUE(cellsOf('#').empty());
}

TEST_F(MapEditControllerTest, LimitsAndPositionRules) {
    edit.setGameMode(0);
    edit.resize(9, 11);
    edit.setKindLimit(kind('1'), 1);
    EXPECT_TRUE(edit.placeTile(kind('1'), 0, 0, -1, true, false));
    EXPECT_TRUE(edit.feedback().placedSound);
    edit.recountKinds();
    EXPECT_FALSE(edit.canPlaceMore(kind('1')));
    EXPECT_FALSE(edit.placeTile(kind('1'), 1, 0, -1, true, false));
    EXPECT_EQ(edit.feedback().refusal, MapEditFeedback::Refusal::Limit);
    EXPECT_TRUE(edit.placeTile(kind('1'), 1, 0, -1, true, true)); // forced past the limit
    EXPECT_FALSE(edit.placeTile(kind('#'), 4, 5, -1, true, false)); // the free centre
    EXPECT_EQ(edit.feedback().refusal, MapEditFeedback::Refusal::Forbidden);
    EXPECT_FALSE(edit.placeTile(kind('K'), 0, 3, -1, true, false)); // blocks keep off the border
    EXPECT_FALSE(edit.placeTile(kind('K'), 7, 1, -1, true, true)); // its right column is the border
    EXPECT_FALSE(edit.placeTile(kind('#'), 9, 0, -1, true, false)); // outside
    EXPECT_FALSE(edit.placeTile(kind('1'), 0, 0, -1, true, true));  // already there
    EXPECT_EQ(edit.kindLimit(kind('1')), 1);
    EXPECT_EQ(edit.kindLimit(kind('2')), 0);
}

// A placement on a cell that holds the kind changes nothing, but the empty kind counts as held only when
// it is the selected kind; a 2x2 tile is refused only on a corner-filler target, and covers one beside it.
TEST_F(MapEditControllerTest, WhatCountsAsAlreadyThere) {
    struct Case {
        const char* what;
        int selected;  // the palette's kind ('.': the empty kind)
        int placed;    // the kind placed at (3, 3)
        const char* row3; // row 3 of the map before
        bool done;
        int partRightOfTarget; // of (4, 3) afterwards
    };
    const Case cases[] = {
        {"emptying an empty cell, the empty kind selected", '.', '.', ".........", false, -1},
        {"emptying an empty cell, another kind selected", '#', '.', ".........", true, -1},
        {"a wall on a wall", '#', '#', "...#.....", false, -1},
        {"a 2x2 tile beside a corner filler", 'c', 'c', "....J....", true, 1},
        {"a 2x2 tile on a corner filler", 'c', 'c', "...J.....", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.setGameMode(20);
        std::vector<std::string> rows = teamRows();
        rows[3] = c.row3;
        paint(rows);
        edit.selectKind(c.selected == '.' ? kinds.empty() : kind(c.selected));
        edit.beginUndoStep();
        const TileKind* placed = c.placed == '.' ? kinds.empty() : kind(c.placed);
        EXPECT_EQ(edit.placeTile(placed, 3, 3, -1, true, false), c.done);
        EXPECT_EQ(edit.undoStep(edit.undoStepIndex()).size(), c.done ? 1u : 0u);
        EXPECT_EQ(edit.feedback().removedSounds, c.done && c.placed == '.' ? 1 : 0);
        EXPECT_EQ(edit.partAt(4, 3), c.partRightOfTarget);
        edit.endUndoStep();
    }
}

TEST_F(MapEditControllerTest, PaintingOverAPartRemovesTheWholeLargeTile) {
    edit.setGameMode(20);
    edit.resize(9, 11);
    edit.beginUndoStep();
    ASSERT_TRUE(edit.placeTile(kind('c'), 3, 3, -1, false, false));
    EXPECT_EQ(edit.partAt(4, 3), 1);
    EXPECT_EQ(edit.partAt(3, 4), 2);
    EXPECT_EQ(edit.partAt(4, 4), 3);
    edit.beginUndoStep();
    ASSERT_TRUE(edit.placeTile(kind('#'), 4, 4, -1, false, false));
    EXPECT_EQ(cellsOf('c'), Cells{});
    EXPECT_EQ(cellsOf('#'), (Cells{{4, 4}}));
    EXPECT_EQ(edit.partAt(4, 3), -1);
    const auto& step = edit.undoStep(edit.undoStepIndex());
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].replacedCount, 1);
    EXPECT_EQ(step[0].replaced[0].column, 3); // the anchor, not the painted part
    EXPECT_EQ(step[0].replaced[0].row, 3);
    EXPECT_EQ(step[0].replaced[0].kind, kind('c'));
    ASSERT_TRUE(edit.undo());
    EXPECT_EQ(cellsOf('c'), (Cells{{3, 3}}));
    EXPECT_EQ(cellsOf('#'), Cells{});
    EXPECT_EQ(edit.partAt(4, 4), 3);
    ASSERT_TRUE(edit.redo());
    EXPECT_EQ(cellsOf('#'), (Cells{{4, 4}}));
    EXPECT_FALSE(edit.redo());
}

TEST_F(MapEditControllerTest, NumberedIndices) {
    edit.setGameMode(20);
    edit.resize(30, 5);
    edit.selectKind(kind('g'));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(edit.nextNumberedIndex(kind('g')), i);
        edit.placeWithSymmetry(i, 2);
        EXPECT_EQ(edit.linkAt(i, 2), i);
    }
    EXPECT_EQ(edit.nextNumberedIndex(kind('g')), -1);
    EXPECT_TRUE(edit.placeTile(kinds.empty(), 3, 2, -1, true, false));
    EXPECT_TRUE(edit.numberedChanged());
    EXPECT_TRUE(edit.feedback().removedSound);
    EXPECT_EQ(edit.nextNumberedIndex(kind('g')), 3);
}

TEST_F(MapEditControllerTest, NumberedTilesAreNumberedAgainInTheirOrderAndTheChangesCanBeUndone) {
    edit.setGameMode(20);
    edit.resize(30, 5);
    // Tiles numbered 0, 2 and 5 (placed out of order), and a second tile of number 2 further on.
    const struct {
        int column, link;
    } placed[] = {{7, 5}, {1, 0}, {4, 2}, {9, 2}};
    for (const auto& p : placed) {
        ASSERT_TRUE(edit.placeTile(kind('g'), p.column, 1, p.link, false, true));
    }
    EXPECT_EQ(edit.undoStepIndex(), -1); // forced placements record nothing
    EXPECT_EQ(edit.renumberTiles(), 2);
    EXPECT_FALSE(edit.numberedChanged());
    const struct {
        int column, link;
    } expected[] = {{1, 0}, {4, 1}, {7, 2}, {9, 2}}; // only the first cell of a number counts
    for (const auto& e : expected) {
        EXPECT_EQ(edit.linkAt(e.column, 1), e.link) << e.column;
    }
    ASSERT_EQ(edit.undoStepIndex(), 0);
    const auto& step = edit.undoStep(0);
    ASSERT_EQ(step.size(), 2u);
    EXPECT_EQ(step.back().column, 7);
    EXPECT_EQ(step.back().link, 2);
    EXPECT_EQ(step.back().replaced[0].link, 5);
    // Numbered as they are: nothing changes.
    EXPECT_EQ(edit.renumberTiles(), 0);
    // Undone, the old numbers are back.
    ASSERT_TRUE(edit.undo());
    EXPECT_EQ(edit.linkAt(4, 1), 2);
    EXPECT_EQ(edit.linkAt(7, 1), 5);
    EXPECT_EQ(edit.linkAt(1, 1), 0);
    // An empty map has nothing to renumber.
    edit.resize(3, 3);
    EXPECT_EQ(edit.renumberTiles(), 0);
}

TEST_F(MapEditControllerTest, InvalidCellMarks) {
    edit.setGameMode(20);
    paint(teamRows());
    EXPECT_TRUE(edit.markInvalidCells());
    EXPECT_EQ(edit.markCode(), -1);

    std::vector<std::string> rows = teamRows();
    rows[4][1] = '#';
    paint(rows);
    EXPECT_FALSE(edit.markInvalidCells());
    EXPECT_EQ(marked(kMarkWallShape), (Cells{{0, 4}, {1, 4}}));
    EXPECT_EQ(edit.markCode(), kMarkWallShape);

    rows = teamRows();
    rows[3] = "..####...";
    rows[4] = "..#..#...";
    rows[5] = "..#..#...";
    rows[6] = "..####...";
    paint(rows);
    EXPECT_FALSE(edit.markInvalidCells());
    EXPECT_EQ(marked(kMarkUnreachable), (Cells{{3, 4}, {4, 4}, {3, 5}, {4, 5}}));
    const std::vector<int> first = edit.marks();
    EXPECT_FALSE(edit.markInvalidCells()); // the same again
    EXPECT_EQ(edit.marks(), first);
    EXPECT_EQ(edit.markCode(), kMarkUnreachable);

    rows = teamRows();
    rows[4][4] = 'W';
    paint(rows);
    edit.markInvalidCells();
    EXPECT_EQ(marked(kMarkLoneW), (Cells{{4, 4}}));

    edit.setGameMode(0);
    rows = teamRows();
    rows[5][4] = '#';
    paint(rows);
    edit.markInvalidCells();
    EXPECT_EQ(marked(kMarkForbidden), (Cells{{4, 5}}));

    edit.setGameMode(9);
    paint({".2.2.2", "......"});
    edit.markInvalidCells();
    EXPECT_EQ(marked(kMarkUnpairedTwo), (Cells{{5, 0}}));
    EXPECT_EQ(edit.relatedCells(), std::vector<int>{3});

    edit.setGameMode(2);
    rows = teamRows();
    rows[2][4] = '8';
    rows[3][6] = '8';
    rows[8][4] = '8';
    paint(rows);
    edit.markInvalidCells();
    EXPECT_EQ(marked(kMarkSecondEight), (Cells{{6, 3}}));
}

// As in the save check, a fill does not spread from a start cell that is a wall (the block's anchor),
// only from the open cells of its tile: a pocket closed by the anchor is unreachable.
TEST_F(MapEditControllerTest, ABlocksAnchorReachesNothingOfItsOwn) {
    struct Case {
        const char* what;
        bool openLeft;
        Cells unreachable;
    };
    const Case cases[] = {
        // (4, 5) touches the anchor diagonally past a wall, so the shape rule marks it first.
        {"closed by the anchor below it", false, {{3, 4}, {4, 4}, {3, 5}}},
        {"open to the left", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.setGameMode(20);
        std::vector<std::string> rows = teamRows();
        rows[3] = "..####...";
        rows[4] = c.openLeft ? ".....#..." : "..#..#...";
        rows[5] = "..#..#...";
        rows[6] = "..##K....";
        paint(rows);
        ASSERT_EQ(edit.kindAt(4, 6)->symbol, 'K');
        ASSERT_EQ(edit.partAt(4, 7), 2);
        edit.markInvalidCells();
        EXPECT_EQ(marked(kMarkUnreachable), c.unreachable);
        EXPECT_EQ(edit.markCodeAt(4 + 5 * edit.width()), kMarkWallShape);
    }
}

TEST_F(MapEditControllerTest, WritesAndReadsMapTexts) {
    edit.setGameMode(20);
    edit.resize(5, 4);
    EXPECT_EQ(edit.writeMapText(), "0\n5\n4\n.....\n.....\n.....\n.....\n");

    edit.resize(9, 11);
    paint(teamRows());
    ASSERT_TRUE(edit.placeTile(kind('K'), 2, 3, 3, false, false));
    ASSERT_TRUE(edit.placeTile(kind('K'), 5, 5, 0, false, false));
    edit.addOptionId(16);
    edit.addOptionId(3);
    edit.addOptionId(3);
    const std::string text = edit.writeMapText();
    std::vector<std::string> rows = teamRows();
    rows[3][2] = 'L';
    rows[5][5] = 'K';
    EXPECT_EQ(text, mapText(rows) + "Mods,3,16\n");

    MapEditController other(kinds);
    other.setGameMode(20);
    EXPECT_EQ(other.loadMapText(text, 9, 11), kMapValid);
    EXPECT_EQ(other.writeMapText(), text);
    EXPECT_EQ(other.linkAt(2, 3), 3);
    EXPECT_EQ(other.partAt(3, 4), 3);
    EXPECT_EQ(other.optionIds(), (std::vector<int>{3, 16}));

    // A text that cannot be repaired leaves an empty map of the tile set's size.
    rows = teamRows();
    rows[4][1] = '#';
    EXPECT_EQ(other.loadMapText(mapText(rows), 9, 11), kMapBadShape);
    EXPECT_EQ(other.width(), 9);
    EXPECT_EQ(other.writeMapText(), mapText(emptyRows(9, 11)));
}

TEST_F(MapEditControllerTest, TogglingAnOptionFlipsItInTheSetAndTheSavedTextAndMarksTheMapChanged) {
    edit.setGameMode(20);
    edit.resize(5, 4);
    edit.addOptionId(16);
    ASSERT_FALSE(edit.isDirty());
    // Each step: the id toggled, the answer, the set afterwards.
    const struct {
        int32_t id;
        bool held;
        std::vector<int32_t> set;
    } steps[] = {{3, true, {3, 16}}, {16, false, {3}}, {3, false, {}}, {16, true, {16}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        EXPECT_EQ(edit.toggleOptionId(step.id), step.held);
        EXPECT_EQ(edit.optionIds(), step.set);
        EXPECT_TRUE(edit.isDirty());
    }
    EXPECT_EQ(edit.writeMapText(), "0\n5\n4\n.....\n.....\n.....\n.....\nMods,16\n");
}

TEST_F(MapEditControllerTest, ModeElevenKeepsItsFixedTilesInTheTextOnly) {
    edit.setGameMode(11);
    edit.resize(21, 37);
    for (int c = 2; c < 5; ++c) {
        ASSERT_TRUE(edit.placeTile(kind('1'), c, 30, -1, false, false));
        ASSERT_TRUE(edit.placeTile(kind('2'), c, 6, -1, false, false));
    }
    edit.selectKind(kind('g'));
    for (int i = 0; i < 5; ++i) {
        edit.placeWithSymmetry(2 + 2 * i, 18);
    }
    ASSERT_TRUE(edit.placeTile(kind('g'), 16, 18, -1, false, false)); // a numbered tile without index
    const std::string text = edit.writeMapText();
    EXPECT_EQ(cellsOf('8'), Cells{});
    EXPECT_NE(text.find("{\"extras\":[{\"x\":2,\"y\":18,\"link\":0},"), std::string::npos);
    EXPECT_EQ(text.find("\"x\":16"), std::string::npos);
    const std::string_view view(text);
    EXPECT_EQ(checkMapText(&view, 21, 37, 11, true, kinds), kMapValid);
    std::string sent;
    EXPECT_EQ(edit.saveText(21, 37, sent), kMapValid);
    EXPECT_EQ(sent, text);

    MapEditController other(kinds);
    other.setGameMode(11);
    ASSERT_EQ(other.loadMapText(text, 21, 37), kMapValid);
    EXPECT_EQ(other.linkAt(6, 18), 2);
    EXPECT_EQ(other.linkAt(16, 18), -1);
    EXPECT_EQ(other.kindAt(13, 3), kinds.empty()); // the fixed '8' tiles are not edited
}

TEST_F(MapEditControllerTest, ModeFiveCornersAreAlwaysCornerTiles) {
    edit.setGameMode(5);
    std::vector<std::string> rows = emptyRows(17, 11);
    for (int r = 0; r < 11; ++r) {
        for (int c = 0; c < 17; ++c) {
            if (isCornerArea(c, r, 17, 11)) rows[r][c] = 'J';
        }
    }
    rows[5].replace(0, 3, "111");
    rows[5].replace(14, 3, "222");
    rows[4].replace(7, 1, "6");
    rows[6].replace(7, 1, "7");
    rows[4][8] = '6';
    rows[4][6] = '6';
    rows[6][8] = '7';
    rows[6][6] = '7';
    // The corners hold ground here: the text is repaired and the corners come back.
    std::vector<std::string> broken = rows;
    broken[0][0] = '.';
    ASSERT_EQ(edit.loadMapText(mapText(broken), 17, 11), kMapValid);
    EXPECT_EQ(edit.kindAt(0, 0)->symbol, 'J');
    EXPECT_FALSE(edit.placeTile(kind('#'), 0, 0, -1, false, true)); // corner tiles cannot be edited
    EXPECT_FALSE(edit.placeTile(kind('y'), 9, 3, -1, false, true));  // nor covered by a 2x2 tile
    EXPECT_EQ(edit.kindAt(10, 3)->symbol, 'J');
    EXPECT_TRUE(edit.placeTile(kind('y'), 7, 7, -1, false, true));
    edit.placeTile(kinds.empty(), 8, 8, -1, false, true); // a part: the whole tile goes
    EXPECT_EQ(edit.writeMapText(), mapText(rows));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(MapEditTileLimitsTest, EachGameModeSetsItsKindsBoundsAndWhatPaints) {
    TileKindSet kinds = tileMapKinds();
    struct Bound {
        int symbol, min, max;
        bool paintable;
    };
    struct Case {
        int mode;
        std::vector<Bound> bounds;
    };
    const Case cases[] = {
        {0, {{'1', 3, 3, false}, {'2', 3, 3, false}, {'8', 0, 0, true}, {'g', 0, 0, true}}},
        {6, {{'1', 10, 10, false}, {'2', 0, 0, false}}},
        {9, {{'1', 0, 0, false}, {'2', 10, 10, false}}},
        {2, {{'1', 3, 3, false}, {'8', 2, 2, false}}},
        {5, {{'6', 3, 3, false}, {'7', 3, 3, false}, {'8', 0, 0, true}}},
        {11, {{'g', 5, 10, false}, {'y', 0, 20, false}}},
        {17, {{'8', 1, 3, false}, {'6', 0, 0, true}}},
        // Every mode: no bound on blocks (not painted), up to 50 of '4' (painted), two of each pair.
        {3, {{'K', 0, 0, false}, {'4', 0, 50, true}, {'c', 2, 2, false}, {'f', 2, 2, false},
             {'y', 0, 20, false}, {'#', 0, 0, true}, {'b', 0, 0, true}}},
    };
    for (const Case& c : cases) {
        MapEditController edit{kinds};
        // Limits of an earlier mode do not stay.
        edit.setTileLimits(kinds.bySymbol('#'), 4, 4, false);
        edit.setGameMode(c.mode);
        edit.applyModeTileLimits();
        for (const Bound& b : c.bounds) {
            const TileKind* kind = kinds.bySymbol(b.symbol);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(edit.kindMinimum(kind), b.min) << c.mode << " " << char(b.symbol);
            EXPECT_EQ(edit.kindLimit(kind), b.max) << c.mode << " " << char(b.symbol);
            EXPECT_EQ(edit.isPaintable(kind), b.paintable) << c.mode << " " << char(b.symbol);
        }
    }
    // A null kind takes no limits and counts as paintable; the limit stops placements at its count.
    MapEditController edit{kinds};
    edit.setTileLimits(nullptr, 1, 1, false);
    EXPECT_TRUE(edit.isPaintable(nullptr));
    edit.resize(9, 11);
    edit.setGameMode(0);
    edit.applyModeTileLimits();
    const TileKind* one = kinds.bySymbol('1');
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(edit.canPlaceMore(one));
        ASSERT_TRUE(edit.placeTile(one, c, 0, -1, false, true));
        edit.recountKinds();
    }
    EXPECT_FALSE(edit.canPlaceMore(one));
}

} // namespace
} // namespace ql::test
