/*
 * Binds the columns of table 69 to its row members and checks that its three list columns have
 * equal lengths.
 */
#include "data/rows/Table69Data.h"

#include "core/Log.h"

namespace ql {

using namespace table69_texts;

using Row = Table69Data;

namespace {

void readCodes(Table69Data& row, const CellReader& cell) {
    cell.arrayKeywordCodes(kCodeList, row.codes);
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    customColumn<&Row::codes>(kCodes, CsvColumnType::Text, &readCodes),
    textCell<Row>(kTexts4),
    textCell<Row>(kTexts5),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

// The codes must already be read, since their count is the reference length. A mismatch is only
// reported, so code that walks the lists together cannot assume equal lengths.
void Table69Data::readDerived() {
    const int n = codes.count();
    if (cellArraySize(kTexts4) != n) {
        reportError("", true);
    }
    if (cellArraySize(kTexts5) != n) {
        reportError("", true);
    }
}

} // namespace ql
