/*
 * Describes the columns of a table 48 row, resolves its three references and offers lookups by
 * name and by position. ref1 points into table 54, ref2 and ref3 into table 51. reset and prepare
 * put the references back, and createReferences checks the row's position before reading them. The
 * free functions go through DataTables, so they depend on the table being loaded.
 */
#include "data/Table48Data.h"

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"

namespace ql {

using namespace table48_texts;

namespace {
using Spec = ColumnSpec<Table48Data>;
constexpr int kTable51 = 51;
constexpr int kTable54 = 54;
} // namespace

// The referenceColumn entries name the member and the table searched. The two for table 51 are
// marked unchecked, unlike the one for table 54; all three are handled by resetMembers and
// readMembers.
const ColumnSpec<Table48Data> Table48Data::kColumnSpecs[] = {
    Spec::cell(kIndex, CsvColumnType::Int),
    Spec::cell(kFlag1, CsvColumnType::Bool),
    Spec::cell(kText1, CsvColumnType::Text),
    Spec::cell(kText2, CsvColumnType::Text),
    Spec::cell(kText3, CsvColumnType::Text),
    Spec::cell(kClipFile, CsvColumnType::Text),
    Spec::cell(kClipExport, CsvColumnType::Text),
    Spec::cell(kClipFile2, CsvColumnType::Text),
    Spec::cell(kClipExport2, CsvColumnType::Text),
    Spec::cell(kInt1, CsvColumnType::Int),
    Spec::cell(kText4, CsvColumnType::Text),
    Spec::cell(kText5, CsvColumnType::Text),
    Spec::cell(kText6, CsvColumnType::Text),
    Spec::cell(kText7, CsvColumnType::Text),
    Spec::cell(kText8, CsvColumnType::Text),
    Spec::cell(kText9, CsvColumnType::Text),
    Spec::cell(kText10, CsvColumnType::Text),
    Spec::cell(kText11, CsvColumnType::Text),
    Spec::cell(kText12, CsvColumnType::Text),
    Spec::cell(kText13, CsvColumnType::Text),
    Spec::cell(kInt2, CsvColumnType::Int),
    Spec::cell(kText14, CsvColumnType::Text),
    Spec::cell(kText15, CsvColumnType::Text),
    Spec::cell(kText16, CsvColumnType::Text),
    Spec::cell(kText17, CsvColumnType::Text),
    Spec::cell(kText18, CsvColumnType::Text),
    Spec::cell(kText19, CsvColumnType::Text),
    Spec::cell(kText20, CsvColumnType::Text),
    Spec::cell(kText21, CsvColumnType::Text),
    referenceColumn<&Table48Data::ref1>(kRef1, kTable54),
    Spec::cell(kText22, CsvColumnType::Text),
    Spec::cell(kText23, CsvColumnType::Text),
    Spec::cell(kText24, CsvColumnType::Text),
    Spec::cell(kFlag2, CsvColumnType::Bool),
    referenceColumn<&Table48Data::ref2>(kRef2, kTable51).unchecked(),
    referenceColumn<&Table48Data::ref3>(kRef3, kTable51).unchecked(),
};
ColumnTable<Table48Data, kColumnCount> Table48Data::sColumns(Table48Data::kColumnSpecs, kColumnNames);

void Table48Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table48Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
}

// The target tables must be available by now, since readMembers resolves names into them.
void Table48Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    const int32_t index = getInt1();
    // The data carries its own row number. A row at position 2 that says 1 is reported with both
    // numbers, but loading goes on and its references are still read.
    if (getRowIndex() != index) {
        reportError(String::format(kWrongIndex, getRowIndex(), index));
    }
    sColumns.readMembers(*this);
}

Table48Data* findInTable48(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table48Data>(name, 48, requester);
}

Table48Data* getTable48Row(int n) {
    return DataTables::getRowAs<Table48Data>(48, n);
}

// A missing row and a row with an empty cell give the same default name, so the caller gets a
// usable name for any n that getTable48Row accepts. The result is a String of its own, not a
// reference into the row.
String getTable48ExportName(int n) {
    const Table48Data* row = getTable48Row(n);
    if (row != nullptr && !row->getText1().isEmpty()) {
        return row->getText1();
    }
    return String(kDefaultExportName);
}

} // namespace ql
