#pragma once

#include "data/RowColumns.h"

// The columns of table 49 (Table49Data.h). Text1 is a clip file and Text4 an export in it. Texts1 to
// Texts3 hold one text per line of the row; Table51Row1, Table51Row2 and Item name rows of tables 51 and
// 29.
#define QL_TABLE49_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Text1, "Text1") X(Id, "Id") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4")      \
    X(Text5, "Text5") X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9")                  \
    X(Text10, "Text10") X(Text11, "Text11") X(Text12, "Text12") X(Text13, "Text13") X(Text14, "Text14")        \
    X(Text15, "Text15") X(Text16, "Text16") X(Text17, "Text17") X(Text18, "Text18") X(Text19, "Text19")        \
    X(Texts1, "Texts1") X(Texts2, "Texts2") X(Texts3, "Texts3") X(Table51Row1, "Table51Row1")                  \
    X(Table51Row2, "Table51Row2") X(Item, "Item")

namespace ql::table49_texts {

enum Column : int { QL_TABLE49_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE49_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table49_texts
