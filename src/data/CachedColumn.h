#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/String.h"

// A column of data rows read by name, with the column's index looked up once per CSV table and kept:
// rows of the same table then read the cell directly. A row of another table (another CSV table object,
// a reload among them) looks the index up again, as does a kept index that no longer names the column.
// Cells are read on the row's first line. Main thread only.

namespace ql {

class CsvRow;
class CsvTable;
class GameData;

// The kept index of one named column.
class CachedColumnIndex {
public:
    explicit CachedColumnIndex(const char* columnName) : name_(columnName) {}

    // The column's index in the row's table (-1 when the table has no such column).
    int indexFor(const GameData& row) const;

private:
    String name_;
    mutable const CsvTable* table_ = nullptr;
    mutable int column_ = -1;
};

// An int column. A missing column gives the default of getIntColumn (0, reported).
class CachedIntColumn {
public:
    explicit CachedIntColumn(const char* columnName) : index_(columnName) {}

    // The row's int in the column; 0 for a null row.
    int32_t readCachedColumnInt(const GameData* row) const;

private:
    CachedColumnIndex index_;
};

// A text column. A table without the column reads the empty text without a report (the miss is a debug
// line of the look-up, once per table).
class CachedTextColumn {
public:
    explicit CachedTextColumn(const char* columnName) : index_(columnName) {}

    // The row's text in the column; the shared empty text for a null or detached row.
    const String& readCachedColumnText(const GameData* row) const;

private:
    CachedColumnIndex index_;
};

// The indexes of a few named columns in a record's table, each as CsvRow::getColumnIndex gives it (-1
// for a name the table lacks or a record without a table), looked up again only when the record's
// table or its column names change (CsvTable::getNamesStamp, which no other set of names shares): a row
// class reading a record's cells by name reads them by index. The names must outlive the object. Main
// thread only, like the rows.
class CachedColumnIndexes {
public:
    static constexpr int kMaxColumns = 16;

    // At most kMaxColumns names (more are not looked up: their indexes read -1).
    CachedColumnIndexes(std::initializer_list<const char*> names);

    // indexesFor(record)[k] is the index of the k-th name.
    const int* indexesFor(const CsvRow& record) const;

private:
    const char* names_[kMaxColumns] = {};
    int count_ = 0;
    mutable const CsvTable* table_ = nullptr;
    mutable uint64_t stamp_ = 0;
    mutable int indexes_[kMaxColumns];
};

} // namespace ql
