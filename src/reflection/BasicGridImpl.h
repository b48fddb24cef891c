/*
 * Implements a size-limited rectangle of numeric cells with masked painting, flood fill, blending
 * copies, nearest-block searches and text output. New sizes pass checkSize first, and the cell
 * array is then brought to width × height, which lets the fills and searches index the raw storage
 * directly. Painting and blits instead go cell by cell through the get and set accessors, so the
 * edge mode decides what happens outside. The bump generator borrows the edge mode and the blend
 * stack for its own blits and puts both back.
 */
#pragma once

// Member definitions of BasicGrid, included by the files that instantiate it (ValueGrid.cpp, IntGrid.cpp).

#include <cinttypes>
#include <cstdio>
#include <type_traits>

#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "reflection/BasicGrid.h"
#include "reflection/GridTexts.h"

namespace ql {

template <typename Cell, typename Blend>
BasicGrid<Cell, Blend>::BasicGrid(int width, int height, Cell fill) {
    // The result can be ignored: a refused size leaves the new grid with zero sides and no cells.
    resize(width, height, fill);
}

template <typename Cell, typename Blend>
BasicGrid<Cell, Blend>::BasicGrid(int width, int height, const Array<Cell>& cells) {
    if (checkSize(width, height)) {
        width_ = width;
        height_ = height;
        cells_ = cells;
        fitCells();
    }
}

template <typename Cell, typename Blend>
bool BasicGrid<Cell, Blend>::checkSize(int64_t width, int64_t height) {
    // Both sides are limited before the product is formed, so it is at most 2^44 and fits 64 bits.
    // 2048 × 2048 is exactly the limit and passes, 2049 × 2048 is refused, and a zero side is
    // accepted.
    if (width >= 0 && height >= 0 && width <= kMaxCells && height <= kMaxCells && width * height <= kMaxCells) {
        return true;
    }
    reportError(String::format(grid_texts::kBadSize, static_cast<long long>(width), static_cast<long long>(height),
                               kMaxCells));
    return false;
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::fitCells() {
    // The int product cannot overflow once checkSize has accepted the sides, so callers check the
    // size first.
    const int n = width_ * height_;
    if (cells_.count() != n) {
        reportError(String::format(grid_texts::kCellCountMismatch, width_, height_, cells_.count()));
        // Cells are kept in row order: a 3 × 2 grid given 4 cells keeps them and gets 0 at (1, 1)
        // and (2, 1).
        cells_.resize(n, Cell(0));
    }
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::repairAfterRead() {
    if (!checkSize(width_, height_)) {
        width_ = 0;
        height_ = 0;
        cells_.clear();
        return;
    }
    fitCells();
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::fill(Cell value) {
    const int n = width_ * height_;
    // Only cells that survive are overwritten here; the final resize supplies value for the new
    // ones. Growing from 6 to 10 cells, the loop writes 6 and resize adds 4.
    const int kept = cells_.count() < n ? cells_.count() : n;
    if (cells_.count() > n) {
        cells_.resize(n);
    }
    Cell* cells = cells_.data();
    for (int i = 0; i < kept; ++i) {
        cells[i] = value;
    }
    cells_.resize(n, value); // the storage is kept when large enough
}

template <typename Cell, typename Blend>
bool BasicGrid<Cell, Blend>::resize(int width, int height, Cell fillValue) {
    if (!checkSize(width, height)) {
        width_ = 0;
        height_ = 0;
        cells_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    // fill takes its cell count from width_ and height_, so both must be set before this call.
    fill(fillValue);
    return true;
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::setCells(Array<Cell>&& cells) {
    // The grid keeps its width and height; the array is adapted to them, never the other way
    // round.
    cells_ = std::move(cells);
    fitCells();
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::assignFrom(const BasicGrid& other) {
    if (this == &other) {
        return;
    }
    width_ = other.width_;
    height_ = other.height_;
    edgeMode_ = other.edgeMode_;
    cells_ = other.cells_;
}

// Called for one axis at a time, x before y. In the report and ignore modes a bad x ends the
// access, so a point outside on both axes gives one report at most. Any mode other than ignore and
// wrap reports.
template <typename Cell, typename Blend>
bool BasicGrid<Cell, Blend>::resolveOutside(int& coordinate, int other, bool write, bool isX) const {
    if (edgeMode_ == kGridEdgeIgnore) {
        return false;
    }
    if (edgeMode_ == kGridEdgeWrap) {
        const int size = isX ? width_ : height_;
        // A side of zero has nothing to wrap onto and would make the remainder below divide by
        // zero.
        if (size <= 0) {
            return false;
        }
        // The C++ remainder keeps the sign of the coordinate, hence the correction: with size 5, 7
        // becomes 2, -1 becomes 4 and -5 becomes 0.
        int wrapped = coordinate % size;
        if (wrapped < 0) {
            wrapped += size;
        }
        coordinate = wrapped;
        return true;
    }
    const char* format = write ? (isX ? grid_texts::kWriteOutsideX : grid_texts::kWriteOutsideY)
                               : (isX ? grid_texts::kReadOutsideX : grid_texts::kReadOutsideY);
    reportError(String::format(format, coordinate, other));
    return false;
}

// ---- Painting

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::paintRect(int w, int h, Cell value, int x, int y, Cell mask) {
    // The 64-bit counters keep x + j and y + i from overflowing before the cast. A zero or
    // negative w or h paints nothing.
    for (int64_t i = 0; i < h; ++i) {
        for (int64_t j = 0; j < w; ++j) {
            writeMasked(static_cast<int>(x + j), static_cast<int>(y + i), value, mask);
        }
    }
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::paintDisc(int r, Cell value, int cx, int cy, Cell mask) {
    // An opening of 362 halves to 181, which switches the angle test off. With 360 the half would
    // be 180, and cells exactly opposite the direction would fail the strict comparison.
    paintSector(r, 0, 362, value, cx, cy, mask);
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::paintSector(int r, int direction, int opening, Cell value, int cx, int cy, Cell mask) {
    if (r < 0) {
        return;
    }
    if (r == 0) {
        writeMasked(cx, cy, value, mask);
        return;
    }
    const int64_t r2 = static_cast<int64_t>(r) * r;
    const int halfOpening = opening >> 1;
    const bool everyDirection = halfOpening > 180; // every angle difference is at most 180
    for (int64_t i = -r; i <= r; ++i) {
        for (int64_t j = -r; j <= r; ++j) {
            // Comparing squares includes the rim and needs no root: for r = 2 the offset (1, 1)
            // gives 2 and passes, while (2, 1) gives 5 and is skipped.
            if (i * i + j * j > r2) {
                continue;
            }
            // The centre has no direction of its own, so it skips the angle test and is painted
            // even when the opening is 0.
            if (!everyDirection && (i != 0 || j != 0)) {
                // Turns an angle measured from +x into one measured from +y: the offset (1, 0) has
                // angle 0 and becomes 90, and (0, 1) becomes 0.
                const int angle = 90 - fixedAtan2(static_cast<int32_t>(j), static_cast<int32_t>(i));
                // The limit itself is excluded: an opening of 90 or 91 gives a half of 45, so a
                // difference of 44 degrees is painted and 45 is not.
                if (angleDifference(direction, angle) >= halfOpening) {
                    continue;
                }
            }
            writeMasked(static_cast<int>(cx + j), static_cast<int>(cy + i), value, mask);
        }
    }
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::paintCapsule(int x0, int y0, int x1, int y1, int r, Cell value, Cell mask) {
    const IntPoint a{x0, y0};
    const IntPoint b{x1, y1};
    const int64_t r2 = static_cast<int64_t>(r) * r;
    const int64_t mx = x0 < x1 ? x0 : x1;
    const int64_t my = y0 < y1 ? y0 : y1;
    // The span excludes the far edge of the box: for x0 = 2, x1 = 5 and r = 2 it is 3 + 4 = 7, so
    // columns 0 to 6 are tested and column 7 is not.
    const int64_t spanX = (x0 < x1 ? static_cast<int64_t>(x1) - x0 : static_cast<int64_t>(x0) - x1) + 2 * static_cast<int64_t>(r);
    const int64_t spanY = (y0 < y1 ? static_cast<int64_t>(y1) - y0 : static_cast<int64_t>(y0) - y1) + 2 * static_cast<int64_t>(r);
    for (int64_t i = 0; i < spanY; ++i) {
        const int y = static_cast<int>(my - r + i);
        for (int64_t j = 0; j < spanX; ++j) {
            const int x = static_cast<int>(mx - r + j);
            if (r2 >= segmentDistanceSquared(a, b, IntPoint{x, y})) {
                writeMasked(x, y, value, mask);
            }
        }
    }
}

// Takes a seed from the stack, finds the left end of its run, paints the run to the right and
// pushes seeds for matching runs in the rows above and below. It works on raw cells with its own
// bounds tests, so the edge mode plays no part.
template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::floodFill(int x, int y, Cell value, Cell mask) {
    if (!contains(x, y)) {
        return;
    }
    Cell* cells = cells_.data();
    const int width = width_;
    const Cell target = static_cast<Cell>(cells[x + width * y] & mask);
    const Cell newBits = static_cast<Cell>(value & mask);
    // This exit is needed for the fill to end. Painted cells must stop matching target, as that is
    // the only mark that they were visited; with equal bits, neighbouring rows would keep seeding
    // each other.
    if (newBits == target) {
        return;
    }
    auto matches = [&](int index) { return static_cast<Cell>(cells[index] & mask) == target; };

    // Seeds wait above the work stack's length at entry; the fill pops back down to it.
    static thread_local Array<int> work;
    // The stack outlives the call, so the loop stops at the length found on entry and not at zero.
    const int base = work.count();
    work.add(x + width * y);
    while (work.count() > base) {
        const int seed = work[work.count() - 1];
        work.resize(work.count() - 1);
        const int row = seed / width;
        const int rowStart = row * width;
        int column = seed - rowStart;
        // A seed may have been painted since it was pushed. The walk then stops at once, and the
        // cell to its right no longer matches either, because the earlier run went on until its
        // first mismatch; nothing is painted twice.
        while (column >= 0 && matches(rowStart + column)) {
            --column;
        }
        // The walk ends one cell left of the run, or at -1 on the grid's edge, so this steps back
        // onto its first cell.
        ++column;
        if (column >= width) {
            continue;
        }
        // Each flag holds while the neighbouring row keeps matching, so a stretch is seeded once.
        // If the row above matches at columns 2, 3 and 5, seeds go to 2 and 5 only.
        bool seededAbove = false;
        bool seededBelow = false;
        for (; column < width && matches(rowStart + column); ++column) {
            Cell& cell = cells[rowStart + column];
            cell = static_cast<Cell>(newBits | (cell & ~mask));
            if (row > 0) {
                const int above = rowStart - width + column;
                if (matches(above)) {
                    if (!seededAbove) {
                        work.add(above);
                        seededAbove = true;
                    }
                } else {
                    seededAbove = false;
                }
            }
            if (row < height_ - 1) {
                const int below = rowStart + width + column;
                if (matches(below)) {
                    if (!seededBelow) {
                        work.add(below);
                        seededBelow = true;
                    }
                } else {
                    seededBelow = false;
                }
            }
        }
    }
}

// ---- Blits and bumps

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::blit(const BasicGrid* src, int sx, int sy, int w, int h, BasicGrid* dst, int dx, int dy) {
    if (src == nullptr) {
        reportError(grid_texts::kBlitNoSource, true);
    }
    if (dst == nullptr) {
        reportError(grid_texts::kBlitNoTarget, true);
    }
    // Checked after both reports, so a call with two null grids reports each of them.
    if (src == nullptr || dst == nullptr) {
        return;
    }
    using Unsigned = std::make_unsigned_t<Cell>;
    const int mode = Blend::top();
    for (int64_t i = 0; i < h; ++i) {
        for (int64_t j = 0; j < w; ++j) {
            const int tx = static_cast<int>(dx + j);
            const int ty = static_cast<int>(dy + i);
            // Cells are read and written one by one, so an overlapping blit within one grid reads
            // cells it has already written: copying the first two cells of 1, 2, 3 one place right
            // gives 1, 1, 1. A source read refused by the edge mode gives 0, which is still
            // combined and written.
            const Cell s = src->get(static_cast<int>(sx + j), static_cast<int>(sy + i));
            Cell result = s;
            if (mode == kGridBlendAdd) {
                // Unsigned arithmetic makes overflow wrap, where signed overflow would be
                // undefined. The product below uses it for the same reason.
                result = static_cast<Cell>(static_cast<Unsigned>(s) + static_cast<Unsigned>(dst->get(tx, ty)));
            } else if (mode == kGridBlendMultiply) {
                result = static_cast<Cell>(static_cast<Unsigned>(s) * static_cast<Unsigned>(dst->get(tx, ty)));
            }
            dst->set(tx, ty, result);
        }
    }
}

template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::blitWhole(const BasicGrid* src, BasicGrid* dst, int dx, int dy) {
    if (src == nullptr || dst == nullptr) {
        // The source size cannot be read here, so an empty block is passed just to reach blit's
        // null checks.
        blit(src, 0, 0, 0, 0, dst, dx, dy); // reports
        return;
    }
    blit(src, 0, 0, src->width_, src->height_, dst, dx, dy);
}

// Cones are added on top of the cells already present; nothing is cleared first. The result
// depends on the seed, the size and the old cells.
template <typename Cell, typename Blend>
void BasicGrid<Cell, Blend>::generateBumps(int seed) {
    BattleRandom random(seed);
    constexpr int kStampSize = 15;
    constexpr int kStampCentre = 7;
    BasicGrid stamp(kStampSize, kStampSize, Cell(0));
    int stampCells = 0;
    for (int y = kStampSize - 1; y >= 0; --y) {
        for (int x = kStampSize - 1; x >= 0; --x) {
            // The stamp falls from 7 at its centre to 1 at distance 6. A corner is 98 in squared
            // distance, well beyond the limit, and stays 0.
            const int d = isqrt((x - kStampCentre) * (x - kStampCentre) + (y - kStampCentre) * (y - kStampCentre));
            if (d < kStampCentre) {
                stamp.set(x, y, static_cast<Cell>(kStampCentre - d));
                ++stampCells;
            }
        }
    }

    const int savedEdgeMode = edgeMode_;
    // Wrapping lets a cone that crosses an edge continue on the opposite side. The stamp is read
    // only inside its own bounds, so its edge mode does not matter.
    edgeMode_ = kGridEdgeWrap;
    Blend::push(kGridBlendAdd);
    // With 145 cells in the stamp, a 40 × 29 grid gets 2320 / 145 = 16 cones, and an 8 × 9 grid
    // gets none because 144 / 145 rounds down. An empty grid also gets none, so no position is
    // drawn from an empty range.
    const int64_t count = 2 * static_cast<int64_t>(width_) * height_ / stampCells;
    for (int64_t k = 0; k < count; ++k) {
        // x is drawn before y; swapping the draws would give another layout for the same seed. The
        // position is the stamp's top-left corner, not the cone's centre.
        const int x = random.next(width_);
        const int y = random.next(height_);
        blitWhole(&stamp, this, x, y);
    }
    Blend::pop();
    edgeMode_ = savedEdgeMode;

    // The limit is applied after all cones, so two coinciding centres sum to 14 and end at 10.
    // Negative cells are left alone.
    Cell* cells = cells_.data();
    for (int i = cells_.count() - 1; i >= 0; --i) {
        if (cells[i] > Cell(10)) {
            cells[i] = Cell(10);
        }
    }
}

// ---- Searches

template <typename Cell, typename Blend>
bool BasicGrid<Cell, Blend>::findBlock(int w, int h, Cell value, IntPoint target, IntPoint& out) const {
    // A block without cells fits at every position inside the grid.
    w = w > 0 ? w : 0;
    h = h > 0 ? h : 0;
    // A block larger than the grid has no position to try. Past this test the loop limits are not
    // negative, and they include the position flush with the far edge: width 10 and w = 3 try x
    // from 0 to 7.
    if (height_ < h || width_ < w) {
        return false;
    }
    const Cell* cells = cells_.data();
    int64_t best = INT64_MAX;
    bool found = false;
    for (int y = 0; y <= height_ - h; ++y) {
        for (int x = 0; x <= width_ - w; ++x) {
            const int64_t ddx = static_cast<int64_t>(x) - target.x;
            const int64_t ddy = static_cast<int64_t>(y) - target.y;
            const int64_t d = ddx * ddx + ddy * ddy;
            // Skips positions that cannot improve the result before comparing cells, and keeps the
            // first of equals: for target (5, 5), (4, 5) and (6, 5) both have distance 1, and (4,
            // 5) is visited first. The distance runs from the block's top-left corner.
            if (d >= best) {
                continue;
            }
            bool matches = true;
            for (int j = 0; matches && j < h; ++j) {
                const Cell* row = cells + x + static_cast<int64_t>(width_) * (y + j);
                for (int i = 0; i < w; ++i) {
                    if (row[i] != value) {
                        matches = false;
                        break;
                    }
                }
            }
            if (matches) {
                // out is written only on a match, so a failed search leaves the caller's value as
                // it was.
                out.set(x, y);
                best = d;
                found = true;
            }
        }
    }
    return found;
}

// The same search as findBlock, with the wanted value taken from the pattern. Both arrays are read
// directly, so neither grid's edge mode matters.
template <typename Cell, typename Blend>
bool BasicGrid<Cell, Blend>::findPatternBlock(const BasicGrid& pattern, IntPoint target, IntPoint& out) const {
    const int w = pattern.width_;
    const int h = pattern.height_;
    if (height_ < h || width_ < w) {
        return false;
    }
    const Cell* cells = cells_.data();
    const Cell* wanted = pattern.cells_.data();
    int64_t best = INT64_MAX;
    bool found = false;
    for (int y = 0; y <= height_ - h; ++y) {
        for (int x = 0; x <= width_ - w; ++x) {
            const int64_t ddx = static_cast<int64_t>(x) - target.x;
            const int64_t ddy = static_cast<int64_t>(y) - target.y;
            const int64_t d = ddx * ddx + ddy * ddy;
            if (d >= best) {
                continue;
            }
            bool matches = true;
            for (int j = 0; matches && j < h; ++j) {
                const Cell* row = cells + x + static_cast<int64_t>(width_) * (y + j);
                // The pattern's rows are w cells apart while the grid's are width_ apart, so each
                // needs its own row pointer.
                const Cell* patternRow = wanted + static_cast<int64_t>(w) * j;
                for (int i = 0; i < w; ++i) {
                    if (row[i] != patternRow[i]) {
                        matches = false;
                        break;
                    }
                }
            }
            if (matches) {
                out.set(x, y);
                best = d;
                found = true;
            }
        }
    }
    return found;
}

// ---- Text

template <typename Cell, typename Blend>
String BasicGrid<Cell, Blend>::toText() const {
    StringBuilder out(cells_.count() * 3 + height_ + 16);
    char buffer[32];
    const Cell* cells = cells_.data();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Both cell sizes are widened to long long, so one stored format serves both and must
            // take that type.
            const int n = std::snprintf(buffer, sizeof buffer, grid_texts::kCellFormat,
                                        static_cast<long long>(cells[x + static_cast<int64_t>(width_) * y]));
            // snprintf returns a negative number on failure; such a cell adds nothing to the text.
            out.append(buffer, n > 0 ? n : 0);
        }
        // The last row is closed too: a grid of width 0 and height 3 gives three line ends, and
        // one of height 0 gives empty text.
        out.append(grid_texts::kRowEnd);
    }
    return out.toString();
}

} // namespace ql
