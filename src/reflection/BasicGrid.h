#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/MulDiv.h"
#include "core/String.h"

namespace ql {

// What an access outside 0 <= x < width, 0 <= y < height does.
enum GridEdgeMode : int32_t {
    kGridEdgeReport = 0, // reported (reportError); a read gives 0, a write is dropped
    kGridEdgeIgnore = 1, // silently: a read gives 0, a write is dropped
    kGridEdgeWrap = 2,   // the coordinate wraps around (Euclidean remainder); a grid without cells does nothing
};

// How blits combine a source cell s with the target cell t (the top of a grid class's blend-mode stack).
enum GridBlend : int32_t {
    kGridBlendCopy = 0, // s (also any other value, and an empty stack)
    kGridBlendAdd = 1,  // s + t, wrapping
    kGridBlendMultiply = 2, // s × t, wrapping
};

// The shared body of the value grid (64-bit cells) and the integer grid (32-bit cells): a rectangle of cells
// stored row by row (cell (x, y) is element x + width × y) with an edge mode. Cells are numbers and bit
// sets alike: the painting operations write value AND mask into a cell and keep its other bits.
//
// Sizes are checked: no side is negative and width × height is at most kMaxCells, so no cell index can
// overflow; a refused size is reported and leaves a grid without cells. The cell array always holds
// exactly width × height cells.
//
// Blend is the grid class's blend-mode stack (static push, pop and top). Not thread-safe: a grid and the
// blend-mode stacks belong to the thread that paints (the game thread).
template <typename Cell, typename Blend>
class BasicGrid {
public:
    static constexpr int kMaxCells = 1 << 22;

    BasicGrid() = default;
    // width × height cells equal to fill, edge mode 0.
    BasicGrid(int width, int height, Cell fill);
    // A copy of cells, edge mode 0; a count other than width × height is reported and the copy padded with
    // 0 or cut to fit.
    BasicGrid(int width, int height, const Array<Cell>& cells);

    int width() const { return width_; }
    int height() const { return height_; }
    int edgeMode() const { return edgeMode_; }
    void setEdgeMode(int mode) { edgeMode_ = mode; }
    const Array<Cell>& cells() const { return cells_; }

    bool contains(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    // The cell at (x, y) under the edge mode.
    Cell get(int x, int y) const {
        int64_t index;
        return resolve(x, y, false, index) ? cells_.data()[index] : Cell(0);
    }
    void set(int x, int y, Cell value) {
        int64_t index;
        if (resolve(x, y, true, index)) {
            cells_.data()[index] = value;
        }
    }
    // The cell becomes (value AND mask) OR (old AND NOT mask), the old cell read with get and the result
    // written with set: an access outside is handled by both under the edge mode (in the report mode one
    // read report, then one write report).
    void writeMasked(int x, int y, Cell value, Cell mask) {
        const Cell old = get(x, y);
        set(x, y, static_cast<Cell>((value & mask) | (old & ~mask)));
    }

    // Every cell becomes value (the storage is reused when large enough).
    void fill(Cell value);
    // The new size (checked), then fill. False when the size was refused (the grid has no cells then).
    bool resize(int width, int height, Cell fill);
    // Takes the cells; a count other than width × height is reported and padded with 0 or cut to fit.
    void setCells(Array<Cell>&& cells);

    // Masked writes, each through writeMasked and so under the edge mode.
    // The w × h block at (x, y), rows outer.
    void paintRect(int w, int h, Cell value, int x, int y, Cell mask);
    // Every offset (j, i) with i² + j² <= r², rows from -r upward; r = 0 paints (cx, cy); r < 0 nothing.
    void paintDisc(int r, Cell value, int cx, int cy, Cell mask);
    // The disc's cells whose direction from the centre, in whole degrees (0 along +y, 90 along +x), lies less
    // than opening / 2 (rounded down) from direction; the centre is always painted.
    void paintSector(int r, int direction, int opening, Cell value, int cx, int cy, Cell mask);
    // The cells within distance r of the segment (x0, y0)-(x1, y1), tested over the box from min - r up to
    // max + r - 1 on both axes (so r = 0 paints nothing).
    void paintCapsule(int x0, int y0, int x1, int y1, int r, Cell value, Cell mask);
    // Gives (value AND mask) OR (cell AND NOT mask) to the start cell and every cell connected to it through
    // horizontal and vertical neighbours whose masked bits equal the start cell's. Iterative scanline fill
    // on a per-thread work stack that keeps its storage; every cell is painted at most once. A start outside
    // the grid, or new bits equal to the start cell's, do nothing.
    void floodFill(int x, int y, Cell value, Cell mask);

    // Combines the w × h block of src at (sx, sy) into dst at (dx, dy), rows outer, by the top of the blend
    // stack (read once): both grids apply their own edge modes. A null grid is reported; nothing is copied.
    static void blit(const BasicGrid* src, int sx, int sy, int w, int h, BasicGrid* dst, int dx, int dy);
    // blit of the whole source with its top-left corner at (dx, dy).
    static void blitWhole(const BasicGrid* src, BasicGrid* dst, int dx, int dy);

    // Adds (2 × width × height) / 145 seeded cones (a 15 × 15 stamp, 7 - distance within distance 7) at
    // BattleRandom positions, wrapping around the edges, then limits every cell to 10. The edge mode and
    // the blend stack are as before afterwards.
    void generateBumps(int seed);

    // Each row's cells by a stored format, each row closed by a stored line end.
    String toText() const;

protected:
    // The nearest (squared distance, ties to the first in row order) w × h block whose cells all equal value.
    bool findBlock(int w, int h, Cell value, IntPoint target, IntPoint& out) const;
    // The same for a block equal to the pattern cell by cell.
    bool findPatternBlock(const BasicGrid& pattern, IntPoint target, IntPoint& out) const;
    // Copy of width, height, edge mode and cells.
    void assignFrom(const BasicGrid& other);
    // After a reader set the fields: a refused size empties the grid, a wrong cell count is padded with 0
    // or cut to fit (both reported).
    void repairAfterRead();
    // True when the size is acceptable; otherwise reports it.
    static bool checkSize(int64_t width, int64_t height);

    Array<Cell> cells_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t edgeMode_ = kGridEdgeReport;

private:
    bool resolve(int x, int y, bool write, int64_t& index) const {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_)) {
            if (!resolveOutside(x, y, write, true)) {
                return false;
            }
        }
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
            if (!resolveOutside(y, x, write, false)) {
                return false;
            }
        }
        index = static_cast<int64_t>(x) + static_cast<int64_t>(width_) * y;
        return true;
    }
    // Wraps coordinate in place (mode 2) or reports (mode 0); false when the access ends here.
    bool resolveOutside(int& coordinate, int other, bool write, bool isX) const;
    void fitCells(); // reported padding or cutting to width × height
};

} // namespace ql
