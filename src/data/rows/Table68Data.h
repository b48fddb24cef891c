#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table68DataTexts.h"

// The rows of table 68: a clip for the display objects, numbers and a text for the battle presentation,
// a character (table 16), an item (table 29) and a keyword code. Reward entries of type 35 name these rows
// by row index. An empty reference cell gives none without a report; an unknown keyword is reported and
// leaves the code as it was (-1 after a reset).

namespace ql {

class CharacterData;
class Table29Data;

class Table68Data : public ColumnRow<Table68Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table68_texts::Column;

    QL_BOOL_CELL(Flag1)
    const String& getClipFile() const { return cellText(Col::kClip); }
    QL_TEXT_CELL(ClipExport)
    QL_TEXT_CELL(Text1)
    QL_INT_CELL(Int1)
    QL_INT_CELL(Int2)
    QL_INT_CELL(Int3)
    QL_INT_CELL(ColourRed)
    QL_INT_CELL(ColourGreen)
    QL_INT_CELL(ColourBlue)
    const RowRef<CharacterData>& getCharacter() const { return character; }

    RowRef<CharacterData> character;
    RowRef<Table29Data> item;
    int32_t keyword1Code = -1;

    // A reload keeps the keyword code when its cell matches no word (or is empty).
    void prepare() override {
        keptCode_ = keyword1Code;
        ColumnRow::prepare();
    }

    static const ColumnDef<Table68Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table68Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table68Data>;
    void readDerived() { keepUnmatchedKeyword(Col::kKeyword1, table68_texts::kKeyword1List, keyword1Code, keptCode_); }

    int32_t keptCode_ = -1;
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table68Data* findInTable68(const String& name, const GameData* requester);

} // namespace ql
