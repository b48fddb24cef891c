#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table56DataTexts.h"

// The rows of table 56, one per level, read by the item cards and the reward views: texts and flags, the
// table-57 rows and the characters of the level (both lists keep a null for an empty or unknown name, so
// that positions match the file) and a row of table 53.

namespace ql {

class CharacterData;
class Table53Data;
class Table57Data;

class Table56Data : public ColumnRow<Table56Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table56_texts::Column;

    QL_INT_CELL(Int1)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    QL_TEXT_CELL(Text4)
    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)
    QL_TEXT_CELL(Text5)
    QL_BOOL_CELL(Flag3)
    QL_TEXT_CELL(Text6)

    RowRefList<Table57Data> linkedTable57Rows;
    RowRefList<CharacterData> characters;
    RowRef<Table53Data> linkedTable53Row;

    static const ColumnDef<Table56Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table56Data, Col::kColumnCount> sColumns;
};

} // namespace ql
