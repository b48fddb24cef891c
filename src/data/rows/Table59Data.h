#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table59DataTexts.h"

// The rows of table 59: a flag read by the network side, and the row of table 15 that has the same name
// (a name that table 15 lacks is reported, naming this row).

namespace ql {

class Table15Data;

class Table59Data : public ColumnRow<Table59Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table59_texts::Column;

    QL_BOOL_CELL(Flag1)

    RowRef<Table15Data> linkedTable15Row;

    static const ColumnDef<Table59Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table59Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table59Data>;
    void resetDerived() { linkedTable15Row.clear(); }
    void readDerived() { resolveRowRef(linkedTable15Row, this, getName(), 15); }
};

} // namespace ql
