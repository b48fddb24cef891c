/*
 * Maps column names to indexes in a row's CSV table and keeps the result until the table changes.
 * The int and text readers pass each row through indexFor and then read the cell by number, while
 * CachedColumnIndexes resolves a group of names together.
 */
#include "data/CachedColumn.h"

#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/GameData.h"

namespace ql {

namespace {

const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

int CachedColumnIndex::indexFor(const GameData& row) const {
    const CsvTable* table = row.getCsvTable();
    // The kept index holds only while it still names the column (a table made anew at the same
    // address is looked up again).
    const bool kept = table != nullptr && table == table_ &&
                      (column_ < 0 || (column_ < table->getColumnCount() && table->getColumnName(column_) == name_));
    // A kept -1 holds for as long as the table pointer is unchanged, so a missing column is not
    // searched for again on every row.
    if (!kept) {
        column_ = row.findColumn(name_);
        table_ = table;
    }
    return column_;
}

int32_t CachedIntColumn::readCachedColumnInt(const GameData* row) const {
    if (row == nullptr) {
        return 0;
    }
    return row->getIntColumn(index_.indexFor(*row));
}

const String& CachedTextColumn::readCachedColumnText(const GameData* row) const {
    if (row == nullptr || row->getCsvRow() == nullptr) {
        return emptyText();
    }
    const int column = index_.indexFor(*row);
    return column >= 0 ? row->getStringColumn(column) : emptyText();
}

CachedColumnIndexes::CachedColumnIndexes(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (count_ < kMaxColumns) {
            names_[count_++] = name;
        }
    }
    // Slots past count_ are never filled by indexesFor, so they need their -1 here.
    for (int& index : indexes_) {
        index = -1;
    }
}

const int* CachedColumnIndexes::indexesFor(const CsvRow& record) const {
    const CsvTable* table = record.getTable();
    // The stamp catches column names that change within the same table object, which the pointer
    // alone would miss.
    if (table == nullptr || table != table_ || table->getNamesStamp() != stamp_) {
        for (int k = 0; k < count_; ++k) {
            indexes_[k] = record.getColumnIndex(names_[k]);
        }
        table_ = table;
        stamp_ = table != nullptr ? table->getNamesStamp() : 0;
    }
    return indexes_;
}

} // namespace ql
