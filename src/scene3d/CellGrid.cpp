/*
 * Fills a grid with cells from a shared factory and groups them into culling blocks. createCells()
 * has to run before buildBlocks(), which reads the cells through cellAt() and copies their boxes,
 * so cells that move or are replaced need another buildBlocks(). The blocks hold plain pointers;
 * the grid's cells list owns the objects.
 */
#include "scene3d/CellGrid.h"

#include <algorithm>

namespace ql {

std::function<std::unique_ptr<GridCell>(void* argument)> cellFactory;

void CellGrid::createCells() {
    if (columns <= 0 || rows <= 0) {
        return;
    }
    cells.reserve(cells.size() + static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            // A null cell is still stored, because cellAt() finds a cell by its position in this
            // list.
            cells.push_back(cellFactory ? cellFactory(factoryArgument) : nullptr);
        }
    }
}

GridCell* CellGrid::cellAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= columns || y >= rows) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(columns);
    return index < cells.size() ? cells[index].get() : nullptr;
}

void CellGrid::buildBlocks(int32_t blockWidth, int32_t blockHeight) {
    blockBounds.clear();
    blockFlags.clear();
    cellBounds.clear();
    cellFlags.clear();
    blockCells.clear();
    if (columns <= 0 || rows <= 0) {
        return;
    }
    // Sides are held between 1 and the grid's own size. Ten rows with blockHeight 4 give (10 + 3)
    // / 4 = 3 rows of blocks, starting at 0, 4 and 8, the last only two cells high.
    const int32_t h = std::max(std::min(rows, blockHeight), 1);
    const int32_t w = std::max(std::min(columns, blockWidth), 1);
    const size_t blocks = static_cast<size_t>((rows + h - 1) / h) * static_cast<size_t>((columns + w - 1) / w);
    blockBounds.reserve(blocks);
    blockFlags.reserve(blocks);
    cellBounds.reserve(blocks);
    cellFlags.reserve(blocks);
    blockCells.reserve(blocks);
    const size_t perBlock = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (int32_t y0 = 0; y0 < rows; y0 += h) {
        for (int32_t x0 = 0; x0 < columns; x0 += w) {
            Box3 box = Box3::empty();
            std::vector<Box3> boxes;
            std::vector<uint8_t> flags;
            std::vector<GridCell*> members;
            boxes.reserve(perBlock);
            flags.reserve(perBlock);
            members.reserve(perBlock);
            for (int32_t y = y0; y < y0 + h && y < rows; ++y) {
                for (int32_t x = x0; x < x0 + w && x < columns; ++x) {
                    GridCell* cell = cellAt(x, y);
                    if (cell == nullptr) {
                        continue;
                    }
                    const Box3 bounds = cell->bounds();
                    // Skipped cells leave no gap: boxes, flags and members stay parallel, but an
                    // index in them is not a grid position.
                    if (!bounds.isValid()) {
                        continue;
                    }
                    boxes.push_back(bounds);
                    flags.push_back(0);
                    members.push_back(cell);
                    box.merge(bounds);
                }
            }
            // Dropping the block from all five lists together keeps one block index valid across
            // them.
            if (members.empty()) {
                continue;
            }
            blockBounds.push_back(box);
            blockFlags.push_back(0);
            cellBounds.push_back(std::move(boxes));
            cellFlags.push_back(std::move(flags));
            blockCells.push_back(std::move(members));
        }
    }
}

} // namespace ql
