#pragma once

#include "core/Log.h"
#include "data/ColumnRow.h"
#include "data/rows/Table41DataTexts.h"

// The rows of table 41: texts read by the display objects and the application core, a clip, and the music
// row (table 12) that goes with them.

namespace ql {

class Table12Data;

class Table41Data : public ColumnRow<Table41Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table41_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    QL_TEXT_CELL(Text4)
    QL_TEXT_CELL(Text5)
    QL_INT_CELL(Int1)
    QL_TEXT_CELL(Text6)
    QL_TEXT_CELL(Text7)

    RowRef<Table12Data> music;

    static const ColumnDef<Table41Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table41Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table41Data>;
    // A file without the Music column is reported for every row too (empty text), after the file's report.
    void readDerived() {
        if (!hasColumn(Col::kMusic)) {
            reportError(String());
        }
    }
};

} // namespace ql
