#pragma once

#include <cstdint>

// Occupancy of a grid whose cells are split into 3 x 3 sub-cells on 3 layers: each cell keeps a 64-bit mask
// with one bit per sub-cell, bit 9 * layer + column + 3 * row; a clear bit is a free sub-cell. A grid
// position maps to its cell by dividing by 3 and to the sub-cell by the remainder.

namespace ql {

// True when the sub-cell's bit is clear. Column or row outside 0..2 (negative ones too) answers false; the
// layer is not checked: the bit index is taken modulo 64.
constexpr bool isSubcellFree(uint64_t mask, int layer, int column, int row) {
    if (static_cast<unsigned>(column) > 2u || static_cast<unsigned>(row) > 2u) {
        return false;
    }
    const unsigned bit = static_cast<unsigned>(9 * layer + column + 3 * row) & 63u;
    return (mask >> bit & 1u) == 0;
}

} // namespace ql
