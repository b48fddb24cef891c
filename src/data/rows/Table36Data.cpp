/*
 * Pairs each column of table 36 with its kind of cell; the character column alone fills a member,
 * a reference into table 16.
 */
#include "data/rows/Table36Data.h"

namespace ql {

using namespace table36_texts;

using Row = Table36Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    intCell<Row>(kInt1),
    intCell<Row>(kInt2),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    referenceColumn<&Row::character>(kCharacter, 16),
    boolCell<Row>(kFlag2),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
