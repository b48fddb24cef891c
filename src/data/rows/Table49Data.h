#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table49DataTexts.h"

// The rows of table 49, read by the arena tile-map view and the panels: a flag, an id (rows are found by
// it, findTable49RowById), nineteen texts, three text lists and references to two rows of table 51 and an
// item (table 29).
//
// The text lists have one entry per line of the row (CsvRow::getLineCount), empty lines included; an
// empty Texts3 value takes the Texts2 value of its line.

namespace ql {

class Table29Data;
class Table51Data;

class Table49Data : public ColumnRow<Table49Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table49_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_TEXT_CELL(Text1)
    QL_INT_CELL(Id)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    QL_TEXT_CELL(Text4)
    QL_TEXT_CELL(Text5)
    QL_TEXT_CELL(Text6)
    QL_TEXT_CELL(Text7)
    QL_TEXT_CELL(Text8)
    QL_TEXT_CELL(Text9)
    QL_TEXT_CELL(Text10)
    QL_TEXT_CELL(Text11)
    QL_TEXT_CELL(Text12)
    QL_TEXT_CELL(Text13)
    QL_TEXT_CELL(Text14)
    QL_TEXT_CELL(Text15)
    QL_TEXT_CELL(Text16)
    QL_TEXT_CELL(Text17)
    QL_TEXT_CELL(Text18)
    QL_TEXT_CELL(Text19)

    RowRef<Table51Data> linkedTable51Row1;
    RowRef<Table51Data> linkedTable51Row2;
    RowRef<Table29Data> item;
    Array<String> texts1;
    Array<String> texts2;
    Array<String> texts3;

    static const ColumnDef<Table49Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table49Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table49Data>;
    void resetDerived();
    void readDerived();
};

// The first row of table 49 whose Id is id; null when there is none.
Table49Data* findTable49RowById(int32_t id);

} // namespace ql
