/*
 * Binds the cells of each table-22 row to column definitions, parses the amounts cell into pairs
 * through a custom reader, and looks the character up in table 16 on each call instead of storing
 * it.
 */
#include "data/rows/Table22Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table22_texts;

using Row = Table22Data;

namespace {

// "gold;100;gems" splits into three parts, so 3 / 2 gives one pair. Replacing the whole array
// makes a repeated read start afresh.
void readAmounts(Table22Data& row, const CellReader& cell) {
    const StringArray parts = splitString(cell.asText(), String(kAmountSeparator), false);
    const int pairs = parts.count() / 2; // a trailing name without an amount is ignored
    row.amountsOfTable05Rows.resize(pairs);
    for (int j = 0; j < pairs; ++j) {
        GameData* found = DataTables::findInTable(parts[2 * j], 5, nullptr);
        row.amountsOfTable05Rows[j] = RowAmount(found, parts[2 * j + 1].toInt());
    }
}

} // namespace

const ColumnDef<Row> Row::kColumnDefs[] = {
    textCell<Row>(kText1),
    intCell<Row>(kInt1),
    textCell<Row>(kText2),
    textCell<Row>(kCharacter),
    intCell<Row>(kInt2),
    textCell<Row>(kText3),
    customColumn<&Row::amountsOfTable05Rows>(kTable05Amounts, CsvColumnType::Text, &readAmounts),
    intCell<Row>(kInt3),
    intCell<Row>(kInt4),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

RowRef<CharacterData> Table22Data::findCharacter() const {
    return lookUpRowRef<CharacterData>(nullptr, cellText(kCharacter), 16);
}

} // namespace ql
