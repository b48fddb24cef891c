#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "files/AlternativeExtensions.h" // existsWithAlternativeExtension, which the HUD's callers use too

// Small data-row helpers of the HUD's screens and popups: references that keep a row's index (GlobalId
// modulo 1,000,000), a pair of pointers, diagnostic texts of a row pair and of an id list, the mode
// label of a character entry, and a test for a file stored under other extensions.

namespace ql {

class GameData;
class Table29Data;
class TextField;

// An int that stores a row's index.
struct RowIndexRef {
    int32_t value = -1;
    void set(int32_t v) { value = v; }
    int32_t get() const { return value; }
    // The row's index, or -1 for null; returned.
    int32_t setFromRow(const GameData* row);
};

// A reference by kind: the index is taken only by the kinds each setter is for.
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
// The mode label of a character's entry: the skin label for an entry of parameter 5, else the plain one,
// upper-cased and fitted into the field. Null field: nothing.
void setModeLabel(const GameData* entry, TextField* field);
// The localized, upper-cased label setModeLabel shows.
String modeLabelText(const GameData* entry);
// The label an item row gives one of its listed rows (Table29Data::labelOfListedRow); empty for a null
// owner or a row the owner does not list.
String rowColumnAtItem(const Table29Data* owner, const GameData* item);
// The row an item row lists under a label (Table29Data::findListedRowByLabel); null for a null owner.
const GameData* listedRowWithLabel(const Table29Data* owner, const String& label);

} // namespace ql
