/*
 * Binds the columns of table 68 to its row members and finds its rows by name.
 */
#include "data/rows/Table68Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table68_texts;

using Row = Table68Data;

// The keyword resets to -1, the code of "Unset", because 0 already stands for "Front". The colour
// columns are unchecked, so a table without them reads 0 for each and reports nothing.
const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    textCell<Row>(kClip),
    textCell<Row>(kClipExport),
    textCell<Row>(kText1),
    intCell<Row>(kInt1),
    intCell<Row>(kInt2),
    intCell<Row>(kInt3),
    referenceColumn<&Row::character>(kCharacter, 16).unchecked(),
    referenceColumn<&Row::item>(kItem, 29).unchecked(),
    keywordColumn<&Row::keyword1Code>(kKeyword1, kKeyword1List).unchecked().resetTo(-1),
    intCell<Row>(kColourRed).unchecked(),
    intCell<Row>(kColourGreen).unchecked(),
    intCell<Row>(kColourBlue).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

Table68Data* findInTable68(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table68Data>(name, 68, requester);
}

} // namespace ql
