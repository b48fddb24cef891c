/*
 * Collects rows ahead of time so that later reads need no table search: fixed rows by name, the
 * top row of table 73 and the table 4 rows that have a key. cacheFixedRows and buildKeyedRows are
 * separate steps, and each replaces its own earlier results. Only the list object is owned, so
 * clear drops the row pointers without deleting the rows.
 */
#include "data/CachedRows.h"

#include "core/String.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"

namespace ql {

namespace {

constexpr int kRankedTable = 73;
constexpr int kKeyedTable = 4;

} // namespace

void CachedRows::clear() {
    for (GameData*& row : rows) {
        row = nullptr;
    }
    highestRankedRow = nullptr;
    delete keyedRowsOfTable4;
    keyedRowsOfTable4 = nullptr;
}

void CachedRows::cacheFixedRows() {
    for (int n = 1; n <= kCachedRowCount; ++n) {
        // The names count from 0 and the rows from 1: row 1 comes from kCachedRowNames[0], row 123
        // from entry 122.
        const data_texts::CachedRowName& def = data_texts::kCachedRowNames[n - 1];
        rows[n] = DataTables::findInTable(String(def.name), def.table, nullptr);
    }
    highestRankedRow = nullptr;
    DataTable* ranked = DataTables::getTable(kRankedTable);
    if (ranked == nullptr || ranked->getCsvTable() == nullptr) {
        return;
    }
    const int column = ranked->getCsvTable()->getColumnIndex(data_texts::kTable73RankColumn);
    int32_t best = 0;
    for (int i = 0; i < ranked->rowCount(); ++i) {
        GameData* row = ranked->rowAt(i);
        const int32_t value = row->getCsvRow() != nullptr ? row->getCsvRow()->getInt(column) : 0;
        // The first row is taken whatever its value, so negative ranks work too; ranks 3, 7, 7 end
        // on the third row.
        if (highestRankedRow == nullptr || value >= best) {
            highestRankedRow = row;
            best = value;
        }
    }
}

void CachedRows::buildKeyedRows() {
    delete keyedRowsOfTable4;
    // Made before the early returns, so a missing table or column leaves an empty list, not null.
    keyedRowsOfTable4 = new Array<GameData*>();
    DataTable* table = DataTables::getTable(kKeyedTable);
    if (table == nullptr || table->getCsvTable() == nullptr) {
        return;
    }
    const int column = table->getCsvTable()->getColumnIndex(data_texts::kTable4KeyColumn);
    if (column < 0) {
        return;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        GameData* row = table->rowAt(i);
        if (row->getCsvRow() != nullptr && !row->getCsvRow()->getTextView(column).empty()) {
            keyedRowsOfTable4->add(row);
        }
    }
}

GameData* CachedRows::findTable4RowByKey(const String& key) const {
    if (keyedRowsOfTable4 == nullptr) {
        return nullptr;
    }
    const int column = [] {
        DataTable* table = DataTables::getTable(kKeyedTable);
        return table != nullptr && table->getCsvTable() != nullptr
                   ? table->getCsvTable()->getColumnIndex(data_texts::kTable4KeyColumn)
                   : -1;
    }();
    // Runs backwards, so that of several rows with one key the last added wins.
    for (int i = keyedRowsOfTable4->count() - 1; i >= 0; --i) {
        GameData* row = keyedRowsOfTable4->data()[i];
        if (row->getCsvRow() != nullptr && row->getCsvRow()->getString(column) == key) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
