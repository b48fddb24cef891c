/*
 * Binds table 76's two text columns as cells, the placeholder one unchecked, and resolves
 * Table46Row into linkedTable46Row.
 */
#include "data/rows/Table76Data.h"

namespace ql {

using namespace table76_texts;

using Row = Table76Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    textCell<Row>(kTextKey),
    referenceColumn<&Row::linkedTable46Row>(kTable46Row, 46),
    textCell<Row>(kPlaceholderText).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
