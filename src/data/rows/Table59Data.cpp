/*
 * Binds the single column of table 59; the table-15 link comes from the row's name.
 */
#include "data/rows/Table59Data.h"

namespace ql {

using namespace table59_texts;

using Row = Table59Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
