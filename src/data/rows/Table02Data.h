#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table02DataTexts.h"

// The rows of table 2: one purchasable offer per row, found by its product name (column 0). The purchase
// flow reads purchaseValue (added to a running sum compared with a limit) and amount; the reward views
// show the offer whose amount is nearest to a reward's count (findTable02RowNearestAmount), stopping its
// clip at iconFrame. Every column is read into a member; none is required.
//
// flagged, the class flag, is not read from the file: it is cleared when the row is reset and otherwise
// left to whoever sets it.

namespace ql {

class Table02Data : public ColumnRow<Table02Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table02_texts::Column;

    int32_t getAmount() const { return amount; }
    int32_t getPurchaseValue() const { return purchaseValue; }
    int getClassFlag() const override { return flagged ? 1 : 0; }
    void reset() override {
        ColumnRow::reset();
        flagged = false;
    }
    // A reload keeps optionalInt when the new file lacks its column.
    void prepare() override {
        keptOptionalInt_ = optionalInt;
        ColumnRow::prepare();
    }

    int32_t amount = 0;
    int32_t purchaseValue = 0;
    bool flag1Inverted = true; // not the Flag1 cell
    bool flag3 = true;
    bool flag2 = true;
    bool flag4 = true;
    String text1;
    int32_t iconFrame = 0;
    int32_t int1 = 0;
    bool flagged = false;
    int32_t int2 = 0;
    int32_t int3 = 0;
    int32_t int4 = 0;
    int32_t int5 = 0;
    int32_t int6 = 0;
    int32_t int7 = 0;
    int32_t category = 0;
    bool flag5 = false;
    int32_t int8 = 0;
    String text2;
    int32_t int9 = 0;
    int32_t int10 = 0;
    String text3;
    int32_t optionalInt = 0;
    bool flag6 = false;
    bool flag7 = false;
    // The row's product is sold in the platform store: the purchase logic asks the store for it at start.
    bool purchasable = false;

    static const ColumnDef<Table02Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table02Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table02Data>;
    void readDerived() {
        if (!hasColumn(Col::kOptionalInt)) {
            optionalInt = keptOptionalInt_;
        }
    }

    int32_t keptOptionalInt_ = 0;
};

// The offer of category 1 whose amount is nearest to n (the earlier row among equally near ones); null
// when table 2 has no row of category 1.
Table02Data* findTable02RowNearestAmount(int32_t n);
// The offer of category 1 with the smallest amount at or above n, else the one with the largest amount (the
// earlier row among equal amounts); null when table 2 has no row of category 1.
Table02Data* findTable02RowCoveringAmount(int32_t n);

} // namespace ql
