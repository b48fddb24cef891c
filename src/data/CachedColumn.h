#pragma once

#include "core/String.h"

// An int column of data rows read by name, with the column's index looked up once per CSV table and kept:
// rows of the same table then read the cell directly. A row of another table (another CSV table object,
// a reload among them) looks the index up again, as does a kept index that no longer names the column. A missing column gives the default of getIntColumn (0,
// reported). Main thread only.

namespace ql {

class CsvTable;
class GameData;

class CachedIntColumn {
public:
    explicit CachedIntColumn(const char* columnName) : name_(columnName) {}

    // The row's int in the column; 0 for a null row.
    int32_t readCachedColumnInt(const GameData* row) const;

private:
    String name_;
    mutable const CsvTable* table_ = nullptr;
    mutable int column_ = -1;
};

} // namespace ql
