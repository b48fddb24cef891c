#include "data/rows/Table43Data.h"

namespace ql {

using namespace table43_texts;

using Row = Table43Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    textCell<Row>(kText1),
    referenceColumn<&Row::character>(kCharacter, 16),
    intCell<Row>(kInt1),
    intCell<Row>(kInt2),
    referenceColumn<&Row::linkedTable46Row>(kTable46Row, 46),
    intCell<Row>(kInt3),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
