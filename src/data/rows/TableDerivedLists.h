#pragma once

#include <cstdint>

#include "core/Array.h"

// Lists derived from the loaded rows of tables 47, 48 and 54. Both read the tables as they are now; with
// a table missing or not made of its row class they give nothing. Main thread, like every row.

namespace ql {

class Table47Data;

// The distinct table-47 rows (arena maps) listed by the enabled rows of table 54 (flag1Inverted), in the
// order they are first met (rows in row order, each row's list in order); null entries are skipped.
Array<Table47Data*> collectTable54Items();

// Appends to out the game mode id (getInt1) of every table-48 row that is offered (Flag2 not set, getString2 not
// empty) and has a sort key (Int2) above 0, in ascending order of the key; rows with equal keys keep
// their row order.
void appendSortedTable48Ids(Array<int32_t>& out);

} // namespace ql
