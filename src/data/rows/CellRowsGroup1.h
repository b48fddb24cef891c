#pragma once

#include "data/rows/CellRowsGroup1Texts.h"
#include "data/ColumnRow.h"

// Rows that keep nothing of their own, first group: tables 8, 11, 26, 30 and 40. Each class is its column
// list (CellRowsGroup1Texts.h) with one accessor per column, reading the cell on the row's first line at
// the moment of use; a column the file lacks was reported when the file was loaded and reads the type's
// default. Tables 13, 19 and 55 (the tile layouts, read line by line by the arena view) keep plain
// GameData rows.

namespace ql {

class Table08Data : public ColumnRow<Table08Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table08_texts::Column;
    QL_TABLE08_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table08Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table08Data, Col::kColumnCount> sColumns;
};

class Table11Data : public ColumnRow<Table11Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table11_texts::Column;
    QL_TABLE11_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table11Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table11Data, Col::kColumnCount> sColumns;
};

// Read by the display objects and widgets (35 cells).
class Table26Data : public ColumnRow<Table26Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table26_texts::Column;
    QL_TABLE26_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table26Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table26Data, Col::kColumnCount> sColumns;
};

// Read by model import.
class Table30Data : public ColumnRow<Table30Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table30_texts::Column;
    QL_TABLE30_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    static const ColumnDef<Table30Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table30Data, Col::kColumnCount> sColumns;
};

class Table40Data : public ColumnRow<Table40Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table40_texts::Column;
    QL_TABLE40_COLUMNS(QL_TYPED_COLUMN_ACCESSOR)
    // Whether Flag1 is not true (an empty cell counts as not true).
    bool isFlag1Clear() const { return !getFlag1(); }
    bool isKind3Or8() const {
        const int32_t kind = getKind();
        return kind == 3 || kind == 8;
    }
    static const ColumnDef<Table40Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table40Data, Col::kColumnCount> sColumns;
};

// Rows by name, asked for by requester (a miss is reported naming it).
Table11Data* findInTable11(const String& name, const GameData* requester);
Table30Data* findInTable30(const String& name, const GameData* requester);

} // namespace ql
