/*
 * Generates the column ids and column names of table 36 from one list, so an id is also the index
 * of its name.
 */
#pragma once

#include "data/RowColumns.h"

// The columns of table 36 (Table36Data.h).
#define QL_TABLE36_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Int1, "Int1") X(Int2, "Int2") X(Text1, "Text1") X(Text2, "Text2")                      \
    X(Character, "Character") X(Flag2, "Flag2")

namespace ql::table36_texts {

enum Column : int { QL_TABLE36_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE36_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table36_texts
