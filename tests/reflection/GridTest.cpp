// Behaviour shared by the value grid (64-bit cells) and the integer grid (32-bit cells).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <type_traits>
#include <utility>

#include "core/Log.h"
#include "reflection/IntGrid.h"
#include "reflection/ValueGrid.h"

namespace ql {
namespace {

// Typed fixture: each test below runs once with ValueGrid and once with IntGrid. Cell is what get
// returns without const and reference, so the literals, masks and sums in the tests take the width
// of the grid under test.
template <typename Grid>
class GridTest : public ::testing::Test {
protected:
    using Cell = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Grid>().get(0, 0))>>;

    static int errorsDuring(const std::function<void()>& action) {
        // Only the difference counts, so errors logged earlier in the process do not disturb a
        // test.
        const int before = getErrorCount();
        action();
        return getErrorCount() - before;
    }
    static int countNonZero(const Grid& grid) {
        int n = 0;
        for (Cell cell : grid.cells()) {
            n += cell != 0;
        }
        return n;
    }
    // Cells equal to value, as (x, y) pairs.
    static std::set<std::pair<int, int>> cellsEqualTo(const Grid& grid, Cell value) {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < grid.height(); ++y) {
            for (int x = 0; x < grid.width(); ++x) {
                // The loops stay inside the grid, so the result does not depend on the edge mode
                // and reading adds no reports.
                if (grid.get(x, y) == value) {
                    found.insert({x, y});
                }
            }
        }
        return found;
    }
};

// The block searches under each class's names.
bool findBlock(const ValueGrid& grid, int w, int h, int64_t value, IntPoint target, IntPoint& out) {
    // Overloads on the grid type let one typed test call the same name for both classes. The
    // result tells whether out was written.
    return grid.findUniformRegion(w, h, value, target, out);
}
bool findBlock(const IntGrid& grid, int w, int h, int32_t value, IntPoint target, IntPoint& out) {
    return grid.findNearestBlock(w, h, value, target, out);
}
bool findPattern(const ValueGrid& grid, const ValueGrid& pattern, IntPoint target, IntPoint& out) {
    return grid.findPattern(pattern, target, out);
}
bool findPattern(const IntGrid& grid, const IntGrid& pattern, IntPoint target, IntPoint& out) {
    return grid.findNearestPattern(pattern, target, out);
}

using GridTypes = ::testing::Types<ValueGrid, IntGrid>;
TYPED_TEST_SUITE(GridTest, GridTypes);

TYPED_TEST(GridTest, WrapModeWrapsBothAxes) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(4, 3, Cell(0));
    for (int i = 0; i < 12; ++i) {
        // Each cell holds x + 4 * y, so a value names its cell: 9 can only be (1, 2).
        grid.set(i % 4, i / 4, Cell(i));
    }
    grid.setEdgeMode(kGridEdgeWrap);
    EXPECT_EQ(grid.get(-1, 0), Cell(3));
    // x 5 wraps to 1 and y -4 wraps to 2, since -4 + 2 * 3 = 2, which gives 1 + 4 * 2 = 9. The
    // next line reaches the same row from -1, one period nearer.
    EXPECT_EQ(grid.get(5, -4), Cell(1 + 4 * 2));
    EXPECT_EQ(grid.get(5, -1), Cell(1 + 4 * 2));
    // The % operator rounds towards zero, so a negative remainder needs the size added once. Here
    // INT_MIN % 4 is 0 and INT_MIN % 3 is -2, which leads to cell (0, 1). INT_MIN has no positive
    // counterpart in an int, so wrapping by negating it would overflow.
    EXPECT_EQ(grid.get(INT_MIN, INT_MIN), grid.get(((INT_MIN % 4) + 4) % 4, ((INT_MIN % 3) + 3) % 3));
    // Writes wrap like reads: x -1 lands on column 3 and x 9 on column 1.
    grid.set(-1, 1, Cell(40));
    grid.set(9, 1, Cell(41));
    EXPECT_EQ(grid.get(3, 1), Cell(40));
    EXPECT_EQ(grid.get(1, 1), Cell(41));
}

