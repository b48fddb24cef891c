#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-5 rows (Table05Data.h): the column names.

#define QL_TABLE05_COLUMNS(X)                                                                                  \
    X(Text1, "Text1") X(Flag1, "Flag1") X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Text2, "Text2")      \
    X(Text3, "Text3") X(Required, "Required") X(Flag2, "Flag2")                                                \
    X(Maximum, "Maximum") X(SoftCap, "SoftCap")

namespace ql::table05_texts {

enum Column : int { QL_TABLE05_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE05_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table05_texts
