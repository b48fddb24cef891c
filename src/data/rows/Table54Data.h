#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table54DataTexts.h"

// The rows of table 54: parallel lists of table-48 rows, table-47 rows (arena maps) and tile-layout
// names, one entry per line, and a switch (flag1Inverted, the negated Flag1 cell; true means enabled).
//
// Table48Rows sets the length n of both reference lists; each keeps a null for a name that is empty or
// unknown (unknown ones are reported), so that positions match. A row without table-48 names, and lists of
// other lengths than n in Table47Rows or Texts1, are reported; the lists are built all the same.

namespace ql {

class Table47Data;
class Table48Data;

class Table54Data : public ColumnRow<Table54Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table54_texts::Column;

    // The tile-layout name at element i (an index outside the row's lines is reported).
    const String& getText1At(int i) const { return cellTextAt(Col::kTexts1, i); }

    RowRefList<Table47Data> linkedTable47Rows;
    RowRefList<Table48Data> linkedTable48Rows;
    bool flag1Inverted = false;

    static const ColumnDef<Table54Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table54Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table54Data>;
    void resetDerived();
    void readDerived();
};

// Whether an enabled row of table 54 (flag1Inverted) lists a table-48 row whose Index is id.
bool hasEnabledTable54RowWithMode(int32_t id);
// DataTables::findInTable of table 54, typed (null when table 54 is not made of Table54Data rows).
Table54Data* findInTable54(const String& name, const GameData* requester);

} // namespace ql
