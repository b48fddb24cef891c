#pragma once

#include "data/RowColumns.h"

// The columns of table 56 (Table56Data.h). Int1 is the level number; Table57Rows and Characters list rows
// of tables 57 and 16, one per line; Table53Row names a row of table 53.
#define QL_TABLE56_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Table57Rows, "Table57Rows") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3")        \
    X(Text4, "Text4") X(Flag1, "Flag1") X(Characters, "Characters") X(Flag2, "Flag2") X(Text5, "Text5")        \
    X(Flag3, "Flag3") X(Text6, "Text6") X(Table53Row, "Table53Row")

namespace ql::table56_texts {

enum Column : int { QL_TABLE56_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE56_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table56_texts
