/*
 * Describes the columns of table 5 as plain cells, read on demand by the accessors, and hands out
 * rows found by name or held in the table cache. The cached rows arrive as general GameData
 * pointers and pass through one class check before they are returned typed.
 */
#include "data/rows/Table05Data.h"

#include "data/DataTable.h"
#include "data/DataTables.h"

namespace ql {

using namespace table05_texts;

const ColumnDef<Table05Data> Table05Data::kColumnDefs[] = {
    ColumnDef<Table05Data>::cell(kText1, CsvColumnType::Text),
    ColumnDef<Table05Data>::cell(kFlag1, CsvColumnType::Bool),
    ColumnDef<Table05Data>::cell(kInt1, CsvColumnType::Int),
    ColumnDef<Table05Data>::cell(kInt2, CsvColumnType::Int),
    ColumnDef<Table05Data>::cell(kInt3, CsvColumnType::Int),
    ColumnDef<Table05Data>::cell(kText2, CsvColumnType::Text),
    ColumnDef<Table05Data>::cell(kText3, CsvColumnType::Text),
    ColumnDef<Table05Data>::cell(kRequired, CsvColumnType::Int),
    ColumnDef<Table05Data>::cell(kFlag2, CsvColumnType::Bool),
    ColumnDef<Table05Data>::cell(kMaximum, CsvColumnType::Int).unchecked(),
    ColumnDef<Table05Data>::cell(kSoftCap, CsvColumnType::Bool).unchecked(),
};
ColumnTable<Table05Data, kColumnCount> Table05Data::sColumns(Table05Data::kColumnDefs, kColumnNames);

void Table05Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
}

Table05Data* findInTable5(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table05Data>(name, 5, requester);
}

namespace {

// The row's own table supplies the class id, since the static_cast checks nothing. A null row, a
// row without a table and a row of another class all give null.
Table05Data* asTable05Row(GameData* row) {
    const DataTable* table = row != nullptr ? row->getTable() : nullptr;
    return table != nullptr && table->getRowClassId() == rowClassId<Table05Data>() ? static_cast<Table05Data*>(row)
                                                                                   : nullptr;
}

} // namespace

// The cache is asked at each call and nothing is kept here, so the result follows the latest
// resolution.
Table05Data* getCachedTable05RowA() {
    return asTable05Row(DataTables::getCachedRow1());
}

Table05Data* getCachedTable05RowB() {
    return asTable05Row(DataTables::getCachedRow65());
}

} // namespace ql
