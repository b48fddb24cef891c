#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-28 rows (Table28Data.h): the column names.

#define QL_TABLE28_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Character, "Character") X(Order, "Order")                \
    X(Flag1, "Flag1") X(Flag2, "Flag2")

namespace ql::table28_texts {

enum Column : int { QL_TABLE28_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE28_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table28_texts
