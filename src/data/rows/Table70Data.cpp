/*
 * Turns the Codes words of a table-70 row into the codes array through a custom column reader, and
 * has readDerived search that array for both required codes.
 */
#include "data/rows/Table70Data.h"

#include "core/Log.h"

namespace ql {

using namespace table70_texts;

using Row = Table70Data;

namespace {

void readCodes(Table70Data& row, const CellReader& cell) {
    cell.arrayKeywordCodes(kCodeList, row.codes);
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    boolCell<Row>(kFlag2),
    customColumn<&Row::codes>(kCodes, CsvColumnType::Text, &readCodes),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table70Data::readDerived() {
    // The two searches are independent, so codes of {0, 0} or an empty array give two reports, and
    // {1, 0} gives one.
    if (codes.indexOf(kCodeA) < 0) {
        reportError("", true);
    }
    if (codes.indexOf(kCodeB) < 0) {
        reportError("", true);
    }
}

} // namespace ql
