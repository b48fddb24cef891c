#pragma once

#include "data/RowColumns.h"

// The columns of table 14 (Table14Data.h). Text1, Enabled and Flag2 may be missing (they read empty).
#define QL_TABLE14_COLUMNS(X) X(Int1, "Int1") X(Text1, "Text1") X(Enabled, "Enabled") X(Flag2, "Flag2")

namespace ql::table14_texts {

enum Column : int { QL_TABLE14_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE14_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table14_texts
