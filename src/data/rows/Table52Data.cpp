/*
 * Loads table 52 rows: plain cells, references to other tables, a list of table-53 rows and three
 * keyword codes. The codes depend on an order of calls: prepare saves the old ones, the keyword
 * columns are read, and readDerived then settles the cells that matched no word.
 */
#include "data/rows/Table52Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table52_texts;

using Row = Table52Data;

namespace {

// Empty elements are skipped; an unknown name keeps a null in its place (reported by the look-up).
void readTable53Rows(Table52Data& row, const CellReader& cell) {
    // Cleared first so that a reload does not append to the old entries. Positions are not line
    // numbers: the elements A, empty, B give two entries.
    row.linkedTable53Rows.clear();
    const int n = cell.arraySize();
    for (int i = 0; i < n; ++i) {
        const String& name = cell.textAt(i);
        if (name.isEmpty()) {
            continue;
        }
        bool typed = false;
        GameData* found = cell.findRow(name, rowClassId<Table53Data>(), typed);
        row.linkedTable53Rows.add(found, typed);
    }
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    textCell<Row>(kClip),
    textCell<Row>(kClipExport),
    boolCell<Row>(kFlag2),
    boolCell<Row>(kFlag3),
    boolCell<Row>(kFlag4),
    boolCell<Row>(kFlag5),
    intCell<Row>(kInt1),
    referenceColumn<&Row::character>(kCharacter, 16).unchecked(),
    referenceColumn<&Row::item>(kItem, 29).unchecked(),
    customColumn<&Row::linkedTable53Rows>(kTable53Rows, CsvColumnType::Text, &readTable53Rows, 53).unchecked(),
    referenceColumn<&Row::sound>(kSound, 4).unchecked(),
    keywordColumn<&Row::keyword1Code>(kKeyword1, kKeyword1List).unchecked(),
    keywordColumn<&Row::keyword2Code>(kKeyword2, kKeyword2List).unchecked(),
    keywordColumn<&Row::keyword3Code>(kKeyword3, kKeyword3List).unchecked(),
    intCell<Row>(kEventId).unchecked(),
    intCell<Row>(kKindFlag).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

// Each column must be paired with the slot prepare filled for it. A row whose keyword3Code was 2
// (Large) still has 2 after a reload with an empty cell.
void Table52Data::readDerived() {
    keepUnmatchedKeyword(kKeyword1, kKeyword1List, keyword1Code, keptCodes_[0]);
    keepUnmatchedKeyword(kKeyword2, kKeyword2List, keyword2Code, keptCodes_[1]);
    keepUnmatchedKeyword(kKeyword3, kKeyword3List, keyword3Code, keptCodes_[2]);
}

int32_t Table52Data::getKeyword3Code(const GameData* row) {
    if (row == nullptr || row->getTableId() != 52 || row->getTable()->getRowClassId() != rowClassId<Table52Data>()) {
        // Lies outside the codes of the list, which run from -1 to 4, so it cannot be mistaken for
        // None.
        return -100;
    }
    return static_cast<const Table52Data*>(row)->keyword3Code;
}

Table52Data* findInTable52(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table52Data>(name, 52, requester);
}

} // namespace ql
