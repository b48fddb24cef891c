#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table53DataTexts.h"

// The rows of table 53: two flags and the table-52 row they belong to (which lists them back).

namespace ql {

class Table52Data;

class Table53Data : public ColumnRow<Table53Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table53_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)

    RowRef<Table52Data> linkedTable52Row;

    static const ColumnDef<Table53Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table53Data, Col::kColumnCount> sColumns;
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table53Data* findInTable53(const String& name, const GameData* requester);

} // namespace ql
