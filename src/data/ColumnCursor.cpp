/*
 * Reads cells by row number and stored column index, fetching the row anew from the table on each
 * call, so no row pointer is kept between calls.
 */
#include "data/ColumnCursor.h"

#include "data/CsvRow.h"
#include "data/CsvTable.h"

namespace ql {

namespace {

const CsvRow* columnCursorRow(const CsvTable* table, int i) {
    return table != nullptr ? table->getRow(i) : nullptr;
}

const String& columnCursorEmpty() {
    // Static because callers receive a reference, which has to outlive the call.
    static const String empty;
    return empty;
}

} // namespace

bool ColumnCursor::getBool(int i) const {
    const CsvRow* row = columnCursorRow(table, i);
    return row != nullptr && row->getBool(boolColumn);
}

bool ColumnCursor::getBoolB(int i) const {
    const CsvRow* row = columnCursorRow(table, i);
    return row != nullptr && row->getBool(boolColumnB);
}

const String& ColumnCursor::getString(int i) const {
    const CsvRow* row = columnCursorRow(table, i);
    return row != nullptr ? row->getString(stringColumn) : columnCursorEmpty();
}

} // namespace ql
