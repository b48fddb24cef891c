#pragma once

#include <vector>

#include "data/ColumnRow.h"
#include "data/rows/Table53DataTexts.h"

// The rows of table 53: two flags, the table-52 row they belong to (which lists them back) and the group
// of table-52 rows that a reward of the row grants (Table52Rows; empty: the row's own table-52 row).
// The rows are also the battle's emotes and pins: the character an emote belongs to (none: every
// character's), the panel slot it fills by default (0: the character's own emote; -1: none), whether it is
// that slot's default, and the clip it shows (GameData::getClipFileName / getClipExportName). Tables that
// lack the emote columns read them as no character, slot -1, not a default.

namespace ql {

class CharacterData;
class Table52Data;

class Table53Data : public ColumnRow<Table53Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table53_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)

    RowRef<Table52Data> linkedTable52Row;
    RowRefList<Table52Data> groupRows; // the Table52Rows column (empty elements skipped)
    RowRef<CharacterData> character;
    int32_t emoteSlot = -1;
    bool emoteDefault = false;

    // The table-52 rows a reward of this row grants, in order: the Table52Rows list when it names any,
    // else the row's own table-52 row (none without one). Null elements are left out.
    std::vector<const Table52Data*> group() const;

    static const ColumnDef<Table53Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table53Data, Col::kColumnCount> sColumns;
};

// The default emote of a panel slot value for a character: for value 1 the character's own emote (its row
// of slot 0), else a row of no character for that slot whose default flag is set (`defaultOnly` false: any
// row of no character for the slot). Null when there is none. Table order decides between several.
const Table53Data* defaultEmoteRow(int32_t value, const GameData* characterRow, bool defaultOnly);

// The row of that name, asked for by requester (a miss is reported naming it).
Table53Data* findInTable53(const String& name, const GameData* requester);

} // namespace ql
