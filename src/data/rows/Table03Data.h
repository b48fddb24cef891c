#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"

// The rows of tables 3 and 9: named values. Every row has a name (column 0) and a value in one or more of
// the columns BoolValue, IntValue and TextValue (first line), IntValues, IntValues2, TextValues,
// TextValues2 and IntKeys (one element per line of the record). A row with keys is a proportional lookup:
// IntValues[i] and IntValues2[i] are given at IntKeys[i]. Missing columns read as false, 0, the empty text or
// an empty list. The tables (DataTable03, DataTable09) copy fixed values out of these rows.
// Main thread only.

namespace ql {

class Table03Data : public GameData {
public:
    explicit Table03Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    bool boolValue = false;
    int32_t intValue = 0;
    String textValue;
    Array<int32_t> intValues;
    Array<int32_t> intValues2;
    StringArray textValues;
    StringArray textValues2;
    Array<int32_t> intKeys;

    // The value at amount a from the keys with the first values (selector 0) or the second values
    // (selector 3), scaled from the nearest key at or below a; -1 for any other selector or no value.
    int32_t lookup(int32_t a, int32_t selector) const;

    // The row of table 3 with this name, or null (no table 3, no such row, or rows of another class).
    static const Table03Data* findInTable3(const char* name);

private:
    void clearValues();
};

} // namespace ql
