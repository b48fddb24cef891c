/*
 * Maps table 71's columns, five read as plain cells and HexValue converted from its text into the
 * hexValue member, and offers a lookup by name that returns the row already typed as Table71Data.
 */
#include "data/rows/Table71Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table71_texts;

using Row = Table71Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kInt1),
    boolCell<Row>(kFlag1),
    intCell<Row>(kInt2),
    intCell<Row>(kInt3),
    convertedColumn<&Row::hexValue, &column_row::hexValue>(kHexValue, CsvColumnType::Text),
    textCell<Row>(kText1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

Table71Data* findInTable71(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table71Data>(name, 71, requester);
}

} // namespace ql
