#pragma once

#include <cstdint>
#include <string_view>

#include "core/Array.h"
#include "core/String.h"

// Element reads of a row's array columns that stay inside the row's own record.
//
// Element i of a column lies on line firstLine + i of the file, so an index at or past the record's line
// span would read the next row's values. These readers report such an index (GameData::checkArrayIndex)
// and give the neutral value instead: the shared empty text, 0 or false. A missing column (-1) reads the
// same neutral values without a report: the column loader has reported it already.
//
// Main thread only, like the rows.

namespace ql {

class GameData;

namespace row_cells {

const String& textAt(const GameData& row, int column, int i);
// The same text as bytes, without making the column's Strings (for texts only compared or looked up).
std::string_view textViewAt(const GameData& row, int column, int i);
int32_t intAt(const GameData& row, int column, int i);
bool boolAt(const GameData& row, int column, int i);
// The number of elements of the column in the record (trailing empty values dropped); 0 for a missing
// column or a detached row.
int arraySize(const GameData& row, int column);

// Empties a member list, keeping its storage for the next fill.
template <class T>
void emptyList(Array<T>& list) {
    if (list.count() > 0) {
        list.resize(0);
    }
}

} // namespace row_cells
} // namespace ql
