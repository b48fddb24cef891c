/*
 * Binds the table-14 columns to the row members and finds a row by name with a linear scan that
 * passes over rows not enabled.
 */
#include "data/rows/Table14Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table14_texts;

using Row = Table14Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kInt1),
    valueColumn<&Row::text1>(kText1).unchecked(),
    valueColumn<&Row::enabled>(kEnabled).unchecked(),
    valueColumn<&Row::flag2>(kFlag2).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

// The class check must come before the loop, as the static_cast below relies on it. When two rows
// share a name and the first is not enabled, the second is returned.
Table14Data* findTable14RowByName(const String& name) {
    const DataTable* table = DataTables::getTable(14);
    if (table == nullptr || table->getRowClassId() != rowClassId<Table14Data>()) {
        return nullptr;
    }
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        auto* row = static_cast<Table14Data*>(table->rowAt(i));
        if (row != nullptr && row->enabled && row->getName() == name) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
