#pragma once

#include <memory>

#include "data/ColumnRow.h"
#include "data/RewardEntry.h"
#include "data/rows/Table39DataTexts.h"

// The rows of table 39: a kind (int1), a level (int7), further numbers, and up to two rewards built once
// per resolution into `rewards` from the reward slots. The reward type says what the slot's row name
// names:
//   -1                 nothing: the slot is empty
//   3, 30, 22          a character (table 16): (type, 1, the character, 0)
//   4, 24              an item (table 29): (type, 1, the character of the item's table-44 partner, the
//                      item's row index)
//   19, 35             a row of table 52 / 68: (type, 1, none, its row index)
//   any other          no row: (type, the value cell, none, the extra cell)
// A name that its table lacks is reported naming this row; a character slot then keeps an entry without a
// row, while a slot that needs the row (an item, a table-52 or table-68 row) adds no entry. An item
// without a partner, or a partner without a character, gives an entry without a row.
//
// The rewards are built in finishReferences, once every row of every table has resolved its references:
// an item's partner (table 44) resolves its character after this table's rows would otherwise have read
// it.

namespace ql {

class Table39Data : public ColumnRow<Table39Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table39_texts::Column;

    // Reward types with a row name.
    static constexpr int32_t kRewardNone = -1;
    static constexpr int32_t kRewardCharacter = 3;
    static constexpr int32_t kRewardCharacter2 = 30;
    static constexpr int32_t kRewardCharacter3 = 22;
    static constexpr int32_t kRewardItem = 4;
    static constexpr int32_t kRewardItem2 = 24;
    static constexpr int32_t kRewardTable52Row = 19;
    static constexpr int32_t kRewardTable68Row = 35;

    void finishReferences() override;

    QL_INT_CELL(Int2)
    QL_INT_CELL(Int5)
    QL_INT_CELL(Int6)
    QL_INT_CELL(Int8)
    QL_INT_CELL(Int9)
    // The number and frame columns the reward views read (Int5 and Int8).
    int32_t getNumberColumn() const { return getInt5(); }
    int32_t getFrameColumn() const { return getInt8(); }

    // Appends at most one entry for the reward slot in the given columns (indices in the row's table).
    void parseReward(RewardEntryList& list, int typeColumn, int valueColumn, int extraColumn, int nameColumn);

    int32_t int1 = 0;
    int32_t int7 = 0;
    int32_t int3 = 0;
    int32_t int4 = 0;
    // Built anew on every resolution; null before the first, while references resolve, and after a reset.
    std::unique_ptr<RewardEntryList> rewards;

    static const ColumnDef<Table39Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table39Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table39Data>;
    void resetDerived() { rewards.reset(); }
};

// The largest int7 (level) among the rows of table 39 whose int1 (kind) is n; 0 when there is none (the
// result is never below 0).
int32_t maxTable39Int7(int32_t n);

} // namespace ql
