#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table25DataTexts.h"

// The rows of table 25, the group roles: two numbers and six switches kept as members. The group data
// carries the row of the player's role in the own group; its second, third and fourth switches say
// whether the role may manage the group, edit it and share its link (mayManage, mayEdit, mayShare). Every column is required: each row
// reports each column its file lacks (a debug line naming the column and the file, and an error), and the
// member reads 0 or false.

namespace ql {

class Table25Data : public ColumnRow<Table25Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table25_texts::Column;

    int32_t int1 = 0;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;
    int32_t int2 = 0;

    bool mayManage() const { return flag2; }
    bool mayEdit() const { return flag3; }
    bool mayShare() const { return flag4; }
    // The fifth and sixth switches: the role may write in the group chat, and may use the group action.
    bool mayChat() const { return flag5; }
    bool mayAct() const { return flag6; }

    static const ColumnDef<Table25Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table25Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table25Data>;
    void readDerived();
};

} // namespace ql
