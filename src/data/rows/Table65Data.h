#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table65DataTexts.h"

// The rows of table 65: up to three items (table 29) with a number and a text, shown by the reward views.

namespace ql {

class Table29Data;

class Table65Data : public ColumnRow<Table65Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table65_texts::Column;

    QL_INT_CELL(Int1)
    QL_TEXT_CELL(Text1)

    RowRef<Table29Data> item1;
    RowRef<Table29Data> item2;
    RowRef<Table29Data> item3;

    static const ColumnDef<Table65Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table65Data, Col::kColumnCount> sColumns;
};

} // namespace ql
