#pragma once

#include "data/RowColumns.h"

// The columns of table 74 (Table74Data.h). The three array columns hold one row name per line: rows of
// tables 52, 28 and 76. Clip and ClipExport are a clip file and an export in it.
#define QL_TABLE74_COLUMNS(X)                                                                                  \
    X(Table52Rows, "Table52Rows") X(Table28Rows, "Table28Rows") X(Table76Rows, "Table76Rows") X(Clip, "Clip")  \
    X(ClipExport, "ClipExport")

namespace ql::table74_texts {

enum Column : int { QL_TABLE74_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE74_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table74_texts
