#pragma once

#include "core/String.h"

namespace ql {

class CsvTable;

// Reads cells of a table's rows through column indices looked up once: two bool columns and one text
// column, each on the first line of row i. A missing row or column reads false / the shared empty text.
struct ColumnCursor {
    const CsvTable* table = nullptr;
    int boolColumn = -1;
    int boolColumnB = -1;
    int stringColumn = -1;

    bool getBool(int i) const;
    bool getBoolB(int i) const;
    const String& getString(int i) const;
};

} // namespace ql