TYPED_TEST(GridTest, IgnoreAndReportModes) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(4, 3, Cell(5));
    grid.setEdgeMode(kGridEdgeIgnore);
    EXPECT_EQ(this->errorsDuring([&] {
        EXPECT_EQ(grid.get(4, 0), Cell(0));
        EXPECT_EQ(grid.get(0, -1), Cell(0));
        grid.set(-1, 0, Cell(9));
        grid.set(0, 3, Cell(9));
    }),
              0);
    // All 12 cells still hold 5, so neither of the two writes outside was moved to a cell inside.
    EXPECT_EQ(this->countNonZero(grid), 12);
    EXPECT_EQ(this->cellsEqualTo(grid, Cell(9)).size(), 0u);

    grid.setEdgeMode(kGridEdgeReport);
    EXPECT_EQ(this->errorsDuring([&] { EXPECT_EQ(grid.get(4, 0), Cell(0)); }), 1);
    EXPECT_EQ(this->errorsDuring([&] { grid.set(4, 0, Cell(9)); }), 1); // the x message only
    // Painting reads the old cell and writes the new one: outside the grid, a read report and a write report.
    EXPECT_EQ(this->errorsDuring([&] { grid.writeMasked(0, 7, Cell(9), Cell(-1)); }), 2);
    EXPECT_EQ(this->errorsDuring([&] { grid.paintRect(2, 1, Cell(9), 3, 0, Cell(-1)); }), 2); // (4, 0) outside
    // The rectangle is two wide and starts at x 3, so one half is inside. That half is painted
    // even though the other half is reported.
    EXPECT_EQ(this->cellsEqualTo(grid, Cell(9)), (std::set<std::pair<int, int>>{{3, 0}}));

    // A grid without cells: wrapping has nothing to wrap into.
    TypeParam empty;
    empty.setEdgeMode(kGridEdgeWrap);
    EXPECT_EQ(this->errorsDuring([&] {
        EXPECT_EQ(empty.get(3, 3), Cell(0));
        empty.set(3, 3, Cell(1));
    }),
              0);
}

TYPED_TEST(GridTest, MaskedWritesKeepTheOtherBits) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(2, 1, Cell(0x0F));
    grid.writeMasked(0, 0, Cell(0x30), Cell(0));
    EXPECT_EQ(grid.get(0, 0), Cell(0x0F));
    grid.writeMasked(0, 0, Cell(0x30), Cell(-1));
    EXPECT_EQ(grid.get(0, 0), Cell(0x30));
    // The mask chooses the bits to replace: 0x0F without the bits of 0x3C leaves 0x03, and 0x30
    // within the mask adds 0x30, which makes 0x33. The two writes above are the extremes, a mask
    // of 0 that changes nothing and one of all bits that replaces the cell.
    grid.writeMasked(1, 0, Cell(0x30), Cell(0x3C));
    EXPECT_EQ(grid.get(1, 0), Cell(0x33));
}

TYPED_TEST(GridTest, DiscsAndSectors) {
    using Cell = typename TestFixture::Cell;
    struct Case {
        int r, direction, opening, painted;
    };
    // An offset is painted when its angle differs from the direction by less than half the
    // opening. The centre has no angle and is painted for every radius from 0 up. An opening of
    // 362 has a half of 181, above the largest possible difference of 180, so it gives the whole
    // disc; a negative radius paints nothing.
    const Case cases[] = {
        {-1, 0, 362, 0}, {0, 0, 362, 1},  {1, 0, 362, 5}, {2, 0, 362, 13},
        {1, 0, 0, 1},    // only the centre
        {1, 0, 360, 4},  // the offset opposite the direction differs by 180, which is not below 180
        {1, 0, 362, 5},
        {2, 0, 180, 5},  // the centre and the half disc towards +y without its edge row
        {2, 90, 180, 5}, // towards +x
    };
    for (const Case& c : cases) {
        TypeParam grid(9, 9, Cell(0));
        grid.paintSector(c.r, c.direction, c.opening, Cell(1), 4, 4, Cell(-1));
        EXPECT_EQ(this->countNonZero(grid), c.painted) << c.r << " " << c.direction << " " << c.opening;
        if (c.opening == 362) {
            TypeParam disc(9, 9, Cell(0));
            disc.paintDisc(c.r, Cell(1), 4, 4, Cell(-1));
            EXPECT_EQ(disc.cells().count(), grid.cells().count());
            // A sector open all the way round has to cover as many cells as paintDisc with the
            // same radius.
            EXPECT_EQ(this->countNonZero(disc), c.painted);
        }
    }
    TypeParam plus(3, 3, Cell(0));
    plus.paintDisc(1, Cell(1), 1, 1, Cell(-1));
    EXPECT_STREQ(plus.toText().c_str(), "0 1 0 \n1 1 1 \n0 1 0 \n");

    TypeParam towardsY(5, 5, Cell(0));
    towardsY.paintSector(2, 0, 180, Cell(1), 2, 2, Cell(-1));
    // The text lists rows by rising y, so a half disc towards +y shows below the centre. The row
    // of the centre is at exactly 90 degrees, which is not below half of 180, and only the centre
    // itself is painted there.
    EXPECT_STREQ(towardsY.toText().c_str(), "0 0 0 0 0 \n0 0 0 0 0 \n0 0 1 0 0 \n0 1 1 1 0 \n0 0 1 0 0 \n");
}

