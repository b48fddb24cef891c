/*
 * Describes the columns of a table 10 row and links each row to another row of the same table. The
 * link is cleared by reset and prepare and set by createReferences, which needs the table's rows
 * to be findable by name. After that it points to the named row or to the row itself, so readers
 * need no null check. The other cells are read through the shared sColumns.
 */
#include "data/Table10Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"

namespace ql {

using namespace table10_texts;

namespace {
using Spec = ColumnSpec<Table10Data>;
}

const ColumnSpec<Table10Data> Table10Data::kColumnSpecs[] = {
    Spec::cell(kInt1, CsvColumnType::Int),   Spec::cell(kInt2, CsvColumnType::Int),
    Spec::cell(kInt3, CsvColumnType::Int),   Spec::cell(kInt4, CsvColumnType::Int),
    Spec::cell(kInt5, CsvColumnType::Int),   Spec::cell(kInt6, CsvColumnType::Int),
    Spec::cell(kInt7, CsvColumnType::Int),   Spec::cell(kInt8, CsvColumnType::Int),
    Spec::cell(kInt9, CsvColumnType::Int),   Spec::cell(kFlag1, CsvColumnType::Bool),
    Spec::cell(kFlag2, CsvColumnType::Bool), Spec::cell(kInt10, CsvColumnType::Int),
    Spec::cell(kInt11, CsvColumnType::Int),  Spec::cell(kInt12, CsvColumnType::Int),
    Spec::cell(kInt13, CsvColumnType::Int),  Spec::cell(kInt14, CsvColumnType::Int),
    Spec::cell(kInt15, CsvColumnType::Int),  Spec::cell(kInt16, CsvColumnType::Int),
    Spec::cell(kInt17, CsvColumnType::Int),  Spec::cell(kInt18, CsvColumnType::Int),
    Spec::cell(kInt19, CsvColumnType::Int),  Spec::cell(kText1, CsvColumnType::Text),
    Spec::cell(kText2, CsvColumnType::Text), Spec::cell(kFlag3, CsvColumnType::Bool),
    Spec::cell(kFlag4, CsvColumnType::Bool), Spec::cell(kInt20, CsvColumnType::Int),
    Spec::cell(kInt21, CsvColumnType::Int),  Spec::cell(kInt22, CsvColumnType::Int),
    Spec::cell(kInt23, CsvColumnType::Int),  Spec::cell(kRef1, CsvColumnType::Text),
};
ColumnTable<Table10Data, kColumnCount> Table10Data::sColumns(Table10Data::kColumnSpecs, kColumnNames);

void Table10Data::reset() {
    GameData::reset();
    ref1OrSelf = nullptr;
}

// Clears the link as reset does, so that no pointer from an earlier load remains while the rows
// are set up again.
void Table10Data::prepare() {
    GameData::prepare();
    ref1OrSelf = nullptr;
}

void Table10Data::createReferences() {
    GameData::createReferences();
    // Comes before the cellText call below, which reads this row through sColumns.
    sColumns.beginRow(*this);
    // The referenced row is of this class whenever it is found: it is a row of this row's own table.
    GameData* found = DataTables::findInTable(sColumns.cellText(*this, kRef1), getTableId(), nullptr);
    // A name that is not found falls back to the row itself. Between prepare and this line the
    // link is null.
    ref1OrSelf = found != nullptr ? static_cast<Table10Data*>(found) : this;
}

// Gives 0 both for a row without a CSV record and for a data set without the column (a negative
// index), so a loop over the count needs no further check.
int Table10Data::getText2Count() const {
    const CsvRow* record = getCsvRow();
    const int column = sColumns[kText2];
    return record != nullptr && column >= 0 ? record->getArraySize(column) : 0;
}

// The argument is a column id of this class, not a position in the file; sColumns translates it.
const String& Table10Data::textAt(int column, int i) const {
    // GameData reports an index outside the record's lines, with the index and the line count.
    return getStringAtColumn(sColumns[column], i);
}

Table10Data* findInTable10(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table10Data>(name, 10, requester);
}

} // namespace ql
