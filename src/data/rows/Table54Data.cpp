/*
 * Turns the parallel text columns of table 54 into two reference lists paired by index, and tells
 * whether an enabled row lists a given table-48 row. The column definitions supply the cells,
 * readDerived checks their lengths and resolves the names, and the search then reads only the
 * resolved lists and the switch.
 */
#include "data/rows/Table54Data.h"

#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/Table48Data.h"

namespace ql {

using namespace table54_texts;

using Row = Table54Data;

namespace {

// A true Flag1 cell is stored as false in flag1Inverted, so the search skips that row.
bool notCell(const CellReader& cell) {
    return !cell.asBool();
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    convertedColumn<&Row::flag1Inverted, &notCell>(kFlag1, CsvColumnType::Bool),
    textCell<Row>(kTable48Rows),
    textCell<Row>(kTable47Rows),
    textCell<Row>(kTexts1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table54Data::resetDerived() {
    linkedTable47Rows.clear();
    linkedTable48Rows.clear();
}

// A length mismatch is reported but stops nothing: with three names in Table48Rows and two in
// Table47Rows, the loop still runs three times over both columns.
void Table54Data::readDerived() {
    const int n = cellArraySize(kTable48Rows);
    if (n == 0) {
        reportError("", true);
    }
    if (cellArraySize(kTable47Rows) != n) {
        reportError("", true);
    }
    if (cellArraySize(kTexts1) != n) {
        reportError("", true);
    }
    // The loop only appends, so entries left from an earlier read would shift the new ones away
    // from their line index.
    linkedTable47Rows.clear();
    linkedTable48Rows.clear();
    for (int i = 0; i < n; ++i) {
        appendRowRef(linkedTable48Rows, this, cellTextAt(kTable48Rows, i), 48, true);
        appendRowRef(linkedTable47Rows, this, cellTextAt(kTable47Rows, i), 47, true);
    }
}

bool hasEnabledTable54RowWithMode(int32_t id) {
    const DataTable* table = DataTables::getTable(54);
    // The class check must come before the static_cast below, which verifies nothing at run time.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table54Data>()) {
        return false;
    }
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const auto* row = static_cast<const Table54Data*>(table->rowAt(i));
        if (row == nullptr || !row->flag1Inverted) {
            continue;
        }
        const RowRefList<Table48Data>& modes = row->linkedTable48Rows;
        for (int j = 0; j < modes.count(); ++j) {
            const Table48Data* mode = modes.at(j); // null entries (and untyped rows) are skipped
            if (mode != nullptr && mode->getInt1() == id) {
                return true;
            }
        }
    }
    return false;
}

Table54Data* findInTable54(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table54Data>(name, 54, requester);
}

} // namespace ql
