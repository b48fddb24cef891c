#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table46DataTexts.h"

// The rows of table 46: a list of numbers written in hexadecimal (values; a cell that does not parse is
// reported and gives 0) and two numbers read by the 3D scene. Tables 43 and 76 refer to these rows.

namespace ql {

class Table46Data : public ColumnRow<Table46Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table46_texts::Column;

    QL_INT_CELL(Int1)
    QL_INT_CELL(Int2)

    Array<int32_t> values;

    static const ColumnDef<Table46Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table46Data, Col::kColumnCount> sColumns;
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table46Data* findInTable46(const String& name, const GameData* requester);

} // namespace ql
