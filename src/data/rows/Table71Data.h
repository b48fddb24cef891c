#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table71DataTexts.h"

// The rows of table 71: numbers and a text read by the player model, the panels and the renderer, and a
// number written in hexadecimal (hexValue). Table 62 refers to these rows.

namespace ql {

class Table71Data : public ColumnRow<Table71Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table71_texts::Column;

    QL_INT_CELL(Int1)
    QL_BOOL_CELL(Flag1)
    QL_INT_CELL(Int2)
    QL_INT_CELL(Int3)
    QL_TEXT_CELL(Text1)

    int32_t hexValue = 0;

    static const ColumnDef<Table71Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table71Data, Col::kColumnCount> sColumns;
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table71Data* findInTable71(const String& name, const GameData* requester);

} // namespace ql
