#pragma once

#include "data/RowColumns.h"

// The columns of table 54 (Table54Data.h). The three array columns go together, one entry per line:
// a row of table 48, a row of table 47 and a tile-layout name.
#define QL_TABLE54_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Table48Rows, "Table48Rows") X(Table47Rows, "Table47Rows") X(Texts1, "Texts1")

namespace ql::table54_texts {

enum Column : int { QL_TABLE54_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE54_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table54_texts
