#pragma once

#include "data/rows/CellRowsGroup2Texts.h"
#include "data/ColumnRow.h"

// Rows that keep nothing of their own, second group: tables 57, 60, 61, 63, 67 and 72. Each class is its
// column list (CellRowsGroup2Texts.h) with one accessor per column, reading the cell on the row's first
// line at the moment of use; a column the file lacks was reported when the file was loaded and reads the
// type's default. Table 74, which also looks rows up, is in Table74Data.h.

namespace ql {

// Listed by the items (table 29) and by table 56.
class Table57Data : public ColumnRow<Table57Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table57_texts::Column;
    QL_TABLE57_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table57Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table57Data, Col::kColumnCount> sColumns;
};

// Referenced by the characters; read by the battle and its presentation.
class Table60Data : public ColumnRow<Table60Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table60_texts::Column;
    QL_TABLE60_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table60Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table60Data, Col::kColumnCount> sColumns;
};

class Table61Data : public ColumnRow<Table61Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table61_texts::Column;
    QL_TABLE61_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table61Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table61Data, Col::kColumnCount> sColumns;
};

class Table63Data : public ColumnRow<Table63Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table63_texts::Column;
    QL_TABLE63_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table63Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table63Data, Col::kColumnCount> sColumns;
};

class Table67Data : public ColumnRow<Table67Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table67_texts::Column;
    QL_TABLE67_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table67Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table67Data, Col::kColumnCount> sColumns;
};

class Table72Data : public ColumnRow<Table72Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table72_texts::Column;
    QL_TABLE72_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table72Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table72Data, Col::kColumnCount> sColumns;
};

// Rows by name, asked for by requester (a miss is reported naming it).
Table57Data* findInTable57(const String& name, const GameData* requester);
Table60Data* findInTable60(const String& name, const GameData* requester);

} // namespace ql
