#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table73DataTexts.h"

// The rows of data table 73: a Threshold (findRowAtOrBelowInTable73 walks them), seven (value, kind) slots
// and a number kept as text that the two display texts are formatted with.
//
// The slots are rebuilt on every reference pass: values[k] from Value(k+1), kinds[k] the index of
// Kind(k+1) in table73_texts::kSlotKinds (-1 for an empty cell; an unknown word is reported and gives
// -1). number is NumberText read as a decimal number (0 when empty; anything else is reported and
// gives 0).
//
// Main thread only, like every row.

namespace ql {

class Table73Data : public GameData {
public:
    static constexpr int kSlotCount = 7;

    explicit Table73Data(DataTable* table) : GameData(table) {}

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // Makes slot k exist (appending value 0 and kind -1 up to it), then fills it from the two columns
    // (ids of table73_texts). A negative k is reported and changes nothing.
    void setSlot(int k, int valueColumn, int kindColumn);

    int32_t getThreshold() const { return sColumns.cellInt(*this, table73_texts::kThreshold); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table73_texts::kInt1); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table73_texts::kInt2); }
    int32_t getInt3() const { return sColumns.cellInt(*this, table73_texts::kInt3); }
    const String& getText1() const { return sColumns.cellText(*this, table73_texts::kText1); }
    const String& getText2() const { return sColumns.cellText(*this, table73_texts::kText2); }
    int32_t getNumber() const { return number; }
    int getSlotCount() const { return values.count(); }
    // Slot k's value and kind; 0 and -1 outside the slots.
    int32_t getSlotValue(int k) const { return k >= 0 && k < values.count() ? values.data()[k] : 0; }
    int32_t getSlotKind(int k) const { return k >= 0 && k < kinds.count() ? kinds.data()[k] : -1; }

    // formatWithNumber (number, localized Text1).
    String formatText1() const;
    // Localized Text2 with every Text1 token replaced by the localized Text1, then formatWithNumber.
    String formatText2() const;

    Array<int32_t> values;
    Array<int32_t> kinds;
    int32_t number = 0;

    static const ColumnDef<Table73Data> kColumnDefs[table73_texts::kColumnCount];
    static ColumnTable<Table73Data, table73_texts::kColumnCount> sColumns;

private:
    void clearSlots();
};

// The index of a slot kind word: -1 for an empty text, 0 to 7 for the words of table73_texts::kSlotKinds,
// and -1 with a report (naming the text) for anything else.
int32_t slotKindIndex(const String& text);

// The number and the text in the stored pattern (table73_texts::kNumberPattern).
String formatWithNumber(int32_t number, const String& text);

// DataTables::findInTable of table 73, typed (null when table 73 is not made of Table73Data rows).
Table73Data* findInTable73(const String& name, const GameData* requester);

// The last row of table 73, in row order, whose Threshold is at or below the value; null when none.
Table73Data* findRowAtOrBelowInTable73(int32_t value);

} // namespace ql
