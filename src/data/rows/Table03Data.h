#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"

// The rows of tables 3 and 9: named values. Every row has a name (column 0) and a value in one or more of
// the columns BoolValue, IntValue and TextValue (first line), IntValues, IntValues2, TextValues and
// TextValues2 (one element per line of the record). Missing columns read as false, 0, the empty text or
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

private:
    void clearValues();
};

} // namespace ql
