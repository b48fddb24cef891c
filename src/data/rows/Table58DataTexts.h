#pragma once

#include "data/RowColumns.h"

// The columns of table 58 (Table58Data.h). HexValue is a hexadecimal number.
#define QL_TABLE58_COLUMNS(X)                                                                                  \
    X(Ordinal, "Ordinal") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(HexValue, "HexValue")

namespace ql::table58_texts {

enum Column : int { QL_TABLE58_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE58_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table58_texts