TYPED_TEST(GridTest, PaintingInIgnoreModeWritesOnlyInside) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(3, 3, Cell(0));
    grid.setEdgeMode(kGridEdgeIgnore);
    EXPECT_EQ(this->errorsDuring([&] {
        // The disc around the corner keeps the centre and its neighbours at (1, 0) and (0, 1); the
        // offsets to -1 fall away. Of the rectangle at (2, 2) only its first cell is inside.
        grid.paintDisc(1, Cell(1), 0, 0, Cell(-1));
        grid.paintRect(2, 2, Cell(2), 2, 2, Cell(-1));
    }),
              0);
    EXPECT_STREQ(grid.toText().c_str(), "1 1 0 \n1 0 0 \n0 0 2 \n");
}

TYPED_TEST(GridTest, CapsulesPaintWhatLiesWithinTheRadius) {
    using Cell = typename TestFixture::Cell;
    struct Case {
        int x0, y0, x1, y1, r;
    };
    // Besides level and sloped lines in both directions, the list has a capsule whose ends
    // coincide, which is a plain disc, and one of radius 0, which paints only cells lying exactly
    // on the line.
    const Case cases[] = {{3, 4, 10, 4, 2}, {2, 2, 12, 9, 3}, {12, 1, 3, 10, 2}, {7, 7, 7, 7, 4}, {4, 4, 9, 6, 0}};
    for (const Case& c : cases) {
        TypeParam grid(16, 16, Cell(0));
        // The box of the second capsule starts at x -1, so some tested cells lie outside the grid.
        grid.setEdgeMode(kGridEdgeIgnore);
        grid.paintCapsule(c.x0, c.y0, c.x1, c.y1, c.r, Cell(1), Cell(-1));
        // Exact geometry over the tested box (min - r up to max + r - 1).
        std::set<std::pair<int, int>> expected;
        // The upper bounds are exclusive. For the first capsule y runs from 2 to 5 and x from 1 to
        // 11, so (12, 4) is not expected although it lies exactly 2 from the end at (10, 4).
        for (int y = std::min(c.y0, c.y1) - c.r; y < std::max(c.y0, c.y1) + c.r; ++y) {
            for (int x = std::min(c.x0, c.x1) - c.r; x < std::max(c.x0, c.x1) + c.r; ++x) {
                const double gx = c.x1 - c.x0, gy = c.y1 - c.y0, px = x - c.x0, py = y - c.y0;
                const double g = gx * gx + gy * gy;
                // t is the position along the line of the point nearest to the cell, 0 at the
                // first end and 1 at the second. When both ends coincide g is 0, and a t of 0
                // avoids the division and measures from that one point.
                double t = g > 0 ? (px * gx + py * gy) / g : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = px - t * gx, dy = py - t * gy;
                // The small allowance keeps cells exactly on the radius from being lost to
                // rounding in t.
                if (grid.contains(x, y) && dx * dx + dy * dy <= c.r * c.r + 1e-9) {
                    expected.insert({x, y});
                }
            }
        }
        EXPECT_EQ(this->cellsEqualTo(grid, Cell(1)), expected) << c.x0 << "," << c.y0 << " " << c.r;
    }
}

