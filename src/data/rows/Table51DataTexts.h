#pragma once

#include "data/RowColumns.h"

// The columns of table 51 (Table51Data.h). Texts holds one text per line of the row.
#define QL_TABLE51_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Texts, "Texts") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Int2, "Int2")    \
    X(Int3, "Int3") X(Int4, "Int4")

namespace ql::table51_texts {

enum Column : int { QL_TABLE51_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE51_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table51_texts
