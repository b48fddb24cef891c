#pragma once

#include "data/DataTablesTexts.h"
#include "data/RowColumns.h"

// The columns of table 76 (Table76Data.h). TextKey is the rows' localisation key (the column every table
// may have, read by GameData::getTextKey); Table46Row names a row of table 46.
#define QL_TABLE76_COLUMNS(X) X(TextKey, ::ql::data_texts::kTextKeyColumnName) X(Table46Row, "Table46Row") \
    X(PlaceholderText, "PlaceholderText")

namespace ql::table76_texts {

enum Column : int { QL_TABLE76_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE76_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table76_texts
