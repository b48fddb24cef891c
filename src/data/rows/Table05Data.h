#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table05DataTexts.h"

// The rows of data table 5: the things the player holds amounts of. The player state counts them and
// compares a count with a row's Required value; other rows list them with amounts (RowAmount). The row
// keeps no members: every accessor reads its cell on the row's first line (0, false or the empty text
// when the cell is empty or the file lacks the column, which loadColumns reports once per file).
//
// Main thread only, like every row.

namespace ql {

class Table05Data : public GameData {
public:
    explicit Table05Data(DataTable* table) : GameData(table) {}

    void createReferences() override;

    const String& getText1() const { return sColumns.cellText(*this, table05_texts::kText1); }
    bool getFlag1() const { return sColumns.cellBool(*this, table05_texts::kFlag1); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table05_texts::kInt1); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table05_texts::kInt2); }
    int32_t getInt3() const { return sColumns.cellInt(*this, table05_texts::kInt3); }
    const String& getText2() const { return sColumns.cellText(*this, table05_texts::kText2); }
    const String& getText3() const { return sColumns.cellText(*this, table05_texts::kText3); }
    // The amount a player needs of this row (PlayerState::hasEnoughFor).
    int32_t getRequired() const { return sColumns.cellInt(*this, table05_texts::kRequired); }
    bool getFlag2() const { return sColumns.cellBool(*this, table05_texts::kFlag2); }
    // The most of this row a player may hold (0 or less: no limit). With SoftCap the limit only stops an
    // increase that starts at or above it; without, an increase is cut at it (PlayerState::addToList).
    int32_t getMaximum() const { return sColumns.cellInt(*this, table05_texts::kMaximum); }
    bool isSoftCap() const { return sColumns.cellBool(*this, table05_texts::kSoftCap); }

    static const ColumnDef<Table05Data> kColumnDefs[table05_texts::kColumnCount];
    static ColumnTable<Table05Data, table05_texts::kColumnCount> sColumns;
};

// DataTables::findInTable of table 5, typed (null when table 5 is not made of Table05Data rows).
Table05Data* findInTable5(const String& name, const GameData* requester);

// The two table-5 rows that every resolution caches by name: cached rows 1 and 65 (DataTables.h); null
// before the first resolution, when the name was not found, or when table 5 is not made of Table05Data.
Table05Data* getCachedTable05RowA();
Table05Data* getCachedTable05RowB();

} // namespace ql
