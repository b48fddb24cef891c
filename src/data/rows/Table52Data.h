#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table52DataTexts.h"

// The rows of table 52: a clip tied to a character (table 16) and an item (table 29), with a sound
// (table 4), the table-53 rows that point back at the row, five flags read by the player model and three
// keyword codes (keyword2Code is the row's category). Reward entries of type 19 name these rows by row
// index.
//
// An empty reference cell gives none without a report; an unknown name is reported naming this row. In
// linkedTable53Rows an empty element is skipped and an unknown name keeps a null in its place. A keyword
// outside its list is reported and leaves the code as it was (0 after a reset), as does an empty cell.

namespace ql {

class CharacterData;
class Table04Data;
class Table29Data;
class Table53Data;

class Table52Data : public ColumnRow<Table52Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table52_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)
    QL_BOOL_CELL(Flag3)
    QL_BOOL_CELL(Flag4)
    QL_BOOL_CELL(Flag5)
    QL_INT_CELL(Int1)
    QL_INT_CELL(EventId)
    // 1 on a generic row (one that stands for every character of its category).
    QL_INT_CELL(KindFlag)
    const String& getClipFile() const { return cellText(Col::kClip); }
    QL_TEXT_CELL(ClipExport)

    // keyword3Code of a row of table 52; -100 for null or a row of another table.
    static int32_t getKeyword3Code(const GameData* row);

    RowRef<CharacterData> character;
    RowRef<Table29Data> item;
    RowRefList<Table53Data> linkedTable53Rows;
    RowRef<Table04Data> sound;
    int32_t keyword1Code = 0;
    int32_t keyword2Code = 0;
    int32_t keyword3Code = 0;

    // A reload keeps each keyword code whose cell matches no word (or is empty).
    void prepare() override {
        keptCodes_[0] = keyword1Code;
        keptCodes_[1] = keyword2Code;
        keptCodes_[2] = keyword3Code;
        ColumnRow::prepare();
    }

    static const ColumnDef<Table52Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table52Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table52Data>;
    void readDerived();

    int32_t keptCodes_[3] = {0, 0, 0};
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table52Data* findInTable52(const String& name, const GameData* requester);

} // namespace ql
