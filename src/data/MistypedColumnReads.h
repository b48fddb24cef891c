#pragma once

#include <vector>

#include "core/String.h"
#include "data/CsvColumn.h"

// Cells read as a type their column does not hold. The column storage answers such a read with the empty
// value (a String column read as Int gives 0), so a column the sample data types as String while the code
// reads numbers from it loses every value without a word. The row readers note each such read here: once
// per file and column it is reported (reportError) and kept, and the data checker lists what was kept.
//
// Main thread only, like the rows.

namespace ql {

class CsvTable;
class GameData;

struct MistypedColumnRead {
    String fileName;   // the table's file
    int tableId = -1;  // the data table (-1: the table is no data table)
    String column;     // the column's name
    CsvColumnType held = CsvColumnType::Invalid; // the type the file gives the column
    CsvColumnType readAs = CsvColumnType::Invalid;
    String rowName;    // the first row whose cell holds a value (lost by the read), else the reading row
};

// Whether reading a column holding `held` as `readAs` loses its values: any other type, except a Float
// read of an Int column (converted).
bool losesValues(CsvColumnType held, CsvColumnType readAs);

// Notes a read of column `column` of the table as `readAs` when losesValues says so (row: the reading
// row, may be null). A file and column already noted are not noted again.
void noteColumnRead(const CsvTable& table, int column, CsvColumnType readAs, const GameData* row);

// "table 48 (data/table48.csv): column 'Int1' holds String but is read as Int: row 'duel' reads the empty
// value".
String describeMistypedRead(const MistypedColumnRead& read);

// The reads noted since the last clear, in the order they were first made.
const std::vector<MistypedColumnRead>& mistypedColumnReads();
void clearMistypedColumnReads();

// The type's word as the data files write it ("String", "Int", "Boolean", "Float").
const char* columnTypeWord(CsvColumnType type);

} // namespace ql
