#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table43DataTexts.h"

// The rows of table 43: a character (table 16) with a row of table 46 and a few numbers read by the home
// screen, the item cards and the popups.

namespace ql {

class CharacterData;
class Table46Data;

class Table43Data : public ColumnRow<Table43Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table43_texts::Column;

    QL_TEXT_CELL(Text1)
    QL_INT_CELL(Int1)
    QL_INT_CELL(Int2)
    QL_INT_CELL(Int3)

    RowRef<CharacterData> character;
    RowRef<Table46Data> linkedTable46Row;

    static const ColumnDef<Table43Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table43Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table43Data>;
    // After the character: a missing Character or Table46Row column is reported for every row too (empty
    // text), each before the look-up that reads it; then the table-46 row.
    void resetDerived() { linkedTable46Row.clear(); }
    void readDerived();
};

} // namespace ql