TYPED_TEST(GridTest, FloodFillExamples) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(3, 3, Cell(0));
    // Bit 0 of this cell is clear like the start cell's, so it belongs to the region. The fill
    // sets only that bit and keeps the rest: 0x10 becomes 0x11, shown as 17.
    grid.set(0, 0, Cell(0x10));
    grid.floodFill(1, 1, Cell(1), Cell(1));
    EXPECT_STREQ(grid.toText().c_str(), "17 1 1 \n1 1 1 \n1 1 1 \n");

    // Nothing to do: the new bits are the start cell's.
    TypeParam same = grid;
    // Within mask 1 the bits 0x21 are just 1, which the start cell already has. A fill that went
    // ahead here could never tell filled cells from unfilled ones.
    grid.floodFill(2, 2, Cell(0x21), Cell(1));
    EXPECT_EQ(grid.cells().count(), same.cells().count());
    EXPECT_STREQ(grid.toText().c_str(), same.toText().c_str());

    // Outside the grid.
    grid.floodFill(-1, 0, Cell(0), Cell(-1));
    grid.floodFill(0, 3, Cell(0), Cell(-1));
    EXPECT_STREQ(grid.toText().c_str(), same.toText().c_str());

    // A wall along the anti-diagonal: diagonal neighbours are not connected. The wall's cells differ only
    // in the masked bit; cells whose unmasked bits differ are still connected.
    TypeParam walled(4, 4, Cell(0));
    for (int i = 0; i < 4; ++i) {
        walled.set(3 - i, i, Cell(2));
    }
    // Differs from its neighbours only outside mask 2, so the fill passes through it and leaves
    // 0x40 | 2 = 66.
    walled.set(1, 0, Cell(0x40));
    walled.floodFill(0, 0, Cell(2), Cell(2));
    EXPECT_STREQ(walled.toText().c_str(), "2 66 2 2 \n2 2 2 0 \n2 2 0 0 \n2 0 0 0 \n");
}

// Filled cells against a breadth-first search of the same region, on random grids.
TYPED_TEST(GridTest, FloodFillMatchesABreadthFirstSearch) {
    using Cell = typename TestFixture::Cell;
    // A fixed seed gives the same 200 grids on each run, so a failing round can be repeated.
    std::mt19937 generator(11);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + static_cast<int>(generator() % 30);
        const int h = 1 + static_cast<int>(generator() % 20);
        TypeParam grid(w, h, Cell(0));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                grid.set(x, y, Cell(generator() % 8)); // bit 0 and 1 are masked, bit 2 is noise
            }
        }
        const int sx = static_cast<int>(generator() % static_cast<unsigned>(w));
        const int sy = static_cast<int>(generator() % static_cast<unsigned>(h));
        const Cell mask = 3;
        const Cell start = grid.get(sx, sy) & mask;
        // Always differs from start within the mask, a 3 becoming 0, so no round ends as a fill
        // with nothing to do.
        const Cell newBits = (start + 1) & mask;

        // The set is both the expected region and the record of visited cells: insert reports true
        // only for a new cell, so each one is queued once.
        std::set<std::pair<int, int>> region{{sx, sy}};
        std::deque<std::pair<int, int>> queue{{sx, sy}};
        while (!queue.empty()) {
            const auto [x, y] = queue.front();
            queue.pop_front();
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                const int nx = x + step[0], ny = y + step[1];
                if (grid.contains(nx, ny) && (grid.get(nx, ny) & mask) == start && region.insert({nx, ny}).second) {
                    queue.push_back({nx, ny});
                }
            }
        }
        // The fill works in place, so the old values needed for the comparison are copied first.
        TypeParam before = grid;
        grid.floodFill(sx, sy, newBits, mask);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Cell old = before.get(x, y);
                // Bit 2 has to survive inside the region: a 5 filled from start 1 gets new bits 2
                // and becomes 2 | 4 = 6. Outside the region the cell must not change at all.
                const Cell expected = region.count({x, y}) ? Cell(newBits | (old & ~mask)) : old;
                ASSERT_EQ(grid.get(x, y), expected) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// A serpentine corridor a quarter of a million cells long: no recursion, so no stack to overflow.
