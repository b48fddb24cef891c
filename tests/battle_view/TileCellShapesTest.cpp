#include "battle_view/view/TileCellShapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "battle/TileKind.h"
#include "battle/TileMap.h"

// The per-cell hash, the variant and rotation pickers and the 8-neighbour autotile pieces.

namespace ql::test {
namespace {

using namespace tile_cells;

TEST(TileCellShapesTest, TheHashIsStableAndThePickersStayInRange) {
    EXPECT_EQ(wang(0), wang(0));
    EXPECT_NE(cellHash(3, 4), cellHash(4, 3));
    for (int32_t row = -3; row < 40; ++row) {
        for (int32_t column = -3; column < 40; ++column) {
            EXPECT_GE(cellHash(column, row), 0);
            // Not random: a cell keeps its variant and turn while a map is edited.
            EXPECT_EQ(pickVariant(5, column, row, false), cellHash(column, row) % 5);
            EXPECT_EQ(pickVariant(5, column, row, false), pickVariant(5, column, row, false));
            const int32_t turn = pickRotation(90, column, row, false);
            EXPECT_TRUE(turn == 0 || turn == 90 || turn == 180 || turn == 270) << turn;
            // Two variants with parity: variant 0 on every odd cell.
            if (((column + row) & 1) != 0) {
                EXPECT_EQ(pickVariantWithParity(2, column, row, false), 0);
                EXPECT_EQ(pickVariantWithParity(2, column, row, true), 0);
            }
        }
    }
    struct Case {
        int32_t count;
        int32_t expected; // at cell (7, 9), not random
    };
    const Case cases[] = {{-1, 0}, {0, cellHash(7, 9)}, {1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(pickVariant(c.count, 7, 9, false), c.expected) << c.count;
    }
    std::srand(11);
    for (int i = 0; i < 50; ++i) {
        const int32_t v = pickVariant(3, 1, 1, true);
        EXPECT_TRUE(v >= 0 && v < 3);
        EXPECT_EQ(pickVariant(1, 1, 1, true), 0);
    }
    for (const int32_t step : {0, -90, 360, 400}) {
        EXPECT_EQ(pickRotation(step, 2, 2, false), 0) << step;
    }
    EXPECT_EQ(pickRotation(120, 2, 2, false) % 120, 0);
}

// The inverse of wang: each of its steps can be undone on 32-bit values.
uint32_t unwang(uint32_t x) {
    const auto undoShiftXor = [](uint32_t y, int shift) {
        uint32_t v = y;
        for (int i = 0; i < 32 / shift + 1; ++i) {
            v = y ^ (v >> shift);
        }
        return v;
    };
    const auto inverseOf = [](uint32_t odd) {
        uint32_t inv = odd; // Newton's iteration for the inverse modulo 2^32
        for (int i = 0; i < 5; ++i) {
            inv *= 2u - odd * inv;
        }
        return inv;
    };
    x = undoShiftXor(x, 15);
    x *= inverseOf(0x27D4EB2Du);
    x = undoShiftXor(x, 4);
    x *= inverseOf(9u);
    // (x ^ 61) ^ (x >> 16): the upper half is x's own, which gives the lower half back.
    return x ^ 61u ^ (x >> 16);
}

TEST(TileCellShapesTest, AHashOfIntMinStaysAtOrAboveZero) {
    ASSERT_EQ(unwang(wang(12345u)), 12345u);
    // The cell of row 0 whose raw hash is INT32_MIN: |INT32_MIN| does not fit in 32 bits, and a negative
    // hash would pick a variant below 0.
    const uint32_t a = wang(0u);
    const int32_t column = static_cast<int32_t>(unwang(unwang(0x80000000u) - a) - a);
    ASSERT_EQ(static_cast<int32_t>(wang(wang(a + static_cast<uint32_t>(column)) + a)), INT32_MIN);
    EXPECT_EQ(cellHash(column, 0), INT32_MAX);
    for (const int32_t count : {0, 3, 7, 10}) {
        EXPECT_GE(pickVariant(count, column, 0, false), 0) << count;
    }
    EXPECT_GE(pickRotation(90, column, 0, false), 0);
}

TEST(TileCellShapesTest, ABattleCellIsReadByItsBaseKindUnlessTheOverlayIsAsked) {
    TileKindSet kinds;
    TileKind water;
    water.symbol = 'w';
    const TileKind* w = kinds.add(water);
    TileKind mud;
    mud.symbol = 'm';
    const TileKind* m = kinds.add(mud);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "www\n", {}, 0));
    map.getCell(1, 0)->setTile(m); // the middle cell shows mud over its water
    struct Case {
        const char* what;
        const TileKind* kind;
        bool battle, useOverlay, expected;
    };
    const Case cases[] = {
        {"battle, base kind", w, true, false, true},
        {"battle, base kind is not the overlay", m, true, false, false},
        {"battle, overlay", m, true, true, true},
        {"battle, overlay is not the base", w, true, true, false},
        {"editor, the shown kind", m, false, false, true},
        {"editor, not the stale base", w, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellHasTile(&map, c.kind, 1, 0, false, c.battle, c.useOverlay), c.expected) << c.what;
    }
    // The blob piece of a battle's water joins across the mud-covered cell; the edge rule reads what shows.
    String name;
    int32_t rotation = 0;
    blobPartName(&map, w, 0, 0, name, rotation, false, true);
    EXPECT_EQ(std::string(name.c_str()), "end");
    blobPartName(&map, w, 0, 0, name, rotation, false, false);
    EXPECT_EQ(std::string(name.c_str()), "centre");
    EXPECT_EQ(edgeMask(&map, w, 0, 0), 0);
    EXPECT_EQ(edgeMask(&map, m, 0, 0), 2);
    // A battle's path runs on through a cell whose overlay hides it.
    TileKind path;
    path.symbol = 'N';
    const TileKind* p = kinds.add(path);
    TileMap road;
    ASSERT_TRUE(road.load(kinds, "NNN\n...\n", {}, 0));
    road.getCell(1, 0)->setTile(m);
    pathDirections().clear();
    tracePathFrom(&road, p, 0, 0, true);
    EXPECT_EQ(pathDirections().size(), 3u);
    pathDirections().clear();
    tracePathFrom(&road, p, 0, 0, false);
    EXPECT_TRUE(pathDirections().empty()); // in the editor the mud cell is no path
}

TEST(TileCellShapesTest, EveryNeighbourhoodGivesOneOfTheFortySevenPieces) {
    // All 256 neighbourhoods of the centre of a 3 x 3 map of water ('w') and floor ('.').
    TileKindSet kinds;
    TileKind water;
    water.symbol = 'w';
    const TileKind* w = kinds.add(water);
    std::set<int32_t> masks;
    for (int32_t bits = 0; bits < 256; ++bits) {
        // Neighbour order: left, up-left, up, up-right, right, down-right, down, down-left.
        const int32_t at[8][2] = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}};
        std::string rows[3] = {"...", ".w.", "..."};
        for (int k = 0; k < 8; ++k) {
            if ((bits >> (7 - k)) & 1) {
                rows[at[k][1]][static_cast<size_t>(at[k][0])] = 'w';
            }
        }
        TileMap map;
        ASSERT_TRUE(map.load(kinds, rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n", {}, 0));
        const int32_t mask = blobMask(&map, w, 1, 1, false, true);
        String name;
        int32_t rotation = -1;
        EXPECT_TRUE(blobPiece(mask, name, rotation)) << bits << " -> " << mask;
        masks.insert(mask);
    }
    EXPECT_EQ(masks.size(), 47u);
    struct Case {
        int32_t mask;
        const char* piece;
        int32_t rotation;
    };
    const Case cases[] = {{0, "centre", 0},      {255, "centre", 0}, {32, "end", 0},       {34, "straight", 90},
                          {56, "corner_full", 0}, {187, "cross_2x", 0}, {239, "cross_3", 270}};
    for (const Case& c : cases) {
        String name;
        int32_t rotation = -1;
        ASSERT_TRUE(blobPiece(c.mask, name, rotation));
        EXPECT_EQ(std::string(name.c_str()), c.piece);
        EXPECT_EQ(rotation, c.rotation);
    }
    String name;
    int32_t rotation = -1;
    EXPECT_FALSE(blobPiece(1, name, rotation)); // a lone diagonal is always masked away
    EXPECT_EQ(std::string(name.c_str()), "centre");
}

TEST(TileCellShapesTest, CellsBeyondTheMapAnswerTheOutsideValue) {
    TileKindSet kinds;
    TileKind water;
    water.symbol = 'w';
    const TileKind* w = kinds.add(water);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "w.\n..\n", {}, 0));
    struct Case {
        int32_t column, row;
        bool outside, expected;
    };
    const Case cases[] = {{0, 0, false, true},   {1, 0, true, false},  {-1, 0, true, true},   {-1, 0, false, false},
                          {2, 1, true, true},    {0, 2, false, false}, {INT32_MIN, 0, true, true},
                          {0, INT32_MAX, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(cellHasTile(&map, w, c.column, c.row, c.outside, true), c.expected) << c.column << "," << c.row;
    }
    EXPECT_TRUE(cellHasTile(nullptr, w, 0, 0, true, true));
    // A lone water cell with the border counted as water joins the border on its two outer sides.
    String name;
    int32_t rotation = 0;
    blobPartName(&map, w, 0, 0, name, rotation, true, true);
    EXPECT_EQ(std::string(name.c_str()), "corner_full");
}

