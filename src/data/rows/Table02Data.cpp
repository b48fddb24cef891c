/*
 * Binds the columns of table 2 to row members and answers two searches by amount over the rows of
 * category 1. Both searches go through one helper that collects the matching rows anew at each
 * call, so a result follows the table as it stands then. They return pointers to the table's own
 * rows, not copies.
 */
#include "data/rows/Table02Data.h"

#include <vector>

#include <cstdlib>

#include "data/DataTables.h"

namespace ql {

using namespace table02_texts;

using Row = Table02Data;

namespace {

// Turns the cell around on its way into flag1Inverted: a cell of true stores false, a cell of
// false stores true.
bool notCell(const CellReader& cell) {
    return !cell.asBool();
}

} // namespace

// The entries stand in the order of the Column enum. The four columns with resetTo(1) belong to
// the members whose initialisers are true, so a reset row agrees with a new one.
const ColumnDef<Row> Row::kColumnDefs[] = {
    convertedColumn<&Row::flag1Inverted, &notCell>(kFlag1, CsvColumnType::Bool).unchecked().resetTo(1),
    valueColumn<&Row::flag2>(kFlag2).unchecked().resetTo(1),
    valueColumn<&Row::flag3>(kFlag3).unchecked().resetTo(1),
    valueColumn<&Row::flag4>(kFlag4).unchecked().resetTo(1),
    valueColumn<&Row::amount>(kAmount).unchecked(),
    valueColumn<&Row::purchaseValue>(kPurchaseValue).unchecked(),
    valueColumn<&Row::text1>(kText1).unchecked(),
    valueColumn<&Row::int1>(kInt1).unchecked(),
    valueColumn<&Row::int2>(kInt2).unchecked(),
    valueColumn<&Row::int3>(kInt3).unchecked(),
    valueColumn<&Row::int4>(kInt4).unchecked(),
    valueColumn<&Row::int5>(kInt5).unchecked(),
    valueColumn<&Row::int6>(kInt6).unchecked(),
    valueColumn<&Row::int7>(kInt7).unchecked(),
    valueColumn<&Row::category>(kCategory).unchecked(),
    valueColumn<&Row::flag5>(kFlag5).unchecked(),
    valueColumn<&Row::int8>(kInt8).unchecked(),
    valueColumn<&Row::iconFrame>(kIconFrame).unchecked(),
    valueColumn<&Row::text2>(kText2).unchecked(),
    valueColumn<&Row::int9>(kInt9).unchecked(),
    valueColumn<&Row::int10>(kInt10).unchecked(),
    valueColumn<&Row::optionalInt>(kOptionalInt).unchecked(), // kept when the file lacks the column
    valueColumn<&Row::text3>(kText3).unchecked(),
    valueColumn<&Row::flag6>(kFlag6).unchecked(),
    valueColumn<&Row::flag7>(kFlag7).unchecked(),
    valueColumn<&Row::purchasable>(kPurchasable).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

namespace {

// The rows of category 1 of table 2, in table order (none without the table).
std::vector<Table02Data*> table02Category1Rows() {
    std::vector<Table02Data*> rows;
    const DataTable* table = DataTables::getTable(2);
    // The class id is compared first because the static_cast below checks nothing itself.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table02Data>()) {
        return rows;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        auto* row = static_cast<Table02Data*>(table->rowAt(i));
        if (row != nullptr && row->category == 1) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

Table02Data* findTable02RowNearestAmount(int32_t n) {
    Table02Data* best = nullptr;
    int64_t bestDistance = 0;
    for (Table02Data* row : table02Category1Rows()) {
        // In 64 bits: the distance between two int32 values may not fit 32.
        const int64_t distance = std::llabs(static_cast<int64_t>(n) - row->amount);
        // The null test lets the first row in whatever its distance, so the starting 0 is not
        // compared. The strict < keeps the earlier row: with amounts 100 and 300 and n 200 both
        // distances are 100, and the row of 100 stays.
        if (best == nullptr || distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}

Table02Data* findTable02RowCoveringAmount(int32_t n) {
    Table02Data* covering = nullptr; // the smallest amount at or above n
    Table02Data* largest = nullptr;
    for (Table02Data* row : table02Category1Rows()) {
        // With amounts 50, 200, 120 and n 100, covering goes from 200 to 120; with n 500 it stays
        // null and the row of 200 is returned as the largest.
        if (row->amount >= n && (covering == nullptr || row->amount < covering->amount)) {
            covering = row;
        }
        if (largest == nullptr || row->amount > largest->amount) {
            largest = row;
        }
    }
    return covering != nullptr ? covering : largest;
}

} // namespace ql
