#pragma once

#include <cstdint>
#include <memory>

#include "reflection/BasicGrid.h"

namespace ql {

class FieldVisitor;
class JsonObject;

// The process-wide blend-mode stack of value-grid blits (see GridBlend); distinct from the integer grid's.
// The game thread's only.
class GridBlendMode {
public:
    static void push(int mode);
    static void pop(); // removes the top; nothing when empty
    static int top();  // 0 (copy) when empty
    static int depth();
};

// A grid of 64-bit cells (the operations are BasicGrid's) that walks itself through a FieldVisitor. A
// reader that restores a size and a cell array that do not agree is repaired after the walk (reported; the
// cells padded with 0 or cut, a refused size leaves no cells).
class ValueGridBase : public BasicGrid<int64_t, GridBlendMode> {
public:
    ValueGridBase() = default;
    ValueGridBase(int width, int height, int64_t fill) : BasicGrid(width, height, fill) {}
    ValueGridBase(int width, int height, const Array<int64_t>& cells) : BasicGrid(width, height, cells) {}
    ValueGridBase(const ValueGridBase&) = default;
    ValueGridBase& operator=(const ValueGridBase&) = default;
    virtual ~ValueGridBase();

    ValueGridBase* self() { return this; }
    // Width, height and edge mode as int fields, then the cells as a 64-bit integer array field.
    virtual void visit(FieldVisitor& visitor);
};

// The value grid with its copies, its JSON form and its searches.
//
// JSON form: {"width": w, "height": h, "data": [w × h integers in row order]}; a reader also takes four
// optional margins ("left", "right", "top", "bottom") that surround the data with copies of its first value.
class ValueGrid : public ValueGridBase {
public:
    using ValueGridBase::ValueGridBase;
    ValueGrid() = default;
    ValueGrid(const ValueGrid&) = default;
    ValueGrid& operator=(const ValueGrid&) = default;
    ~ValueGrid() override;

    // A new grid with the same size, edge mode and cells.
    virtual std::unique_ptr<ValueGrid> clone() const;
    // Reads the JSON form: the grid becomes (left + width + right) × (top + height + bottom), filled with the
    // first data value, the data copied into the inner block, edge mode 1. A data count other than
    // width × height is reported and the missing cells read as 0. A negative margin or a refused size is
    // reported and leaves a grid without cells (false).
    virtual bool fromJson(const JsonObject& object);
    virtual bool load(const JsonObject& object) { return fromJson(object); }
    // Adds the width, the height and the data (nothing for a grid without cells).
    virtual void toJson(JsonObject& object) const;
    virtual void copyFrom(const ValueGrid& other) { assignFrom(other); }

    // The nearest block of w × h cells all equal to value: nearest by squared distance of its top-left
    // corner to target, ties to the first in row order. False (out untouched) when none fits.
    bool findUniformRegion(int w, int h, int64_t value, IntPoint target, IntPoint& out) const {
        return findBlock(w, h, value, target, out);
    }
    // The same search for a block equal to the pattern.
    bool findPattern(const ValueGrid& pattern, IntPoint target, IntPoint& out) const {
        return findPatternBlock(pattern, target, out);
    }
    // paintSector under its value-grid name.
    void fillSector(int r, int direction, int coneWidth, int64_t value, int cx, int cy, int64_t mask) {
        paintSector(r, direction, coneWidth, value, cx, cy, mask);
    }
    // The cell at (x, y), or cell (0, 0) when that is 0.
    int64_t getOrOrigin(int x, int y) const;
};

extern template class BasicGrid<int64_t, GridBlendMode>;

} // namespace ql
