#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table28DataTexts.h"

// The rows of data table 28: entries that name a character (table 16) and carry an Order number by which
// lists of them, and lists of objects holding them, are sorted (reward entries of type 25 name them).
//
// Main thread only, like every row.

namespace ql {

class CharacterData;

class Table28Data : public GameData {
public:
    explicit Table28Data(DataTable* table) : GameData(table) {}

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // The character: get() is null when not found (reported naming this row), or while table 16 holds
    // plain rows (then row() still gives the row).
    const RowRef<CharacterData>& getCharacter() const { return character; }
    int32_t getOrder() const { return sColumns.cellInt(*this, table28_texts::kOrder); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table28_texts::kInt1); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table28_texts::kInt2); }
    int32_t getInt3() const { return sColumns.cellInt(*this, table28_texts::kInt3); }
    bool getFlag1() const { return sColumns.cellBool(*this, table28_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table28_texts::kFlag2); }
    // What the row asks of the home before it is offered; 0: nothing (Table28DataTexts.h).
    int32_t getMinTrack() const { return sColumns.cellInt(*this, table28_texts::kMinTrack); }
    int32_t getMinLevel() const { return sColumns.cellInt(*this, table28_texts::kMinLevel); }
    int32_t getEventKind() const { return sColumns.cellInt(*this, table28_texts::kEventKind); }
    int32_t getFeatureKind() const { return sColumns.cellInt(*this, table28_texts::kFeatureKind); }
    // The row's own clip (a clip file and an export in it); empty texts without one.
    const String& getClip() const { return sColumns.cellText(*this, table28_texts::kClip); }
    const String& getClipExport() const { return sColumns.cellText(*this, table28_texts::kClipExport); }

    RowRef<CharacterData> character;

    static const ColumnDef<Table28Data> kColumnDefs[table28_texts::kColumnCount];
    static ColumnTable<Table28Data, table28_texts::kColumnCount> sColumns;
};

// DataTables::findInTable of table 28, typed (null when table 28 is not made of Table28Data rows).
Table28Data* findInTable28(const String& name, const GameData* requester);

// ---- orderings (unstable: equal keys end in any order; O(n log n)) ----

// Ascending by Order; null rows first.
void sortTable28RowsByOrder(Array<Table28Data*>& rows);

// Objects holding a table-28 row (rowOf(holder) gives it, or null): holders without a row first, then
// ascending by their row's Order.
template <class Holder, class RowOf>
void sortHoldersByOrder(Array<Holder>& holders, RowOf rowOf) {
    std::sort(holders.begin(), holders.end(), [&rowOf](const Holder& a, const Holder& b) {
        const Table28Data* ra = rowOf(a);
        const Table28Data* rb = rowOf(b);
        if (ra == nullptr || rb == nullptr) {
            return ra == nullptr && rb != nullptr;
        }
        return ra->getOrder() < rb->getOrder();
    });
}

// Objects holding a data row of any table (rowOf(holder) gives it, or null): holders without a row first,
// then ascending by the row's index.
template <class Holder, class RowOf>
void sortHoldersByRowIndex(Array<Holder>& holders, RowOf rowOf) {
    std::sort(holders.begin(), holders.end(), [&rowOf](const Holder& a, const Holder& b) {
        const GameData* ra = rowOf(a);
        const GameData* rb = rowOf(b);
        if (ra == nullptr || rb == nullptr) {
            return ra == nullptr && rb != nullptr;
        }
        return ra->getRowIndex() < rb->getRowIndex();
    });
}

} // namespace ql
