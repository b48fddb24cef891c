/*
 * Binds the columns of table 64 to its row members, converting one cell from hexadecimal text to a
 * number, so 10 is stored as 16.
 */
#include "data/rows/Table64Data.h"

namespace ql {

using namespace table64_texts;

using Row = Table64Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kOrdinal),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    convertedColumn<&Row::hexValue, &column_row::hexValue>(kHexValue, CsvColumnType::Text),
    textCell<Row>(kText4),
    textCell<Row>(kText5),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
