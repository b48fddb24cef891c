#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// Tile graphics of the arena map.
//
// The arena view draws every cell of a map's layout grid with an export of one clip file
// (tile_texts::tileClipFile). A cell whose tile kind is drawn as a connected surface takes one of 47
// shape pieces, chosen by which of its eight neighbours hold the same kind (a neighbour outside the grid
// counts as the same); see buildTileGraphic. Main thread only.

namespace ql {

class DisplayObject;
class Table27Data;
class Table47Data;

// The layout grid of an arena map: width x height cells, cell (c, r) at index c + r x width, each holding
// the code of a tile kind (the Symbol of a table-27 row).
class TileCodeGrid {
public:
    TileCodeGrid() = default;
    // A grid of that size, every cell holding `fill`; a negative size counts as 0.
    TileCodeGrid(int32_t width, int32_t height, int32_t fill = 0);

    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    bool contains(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < width_ && row < height_;
    }
    // The code of a cell; 0 outside the grid.
    int32_t getCode(int32_t column, int32_t row) const;
    // Nothing outside the grid.
    void setCode(int32_t column, int32_t row, int32_t code);

    // The table-27 row of a cell inside the grid: the first row (in row order) whose symbol is the
    // cell's code, else cached row 38. A cell outside the grid is reported and gives null. The rows are
    // indexed by symbol on first use; call forgetTileKinds after the tables were reloaded.
    Table27Data* getTileKind(int32_t column, int32_t row) const;
    void forgetTileKinds() const { kindBySymbol_.clear(); kindsIndexed_ = false; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<int32_t> cells_;
    mutable std::unordered_map<int32_t, Table27Data*> kindBySymbol_;
    mutable bool kindsIndexed_ = false;
};

// The 8-bit mask of the neighbours of (column, row) that hold `kind` or lie outside the grid: bit 7 left,
// 6 upper left, 5 up, 4 upper right, 3 right, 2 lower right, 1 down, 0 lower left (rows grow downwards).
uint8_t neighbourMask(int32_t column, int32_t row, const Table27Data* kind, int32_t width, int32_t height,
                      const TileCodeGrid& grid);

// The shape piece of a neighbour mask: its label (one of the 47 tilePieceLabels).
uint8_t tilePieceOfMask(uint8_t mask);
// The 47 piece labels, ascending; piece 0xFF (every neighbour the same) is also the fallback piece.
const std::array<uint8_t, 47>& tilePieceLabels();
// The export-name suffix of a piece ("_" and its two upper-case hexadecimal digits).
const String& tilePieceSuffix(uint8_t piece);

// Puts into `graphic` a new instance of the tile graphic of cell (column, row) of kind `kind` (not null):
// - an empty KindName leaves `graphic` as it is;
// - the special kind: the special export that the start of its Text9 picks, when the tile clip file has
//   it, else null;
// - any other kind: prefix + KindName + the piece's suffix + tail; when the file lacks that export, the
//   same with the piece FF; when that is missing too, one retry (depth 0 only) with an empty prefix;
//   null when nothing is found. None of these misses is reported.
// `mapRow` (may be null) is only read with the build switch that maps export names through the map's
// properties, which is off.
void buildTileGraphic(int32_t column, int32_t row, const Table27Data* kind, std::unique_ptr<DisplayObject>& graphic,
                      const String& prefix, int32_t width, int32_t height, const Table47Data* mapRow,
                      const TileCodeGrid& grid, int32_t depth);

} // namespace ql