TYPED_TEST(GridTest, FloodFillFollowsALongCorridor) {
    using Cell = typename TestFixture::Cell;
    const int size = 1001;
    TypeParam grid(size, size, Cell(0));
    for (int x = 1; x < size; x += 2) {
        // The odd columns are walls with a single gap, at the bottom for x = 1, at the top for x =
        // 3 and so on. The fill must therefore run the full height of each corridor before it
        // reaches the next.
        const int gap = (x / 2) % 2 == 0 ? size - 1 : 0;
        for (int y = 0; y < size; ++y) {
            if (y != gap) {
                grid.set(x, y, Cell(1));
            }
        }
    }
    grid.floodFill(0, 0, Cell(2), Cell(3));
    int filled = 0;
    for (Cell cell : grid.cells()) {
        filled += cell == Cell(2);
    }
    // The 501 even columns hold 1001 cells each and the 500 walls one gap each, 502001 in all.
    EXPECT_EQ(filled, 501 * size + 500); // every corridor column and every gap
    EXPECT_EQ(grid.get(size - 1, size - 1), Cell(2));
}

TYPED_TEST(GridTest, BlitsByBlendMode) {
    using Cell = typename TestFixture::Cell;
    using Blend = std::conditional_t<std::is_same_v<TypeParam, ValueGrid>, GridBlendMode, IntGridBlendMode>;
    // Four different values show in the results below where each source cell went.
    TypeParam source(2, 2, Cell(0));
    source.set(0, 0, Cell(1));
    source.set(1, 0, Cell(2));
    source.set(0, 1, Cell(3));
    source.set(1, 1, Cell(4));

    TypeParam target(3, 3, Cell(10));
    TypeParam::blitWhole(&source, &target, 1, 1); // empty stack: copy
    EXPECT_STREQ(target.toText().c_str(), "10 10 10 \n10 1 2 \n10 3 4 \n");

    Blend::push(kGridBlendAdd);
    // Takes only the source's right column, 2 and 4, and adds it to the target's left column: 10 +
    // 2 = 12 and 10 + 4 = 14.
    TypeParam::blit(&source, 1, 0, 1, 2, &target, 0, 0);
    EXPECT_STREQ(target.toText().c_str(), "12 10 10 \n14 1 2 \n10 3 4 \n");
    Blend::pop();

    Blend::push(kGridBlendMultiply);
    TypeParam zeros(2, 2, Cell(0));
    TypeParam::blitWhole(&source, &zeros, 0, 0);
    EXPECT_STREQ(zeros.toText().c_str(), "0 0 \n0 0 \n");
    // The lower right cells already hold 1 to 4 from the first copy, so multiplying squares them:
    // 1, 4, 9 and 16.
    TypeParam::blitWhole(&source, &target, 1, 1);
    EXPECT_STREQ(target.toText().c_str(), "12 10 10 \n14 1 4 \n10 9 16 \n");
    // The stack is shared by all grids of the class and outlives the test, so each push needs its
    // pop or later blits would blend.
    Blend::pop();
    EXPECT_EQ(Blend::depth(), 0);

    // The target's own edge mode applies.
    TypeParam wrapped(2, 2, Cell(0));
    wrapped.setEdgeMode(kGridEdgeWrap);
    // Only source cell (0, 0) lands inside, at (1, 1). The others wrap: the 2 to (0, 1), the 3 to
    // (1, 0) and the 4 to (0, 0).
    TypeParam::blitWhole(&source, &wrapped, 1, 1);
    EXPECT_STREQ(wrapped.toText().c_str(), "4 3 \n2 1 \n");

    EXPECT_EQ(this->errorsDuring([&] { TypeParam::blitWhole(nullptr, &target, 0, 0); }), 1);
    EXPECT_EQ(this->errorsDuring([&] { TypeParam::blit(&source, 0, 0, 2, 2, nullptr, 0, 0); }), 1);
    // Each missing grid is reported on its own, hence two errors here, and the target keeps its
    // cells through all three calls.
    EXPECT_EQ(this->errorsDuring([&] { TypeParam::blitWhole(nullptr, nullptr, 0, 0); }), 2);
    EXPECT_STREQ(target.toText().c_str(), "12 10 10 \n14 1 4 \n10 9 16 \n");
}

