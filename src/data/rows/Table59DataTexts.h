#pragma once

#include "data/RowColumns.h"

// The columns of table 59 (Table59Data.h). Each row is paired with the row of table 15 of the same name.
#define QL_TABLE59_COLUMNS(X) X(Flag1, "Flag1")

namespace ql::table59_texts {

enum Column : int { QL_TABLE59_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE59_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table59_texts
