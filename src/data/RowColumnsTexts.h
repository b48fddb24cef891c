#pragma once

// The messages of the column tables (RowColumns.h), kept in one place.

namespace ql::row_columns_texts {

// A column that loadColumns requires is missing: column name, file.
inline constexpr const char kMissingColumn[] = "Data: no column '%s' in %s";
// A column table whose definitions are not in id order: first column name, position, id found there.
inline constexpr const char kDefOrder[] = "Data: the column table starting with '%s' lists id %d at position %d";
// A keyword that matches no word of its list: list name, text, column, row, file.
inline constexpr const char kUnknownKeyword[] = "Data: unknown %s '%s' in column '%s' of row '%s' in %s";
// A reference to a table whose rows are of another class than the member expects: name, table, requester.
inline constexpr const char kWrongRowClass[] = "Data: row '%s' of table %d is not of the expected class (asked for by %s)";

} // namespace ql::row_columns_texts
