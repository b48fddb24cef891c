#pragma once

#include <cstdint>

#include "render/BatchRenderer.h"

// Small geometry operations of the home's screens: the nine-slice mapping of a shape's points, the anchor
// point of a bubble over a widget, the size an object measures in its own space, and two list and bit
// helpers.

namespace ql {

class DisplayObject;

// A point's x through the nine-slice grid: left of inner's left edge it keeps k times its distance from
// outer's left edge (never past inner's centre), right of inner's right edge likewise from outer's right
// edge; in between it stays.
float nineSliceX(const QuadRect& inner, const QuadRect& outer, float x, float k);
float nineSliceY(const QuadRect& inner, const QuadRect& outer, float y, float k);
// The stage point at (left + 0.5 x width, top + 0.4 x height) of the object's stage bounds.
void bubbleAnchorPoint(DisplayObject& target, float& x, float& y);
// The width and height of the object's bounds in its own space, measured as if it were visible; an object
// that draws nothing measures 0 x 0 (the single point at its position).
void measureOwnSize(DisplayObject& object, float& width, float& height);
// value & 0x7F.
inline int32_t lowSevenBits(int32_t value) { return value & 0x7F; }
// The index of the first element equal to the value, -1 when none.
template <class List, class Value>
int indexOfValue(const List& list, const Value& value) {
    int index = 0;
    for (const auto& element : list) {
        if (element == value) {
            return index;
        }
        ++index;
    }
    return -1;
}

} // namespace ql
