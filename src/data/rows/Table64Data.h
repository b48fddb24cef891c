#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table64DataTexts.h"

// The rows of table 64, read by the data-driven panels: an ordinal, texts and a number written in
// hexadecimal (hexValue).

namespace ql {

class Table64Data : public ColumnRow<Table64Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table64_texts::Column;

    QL_INT_CELL(Ordinal)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    QL_TEXT_CELL(Text4)
    QL_TEXT_CELL(Text5)

    int32_t hexValue = 0;

    static const ColumnDef<Table64Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table64Data, Col::kColumnCount> sColumns;
};

} // namespace ql
