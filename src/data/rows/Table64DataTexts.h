#pragma once

#include "data/RowColumns.h"

// The columns of table 64 (Table64Data.h). HexValue is a hexadecimal number.
#define QL_TABLE64_COLUMNS(X)                                                                                  \
    X(Ordinal, "Ordinal") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(HexValue, "HexValue")        \
    X(Text4, "Text4") X(Text5, "Text5")

namespace ql::table64_texts {

enum Column : int { QL_TABLE64_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE64_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table64_texts
