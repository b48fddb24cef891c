#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry.h"

// A columns x rows grid of cells with world boxes, cut into blocks of at most blockWidth x blockHeight cells
// for culling: each kept block holds the union of its cells' boxes, its cells with their boxes and a flag
// byte per cell, and a flag byte of its own. Blocks without a valid cell are dropped.

namespace ql {

class GridCell {
public:
    virtual ~GridCell() = default;
    virtual Box3 bounds() const = 0;
};

// Makes the grid's cells (installed by the program; an empty factory makes null cells).
extern std::function<std::unique_ptr<GridCell>(void* argument)> cellFactory;

class CellGrid {
public:
    CellGrid(int32_t columns, int32_t rows) : columns(columns), rows(rows) {}

    // Appends rows x columns cells made by cellFactory with factoryArgument, row by row.
    void createCells();
    // Rebuilds the blocks, rows of blocks first, each block's cells row by row. A block side below 1 counts
    // as 1.
    void buildBlocks(int32_t blockWidth, int32_t blockHeight);
    GridCell* cellAt(int32_t x, int32_t y) const;

    int32_t columns;
    int32_t rows;
    std::vector<Box3> blockBounds;
    std::vector<uint8_t> blockFlags;
    std::vector<std::vector<Box3>> cellBounds;
    std::vector<std::vector<uint8_t>> cellFlags;
    std::vector<std::vector<GridCell*>> blockCells;
    std::vector<std::unique_ptr<GridCell>> cells; // cell (x, y) at x + y x columns; null entries allowed
    void* factoryArgument = nullptr;
};

} // namespace ql
