/*
 * Binds the columns of table 56 to its row members; the cells have no further processing here.
 */
#include "data/rows/Table56Data.h"

namespace ql {

using namespace table56_texts;

using Row = Table56Data;

// Both lists use keepEmpty so that an element's index still equals its line in the cell, even
// after an empty or unknown name.
const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kInt1),
    referenceColumn<&Row::linkedTable57Rows>(kTable57Rows, 57).keepEmpty(),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    textCell<Row>(kText4),
    boolCell<Row>(kFlag1),
    referenceColumn<&Row::characters>(kCharacters, 16).keepEmpty(),
    boolCell<Row>(kFlag2),
    textCell<Row>(kText5),
    boolCell<Row>(kFlag3),
    textCell<Row>(kText6),
    referenceColumn<&Row::linkedTable53Row>(kTable53Row, 53),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