TYPED_TEST(GridTest, BumpsAreSeededWrappedAndLimited) {
    using Cell = typename TestFixture::Cell;
    // The stamp: 7 - d within distance d < 7 of its centre.
    int stampCells = 0;
    int64_t stampSum = 0;
    for (int y = -7; y <= 7; ++y) {
        for (int x = -7; x <= 7; ++x) {
            // Rounding the distance down before the comparison makes the stamp 13 cells wide, from
            // -6 to 6, with 7 added at the centre and 1 at the rim.
            const int d = static_cast<int>(std::floor(std::sqrt(static_cast<double>(x * x + y * y))));
            if (d < 7) {
                ++stampCells;
                stampSum += 7 - d;
            }
        }
    }
    ASSERT_EQ(stampCells, 145);

    // Cells far below the limit keep every stamp, so the total counts the stamps, wrapped ones included.
    struct Case {
        int size, stamps;
    };
    // The number of stamps grows with the size of the grid, and 8 by 8 is too small for even one.
    for (const Case& c : {Case{64, 56}, Case{10, 1}, Case{8, 0}}) {
        TypeParam grid(c.size, c.size, Cell(-1000));
        grid.generateBumps(99);
        int64_t total = 0;
        for (Cell cell : grid.cells()) {
            // Taking the starting -1000 back out leaves what the stamps added. In the 10 by 10
            // grid a stamp is wider than the grid and overlaps itself, yet its whole sum must
            // arrive.
            total += cell + 1000;
        }
        EXPECT_EQ(total, c.stamps * stampSum) << c.size;
        EXPECT_EQ(grid.edgeMode(), kGridEdgeReport);
    }

    TypeParam first(32, 24, Cell(0));
    TypeParam second(32, 24, Cell(0));
    TypeParam other(32, 24, Cell(0));
    // Stamps wrap whatever mode the grid has: this grid must end like the second one, which keeps
    // the default mode, and must still be in ignore mode afterwards.
    first.setEdgeMode(kGridEdgeIgnore);
    first.generateBumps(7);
    second.generateBumps(7);
    other.generateBumps(8);
    EXPECT_STREQ(first.toText().c_str(), second.toText().c_str());
    EXPECT_STRNE(first.toText().c_str(), other.toText().c_str());
    EXPECT_EQ(first.edgeMode(), kGridEdgeIgnore);
    for (Cell cell : first.cells()) {
        ASSERT_LE(cell, Cell(10));
    }

    TypeParam high(16, 16, Cell(100));
    high.generateBumps(1);
    // The limit also lowers cells that were above it from the start, so all 16 * 16 cells drop
    // from 100 to 10.
    EXPECT_EQ(this->cellsEqualTo(high, Cell(10)).size(), 256u);
}

