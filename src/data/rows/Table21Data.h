#pragma once

#include <cstdint>
#include <memory>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/RowAmount.h"
#include "data/RowColumns.h"
#include "data/rows/Table21DataTexts.h"

// The rows of data table 21: a list of characters (table 16) and a list of amounts of table-5 rows.
//
// Characters2 names characters separated by table21_texts::kCharacterSeparator; every part is looked up
// (no trimming, no report) and kept in `characters` in order, a null in place of a name that no row has;
// an empty cell gives an empty list.
// Amounts holds, separated by table21_texts::kAmountSeparator, a table-5 row name and a decimal amount,
// pair after pair (an odd last part is ignored); they become `amounts`. Both lists are rebuilt from scratch
// on every reference pass. Characters1 is resolved only when asked (getCharacterList).
//
// Main thread only, like every row.

namespace ql {

class CharacterData;

// Deletes every entry of a list of owned RowAmounts, from the last to the first (null entries are
// skipped), and sets the count to 0 keeping the storage.
void clearRowAmountList(Array<RowAmount*>& list);

class Table21Data : public GameData {
public:
    explicit Table21Data(DataTable* table) : GameData(table) {}
    ~Table21Data() override;

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // The characters of Characters1, looked up now (nulls in place of unknown names).
    RowRefList<CharacterData> getCharacterList() const;
    // The character named by Character, looked up now (none for an unknown name, without a report).
    RowRef<CharacterData> getCharacter() const;

    int32_t getInt1() const { return sColumns.cellInt(*this, table21_texts::kInt1); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table21_texts::kInt2); }
    int32_t getInt4() const { return sColumns.cellInt(*this, table21_texts::kInt4); }
    int32_t getInt6() const { return sColumns.cellInt(*this, table21_texts::kInt6); }
    int32_t getInt7() const { return sColumns.cellInt(*this, table21_texts::kInt7); }
    int32_t getInt8() const { return sColumns.cellInt(*this, table21_texts::kInt8); }

    // Frees the amount list; `amounts` becomes null.
    void clearAmounts();
    // The amount list; null before the first reference pass and after reset.
    const Array<RowAmount*>* getAmounts() const { return amounts.get(); }

    RowRefList<CharacterData> characters;
    std::unique_ptr<Array<RowAmount*>> amounts; // the entries are owned

    static const ColumnDef<Table21Data> kColumnDefs[table21_texts::kColumnCount];
    static ColumnTable<Table21Data, table21_texts::kColumnCount> sColumns;
};

// DataTables::findInTable of table 21, typed (null when table 21 is not made of Table21Data rows).
Table21Data* findInTable21(const String& name, const GameData* requester);

} // namespace ql
