#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table14DataTexts.h"

// The rows of table 14: a text and two switches kept as members, and a number read by the reflection
// side. Rows are found by name among the enabled ones (findTable14RowByName).

namespace ql {

class Table14Data : public ColumnRow<Table14Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table14_texts::Column;

    QL_INT_CELL(Int1)

    String text1;
    bool enabled = false;
    bool flag2 = false;

    static const ColumnDef<Table14Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table14Data, Col::kColumnCount> sColumns;
};

// The first enabled row of table 14 whose name equals the text byte for byte; null when there is none.
Table14Data* findTable14RowByName(const String& name);

} // namespace ql
