#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-15 rows (Table15Data.h): the column names.

#define QL_TABLE15_COLUMNS(X)                                                                                  \
    X(Text1, "Text1") X(Ref1, "Ref1") X(Flag1, "Flag1") X(ClipFile, "ClipFile") X(ClipExport, "ClipExport")    \
    X(Flag2, "Flag2") X(Text2, "Text2") X(Ref2, "Ref2") X(Flag3, "Flag3") X(Flag4, "Flag4") \
        X(ObjectRow, "ObjectRow")

namespace ql::table15_texts {

enum Column : int { QL_TABLE15_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE15_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table15_texts
