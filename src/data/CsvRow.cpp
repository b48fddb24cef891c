/*
 * Implements the out-of-line part of a record handle over a column-oriented table: the row holds
 * only a table pointer, a first line and an index, and all cell data stays in the table's columns.
 * Reads turn a column index and an element number into a line and go to the column; name-based
 * calls first resolve the name to an index. Writes go through the table after ensureElement has
 * made room, because adding lines to one record shifts the records below it. A row without a table
 * reads as empty and ignores writes.
 */
#include "data/CsvRow.h"

#include <algorithm>

#include "core/Log.h"
#include "data/CsvReporting.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"

namespace ql {

namespace {

// The getters return references, so a missing value needs an object that outlives the call; this
// one static serves them all.
const String& rowSharedEmptyText() {
    static const String empty;
    return empty;
}

// Replaces every occurrence of find; true when anything changed.
bool replaceAll(String& text, const char* find, const char* replacement) {
    // Searching first leaves a text without the pattern untouched and lets the caller learn
    // whether a write-back is needed.
    if (!text.contains(find)) {
        return false;
    }
    text = text.replace(String(find), String(replacement));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Access

int CsvRow::getSpan() const {
    // The span is not kept in the row: it depends on where the next row starts, so it is asked of
    // the table on each call.
    return table_ != nullptr ? table_->getRowLineCount(this) : 0;
}

int CsvRow::getColumnIndex(const char* name) const {
    return table_ != nullptr ? table_->getColumnIndex(name) : -1;
}

int CsvRow::getColumnIndex(const String& name) const {
    return table_ != nullptr ? table_->getColumnIndex(name) : -1;
}

int CsvRow::getColumnCount() const {
    return table_ != nullptr ? table_->getColumnCount() : 0;
}

const String& CsvRow::getName() const {
    const CsvColumn* values = column(0);
    // A first column that is not of a text type has no String to refer to, so such a row has an
    // empty name.
    if (values == nullptr || !values->isTextType()) {
        return rowSharedEmptyText();
    }
    return values->getText(firstLine_);
}

void CsvRow::setName(const String& name) {
    setString(0, name, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Values

const String& CsvRow::sharedEmptyString() {
    return rowSharedEmptyText();
}

namespace {

int clampElement(int i, int size) {
    // With size 3, i = 5 becomes 2 and i = 1 stays 1. A negative i, or any i when size is 0,
    // passes through unchanged and is left to the element getter to handle.
    return (i >= size && size > 0) ? size - 1 : i;
}

} // namespace

const String& CsvRow::getStringAtClamped(int columnIndex, int i) const {
    if (columnIndex == -1) {
        return rowSharedEmptyText();
    }
    return getStringAt(columnIndex, clampElement(i, getArraySize(columnIndex)));
}

const String& CsvRow::getArrayStringOrEmpty(int columnIndex, int i) const {
    // Unlike the clamped getters, this checks both ends before reading, so element 3 of a
    // 3-element array gives the empty text and never reaches a line of the next record.
    if (columnIndex == -1 || i < 0 || i >= getArraySize(columnIndex)) {
        return rowSharedEmptyText();
    }
    return getStringAt(columnIndex, i);
}

int32_t CsvRow::getIntAtClamped(int columnIndex, int i) const {
    if (columnIndex == -1) {
        return 0;
    }
    return getIntAt(columnIndex, clampElement(i, getArraySize(columnIndex)));
}

bool CsvRow::getBoolAtClamped(int columnIndex, int i) const {
    if (columnIndex == -1) {
        return false;
    }
    return getBoolAt(columnIndex, clampElement(i, getArraySize(columnIndex)));
}

float CsvRow::getFloatAtClamped(int columnIndex, int i) const {
    if (columnIndex == -1) {
        return 0.0f;
    }
    return getFloatAt(columnIndex, clampElement(i, getArraySize(columnIndex)));
}

const String& CsvRow::getStringAtClamped(const char* name, int i) const {
    return getStringAtClamped(getColumnIndex(name), i);
}

int32_t CsvRow::getIntAtClamped(const char* name, int i) const {
    return getIntAtClamped(getColumnIndex(name), i);
}

bool CsvRow::getBoolAtClamped(const char* name, int i) const {
    return getBoolAtClamped(getColumnIndex(name), i);
}

float CsvRow::getFloatAtClamped(const char* name, int i) const {
    return getFloatAtClamped(getColumnIndex(name), i);
}

int CsvRow::getArraySize(int columnIndex) const {
    return table_ != nullptr ? table_->getArraySize(this, columnIndex) : 0;
}

int CsvRow::getArraySizeByName(const char* name) const {
    const int index = getColumnIndex(name);
    // A missing name stops here with 0, so -1 is not passed on as a column index.
    return index >= 0 ? getArraySize(index) : 0;
}

const String& CsvRow::getStringByName(const char* name, int i) const {
    return getStringAt(getColumnIndex(name), i);
}

int32_t CsvRow::getIntByName(const char* name, int i) const {
    return getIntAt(getColumnIndex(name), i);
}

bool CsvRow::getBoolByName(const char* name, int i) const {
    return getBoolAt(getColumnIndex(name), i);
}

float CsvRow::getFloatByName(const char* name, int i) const {
    return getFloatAt(getColumnIndex(name), i);
}

bool CsvRow::isEmptyAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values == nullptr || values->isEmptyAt(lineOf(i));
}

bool CsvRow::isEmptyAt(const char* name, int i) const {
    return isEmptyAt(getColumnIndex(name), i);
}

int CsvRow::getLineCount() const {
    if (table_ == nullptr) {
        return 1;
    }
    // Every array size is at most the record's span: the span is found once, and the search stops at a
    // column filled down to the record's last line.
    const int span = table_->getRowLineCount(this);
    int lines = 1;
    const int columns = table_->getTypedColumnCount();
    CsvColumn* const* values = table_->typedColumns();
    // Starts at 1 because the name column does not count. With span 4 and columns holding 2, 4 and
    // 1 values, lines goes 1, 2, 4 and the loop ends before the third column.
    for (int c = 1; c < columns && lines < span; ++c) {
        if (values[c] != nullptr) {
            lines = std::max(lines, values[c]->countValues(firstLine_, firstLine_ + span));
        }
    }
    return lines;
}

void CsvRow::checkIntRange(int columnIndex, int min, int max) const {
    // A missing column holds no elements: it is checked as an empty array.
    const bool present = column(columnIndex) != nullptr;
    const int size = present ? getArraySize(columnIndex) : 0;
    const char* rowName = getName().c_str();
    const char* columnName = present ? table_->getColumnName(columnIndex).c_str() : "";
    if (size == 0) {
        // An empty array is judged as if it held a single 0: the range 1 to 5 logs a line, the
        // range 0 to 5 does not.
        if (0 < min || 0 > max) {
            debugLog(String::format(csv_texts::kIntOutOfRange, rowName, columnName, 0, min, max));
        }
        return;
    }
    for (int i = 0; i < size; ++i) {
        const int value = getIntAt(columnIndex, i);
        if (value < min || value > max) {
            debugLog(String::format(csv_texts::kIntOutOfRange, rowName, columnName, value, min, max));
        }
    }
}

// Not const, because the first call may rewrite the cell; it therefore counts as a write where
// rows are shared between threads. The result refers to the column's text or the shared empty
// text, never to a local.
const String& CsvRow::getUnescapedString(int columnIndex) {
    const CsvColumn* values = column(columnIndex);
    if (values == nullptr || !values->isTextType()) {
        return rowSharedEmptyText();
    }
    const String& stored = values->getText(firstLine_);
    // Every escaped form starts with a backslash: a text without one is handed out as it is, uncopied.
    static_assert(csv_texts::kEscapedLineFeed[0] == '\\' && csv_texts::kEscapedQuote[0] == '\\' &&
                  csv_texts::kEscapedCarriageReturn[0] == '\\');
    if (stored.view().find('\\') == std::string_view::npos) {
        return stored;
    }
    // The name column is what the tables' row indexes look into: its cells are never replaced, so a name
    // read as a text comes back as stored.
    if (columnIndex == 0) {
        return stored;
    }
    // Works on a copy, since stored refers to the cell itself and the table should receive the
    // finished text in one write.
    String text = stored;
    bool changed = replaceAll(text, csv_texts::kEscapedLineFeed, csv_texts::kLineFeed);
    // The call stands left of the || on purpose: with changed first, short-circuiting would skip
    // this replacement whenever an earlier one had succeeded.
    changed = replaceAll(text, csv_texts::kEscapedQuote, csv_texts::kQuote) || changed;
    changed = replaceAll(text, csv_texts::kEscapedCarriageReturn, csv_texts::kNothing) || changed;
    // A backslash that begins none of the three escapes gets this far without a change, and the
    // cell is then not written.
    if (!changed) {
        return stored;
    }
    table_->setString(text, columnIndex, firstLine_);
    // Read again from the column, because text is destroyed on return and the cell has just been
    // replaced.
    return values->getText(firstLine_);
}

// ---------------------------------------------------------------------------------------------------------
// Editing

bool CsvRow::ensureElement(int i) {
    if (table_ == nullptr) {
        return false;
    }
    if (i < 0) {
        reportError(String::format(csv_texts::kLineOutOfRange, i, getSpan(), "", table_->getFileName().c_str()));
        return false;
    }
    const int span = getSpan();
    // The last record has no following row to protect, so no lines are inserted for it and true is
    // returned with its span unchanged. Callers then address a line that may lie past the table's
    // current end; copyFrom pads the columns for that reason.
    const bool last = index_ == table_->getRowCount() - 1;
    if (i >= span && !last) {
        // Past the record: grow it instead of writing into the next record.
        table_->insertEmptyLines(firstLine_ + span, i - span + 1, true);
    }
    return true;
}

void CsvRow::setString(int columnIndex, const String& text, int i) {
    // The order matters: ensureElement can insert lines, so it runs last and a write to a missing
    // column leaves the table's layout alone. The other typed setters follow the same order.
    if (columnIndex == -1 || column(columnIndex) == nullptr || !ensureElement(i)) {
        return;
    }
    table_->setString(text, columnIndex, firstLine_ + i);
}

void CsvRow::setInt(int columnIndex, int32_t value, int i) {
    if (columnIndex == -1 || column(columnIndex) == nullptr || !ensureElement(i)) {
        return;
    }
    table_->setInt(value, columnIndex, firstLine_ + i);
}

void CsvRow::setBool(int columnIndex, bool value, int i) {
    if (columnIndex == -1 || column(columnIndex) == nullptr || !ensureElement(i)) {
        return;
    }
    table_->setBool(value, columnIndex, firstLine_ + i);
}

void CsvRow::setFloat(int columnIndex, float value, int i) {
    if (columnIndex == -1 || column(columnIndex) == nullptr || !ensureElement(i)) {
        return;
    }
    table_->setFloat(value, columnIndex, firstLine_ + i);
}

void CsvRow::setStringByName(const char* name, const String& text, int i) {
    // The null test has to come before String(name) is built. The index addColumn returns then
    // goes through the ordinary setter, which still applies its own checks.
    if (table_ == nullptr || name == nullptr) {
        return;
    }
    setString(table_->addColumn(String(name), CsvColumnType::Text, true), text, i);
}

void CsvRow::setIntByName(const char* name, int32_t value, int i) {
    if (table_ == nullptr || name == nullptr) {
        return;
    }
    setInt(table_->addColumn(String(name), CsvColumnType::Int, true), value, i);
}

void CsvRow::setBoolByName(const char* name, bool value, int i) {
    if (table_ == nullptr || name == nullptr) {
        return;
    }
    setBool(table_->addColumn(String(name), CsvColumnType::Bool, true), value, i);
}

void CsvRow::setFloatByName(const char* name, float value, int i) {
    if (table_ == nullptr || name == nullptr) {
        return;
    }
    setFloat(table_->addColumn(String(name), CsvColumnType::Float, true), value, i);
}

void CsvRow::insertLine() {
    if (table_ == nullptr) {
        return;
    }
    // firstLine_ + getSpan() is the line just past the record, so the new line joins this record
    // and the next row starts one line later.
    table_->insertEmptyLines(firstLine_ + getSpan(), 1, true);
}

void CsvRow::appendString(const String& value, int columnIndex) {
    if (column(columnIndex) == nullptr) {
        return;
    }
    // The line is added even if the column still has blank lines: with span 3 and array size 1,
    // the span becomes 4 and the value lands on element 1. As the array size never exceeds the old
    // span, the target element always lies within the grown record.
    insertLine();
    setString(columnIndex, value, getArraySize(columnIndex));
}

void CsvRow::appendInt(int32_t value, int columnIndex) {
    if (column(columnIndex) == nullptr) {
        return;
    }
    insertLine();
    setInt(columnIndex, value, getArraySize(columnIndex));
}

void CsvRow::appendBool(bool value, int columnIndex) {
    if (column(columnIndex) == nullptr) {
        return;
    }
    insertLine();
    setBool(columnIndex, value, getArraySize(columnIndex));
}

void CsvRow::appendFloat(float value, int columnIndex) {
    if (column(columnIndex) == nullptr) {
        return;
    }
    insertLine();
    setFloat(columnIndex, value, getArraySize(columnIndex));
}

// Walks the source's columns, so a column that exists only in this row's table keeps its values.
// Growing the record comes first, and positions are read only afterwards.
void CsvRow::copyFrom(const CsvRow& other, bool addMissingColumns) {
    if (table_ == nullptr || other.table_ == nullptr || &other == this) {
        return;
    }
    const CsvTable& source = *other.table_;
    const bool sameTable = &source == table_;
    // At least 1, so the element passed to ensureElement below is never negative.
    const int otherSpan = std::max(1, other.getSpan());
    if (!ensureElement(otherSpan - 1)) {
        return;
    }
    table_->padColumns(firstLine_ + otherSpan); // the last record grows by padding
    // The source's first line may have moved if both rows share the table and lines were inserted.
    const int span = getSpan();
    // Must be read after the growth above: if both rows share the table and the other one lies
    // lower, inserting 2 lines moves its first line from 20 to 22, and an earlier value would copy
    // the wrong lines.
    const int otherFirst = other.firstLine_;
    const int otherLines = other.getSpan();
    for (int k = 0; k < source.getTypedColumnCount(); ++k) {
        const CsvColumn* from = source.columnAt(k);
        int target = k;
        // Within one table the index k already names the same column; between tables the order may
        // differ, so columns are matched by name.
        if (!sameTable) {
            const String& name = source.getColumnName(k);
            target = table_->getColumnIndex(name);
            if (target < 0 && addMissingColumns) {
                target = table_->addColumn(name, from->getType(), false);
            }
        }
        CsvColumn* to = table_->columnAt(target);
        // Reached with -1 when the name is missing here and addMissingColumns is off; that source
        // column is then left out.
        if (target < 0 || to == nullptr) {
            continue;
        }
        table_->padColumns(firstLine_ + span); // a column added above starts without these lines
        for (int i = 0; i < span; ++i) {
            if (i < otherLines) {
                to->copyValue(firstLine_ + i, *from, otherFirst + i);
            } else {
                to->setEmpty(firstLine_ + i);
            }
        }
    }
}

} // namespace ql