TEST(TileCellShapesTest, PathsAreTracedAlongTheirTurnsAndShowTheirPieces) {
    TileKindSet kinds;
    TileKind path;
    path.symbol = 'N';
    const TileKind* p = kinds.add(path);
    // An L: right along row 1 from column 1 to 4, then down column 4 to row 4.
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "......\n.NNNN.\n....N.\n....N.\n....N.\n......\n", {}, 0));
    pathDirections().clear();
    EXPECT_EQ(findPathTurn(&map, p, 2, 1, 1, 0, true), 1); // along the row the path turns towards +y
    tracePathFrom(&map, p, 1, 1, true);
    struct Case {
        int32_t column, row, direction;
    };
    const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {4, 1, 0}, {4, 2, 1}, {4, 4, 1}};
    for (const Case& c : cases) {
        const auto found = pathDirections().find({c.column, c.row});
        ASSERT_NE(found, pathDirections().end()) << c.column << "," << c.row;
        EXPECT_EQ(found->second, c.direction) << c.column << "," << c.row;
    }
    EXPECT_EQ(pathDirections().size(), 7u);
    // A traced cell is not traced again.
    tracePathFrom(&map, p, 1, 1, true);
    EXPECT_EQ(pathDirections().size(), 7u);
    pathDirections().clear();

    struct Piece {
        int32_t mask, direction;
        const char* piece;
        int32_t rotation;
    };
    const Piece pieces[] = {
        {0, 0, "path_end_x", 0},      {2, 2, "path_end_x", 270},      {2, 0, "path_end_y", 270},
        {3, 2, "path_corner_1", 0},   {3, 3, "path_corner_2", 180},   {5, 1, "path_corner_2", 90},
        {6, 2, "path_straight_1", 0}, {9, 1, "path_straight_1", 90},  {12, 0, "path_corner_1", 180},
        {10, 1, "path_corner_1", 90}, {15, 3, "path_straight_1", 180}, {8, 1, "path_end_x", 0},
    };
    for (const Piece& c : pieces) {
        String name;
        int32_t rotation = -1;
        pathPiece(c.mask, c.direction, true, name, rotation);
        EXPECT_EQ(std::string(name.c_str()), c.piece) << c.mask << " " << c.direction;
        EXPECT_EQ(rotation, c.rotation) << c.mask << " " << c.direction;
    }
    String name;
    int32_t rotation = 0;
    pathPiece(6, 0, false, name, rotation);
    EXPECT_EQ(std::string(name.c_str()), "path_straight_2");
}

TEST(TileCellShapesTest, PathWalksStopAtTheMapsEdgeAndOnLoops) {
    TileKindSet kinds;
    TileKind path;
    path.symbol = 'N';
    const TileKind* p = kinds.add(path);
    // A ring around the map's border and a full map: every walk ends.
    TileMap ring;
    ASSERT_TRUE(ring.load(kinds, "NNNN\nN..N\nNNNN\n", {}, 0));
    pathDirections().clear();
    tracePathFrom(&ring, p, 0, 0, true);
    EXPECT_EQ(pathDirections().size(), 10u);
    TileMap full;
    ASSERT_TRUE(full.load(kinds, "NNN\nNNN\nNNN\n", {}, 0));
    pathDirections().clear();
    tracePathFrom(&full, p, 0, 0, true);
    EXPECT_LE(pathDirections().size(), 9u);
    EXPECT_EQ(findPathTurn(&full, p, 0, 0, 1, 0, true), 1);
    pathDirections().clear();
    tracePathFrom(nullptr, p, 0, 0, true);
    EXPECT_TRUE(pathDirections().empty());
}

} // namespace
} // namespace ql::test
