#pragma once

#include "data/RowColumns.h"

// The columns of table 65 (Table65Data.h). Item1 to Item3 name rows of table 29 (an empty cell names none).
#define QL_TABLE65_COLUMNS(X) X(Item1, "Item1") X(Item2, "Item2") X(Item3, "Item3") X(Int1, "Int1") X(Text1, "Text1")

namespace ql::table65_texts {

enum Column : int { QL_TABLE65_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE65_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table65_texts
