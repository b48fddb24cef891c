#pragma once

#include "data/RowColumns.h"

// The columns of table 71 (Table71Data.h). HexValue is a hexadecimal number.
#define QL_TABLE71_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Flag1, "Flag1") X(Int2, "Int2") X(Int3, "Int3") X(HexValue, "HexValue") X(Text1, "Text1")

namespace ql::table71_texts {

enum Column : int { QL_TABLE71_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE71_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table71_texts
