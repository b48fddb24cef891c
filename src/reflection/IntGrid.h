#pragma once

#include <cstdint>

#include "reflection/BasicGrid.h"

namespace ql {

class FieldVisitor;

// The process-wide blend-mode stack of integer-grid blits (see GridBlend); distinct from the value grid's:
// a mode pushed for one grid class never affects the other. The game thread's only.
class IntGridBlendMode {
public:
    static void push(int mode);
    static void pop(); // removes the top; nothing when empty
    static int top();  // 0 (copy) when empty
    static int depth();
};

// A grid of 32-bit cells (the operations are BasicGrid's) with its searches and its visited form. A
// reader that restores a size and a cell array that do not agree is repaired after the walk (reported; the
// cells padded with 0 or cut, a refused size leaves no cells).
class IntGrid : public BasicGrid<int32_t, IntGridBlendMode> {
public:
    IntGrid() = default;
    IntGrid(int width, int height, int32_t fill) : BasicGrid(width, height, fill) {}
    IntGrid(int width, int height, const Array<int32_t>& values) : BasicGrid(width, height, values) {}
    IntGrid(const IntGrid&) = default;
    IntGrid& operator=(const IntGrid&) = default;
    virtual ~IntGrid();

    virtual void hook() {}
    // Width, height and edge mode as int fields, then the cells as an int array field.
    virtual void describe(FieldVisitor& visitor);

    // The nearest block of w × h cells all equal to value: nearest by squared distance of its top-left
    // corner to target, ties to the first in row order. False (out untouched) when none fits.
    bool findNearestBlock(int w, int h, int32_t value, IntPoint target, IntPoint& out) const {
        return findBlock(w, h, value, target, out);
    }
    // The same search for a block equal to the pattern.
    bool findNearestPattern(const IntGrid& pattern, IntPoint target, IntPoint& out) const {
        return findPatternBlock(pattern, target, out);
    }
};

extern template class BasicGrid<int32_t, IntGridBlendMode>;

} // namespace ql
