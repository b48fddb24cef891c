#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/RowAmount.h"
#include "data/rows/Table22DataTexts.h"

// The rows of table 22: texts and numbers read by the player model, the application core and the battle,
// a character found on demand, and a list of (table-5 row, amount) pairs parsed from one text cell. The
// look-ups of this table report nothing: a name that table 5 or table 16 lacks gives none.

namespace ql {

class CharacterData;

class Table22Data : public ColumnRow<Table22Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table22_texts::Column;

    QL_TEXT_CELL(Text1)
    QL_INT_CELL(Int1)
    QL_TEXT_CELL(Text2)
    QL_INT_CELL(Int2)
    QL_TEXT_CELL(Text3)
    QL_INT_CELL(Int3)
    QL_INT_CELL(Int4)
    // The character named by the Character cell, looked up now without a report.
    RowRef<CharacterData> findCharacter() const;

    // One entry per name-amount pair of the cell, in order (index -1; a trailing name without an amount
    // is ignored; an unknown name keeps an entry without a row).
    Array<RowAmount> amountsOfTable05Rows;

    static const ColumnDef<Table22Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table22Data, Col::kColumnCount> sColumns;
};

} // namespace ql
