#pragma once

#include "data/RowColumns.h"

// The columns of table 25 (Table25Data.h); each one must be there.
#define QL_TABLE25_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Flag4, "Flag4") X(Flag5, "Flag5")  \
    X(Flag6, "Flag6") X(Int2, "Int2")

namespace ql::table25_texts {

enum Column : int { QL_TABLE25_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE25_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table25_texts
