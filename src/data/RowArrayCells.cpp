/*
 * Reads elements of a row's array columns without leaving the row's record. The four element
 * readers share one path: recordFor returns the record, or null for a detached row or an index
 * outside the line span, and a null record gives the neutral value. arraySize takes no index, so
 * it asks the record directly.
 */
#include "data/RowArrayCells.h"

#include "data/CsvRow.h"
#include "data/GameData.h"

namespace ql::row_cells {

namespace {

const String& emptyText() {
    // Static because textAt returns it by reference, and the text must outlive the call.
    static const String empty;
    return empty;
}

// The record when element i lies inside it; null (reported when the row is attached) otherwise.
const CsvRow* recordFor(const GameData& row, int i) {
    const CsvRow* record = row.getCsvRow();
    if (record == nullptr) {
        return nullptr;
    }
    // With a span of 3, i = 2 passes while i = 3 and i = -1 go to checkArrayIndex.
    if (i < 0 || i >= row.getLineSpan()) {
        row.checkArrayIndex(i);
        return nullptr;
    }
    return record;
}

} // namespace

const String& textAt(const GameData& row, int column, int i) {
    const CsvRow* record = recordFor(row, i);
    return record != nullptr ? record->getStringAt(column, i) : emptyText();
}

std::string_view textViewAt(const GameData& row, int column, int i) {
    const CsvRow* record = recordFor(row, i);
    return record != nullptr ? record->getTextViewAt(column, i) : std::string_view();
}

int32_t intAt(const GameData& row, int column, int i) {
    const CsvRow* record = recordFor(row, i);
    return record != nullptr ? record->getIntAt(column, i) : 0;
}

bool boolAt(const GameData& row, int column, int i) {
    const CsvRow* record = recordFor(row, i);
    return record != nullptr && record->getBoolAt(column, i);
}

int arraySize(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr && column >= 0 ? record->getArraySize(column) : 0;
}

} // namespace ql::row_cells
