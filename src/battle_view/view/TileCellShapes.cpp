/*
 * Works out how a single map cell looks from its position and its neighbours. Variant and rotation
 * picks come from rand() or from a hash of column and row. The joined pieces come from neighbour
 * bits that are collected into a mask and looked up in a table. Path tiles also need a direction:
 * tracePathFrom walks the path and records directions in one process-wide map, which must be
 * filled before pathPiece is given a direction from it.
 */
#include "battle_view/view/TileCellShapes.h"

#include <cstdlib>

#include "battle/TileCell.h"
#include "battle/TileMap.h"

namespace ql::tile_cells {

namespace {

struct TileBlobEntry {
    int32_t mask;
    const char* piece;
    int32_t rotation;
};

// Every value the masking of blobMask can give, with its piece and turn.
constexpr TileBlobEntry kTileBlobPieces[] = {
    {0, "centre", 0},         {255, "centre", 0},       {32, "end", 0},           {128, "end", 90},
    {2, "end", 180},          {8, "end", 270},          {136, "straight", 0},     {34, "straight", 90},
    {40, "corner", 0},        {160, "corner", 90},      {130, "corner", 180},     {10, "corner", 270},
    {56, "corner_full", 0},   {224, "corner_full", 90}, {131, "corner_full", 180}, {14, "corner_full", 270},
    {168, "t", 0},            {162, "t", 90},           {138, "t", 180},          {42, "t", 270},
    {184, "t_right", 0},      {226, "t_right", 90},     {139, "t_right", 180},    {46, "t_right", 270},
    {232, "t_left", 0},       {163, "t_left", 90},      {142, "t_left", 180},     {58, "t_left", 270},
    {248, "t_full", 0},       {227, "t_full", 90},      {143, "t_full", 180},     {62, "t_full", 270},
    {170, "cross", 0},        {171, "cross_1", 0},      {174, "cross_1", 90},     {186, "cross_1", 180},
    {234, "cross_1", 270},    {175, "cross_2", 0},      {190, "cross_2", 90},     {250, "cross_2", 180},
    {235, "cross_2", 270},    {187, "cross_2x", 0},     {238, "cross_2x", 270},   {191, "cross_3", 0},
    {254, "cross_3", 90},     {251, "cross_3", 180},    {239, "cross_3", 270},
};

} // namespace

// Mixes the bits in unsigned arithmetic, where overflow wraps by definition, so the same input
// gives the same result on any platform.
uint32_t wang(uint32_t x) {
    x = (x ^ 61u) ^ (x >> 16);
    x = x * 9u;
    x = x ^ (x >> 4);
    x = x * 0x27D4EB2Du;
    x = x ^ (x >> 15);
    return x;
}

// The row is hashed before the column is added, so the swapped cells (2, 5) and (5, 2) run through
// different chains instead of sharing the sum 7.
int32_t cellHash(int32_t column, int32_t row) {
    const uint32_t a = wang(static_cast<uint32_t>(row));
    const uint32_t b = wang(a + static_cast<uint32_t>(column));
    const int32_t h = static_cast<int32_t>(wang(b + a));
    // |INT32_MIN| does not fit in 32 bits: it answers INT32_MAX, so that a hash taken modulo a count never
    // indexes below 0.
    return h == INT32_MIN ? INT32_MAX : (h < 0 ? -h : h);
}

int32_t cellRandom() {
    // The process's rand(): the view seeds it with the time before a build, so battles look different.
    return static_cast<int32_t>(std::rand() & 0x7FFFFFFF);
}

// The random branch answers 0 for a count below two before it reaches the modulo, so a zero count
// never divides. On the hash side, hash 17 with count 5 gives variant 2.
int32_t pickVariant(int32_t count, int32_t column, int32_t row, bool random) {
    if (random) {
        return count < 2 ? 0 : cellRandom() % count;
    }
    if (count == -1) {
        return 0;
    }
    const int32_t h = cellHash(column, row);
    return count == 0 ? h : h % count;
}

// The odd cells of a two-variant set return before a random number is drawn; the even cells still
// choose between both variants.
int32_t pickVariantWithParity(int32_t count, int32_t column, int32_t row, bool random) {
    if (count < 2 || (count == 2 && ((column + row) & 1) != 0)) {
        return 0;
    }
    return pickVariant(count, column, row, random);
}

// A step of 90 gives n = 4, so k = 7 turns by 90 * 3 = 270. A step above 180 gives n = 1 and
// therefore 0.
int32_t pickRotation(int32_t step, int32_t column, int32_t row, bool random) {
    if (step < 1 || step >= 360) {
        return 0;
    }
    const int32_t n = 360 / step;
    const int32_t k = random ? cellRandom() : cellHash(column, row);
    return step * (k % n);
}

// Kinds are compared by address, not by content. A missing cell inside the map counts as not
// holding the kind, whatever `outsideValue` says.
bool cellHasTile(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool outsideValue,
                 bool battle, bool useOverlay) {
    if (map == nullptr || column < 0 || row < 0 || column >= map->width() || row >= map->height()) {
        return outsideValue;
    }
    const TileCell* cell = map->getCell(column, row);
    return cell != nullptr && (battle && !useOverlay ? cell->baseTile : cell->tile) == kind;
}

// `o` packs the four sides, and each case keeps 170 (the sides) plus the diagonals lying between
// two set sides. Up, up-right and right give t = 56 and o = 6; 56 & 186 stays 56, a corner_full.
// Up with up-left alone gives 96 and o = 4, and 96 & 170 leaves 32, an end.
int32_t blobMask(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool outsideValue,
                 bool battle) {
    const auto has = [&](int32_t dx, int32_t dy) {
        return cellHasTile(map, kind, column + dx, row + dy, outsideValue, battle) ? 1 : 0;
    };
    const int32_t left = has(-1, 0), up = has(0, -1), right = has(1, 0), down = has(0, 1);
    int32_t t = left * 128 + has(-1, -1) * 64 + up * 32 + has(1, -1) * 16 + right * 8 + has(1, 1) * 4 + down * 2 +
                has(-1, 1);
    const int32_t o = left * 8 + up * 4 + right * 2 + down;
    switch (o) {
    case 3: t &= 174; break;
    case 6: t &= 186; break;
    case 7: t &= 190; break;
    case 9: t &= 171; break;
    case 11: t &= 175; break;
    case 12: t &= 234; break;
    case 13: t &= 235; break;
    case 14: t &= 250; break;
    case 15: break;
    default: t &= 170; break;
    }
    return t;
}

// The outputs are written on a miss too, because blobPartName ignores the result and passes them
// on.
bool blobPiece(int32_t mask, String& name, int32_t& rotation) {
    for (const TileBlobEntry& entry : kTileBlobPieces) {
        if (entry.mask == mask) {
            name = String(entry.piece);
            rotation = entry.rotation;
            return true;
        }
    }
    name = String("centre");
    rotation = 0;
    return false;
}

void blobPartName(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, String& name,
                  int32_t& rotation, bool outsideValue, bool battle) {
    blobPiece(blobMask(map, kind, column, row, outsideValue, battle), name, rotation);
}

PathDirections& pathDirections() {
    static PathDirections directions;
    return directions;
}

namespace {

bool tilePathHas(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool battle) {
    return cellHasTile(map, kind, column, row, false, battle);
}

// One step per cell and one to spare bounds the walks even on a closed path; without a map the
// limit is 0 and no step is taken.
int32_t tilePathLimit(const TileMap* map) {
    return map != nullptr ? map->width() * map->height() + 1 : 0;
}

} // namespace

int32_t findPathTurn(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, int32_t stepX,
                     int32_t stepY, bool battle) {
    // The walk stays inside the map: a cell beyond it never holds the kind.
    for (int32_t n = tilePathLimit(map); n > 0 && tilePathHas(map, kind, column + stepX, row + stepY, battle); --n) {
        column += stepX;
        row += stepY;
    }
    if (tilePathHas(map, kind, column - stepY, row + stepX, battle)) {
        return 1;
    }
    return tilePathHas(map, kind, column + stepY, row - stepX, battle) ? -1 : 0;
}

// Straight on is tried before either turn, so at a junction the side arm is not followed by this
// walk. Stepping right (1, 0) and turning to (0, 1) makes direction 0 into 1; turning to (0, -1)
// makes it 3.
void followPath(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, int32_t stepX,
                int32_t stepY, int32_t direction, bool battle) {
    PathDirections& directions = pathDirections();
    for (int32_t n = tilePathLimit(map); n > 0; --n) {
        // emplace leaves an existing direction alone, which both protects earlier traces and ends
        // the walk when a path closes on itself.
        if (!directions.emplace(std::make_pair(column, row), direction).second) {
            return; // reached a traced cell
        }
        if (tilePathHas(map, kind, column + stepX, row + stepY, battle)) {
            // straight on
        } else if (tilePathHas(map, kind, column - stepY, row + stepX, battle)) {
            const int32_t x = stepX;
            stepX = -stepY;
            stepY = x;
            direction = (direction + 1) % 4;
        } else if (tilePathHas(map, kind, column + stepY, row - stepX, battle)) {
            const int32_t x = stepX;
            stepX = stepY;
            stepY = -x;
            direction = (direction + 3) % 4;
        } else {
            return;
        }
        column += stepX;
        row += stepY;
    }
}

// The start cell gets its direction before the walks begin, so a walk coming round a loop stops
// there. At a corner the walk to the right goes first; on a closed loop it has already traced the
// lower neighbour, and the second walk ends at once. With neither neighbour nothing is recorded.
void tracePathFrom(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool battle) {
    PathDirections& directions = pathDirections();
    if (map == nullptr || directions.count({column, row}) != 0) {
        return;
    }
    const bool right = tilePathHas(map, kind, column + 1, row, battle);
    const bool down = tilePathHas(map, kind, column, row + 1, battle);
    if (right && down) {
        directions[{column, row}] = 3;
        followPath(map, kind, column + 1, row, 1, 0, 0, battle);
        followPath(map, kind, column, row + 1, 0, 1, 3, battle);
    } else if (right) {
        const int32_t turn = findPathTurn(map, kind, column + 1, row, 1, 0, battle);
        // The first turn ahead decides the direction. A path without a turn goes by its half of
        // the map: with height 40, row 10 gets 0 and row 30 gets 2.
        const int32_t d = turn == 1 ? 0 : turn == -1 ? 2 : (row < map->height() / 2 ? 0 : 2);
        directions[{column, row}] = d;
        followPath(map, kind, column + 1, row, 1, 0, d, battle);
    } else if (down) {
        const int32_t turn = findPathTurn(map, kind, column, row + 1, 0, 1, battle);
        const int32_t d = turn == 1 ? 1 : turn == -1 ? 3 : (column < map->width() / 2 ? 1 : 3);
        directions[{column, row}] = d;
        followPath(map, kind, column, row + 1, 0, 1, d, battle);
    }
}

// Masks 11 and 13, an upright run with one side arm, are drawn as the upright straight piece; 7,
// 14 and 15 fall to the level one. Mask 9 with d = 1 gives a straight piece turned by 90.
void pathPiece(int32_t mask, int32_t d, bool firstStraight, String& piece, int32_t& rotation) {
    const char* name = "path_end_x";
    const char* straight = firstStraight ? "path_straight_1" : "path_straight_2";
    switch (mask) {
    case 0: name = "path_end_x"; rotation = 0; break;
    case 1: name = d == 3 ? "path_end_x" : "path_end_y"; rotation = 180; break;
    case 2: name = d == 2 ? "path_end_x" : "path_end_y"; rotation = 270; break;
    case 3: name = d == 2 ? "path_corner_1" : "path_corner_2"; rotation = d == 1 || d == 2 ? 0 : 180; break;
    case 4: name = d == 0 ? "path_end_x" : "path_end_y"; rotation = 90; break;
    case 5: name = d == 3 ? "path_corner_1" : "path_corner_2"; rotation = d == 2 || d == 3 ? 270 : 90; break;
    case 8: name = d == 1 ? "path_end_x" : "path_end_y"; rotation = 0; break;
    case 9:
    case 11:
    case 13: name = straight; rotation = d == 1 ? 90 : 270; break;
    case 10: name = d == 1 ? "path_corner_1" : "path_corner_2"; rotation = d == 1 ? 90 : 270; break;
    case 12: name = d != 0 ? "path_corner_2" : "path_corner_1"; rotation = d == 1 || d == 2 ? 0 : 180; break;
    default: name = straight; rotation = d == 2 ? 0 : 180; break; // 6, 7, 14, 15
    }
    piece = String(name);
}

// Passing both `battle` and `useOverlay` as true selects the shown kind, so a broken neighbour no
// longer joins.
int32_t edgeMask(const TileMap* map, const TileKind* kind, int32_t column, int32_t row) {
    const auto has = [&](int32_t dx, int32_t dy) {
        return cellHasTile(map, kind, column + dx, row + dy, false, true, true) ? 1 : 0;
    };
    return has(-1, 0) * 8 + has(0, -1) * 4 + has(1, 0) * 2 + has(0, 1);
}

bool edgePiece(int32_t mask, String& name, int32_t& rotation) {
    // Indexed by left 8, up 4, right 2, down 1. An end faces its one neighbour (up at 0, left at 90, down
    // at 180, right at 270); a corner joins up and right at 0; a T is open downwards at 0.
    static const char* const kNames[16] = {
        "edge_single", "edge_end", "edge_end",    "edge_corner", "edge_end", "edge_straight",
        "edge_corner", "edge_t",   "edge_end",    "edge_corner", "edge_straight", "edge_t",
        "edge_corner", "edge_t",   "edge_t",      "edge_full",
    };
    static const int32_t kRotations[16] = {0, 180, 270, 270, 0, 90, 0, 270, 90, 180, 0, 180, 90, 90, 0, 0};
    if (mask < 0 || mask > 15) {
        name = String(kNames[0]);
        rotation = 0;
        return false;
    }
    // Mask 6 is up and right: edge_corner at 0. Mask 5 is up and down: edge_straight at 90.
    name = String(kNames[mask]);
    rotation = kRotations[mask];
    return true;
}

} // namespace ql::tile_cells
