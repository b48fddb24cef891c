/*
 * Binds the columns of table 75 straight to the members int1, int2 and int3, without further
 * processing.
 */
#include "data/rows/Table75Data.h"

namespace ql {

using namespace table75_texts;

using Row = Table75Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    valueColumn<&Row::int1>(kInt1),
    valueColumn<&Row::int2>(kInt2),
    valueColumn<&Row::int3>(kInt3),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

} // namespace ql
