#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table76DataTexts.h"

// The rows of table 76: a localisation key (GameData::getTextKey, read by the display objects) and a row
// of table 46.

namespace ql {

class Table46Data;

class Table76Data : public ColumnRow<Table76Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table76_texts::Column;

    RowRef<Table46Data> linkedTable46Row;

    static const ColumnDef<Table76Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table76Data, Col::kColumnCount> sColumns;
};

} // namespace ql
