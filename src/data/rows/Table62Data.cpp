/*
 * Binds the columns of table 62 to its row members and turns the Keyword cell into one of two
 * switches.
 */
#include "data/rows/Table62Data.h"

namespace ql {

using namespace table62_texts;

using Row = Table62Data;

// Characters lacks keepEmpty, so unknown names are dropped and an index in the list need not match
// the line in the cell.
const ColumnDef<Row> Row::kColumnDefs[] = {
    referenceColumn<&Row::linkedTable71Row>(kTable71Row, 71),
    referenceColumn<&Row::characters>(kCharacters, 16),
    intCell<Row>(kOrdinal),
    intCell<Row>(kInt1),
    textCell<Row>(kKeyword),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    textCell<Row>(kText4),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table62Data::resetDerived() {
    isKeywordA = false;
    isKeywordB = false;
}

void Table62Data::readDerived() {
    // Only set here: a reload whose word changed keeps the flag the earlier word set.
    int32_t code = 0;
    // A word outside the list leaves both switches untouched; "Primary" gives code 1 and sets
    // isKeywordA.
    if (!kKeywordList.find(cellText(kKeyword), code)) {
        return;
    }
    if (code == kKeywordA) {
        isKeywordA = true;
    } else if (code == kKeywordB) {
        isKeywordB = true;
    }
}

} // namespace ql
