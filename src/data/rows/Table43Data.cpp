/*
 * Ties the columns of table 43 to its row and fills two references, Character through its column
 * definition and Table46Row in readDerived.
 */
#include "data/rows/Table43Data.h"

#include "core/Log.h"
#include "data/rows/EntryRowClasses.h"

namespace ql {

using namespace table43_texts;

using Row = Table43Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    textCell<Row>(kText1),
    referenceColumn<&Row::character>(kCharacter, 16),
    intCell<Row>(kInt1),
    intCell<Row>(kInt2),
    textCell<Row>(kTable46Row), // resolved by readDerived
    intCell<Row>(kInt3),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table43Data::readDerived() {
    if (!hasColumn(kCharacter)) {
        reportError(String());
    }
    if (!hasColumn(kTable46Row)) {
        reportError(String());
    }
    // The text definition of this column links nothing by itself; linkedTable46Row gets its row
    // here.
    entry_rows::resolve(linkedTable46Row, *this, cellText(kTable46Row), 46, true);
}

} // namespace ql
