#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table75DataTexts.h"

// The rows of table 75: three numbers kept as members.

namespace ql {

class Table75Data : public ColumnRow<Table75Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table75_texts::Column;

    int32_t int1 = 0;
    int32_t int2 = 0;
    int32_t int3 = 0;

    static const ColumnDef<Table75Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table75Data, Col::kColumnCount> sColumns;
};

} // namespace ql
