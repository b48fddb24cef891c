#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table76DataTexts.h"

// The rows of table 76: a localisation key (GameData::getTextKey, read by the display objects), a row of
// table 46 and the key of an input field's placeholder text.

namespace ql {

class Table46Data;

class Table76Data : public ColumnRow<Table76Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table76_texts::Column;

    // The localisation key of the text an input field shows while it is empty (empty: none).
    const String& getPlaceholderText() const { return sColumns.cellText(*this, Col::kPlaceholderText); }

    RowRef<Table46Data> linkedTable46Row;

    static const ColumnDef<Table76Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table76Data, Col::kColumnCount> sColumns;
};

} // namespace ql
