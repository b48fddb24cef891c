/*
 * Defines the columns of the table-10 rows and resolves the one value a row keeps, its link to a
 * row of the same table. The numbers, flags and texts stay in the cells and are looked up through
 * sColumns at each call. reset and prepare both drop the link and createReferences sets it, so the
 * link may be followed only after createReferences has run.
 */
#include "data/rows/Table10Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"

namespace ql {

using namespace table10_texts;

namespace {
using Def = ColumnDef<Table10Data>;
}

// Ref1 is declared as a plain text cell because createReferences looks its row up itself, which
// lets it fall back to this row.
const ColumnDef<Table10Data> Table10Data::kColumnDefs[] = {
    Def::cell(kInt1, CsvColumnType::Int),   Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kInt3, CsvColumnType::Int),   Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kInt5, CsvColumnType::Int),   Def::cell(kInt6, CsvColumnType::Int),
    Def::cell(kInt7, CsvColumnType::Int),   Def::cell(kInt8, CsvColumnType::Int),
    Def::cell(kInt9, CsvColumnType::Int),   Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kFlag2, CsvColumnType::Bool), Def::cell(kInt10, CsvColumnType::Int),
    Def::cell(kInt11, CsvColumnType::Int),  Def::cell(kInt12, CsvColumnType::Int),
    Def::cell(kInt13, CsvColumnType::Int),  Def::cell(kInt14, CsvColumnType::Int),
    Def::cell(kInt15, CsvColumnType::Int),  Def::cell(kInt16, CsvColumnType::Int),
    Def::cell(kInt17, CsvColumnType::Int),  Def::cell(kInt18, CsvColumnType::Int),
    Def::cell(kInt19, CsvColumnType::Int),  Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text), Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kFlag4, CsvColumnType::Bool), Def::cell(kInt20, CsvColumnType::Int),
    Def::cell(kInt21, CsvColumnType::Int),  Def::cell(kInt22, CsvColumnType::Int),
    Def::cell(kInt23, CsvColumnType::Int),  Def::cell(kRef1, CsvColumnType::Text),
};
ColumnTable<Table10Data, kColumnCount> Table10Data::sColumns(Table10Data::kColumnDefs, kColumnNames);

void Table10Data::reset() {
    GameData::reset();
    ref1OrSelf = nullptr;
}

void Table10Data::prepare() {
    GameData::prepare();
    ref1OrSelf = nullptr;
}

void Table10Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    // The referenced row is of this class whenever it is found: it is a row of this row's own table.
    GameData* found = DataTables::findInTable(sColumns.cellText(*this, kRef1), getTableId(), nullptr);
    // A walk along these links must stop at a row that returns itself, since no null marks the
    // end; two rows that name each other form a cycle as well.
    ref1OrSelf = found != nullptr ? static_cast<Table10Data*>(found) : this;
}

// A missing record or an absent column (a negative position) counts as 0. Only trailing empty
// values are dropped: the lines a, empty, b, empty give 3, so an index below the count may still
// read an empty text.
int Table10Data::getText2Count() const {
    const CsvRow* record = getCsvRow();
    const int column = sColumns[kText2];
    return record != nullptr && column >= 0 ? record->getArraySize(column) : 0;
}

const String& Table10Data::textAt(int column, int i) const {
    // GameData reports an index outside the record's lines, with the index and the line count.
    return getStringAtColumn(sColumns[column], i);
}

Table10Data* findInTable10(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table10Data>(name, 10, requester);
}

} // namespace ql
