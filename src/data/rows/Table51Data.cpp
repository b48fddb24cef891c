/*
 * Reads table 51 into rows with plain cells and one list of texts, and finds rows by name. The
 * list is filled by readDerived, since it depends on the row's line count.
 */
#include "data/rows/Table51Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"

namespace ql {

using namespace table51_texts;

using Row = Table51Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    intCell<Row>(kInt1),
    textCell<Row>(kTexts).unchecked(), // any type: a column of another type reads empty texts
    boolCell<Row>(kFlag1),
    boolCell<Row>(kFlag2),
    boolCell<Row>(kFlag3),
    intCell<Row>(kInt2),
    intCell<Row>(kInt3),
    intCell<Row>(kInt4),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table51Data::readDerived() {
    const int lines = getCsvRow() != nullptr ? getCsvRow()->getLineCount() : 0;
    // Sized before the loop because entries are assigned by index; without a CSV row the list ends
    // up empty.
    texts.resize(lines);
    for (int i = 0; i < lines; ++i) {
        texts[i] = cellTextAt(kTexts, i);
    }
}

Table51Data* findInTable51(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table51Data>(name, 51, requester);
}

} // namespace ql
