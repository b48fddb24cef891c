/*
 * Binds the columns of table 58 to its row members and finds a row by its ordinal with a linear
 * scan.
 */
#include "data/rows/Table58Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table58_texts;

using Row = Table58Data;

// HexValue is declared as text and converted on reading, so a cell of FF is stored as 255.
const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kOrdinal),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    convertedColumn<&Row::hexValue, &column_row::hexValue>(kHexValue, CsvColumnType::Text),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

Table58Data* findTable58RowByKey(int32_t n) {
    const DataTable* table = DataTables::getTable(58);
    // A table made of another row class counts as no match, which keeps the cast in the loop
    // valid.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table58Data>()) {
        return nullptr;
    }
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        auto* row = static_cast<Table58Data*>(table->rowAt(i));
        if (row != nullptr && row->getOrdinal() == n) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
