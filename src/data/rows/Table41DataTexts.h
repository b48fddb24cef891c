#pragma once

#include "data/RowColumns.h"

// The columns of table 41 (Table41Data.h). Text1 and Text2 are a clip file and an export in it; Music
// names a row of table 12.
#define QL_TABLE41_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4")                  \
    X(Text5, "Text5") X(Int1, "Int1") X(Music, "Music") X(Text6, "Text6") X(Text7, "Text7")

namespace ql::table41_texts {

enum Column : int { QL_TABLE41_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE41_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table41_texts
