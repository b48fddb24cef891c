/*
 * Fills the number list of a table 46 row from its text cells and defines the row's columns and
 * lookup.
 */
#include "data/rows/Table46Data.h"

#include "data/DataTables.h"
#include "data/StringToInt.h"

namespace ql {

using namespace table46_texts;

using Row = Table46Data;

namespace {

// Resizing first drops entries of an earlier read, so values[i] matches line i; no lines give an
// empty list.
void readHexValues(Table46Data& row, const CellReader& cell) {
    const int n = cell.arraySize();
    row.values.resize(n);
    for (int i = 0; i < n; ++i) {
        row.values[i] = stringToInt(cell.textAt(i));
    }
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    customColumn<&Row::values>(kHexValues, CsvColumnType::Text, &readHexValues),
    intCell<Row>(kInt1),
    intCell<Row>(kInt2),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

Table46Data* findInTable46(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table46Data>(name, 46, requester);
}

} // namespace ql
