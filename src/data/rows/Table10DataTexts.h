/*
 * Keeps the table-10 column ids and their stored names in one macro list, so that an entry added,
 * moved or removed there changes both together.
 */
#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-10 rows (Table10Data.h): the column names.

#define QL_TABLE10_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4") X(Int5, "Int5") X(Int6, "Int6")            \
    X(Int7, "Int7") X(Int8, "Int8") X(Int9, "Int9") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Int10, "Int10")      \
    X(Int11, "Int11") X(Int12, "Int12") X(Int13, "Int13") X(Int14, "Int14") X(Int15, "Int15")                  \
    X(Int16, "Int16") X(Int17, "Int17") X(Int18, "Int18") X(Int19, "Int19") X(Text1, "Text1")                  \
    X(Text2, "Text2") X(Flag3, "Flag3") X(Flag4, "Flag4") X(Int20, "Int20") X(Int21, "Int21")                  \
    X(Int22, "Int22") X(Int23, "Int23") X(Ref1, "Ref1")

namespace ql::table10_texts {

// The entry for Int1 becomes kInt1 here and the text at that index in kColumnNames. kColumnCount
// must stay behind the list: there it equals the number of entries, which sizes
// Table10Data::kColumnDefs.
enum Column : int { QL_TABLE10_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE10_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table10_texts
