#pragma once

#include "data/RowColumns.h"

// The columns of table 46 (Table46Data.h). HexValues holds one hexadecimal number per line of the row.
#define QL_TABLE46_COLUMNS(X) X(HexValues, "HexValues") X(Int1, "Int1") X(Int2, "Int2")

namespace ql::table46_texts {

enum Column : int { QL_TABLE46_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE46_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table46_texts
