#pragma once

#include <vector>

#include "data/ColumnRow.h"
#include "data/rows/Table53DataTexts.h"

// The rows of table 53: two flags, the table-52 row they belong to (which lists them back) and the group
// of table-52 rows that a reward of the row grants (Table52Rows; empty: the row's own table-52 row).

namespace ql {

class Table52Data;

class Table53Data : public ColumnRow<Table53Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table53_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)

    RowRef<Table52Data> linkedTable52Row;
    RowRefList<Table52Data> groupRows; // the Table52Rows column (empty elements skipped)

    // The table-52 rows a reward of this row grants, in order: the Table52Rows list when it names any,
    // else the row's own table-52 row (none without one). Null elements are left out.
    std::vector<const Table52Data*> group() const;

    static const ColumnDef<Table53Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table53Data, Col::kColumnCount> sColumns;
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table53Data* findInTable53(const String& name, const GameData* requester);

} // namespace ql
