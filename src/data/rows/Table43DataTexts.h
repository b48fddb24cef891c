#pragma once

#include "data/RowColumns.h"

// The columns of table 43 (Table43Data.h). Character names a row of table 16, Table46Row a row of table 46.
#define QL_TABLE43_COLUMNS(X)                                                                                  \
    X(Text1, "Text1") X(Character, "Character") X(Int1, "Int1") X(Int2, "Int2") X(Table46Row, "Table46Row")    \
    X(Int3, "Int3")

namespace ql::table43_texts {

enum Column : int { QL_TABLE43_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE43_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table43_texts
