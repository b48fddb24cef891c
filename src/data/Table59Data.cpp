/*
 * Describes the single boolean column of a Table59Data row and builds its column table.
 */
#include "data/Table59Data.h"

namespace ql {

using namespace table59_texts;

using Row = Table59Data;

const ColumnSpec<Row> Row::kColumnSpecs[] = {
    boolCell<Row>(kFlag1),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnSpecs, kColumnNames);

} // namespace ql
