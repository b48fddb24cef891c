#include "data/rows/Table49Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"

namespace ql {

using namespace table49_texts;

using Row = Table49Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    textCell<Row>(kText1),
    intCell<Row>(kId),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    textCell<Row>(kText4),
    textCell<Row>(kText5),
    textCell<Row>(kText6),
    textCell<Row>(kText7),
    textCell<Row>(kText8),
    textCell<Row>(kText9),
    textCell<Row>(kText10),
    textCell<Row>(kText11),
    textCell<Row>(kText12),
    textCell<Row>(kText13),
    textCell<Row>(kText14),
    textCell<Row>(kText15),
    textCell<Row>(kText16),
    textCell<Row>(kText17),
    textCell<Row>(kText18),
    textCell<Row>(kText19),
    textCell<Row>(kTexts1).unchecked(),
    textCell<Row>(kTexts2).unchecked(),
    textCell<Row>(kTexts3).unchecked(),
    referenceColumn<&Row::linkedTable51Row1>(kTable51Row1, 51).unchecked(),
    referenceColumn<&Row::linkedTable51Row2>(kTable51Row2, 51).unchecked(),
    referenceColumn<&Row::item>(kItem, 29).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table49Data::resetDerived() {
    texts1.resize(0);
    texts2.resize(0);
    texts3.resize(0);
}

void Table49Data::readDerived() {
    const int lines = getCsvRow() != nullptr ? getCsvRow()->getLineCount() : 0;
    texts1.resize(lines);
    texts2.resize(lines);
    texts3.resize(lines);
    for (int i = 0; i < lines; ++i) {
        texts1[i] = cellTextAt(kTexts1, i);
        texts2[i] = cellTextAt(kTexts2, i);
        const String& third = cellTextAt(kTexts3, i);
        texts3[i] = third.isEmpty() ? texts2[i] : third;
    }
}

Table49Data* findTable49RowById(int32_t id) {
    const DataTable* table = DataTables::getTable(49);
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
