#pragma once

#include "data/RowColumns.h"

// The columns of table 22 (Table22Data.h). Character names a row of table 16 (looked up on demand);
// Table05Amounts is a list of table-5 row names each followed by an amount, all separated by
// kAmountSeparator: "gold;100;gems;5".
#define QL_TABLE22_COLUMNS(X)                                                                                  \
    X(Text1, "Text1") X(Int1, "Int1") X(Text2, "Text2") X(Character, "Character") X(Int2, "Int2")              \
    X(Text3, "Text3") X(Table05Amounts, "Table05Amounts") X(Int3, "Int3") X(Int4, "Int4")

namespace ql::table22_texts {

enum Column : int { QL_TABLE22_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE22_COLUMNS(QL_COLUMN_TEXT)};

inline constexpr const char kAmountSeparator[] = ";";

} // namespace ql::table22_texts
