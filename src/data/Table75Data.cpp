/*
 * Ties three columns of a Table75Data row to its members int1, int2 and int3.
 */
#include "data/Table75Data.h"

namespace ql {

using namespace table75_texts;

using Row = Table75Data;

const ColumnSpec<Row> Row::kColumnSpecs[] = {
    valueColumn<&Row::int1>(kInt1),
    valueColumn<&Row::int2>(kInt2),
    valueColumn<&Row::int3>(kInt3),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnSpecs, kColumnNames);

} // namespace ql
