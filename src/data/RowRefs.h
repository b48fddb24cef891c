#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/String.h"

// Small data-row helpers shared by the home, the HUD and the data checker: references that keep a row's
// index (GlobalId modulo 1,000,000), a pair of pointers, diagnostic texts of a row pair and of an id list,
// and the labels under which an item row lists its table-57 rows.

namespace ql {

class GameData;
class Table29Data;

// An int that stores a row's index.
struct RowIndexRef {
    int32_t value = -1;
    void set(int32_t v) { value = v; }
    int32_t get() const { return value; }
    // The row's index, or -1 for null; returned.
    int32_t setFromRow(const GameData* row);
};

// A reference by kind (a reward entry's type, the row it names and that row's index): the index is taken
// only by the kinds each setter is for.
struct TypedRowRef {
    int32_t kind = 0;
    const void* second = nullptr;
    int32_t index = -1;
    // Kinds 4 and 26: the index; kind 24: the index and, as the second value, the row the row links to.
    void setForKind4(const GameData* row, const void* linked = nullptr);
    void setForKind25(const GameData* row);
    void setForKind43(const GameData* row);
};

template <typename A, typename B>
struct PointerPair {
    A* first = nullptr;
    B* second = nullptr;
};
template <typename A, typename B>
PointerPair<A, B> makePair(A* first, B* second) {
    return {first, second};
}

// "{row: KEY, item: TEXT}" with "-" for what is missing.
String describeRowPair(const GameData* row, const String* item);
// "{ids: 3 5 8}" of the first ints of the entries.
String describeIdList(const std::vector<std::pair<int32_t, int32_t>>& list);
// The label an item row gives one of its listed rows (Table29Data::labelOfListedRow); empty for a null
// owner or a row the owner does not list.
String rowColumnAtItem(const Table29Data* owner, const GameData* item);
// The row an item row lists under a label (Table29Data::findListedRowByLabel); null for a null owner.
const GameData* listedRowWithLabel(const Table29Data* owner, const String& label);

} // namespace ql
