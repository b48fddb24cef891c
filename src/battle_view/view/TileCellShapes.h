#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "core/String.h"

// The small geometry the arena view's cell visuals rest on: a per-cell hash (the same cell keeps its look
// while a map is edited), the variant and rotation pickers, the neighbour test and the 8-neighbour
// autotile piece of a cell.

namespace ql {

class TileMap;
struct TileKind;

namespace tile_cells {

// The cell hash: a = wang(row), b = wang(a + column), |wang(b + a)| as a signed 32-bit value.
uint32_t wang(uint32_t x);
int32_t cellHash(int32_t column, int32_t row);
// A random number 0..2^31-1 from rand() (the view seeds it with the time before each build).
int32_t cellRandom();
// A variant below `count`: cellRandom() when `random` (0 below two), else the cell hash modulo count (0 for
// -1; the hash itself for 0).
int32_t pickVariant(int32_t count, int32_t column, int32_t row, bool random);
// As pickVariant, but a two-variant set shows variant 0 on every cell whose column + row is odd.
int32_t pickVariantWithParity(int32_t count, int32_t column, int32_t row, bool random);
// A multiple of `step` below 360 (0 unless 1 <= step < 360).
int32_t pickRotation(int32_t step, int32_t column, int32_t row, bool random);

// Whether the cell holds the kind; `outsideValue` beyond the map or without a map. A battle cell is read
// by its base kind (what the layout gave it, also while it lies broken) unless `useOverlay` asks for the
// kind it shows; an editor cell (`battle` false) holds only the kind it shows.
bool cellHasTile(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool outsideValue,
                 bool battle, bool useOverlay = false);

// The neighbour bits of a cell for the 8-neighbour autotile (left 128, up-left 64, up 32, up-right 16,
// right 8, down-right 4, down 2, down-left 1), with the diagonals that do not touch two set sides cleared.
int32_t blobMask(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool outsideValue,
                 bool battle);
// The piece name and rotation of a masked value; false (the centre piece at 0) for a value the masking
// cannot give.
bool blobPiece(int32_t mask, String& name, int32_t& rotation);
// blobMask then blobPiece.
void blobPartName(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, String& name,
                  int32_t& rotation, bool outsideValue, bool battle);

// The 4-neighbour edge mask of a cell: left 8, up 4, right 2, down 1 for each neighbour that shows the
// kind (its overlay kind in a battle; cells beyond the map do not).
int32_t edgeMask(const TileMap* map, const TileKind* kind, int32_t column, int32_t row);
// Entry `mask` (0 to 15) of the edge pieces' name and rotation tables; false (the single piece at 0) for a
// mask out of range.
bool edgePiece(int32_t mask, String& name, int32_t& rotation);

// Path tiles: the direction (0 to 3) each traced cell of a path was entered with. A turn from the step
// (sx, sy) to (-sy, sx) adds 1, a turn to (sy, -sx) adds 3 (modulo 4). One map for the process: a full
// build of the view clears it at its end; the editor removes a cell when a path tile is placed there.
using PathDirections = std::map<std::pair<int32_t, int32_t>, int32_t>;
PathDirections& pathDirections();

// From (column, row) along (stepX, stepY) while the next cell holds the kind; at the last such cell: +1
// when the cell to the left of the step holds it, else -1 when the one to the right does, else 0.
// The path functions read a battle's cells by their base kind (see cellHasTile).
int32_t findPathTurn(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, int32_t stepX,
                     int32_t stepY, bool battle);
// Records `direction` for each cell of the path from (column, row) on, turning where the path turns,
// until a cell already has a direction or the path ends.
void followPath(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, int32_t stepX,
                int32_t stepY, int32_t direction, bool battle);
// Traces the path through the cell when it has no direction yet (from its right and lower neighbours).
void tracePathFrom(const TileMap* map, const TileKind* kind, int32_t column, int32_t row, bool battle);
// The piece of a path cell and its turn, from its neighbour mask m = up × 8 + left × 4 + right × 2 + down
// and its direction d; `firstStraight` picks the first of the two straight pieces.
void pathPiece(int32_t mask, int32_t direction, bool firstStraight, String& piece, int32_t& rotation);

} // namespace tile_cells
} // namespace ql
