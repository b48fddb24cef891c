#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table70DataTexts.h"

// The rows of table 70, read by the item cards: two flags, texts and one code per Codes value (0 for a
// word outside the list). A row whose codes lack either word is reported, once for each missing word.

namespace ql {

class Table70Data : public ColumnRow<Table70Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table70_texts::Column;

    bool isFlag1() const { return cellBool(Col::kFlag1); }
    QL_BOOL_CELL(Flag2)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)

    Array<int32_t> codes;

    static const ColumnDef<Table70Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table70Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table70Data>;
    void readDerived();
};

} // namespace ql
