#pragma once

#include "data/RowColumns.h"

// The columns of table 39, the reward rows (Table39Data.h). Each row carries two reward slots of four
// cells: a reward type, a value, an extra number and a row name.
#define QL_TABLE39_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4") X(Int5, "Int5") X(Int6, "Int6")            \
    X(Int7, "Int7") X(Int8, "Int8") X(Reward1Type, "Reward1Type") X(Reward1Value, "Reward1Value")              \
    X(Reward1Extra, "Reward1Extra") X(Reward1Name, "Reward1Name") X(Reward2Type, "Reward2Type")                \
    X(Reward2Value, "Reward2Value") X(Reward2Extra, "Reward2Extra") X(Reward2Name, "Reward2Name")              \
    X(Int9, "Int9")

namespace ql::table39_texts {

enum Column : int { QL_TABLE39_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE39_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table39_texts