TYPED_TEST(GridTest, NearestBlocksAndPatterns) {
    using Cell = typename TestFixture::Cell;
    TypeParam zeros(10, 10, Cell(0));
    IntPoint out{-1, -1};
    EXPECT_TRUE(findBlock(zeros, 2, 2, Cell(0), IntPoint{5, 5}, out));
    EXPECT_EQ(out, (IntPoint{5, 5}));
    // The nearest 2 by 2 block to a target far to the right and above has its corner at 10 - 2 = 8
    // in the first row. Offsets of this size no longer fit 32 bits once squared.
    EXPECT_TRUE(findBlock(zeros, 2, 2, Cell(0), IntPoint{1000000000, -1000000000}, out));
    EXPECT_EQ(out, (IntPoint{8, 0}));

    // Equally near candidates: the smaller y wins, then the smaller x.
    TypeParam ones(7, 7, Cell(1));
    // Both zeros lie one step diagonally from (3, 3), so the distance alone cannot decide between
    // them.
    ones.set(2, 4, Cell(0));
    ones.set(4, 2, Cell(0));
    EXPECT_TRUE(findBlock(ones, 1, 1, Cell(0), IntPoint{3, 3}, out));
    EXPECT_EQ(out, (IntPoint{4, 2}));
    ones.set(4, 2, Cell(1));
    // Now both candidates share y 4, which leaves the choice to x.
    ones.set(4, 4, Cell(0));
    EXPECT_TRUE(findBlock(ones, 1, 1, Cell(0), IntPoint{3, 3}, out));
    EXPECT_EQ(out, (IntPoint{2, 4}));

    // A recognisable value, to show that failed searches leave out untouched.
    out = IntPoint{-7, -7};
    EXPECT_FALSE(findBlock(ones, 8, 1, Cell(1), IntPoint{0, 0}, out)); // wider than the grid
    EXPECT_FALSE(findBlock(ones, 2, 2, Cell(5), IntPoint{0, 0}, out)); // nowhere
    EXPECT_EQ(out, (IntPoint{-7, -7}));

    TypeParam pattern(2, 2, Cell(0));
    pattern.set(0, 0, Cell(3));
    pattern.set(1, 1, Cell(4));
    TypeParam field(8, 6, Cell(0));
    field.set(1, 1, Cell(3));
    field.set(2, 2, Cell(4));
    field.set(6, 4, Cell(3));
    field.set(7, 5, Cell(4));
    // The pattern occurs at (1, 1) and (6, 4); the target alone decides which of the two is found.
    EXPECT_TRUE(findPattern(field, pattern, IntPoint{5, 5}, out));
    EXPECT_EQ(out, (IntPoint{6, 4}));
    EXPECT_TRUE(findPattern(field, pattern, IntPoint{0, 0}, out));
    EXPECT_EQ(out, (IntPoint{1, 1}));
    TypeParam tooBig(9, 1, Cell(0));
    EXPECT_FALSE(findPattern(field, tooBig, IntPoint{0, 0}, out));
}

TYPED_TEST(GridTest, SizesAreCheckedAndCellsKeptConsistent) {
    using Cell = typename TestFixture::Cell;
    TypeParam grid(3, 2, Cell(1));
    // The size stays the same, yet the cells must all be replaced by the fill value.
    EXPECT_TRUE(grid.resize(3, 2, Cell(5)));
    EXPECT_STREQ(grid.toText().c_str(), "5 5 5 \n5 5 5 \n");

    struct Size {
        int w, h;
    };
    // Two negative sizes, then 65536 * 65536 = 2^32, which would become 0 in 32 bits, then a
    // product just below that, and last 25 million cells, a count that fits an int and is refused
    // all the same.
    for (const Size& size : {Size{-1, 5}, Size{5, -1}, Size{65536, 65536}, Size{INT_MAX, 2}, Size{5000, 5000}}) {
        TypeParam refused(2, 2, Cell(1));
        EXPECT_EQ(this->errorsDuring([&] { EXPECT_FALSE(refused.resize(size.w, size.h, Cell(0))); }), 1);
        // A refused resize leaves the grid empty rather than at its old size, so size and cells
        // still agree.
        EXPECT_EQ(refused.width(), 0);
        EXPECT_EQ(refused.height(), 0);
        EXPECT_EQ(refused.cells().count(), 0);
        EXPECT_EQ(refused.get(0, 0), Cell(0)); // reported, no read
    }

    // Cells of the wrong count are reported and padded with 0 or cut.
    Array<Cell> few;
    few.add(Cell(7));
    few.add(Cell(8));
    int errors = this->errorsDuring([&] {
        TypeParam padded(2, 2, few);
        EXPECT_STREQ(padded.toText().c_str(), "7 8 \n0 0 \n");
        TypeParam cut(1, 1, few);
        EXPECT_STREQ(cut.toText().c_str(), "7 \n");
        padded.setCells(Array<Cell>(few));
        EXPECT_EQ(padded.cells().count(), 4);
    });
    // One report for each count that does not match: two cells for the four of padded, two for the
    // one of cut, and two again through setCells.
    EXPECT_EQ(errors, 3);

    TypeParam copy;
    copy = grid;
    // The copy has cells of its own, so this write must not show in grid.
    copy.set(0, 0, Cell(9));
    EXPECT_EQ(grid.get(0, 0), Cell(5));
    EXPECT_EQ(copy.width(), 3);
}

} // namespace
} // namespace ql
