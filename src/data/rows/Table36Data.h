#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table36DataTexts.h"

// The rows of table 36: a few cells read by the popups and the downloads, and the character (table 16)
// the row names.

namespace ql {

class CharacterData;

class Table36Data : public ColumnRow<Table36Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table36_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_INT_CELL(Int1)
    QL_INT_CELL(Int2)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_BOOL_CELL(Flag2)

    RowRef<CharacterData> character;

    static const ColumnDef<Table36Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table36Data, Col::kColumnCount> sColumns;
};

} // namespace ql
