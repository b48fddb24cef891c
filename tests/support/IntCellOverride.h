#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/GameData.h"

namespace ql::test {

// Gives an int cell of a loaded row another value while it lives and puts the old value back when it goes
// (for data the sample content does not carry). A row without the column is a test failure.
class IntCellOverride {
public:
    IntCellOverride(const GameData& row, const char* column, int32_t value) : cells_(row.getCsvRow()) {
        column_ = cells_ != nullptr ? cells_->getColumnIndex(column) : -1;
        if (column_ < 0) {
            ADD_FAILURE() << "the row has no column " << column;
            return;
        }
        kept_ = cells_->getTable()->getInt(column_, cells_->getFirstLine());
        cells_->getTable()->setInt(value, column_, cells_->getFirstLine());
    }
    ~IntCellOverride() {
        if (column_ >= 0) {
            cells_->getTable()->setInt(kept_, column_, cells_->getFirstLine());
        }
    }
    IntCellOverride(const IntCellOverride&) = delete;
    IntCellOverride& operator=(const IntCellOverride&) = delete;

private:
    CsvRow* cells_;
    int column_ = -1;
    int32_t kept_ = 0;
};

} // namespace ql::test
