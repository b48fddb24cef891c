/*
 * Binds the columns of table 48 to its row class and offers free functions that look rows up by
 * name, position or game mode. Cell texts and numbers are read through the shared sColumns on
 * request, while the three row references are members that createReferences fills and that reset
 * and prepare empty. The lookups by position and mode end in null for a miss, and the flag and
 * export name helpers turn that null into false or a default name.
 */
#include "data/rows/Table48Data.h"

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/EntryRowClasses.h"

namespace ql {

using namespace table48_texts;

namespace {
using Def = ColumnDef<Table48Data>;
constexpr int kTable51 = 51;
constexpr int kTable54 = 54;
} // namespace

// The header declares this array with kColumnCount elements, so a column added to the names list
// without an entry here, or the reverse, does not compile. That checks the count only, not that an
// entry has the right id or type.
const ColumnDef<Table48Data> Table48Data::kColumnDefs[] = {
    Def::cell(kIndex, CsvColumnType::Int),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kClipFile, CsvColumnType::Text),
    Def::cell(kClipExport, CsvColumnType::Text),
    Def::cell(kClipFile2, CsvColumnType::Text),
    Def::cell(kClipExport2, CsvColumnType::Text),
    Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kText11, CsvColumnType::Text),
    Def::cell(kText12, CsvColumnType::Text),
    Def::cell(kText13, CsvColumnType::Text),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kText14, CsvColumnType::Text),
    Def::cell(kText15, CsvColumnType::Text),
    Def::cell(kText16, CsvColumnType::Text),
    Def::cell(kText17, CsvColumnType::Text),
    Def::cell(kText18, CsvColumnType::Text),
    Def::cell(kText19, CsvColumnType::Text),
    Def::cell(kText20, CsvColumnType::Text),
    Def::cell(kText21, CsvColumnType::Text),
    // Resolved after Ref2 and Ref3 (createReferences), so that a miss is reported after theirs.
    Def::cell(kRef1, CsvColumnType::Text),
    Def::cell(kText22, CsvColumnType::Text),
    Def::cell(kText23, CsvColumnType::Text),
    Def::cell(kText24, CsvColumnType::Text),
    Def::cell(kModeName, CsvColumnType::Text).unchecked(),
    Def::cell(kDescription, CsvColumnType::Text).unchecked(),
    Def::cell(kAltDescription, CsvColumnType::Text).unchecked(),
    Def::cell(kOvertimeText, CsvColumnType::Text).unchecked(),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kInt3, CsvColumnType::Int).unchecked(),
    Def::cell(kBattleMusic, CsvColumnType::Text).unchecked(),
    Def::cell(kOwnScoreSound, CsvColumnType::Text).unchecked(),
    Def::cell(kOtherScoreSound, CsvColumnType::Text).unchecked(),
    Def::cell(kVictorySound, CsvColumnType::Text).unchecked(),
    Def::cell(kDefeatSound, CsvColumnType::Text).unchecked(),
    Def::cell(kOwnScoreText, CsvColumnType::Text).unchecked(),
    Def::cell(kOtherScoreText, CsvColumnType::Text).unchecked(),
    Def::cell(kVictoryText, CsvColumnType::Text).unchecked(),
    Def::cell(kDefeatText, CsvColumnType::Text).unchecked(),
    Def::cell(kOvertimeSound, CsvColumnType::Text).unchecked(),
    referenceColumn<&Table48Data::ref2>(kRef2, kTable51).unchecked(),
    referenceColumn<&Table48Data::ref3>(kRef3, kTable51).unchecked(),
};
// Stays below kColumnDefs: static objects of one file that need run-time initialisation are built
// in the order of their definitions, and this one is built from that array.
ColumnTable<Table48Data, kColumnCount> Table48Data::sColumns(Table48Data::kColumnDefs, kColumnNames);

void Table48Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
    // Ref1 is declared as a plain text cell with no member attached, so the column table does not
    // know ref1 and it has to be cleared by hand.
    ref1.clear();
}

void Table48Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
    ref1.clear();
}

void Table48Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    const int32_t index = getIndex();
    // A mismatch is only reported: a row at position 4 whose Index cell says 7 is reported with 4
    // and 7, still gets its references below and is still found as row 4.
    if (getRowIndex() != index) {
        reportError(String::format(kWrongIndex, getRowIndex(), index));
    }
    sColumns.readMembers(*this); // Ref2, Ref3
    entry_rows::resolve(ref1, *this, sColumns.cellText(*this, kRef1), kTable54, true);
}

Table48Data* findInTable48(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table48Data>(name, 48, requester);
}

Table48Data* getTable48Row(int n) {
    return DataTables::getRowAs<Table48Data>(48, n);
}

// Scans in row order, so with Int1 values 3, 5, 5 mode 5 gives row 1 and the later duplicate is
// never reached. A missing table counts as 0 rows and gives null.
const Table48Data* findTable48ByGameMode(int32_t gameMode) {
    DataTable* table = DataTables::getTable(48);
    const int n = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        const Table48Data* row = getTable48Row(i);
        if (row != nullptr && row->getGameMode() == gameMode) {
            return row;
        }
    }
    return nullptr;
}

bool isLocationFlagSet(int n) {
    const Table48Data* row = getTable48Row(n);
    return row != nullptr && row->getFlag1();
}

namespace {
// Returns by value because the default name is a temporary String, to which a returned reference
// would dangle.
String exportNameOf(const Table48Data* row) {
    return row != nullptr && !row->getText1().isEmpty() ? row->getText1() : String(kDefaultExportName);
}
} // namespace

String getTable48ExportName(int n) { return exportNameOf(getTable48Row(n)); }

String getModeExportName(int32_t gameMode) { return exportNameOf(findTable48ByGameMode(gameMode)); }

} // namespace ql
