/*
 * Loads the rows of table 28, sorts them and finds them by name. Only the character reference is
 * kept as a member, cleared by reset() and prepare() and resolved by createReferences(); the
 * numbers, flags and texts are read from the cells on request.
 */
#include "data/rows/Table28Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table28_texts;

namespace {
using Def = ColumnDef<Table28Data>;
}

const ColumnDef<Table28Data> Table28Data::kColumnDefs[] = {
    Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kInt3, CsvColumnType::Int),
    referenceColumn<&Table28Data::character>(kCharacter, 16),
    Def::cell(kOrder, CsvColumnType::Int),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kMinTrack, CsvColumnType::Int).unchecked(),
    Def::cell(kMinLevel, CsvColumnType::Int).unchecked(),
    Def::cell(kEventKind, CsvColumnType::Int).unchecked(),
    Def::cell(kFeatureKind, CsvColumnType::Int).unchecked(),
    Def::cell(kClip, CsvColumnType::Text).unchecked(),
    Def::cell(kClipExport, CsvColumnType::Text).unchecked(),
};
ColumnTable<Table28Data, kColumnCount> Table28Data::sColumns(Table28Data::kColumnDefs, kColumnNames);

void Table28Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table28Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
}

// Until this has run, getCharacter() gives a cleared reference.
void Table28Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

Table28Data* findInTable28(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table28Data>(name, 28, requester);
}

// The rows are their own holders here, so the identity function is enough: Orders 3, null, 1 end
// as null, 1, 3.
void sortTable28RowsByOrder(Array<Table28Data*>& rows) {
    sortHoldersByOrder(rows, [](const Table28Data* row) { return row; });
}

} // namespace ql
