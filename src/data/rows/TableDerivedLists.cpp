/*
 * Computes two lists by walking whole tables afresh on each call, with nothing cached between
 * calls. Both functions get their table through typedTable and leave early when it gives null.
 */
#include "data/rows/TableDerivedLists.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RowFactory.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"

namespace ql {

namespace {

// The table when it is loaded with rows of class Row, else null.
template <class Row>
const DataTable* typedTable(int index) {
    const DataTable* table = DataTables::getTable(index);
    // The class id is compared here because the callers cast each row with static_cast, which
    // checks nothing itself.
    return table != nullptr && table->getRowClassId() == rowClassId<Row>() ? table : nullptr;
}

} // namespace

Array<Table47Data*> collectTable54Items() {
    Array<Table47Data*> items;
    const DataTable* table = typedTable<Table54Data>(54);
    if (table == nullptr) {
        return items;
    }
    // Used for membership only; the order of the result comes from items, since an unordered set
    // has none.
    std::unordered_set<const Table47Data*> seen;
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const auto* row = static_cast<const Table54Data*>(table->rowAt(i));
        if (row == nullptr || !row->flag1Inverted) {
            continue;
        }
        const RowRefList<Table47Data>& maps = row->linkedTable47Rows;
        for (int j = 0; j < maps.count(); ++j) {
            Table47Data* map = maps.at(j);
            // insert reports true just for a row not met before, so the lists {A, B} and {B, C}
            // give A, B, C.
            if (map != nullptr && seen.insert(map).second) {
                items.add(map);
            }
        }
    }
    return items;
}

void appendSortedTable48Ids(Array<int32_t>& out) {
    const DataTable* table = typedTable<Table48Data>(48);
    if (table == nullptr) {
        return;
    }
    std::vector<std::pair<int32_t, const Table48Data*>> listed; // (sort key, row)
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const auto* row = static_cast<const Table48Data*>(table->rowAt(i));
        if (row == nullptr || row->getFlag2() || row->getString2().isEmpty()) {
            continue;
        }
        const int32_t key = row->getInt2();
        // A key of 0 or below keeps the row out of the list altogether; it does not sort it first.
        if (key > 0) {
            listed.emplace_back(key, row);
        }
    }
    // Must be the stable sort to keep row order among equal keys: rows with (key, id) of (20, 7),
    // (10, 8), (20, 9) append 8, 7, 9. What out already held is neither sorted nor moved.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(out.count() + static_cast<int>(listed.size()));
    for (const auto& entry : listed) {
        out.add(entry.second->getInt1());
    }
}

} // namespace ql
