#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table58DataTexts.h"

// The rows of table 58: an ordinal by which rows are found (findTable58RowByKey), texts read by the item
// cards and panels, and a number written in hexadecimal (hexValue).

namespace ql {

class Table58Data : public ColumnRow<Table58Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table58_texts::Column;

    QL_INT_CELL(Ordinal)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)

    int32_t hexValue = 0;

    static const ColumnDef<Table58Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table58Data, Col::kColumnCount> sColumns;
};

// The first row of table 58 whose Ordinal equals n; null when there is none.
Table58Data* findTable58RowByKey(int32_t n);

} // namespace ql
