/*
 * Ties the columns of table 41 to the row's members: the flag, texts and number stay cells, while
 * Music becomes a reference into table 12.
 */
#include "data/rows/Table41Data.h"

namespace ql {

using namespace table41_texts;

using Row = Table41Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    textCell<Row>(kText4),
    textCell<Row>(kText5),
    intCell<Row>(kInt1),
    referenceColumn<&Row::music>(kMusic, 12),
    textCell<Row>(kText6),
    textCell<Row>(kText7),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
