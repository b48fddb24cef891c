#pragma once

#include <cstdint>

#include "core/DataReference.h"

namespace ql {

// The 32-bit number that names a data row outside the tables (messages, saved state, the battle):
// tableIndex * 1,000,000 + rowIndex, with the table in 1..76 and the row in 0..999,999. 0 names no row.
struct GlobalId {
    static constexpr int32_t kNone = 0;

    // The id of a row; 0 (no row) unless the table is in 1..76 and the row in 0..999,999, so that no
    // id can name a row of another table and nothing overflows.
    static constexpr int32_t make(int tableIndex, int rowIndex) {
        if (!isValidDataTable(tableIndex) || !isValidDataRowIndex(rowIndex)) {
            return kNone;
        }
        return tableIndex * kGlobalIdTableFactor + rowIndex;
    }
    // The table part (0 for ids below one table's range, negative for negative ids).
    static constexpr int getTable(int32_t id) { return id / kGlobalIdTableFactor; }
    // The row part (negative for negative ids).
    static constexpr int getRowIndex(int32_t id) { return id % kGlobalIdTableFactor; }
};

} // namespace ql
