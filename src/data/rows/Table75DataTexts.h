#pragma once

#include "data/RowColumns.h"

// The columns of table 75 (Table75Data.h).
#define QL_TABLE75_COLUMNS(X) X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3")

namespace ql::table75_texts {

enum Column : int { QL_TABLE75_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE75_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table75_texts
