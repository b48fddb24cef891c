/*
 * Binds the columns of table 65 to its row members, with three separate references to table 29, so
 * an empty Item1 does not move Item2.
 */
#include "data/rows/Table65Data.h"

namespace ql {

using namespace table65_texts;

using Row = Table65Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    referenceColumn<&Row::item1>(kItem1, 29),
    referenceColumn<&Row::item2>(kItem2, 29),
    referenceColumn<&Row::item3>(kItem3, 29),
    intCell<Row>(kInt1),
    textCell<Row>(kText1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
