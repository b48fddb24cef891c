#include "data/CachedColumn.h"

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

} // namespace ql
