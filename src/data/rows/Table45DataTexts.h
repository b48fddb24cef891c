/*
 * Lists the columns of table 45 in one macro and expands it twice, into the ids that the accessors
 * of Table45Data pass on and into the matching names handed to its ColumnTable.
 */
#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-45 rows (Table45Data.h): the column names.

#define QL_TABLE45_COLUMNS(X) \
    X(Id, "Id") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Flag4, "Flag4") X(Flag5, "Flag5")       \
    X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") X(Text5, "Text5")                   \
    X(Int1, "Int1") X(Int2, "Int2") X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9")     \
    X(Text10, "Text10") X(Text11, "Text11") X(Text12, "Text12") X(Text13, "Text13") X(Text14, "Text14")         \
    X(Text15, "Text15") X(Text16, "Text16") X(Text17, "Text17") X(Text18, "Text18") X(Text19, "Text19")         \
    X(Text20, "Text20") X(Text21, "Text21") X(Text22, "Text22") X(Text23, "Text23") X(Text24, "Text24")         \
    X(Text25, "Text25") X(Text26, "Text26") X(Text27, "Text27") X(Text28, "Text28") X(Text29, "Text29")         \
    X(Text30, "Text30") X(Text31, "Text31") X(Text32, "Text32") X(Text33, "Text33") X(Text34, "Text34")         \
    X(Flag6, "Flag6") X(Int3, "Int3") X(Int4, "Int4")                                                \
    X(NameKey, "NameKey") X(FrameLabel, "FrameLabel") X(AmountThresholds, "AmountThresholds")                  \
    X(AmountFrames, "AmountFrames") X(Export28, "Export28") X(Export32, "Export32") X(Export33, "Export33")

namespace ql::table45_texts {

// Ids count from 0 in list order, so Id is 0, Int1 is 11 and Text6 is 13. The last entry,
// kColumnCount, is 52 and sizes the definition array and the column table of the row class.
enum Column : int { QL_TABLE45_COLUMNS(QL_COLUMN_ID) kColumnCount };
// Indexed by Column, as both expand the same list.
inline constexpr const char* const kColumnNames[] = {QL_TABLE45_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table45_texts
