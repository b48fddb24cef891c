/*
 * Reads a kind code from a row of either table 29 or table 52, casting only after the row's table
 * and registered class have been checked.
 */
#include "data/rows/ItemChoiceRows.h"

#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RowFactory.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table52Data.h"

namespace ql {

namespace {

template <typename Row>
const Row* rowOfClass(const GameData* row, int32_t table) {
    // The null test comes first because the later ones dereference; the class id test is what
    // makes the unchecked static_cast below valid.
    if (row == nullptr || row->getTableId() != table || row->getTable() == nullptr ||
        row->getTable()->getRowClassId() != rowClassId<Row>()) {
        return nullptr;
    }
    return static_cast<const Row*>(row);
}

} // namespace

int32_t getRowKindByVariant(const GameData* row) {
    if (const auto* item = rowOfClass<Table29Data>(row, 29)) {
        return item->getInt7();
    }
    if (const auto* choice = rowOfClass<Table52Data>(row, 52)) {
        return choice->keyword2Code;
    }
    return -1;
}

} // namespace ql
