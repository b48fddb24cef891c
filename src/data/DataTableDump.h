#pragma once

#include <string>

// A developer's listing of every loaded data row: one line per row of every table (slots 0 to 76 whose
// table exists and takes no ids of other tables), with the row's GlobalId, its name and the table's file,
// in kDataTableDumpFormat. Nothing in the game calls it; it is there to be called from a debugger or a
// developer build's console.

namespace ql {

inline constexpr const char kDataTableDumpFile[] = "data_table_rows.txt";
// GlobalId, name, file name.
inline constexpr const char kDataTableDumpFormat[] = "%d\t%s\t%s\n";
inline constexpr int kDataTableSlots = 77;

// The number of lines written; -1 (nothing written) when the file cannot be opened for writing.
int dumpDataTableRows(const std::string& path = kDataTableDumpFile);

} // namespace ql
