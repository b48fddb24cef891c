/*
 * Describes how the cells of table 49 are read into a row and finds a row by its number. Single
 * cells and references are handled by the column definitions, while resetDerived and readDerived
 * empty and fill the three text lists. findTable49RowById walks the rows of the loaded table.
 */
#include "data/rows/Table49Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"

namespace ql {

using namespace table49_texts;

using Row = Table49Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1).bareTypeReport(),
    textCell<Row>(kText1).bareTypeReport(),
    intCell<Row>(kId).bareTypeReport(),
    textCell<Row>(kText2).bareTypeReport(),
    textCell<Row>(kText3).bareTypeReport(),
    textCell<Row>(kText4).bareTypeReport(),
    textCell<Row>(kText5).bareTypeReport(),
    textCell<Row>(kText6).bareTypeReport(),
    textCell<Row>(kText7).bareTypeReport(),
    textCell<Row>(kText8).bareTypeReport(),
    textCell<Row>(kText9).bareTypeReport(),
    textCell<Row>(kText10).bareTypeReport(),
    textCell<Row>(kText11).bareTypeReport(),
    textCell<Row>(kText12).bareTypeReport(),
    textCell<Row>(kText13).bareTypeReport(),
    textCell<Row>(kText14).bareTypeReport(),
    textCell<Row>(kText15).bareTypeReport(),
    textCell<Row>(kText16).bareTypeReport(),
    textCell<Row>(kText17).bareTypeReport(),
    textCell<Row>(kText18).bareTypeReport(),
    textCell<Row>(kText19).bareTypeReport(),
    textCell<Row>(kTexts1).unchecked(),
    textCell<Row>(kTexts2).unchecked(),
    textCell<Row>(kTexts3).unchecked(),
    referenceColumn<&Row::linkedTable51Row1>(kTable51Row1, 51).unchecked(),
    referenceColumn<&Row::linkedTable51Row2>(kTable51Row2, 51).unchecked(),
    referenceColumn<&Row::item>(kItem, 29).unchecked(),
};
// Built from kColumnDefs, which must stay defined above it, as statics in one source file are
// initialised in the order they are written.
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table49Data::resetDerived() {
    texts1.resize(0);
    texts2.resize(0);
    texts3.resize(0);
}

void Table49Data::readDerived() {
    // A row without a CSV row counts as zero lines, which leaves all three lists empty.
    const int lines = getCsvRow() != nullptr ? getCsvRow()->getLineCount() : 0;
    texts1.resize(lines);
    texts2.resize(lines);
    texts3.resize(lines);
    for (int i = 0; i < lines; ++i) {
        texts1[i] = cellTextAt(kTexts1, i);
        texts2[i] = cellTextAt(kTexts2, i);
        const String& third = cellTextAt(kTexts3, i);
        // Needs texts2[i] to be filled already. With Texts2 lines a, b and Texts3 lines empty, x,
        // the result is a, x; if both cells are empty, so is the entry.
        texts3[i] = third.isEmpty() ? texts2[i] : third;
    }
}

Table49Data* findTable49RowById(int32_t id) {
    const DataTable* table = DataTables::getTable(49);
    // The class check protects the static_cast below, which cannot detect rows of another type.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table49Data>()) {
        return nullptr;
    }
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        auto* row = static_cast<Table49Data*>(table->rowAt(i));
        if (row != nullptr && row->getId() == id) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
