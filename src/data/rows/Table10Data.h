#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table10DataTexts.h"

// The rows of data table 10: wide rows of numbers, flags and two text lists (one value per line of the
// record), read from the cells on demand. The only member is the reference Ref1 to another row of the
// same table, which stands for the row itself when the cell is empty or names no row, so that a user
// can always follow it.
//
// Main thread only, like every row.

namespace ql {

class Table10Data : public GameData {
public:
    explicit Table10Data(DataTable* table) : GameData(table) {}

    void reset() override;
    void prepare() override;
    void createReferences() override;

    int32_t getInt1() const { return cellInt(table10_texts::kInt1); }
    int32_t getInt3() const { return cellInt(table10_texts::kInt3); }
    int32_t getInt5() const { return cellInt(table10_texts::kInt5); }
    int32_t getInt6() const { return cellInt(table10_texts::kInt6); }
    int32_t getInt7() const { return cellInt(table10_texts::kInt7); }
    int32_t getInt8() const { return cellInt(table10_texts::kInt8); }
    int32_t getInt9() const { return cellInt(table10_texts::kInt9); }
    int32_t getInt10() const { return cellInt(table10_texts::kInt10); }
    int32_t getInt11() const { return cellInt(table10_texts::kInt11); }
    int32_t getInt12() const { return cellInt(table10_texts::kInt12); }
    int32_t getInt13() const { return cellInt(table10_texts::kInt13); }
    int32_t getInt14() const { return cellInt(table10_texts::kInt14); }
    int32_t getInt15() const { return cellInt(table10_texts::kInt15); }
    int32_t getInt16() const { return cellInt(table10_texts::kInt16); }
    int32_t getInt17() const { return cellInt(table10_texts::kInt17); }
    int32_t getInt18() const { return cellInt(table10_texts::kInt18); }
    int32_t getInt19() const { return cellInt(table10_texts::kInt19); }
    int32_t getInt20() const { return cellInt(table10_texts::kInt20); }
    int32_t getInt21() const { return cellInt(table10_texts::kInt21); }
    int32_t getInt22() const { return cellInt(table10_texts::kInt22); }
    int32_t getInt23() const { return cellInt(table10_texts::kInt23); }
    bool getFlag1() const { return sColumns.cellBool(*this, table10_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table10_texts::kFlag2); }
    bool getFlag3() const { return sColumns.cellBool(*this, table10_texts::kFlag3); }
    bool getFlag4() const { return sColumns.cellBool(*this, table10_texts::kFlag4); }

    // Value i of the Text1 / Text2 list. An index outside the record's lines is reported (with the index
    // and the line count) and gives the empty text.
    const String& getText1At(int i) const { return textAt(table10_texts::kText1, i); }
    const String& getText2At(int i) const { return textAt(table10_texts::kText2, i); }
    // Values in the Text2 list (trailing empty values not counted).
    int getText2Count() const;

    // The row named by Ref1, or this row when Ref1 is empty or names no row (never null once the row's
    // references were created; null before and after reset).
    Table10Data* getRef1OrSelf() const { return ref1OrSelf; }

    Table10Data* ref1OrSelf = nullptr;

    static const ColumnDef<Table10Data> kColumnDefs[table10_texts::kColumnCount];
    static ColumnTable<Table10Data, table10_texts::kColumnCount> sColumns;

private:
    int32_t cellInt(int column) const { return sColumns.cellInt(*this, column); }
    const String& textAt(int column, int i) const;
};

// DataTables::findInTable of table 10, typed (null when table 10 is not made of Table10Data rows).
Table10Data* findInTable10(const String& name, const GameData* requester);

} // namespace ql
