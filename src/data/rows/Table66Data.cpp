/*
 * Binds the columns of table 66 to its row members, splitting one text cell into parts.
 */
#include "data/rows/Table66Data.h"

namespace ql {

using namespace table66_texts;

using Row = Table66Data;

namespace {

// Assigning replaces the parts of an earlier read. Spaces stay: "a; b" gives "a" and " b".
void readParts(Table66Data& row, const CellReader& cell) {
    row.parts = splitString(cell.asText(), String(kPartSeparator), false);
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    keywordColumn<&Row::keywordCode>(kKeyword, kKeywordList).resetTo(-1),
    referenceColumn<&Row::linkedTable47Row>(kTable47Row, 47),
    customColumn<&Row::parts>(kSplitText, CsvColumnType::Text, &readParts),
    textCell<Row>(kText1),
    intCell<Row>(kInt1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
