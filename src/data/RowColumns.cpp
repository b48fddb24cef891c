/*
 * Turns CSV cells into member values for the column tables and makes the per-file decisions those
 * reads rest on. When a file is loaded, lookUpColumn finds each column's index, and
 * emptyReadsAsReset with wholeEmptyColumn tells which members can take their reset value without a
 * read. For each row, RowCells::of locates the record once and CellReader reads from it, passing
 * keywords to KeywordList::find and row names to findRow. A detached row reads as neutral values
 * throughout.
 */
#include "data/RowColumns.h"

#include <bit>

#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/MistypedColumnReads.h"
#include "data/RowColumnsTexts.h"

namespace ql {

namespace {

// Static because asText, textAt and readText hand it out by reference.
const String& rowColumnsEmptyText() {
    static const String empty;
    return empty;
}

const CsvRow* recordOf(const GameData* row) {
    return row != nullptr ? row->getCsvRow() : nullptr;
}

String fileNameOf(const GameData& row) {
    const DataTable* table = row.getTable();
    return table != nullptr ? table->getFileName() : String();
}

} // namespace

// ---- keywords ----

bool KeywordList::find(const char* text, int32_t& code) const {
    return find(String(text), code);
}

void CellReader::arrayKeywordCodes(const KeywordList& list, Array<int32_t>& out) const {
    const int n = arraySize();
    out.resize(n);
    for (int i = 0; i < n; ++i) {
        // Starts at 0 again for each element, since find leaves code untouched on a miss:
        // otherwise an unknown text would take the code of the element before it. With one word A
        // = 1, the elements A, B, A give 1, 0, 1. Misses are not reported here, whatever the
        // list's onMiss says.
        int32_t code = 0;
        list.find(textAt(i), code);
        out[i] = code;
    }
}

bool KeywordList::find(const String& text, int32_t& code) const {
    for (int i = 0; i < count; ++i) {
        const KeywordEntry& entry = entries[i];
        const bool equal = match == KeywordCase::IgnoreCase ? text.equalsIgnoreCase(entry.word) : text.equals(entry.word);
        if (equal) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Must give the same answer as the String overload: keywordCode tries this one first and repeats a
// reported miss through the other.
bool KeywordList::find(std::string_view text, int32_t& code) const {
    // Folds only A to Z, by adding 32 ('A' is 65, 'a' is 97); other bytes, those above 127
    // included, are compared as they are.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    const size_t n = text.size();
    const char* bytes = text.data();
    // Each word is walked only as far as it agrees with the text (most differ at their first byte), up to
    // its terminator. The whole text must match, as String::equals takes it: a zero byte in the text is
    // compared like any other, so a word never matches a text that goes on after such a byte.
    for (int i = 0; i < count; ++i) {
        const char* word = entries[i].word;
        if (word == nullptr) {
            continue;
        }
        size_t k = 0;
        if (match == KeywordCase::IgnoreCase) {
            while (k < n && word[k] != 0 &&
                   lower(static_cast<unsigned char>(word[k])) == lower(static_cast<unsigned char>(bytes[k]))) {
                ++k;
            }
        } else {
            while (k < n && word[k] != 0 && word[k] == bytes[k]) {
                ++k;
            }
        }
        // Both ends must be reached together. The text "Fast" stops at k = 4 in the word "Faster",
        // where word[4] is 'e', so it does not match. Testing k == n first keeps word[n] within
        // the word, as the n bytes before it were matched and none was the terminator. An empty
        // text matches only an empty word.
        if (k == n && word[n] == 0) {
            code = entries[i].code;
            return true;
        }
    }
    return false;
}

// ---- cells ----

RowCells RowCells::of(const GameData* source) {
    RowCells cells;
    cells.source = source;
    cells.record = recordOf(source);
    // For a detached row the defaults stay: columnCount 0 fails the range test in column(), which
    // then returns null because the record is null.
    if (cells.record != nullptr) {
        cells.line = cells.record->getFirstLine();
        if (const CsvTable* table = cells.record->getTable()) {
            cells.columns = table->typedColumns();
            cells.columnCount = table->getTypedColumnCount();
        }
    }
    return cells;
}

// Called from column() alone, which has already ruled out a null record, so the record is used
// here without a test.
const CsvColumn* RowCells::columnOutside(int column) const {
    const CsvTable* table = record->getTable();
    return table != nullptr ? table->getColumn(column) : nullptr;
}

// Reached through noteMissing, which has checked that the column is missing and that the
// definition wants a report for each row.
void CellReader::reportMissingForRow() const {
    if (info_.missingPerRow == MissingPerRow::LogAndReport) {
        row_.findColumn(String(columnName_ != nullptr ? columnName_ : "")); // writes the debug line
    }
    row_.getStringColumn(-1); // the report of a read of a missing column
}

int CellReader::span() const {
    // -1 means not counted yet. A detached row's 0 is a real result, and it makes every indexed
    // read fail its range test.
    if (span_ < 0) {
        span_ = record_ != nullptr ? record_->getSpan() : 0;
    }
    return span_;
}

bool CellReader::isEmpty() const {
    return record_ == nullptr || record_->isEmptyAt(column_, 0);
}

float CellReader::asFloat() const {
    // Goes through floatAt so that the conversion of an Int column is written once for members and
    // array elements.
    return floatAt(0);
}

const String& CellReader::asText() const {
    return record_ != nullptr ? record_->getString(column_) : rowColumnsEmptyText();
}

std::string_view CellReader::textViewAt(int i) const {
    return record_ != nullptr && i >= 0 && i < span() ? record_->getTextViewAt(column_, i) : std::string_view();
}

int CellReader::arraySize() const {
    return record_ != nullptr && column_ >= 0 ? record_->getArraySize(column_) : 0;
}

// An index past the span silently gives 0 here, unlike row_cells::intAt, which reports it.
int32_t CellReader::intAt(int i) const {
    return record_ != nullptr && i >= 0 && i < span() ? record_->getIntAt(column_, i) : 0;
}

bool CellReader::boolAt(int i) const {
    return record_ != nullptr && i >= 0 && i < span() && record_->getBoolAt(column_, i);
}

float CellReader::floatAt(int i) const {
    if (record_ == nullptr || column_ < 0 || i < 0 || i >= span()) {
        return 0.0f;
    }
    const CsvTable* table = record_->getTable();
    // The column's type decides which getter is used: an Int cell holding 3 is read as an int and
    // returned as 3.0.
    if (table != nullptr && table->getColumnType(column_) == CsvColumnType::Int) {
        return static_cast<float>(record_->getIntAt(column_, i));
    }
    return record_->getFloatAt(column_, i);
}

const String& CellReader::textAt(int i) const {
    return record_ != nullptr && i >= 0 && i < span() ? record_->getStringAt(column_, i) : rowColumnsEmptyText();
}

int32_t CellReader::keywordCode(const String& text, int32_t kept) const {
    const KeywordList* list = info_.keywords;
    // Without a list even a keepOnMiss column takes the reset value, not the kept one.
    if (list == nullptr) {
        return info_.resetInt;
    }
    int32_t code = info_.resetInt;
    if (list->find(text, code)) {
        return code;
    }
    // This test governs only the message; the value returned below is the same either way.
    if (list->onMiss != KeywordMiss::Silent && (!text.isEmpty() || list->emptyIsMiss)) {
        const String message = String::format(row_columns_texts::kUnknownKeyword, list->what, text.c_str(),
                                              columnName_ != nullptr ? columnName_ : "", row_.getName().c_str(),
                                              fileNameOf(row_).c_str());
        if (list->onMiss == KeywordMiss::Error) {
            reportError(message);
        } else {
            debugLog(message);
        }
    }
    // With a reset value of 0 and a member holding 4, an unknown word gives 4 for a keepOnMiss
    // column and 0 for others.
    return info_.keepOnMiss ? kept : info_.resetInt;
}

int32_t CellReader::keywordCode(int32_t kept) const {
    const KeywordList* list = info_.keywords;
    if (list == nullptr) {
        return info_.resetInt;
    }
    int32_t code = info_.resetInt;
    const std::string_view text = asTextView();
    if (list->find(text, code)) {
        return code;
    }
    // An unreported miss ends here, so the cell's String is asked for only when a message needs
    // it. The condition is the exact opposite of the reporting test in the String overload, so the
    // two must change together.
    if (list->onMiss == KeywordMiss::Silent || (text.empty() && !list->emptyIsMiss)) {
        return info_.keepOnMiss ? kept : info_.resetInt;
    }
    // A reported miss takes the reporting way with the cell's String.
    return keywordCode(asText(), kept);
}

GameData* CellReader::findRow(const String& name, const void* classId, bool& typed) const {
    return findRow(name.view(), classId, typed);
}

GameData* CellReader::findRow(std::string_view name, const void* classId, bool& typed) const {
    typed = false;
    if (name.empty()) {
        return nullptr;
    }
    // As 0 selects the row's own table, a definition cannot name table 0 from a row of another
    // table.
    const int tableIndex = info_.table != 0 ? info_.table : row_.getTableId();
    GameData* found = DataTables::findInTableView(name, tableIndex, info_.silentMiss ? nullptr : &row_);
    if (found == nullptr) {
        return nullptr;
    }
    const DataTable* table = DataTables::getTable(tableIndex);
    const void* rowClass = table != nullptr ? table->getRowClassId() : nullptr;
    // RowRef::get casts the row without a further check, so typed may become true only when the
    // class ids match.
    if (rowClass == classId) {
        typed = true;
        return found;
    }
    if (rowClass == rowClassId<GameData>()) {
        return found; // plain rows: found by name, typed once the class is registered
    }
    // The name is a view with a length and need not end in a zero byte, while the message format
    // takes a C string.
    const String text = String::fromBytes(name.data(), static_cast<int>(name.size()), -1);
    reportError(String::format(row_columns_texts::kWrongRowClass, text.c_str(), tableIndex, row_.describe().c_str()));
    return nullptr;
}

// ---- table helpers ----

namespace row_columns {

int lookUpColumn(const CsvTable& table, const char* name, const ColumnInfo& info) {
    switch (info.check) {
    case ColumnCheck::Type:
        return table.getColumnIndexOfType(name, info.type);
    case ColumnCheck::BareType: {
        const int index = table.getColumnIndex(name);
        // The index is tested first so that the type is not asked for column -1. A column of
        // another type is reported but keeps its index, so its cells are still read.
        if (index < 0 || table.getColumnType(index) != info.type) reportError("", true);
        return index;
    }
    case ColumnCheck::Presence:
    case ColumnCheck::None:
        break;
    }
    const int index = table.getColumnIndex(name);
    if (index < 0) {
        if (info.check == ColumnCheck::Presence) {
            reportError(String::format(row_columns_texts::kMissingColumn, name, table.getFileName().c_str()));
        }
    } else if (info.type != CsvColumnType::Text) {
        // Whether checked for presence or not: a number read from a text column is lost.
        noteColumnRead(table, index, info.type, nullptr);
    }
    return index;
}

// firstName is the table's first column name; it shows which definition list is meant.
void reportDefOrder(const char* firstName, int position, int id) {
    reportError(String::format(row_columns_texts::kDefOrder, firstName != nullptr ? firstName : "", id, position));
}

// A true answer lets loadColumns replace reads by resets, so it must hold for the member's exact
// value. The float is compared by its bits because -0.0 == 0.0 is true, although the two are
// stored differently.
bool emptyReadsAsReset(const ColumnInfo& info) {
    // The reset value must be the one an empty read gives: 0, false, 0.0 (not -0.0).
    const bool zeroReset = info.resetInt == 0 && std::bit_cast<uint32_t>(info.resetFloat) == 0;
    switch (info.emptyRead) {
    case EmptyRead::Zero:
        return zeroReset;
    case EmptyRead::Keyword: {
        // An empty text is then no word of the list and no reported miss: the reset value.
        const KeywordList* list = info.keywords;
        if (info.keepOnMiss) {
            return false; // an empty cell leaves the code as it was
        }
        // Agrees with keywordCode, which gives the reset value when there is no list.
        if (list == nullptr) {
            return true;
        }
        if (list->emptyIsMiss) {
            return false;
        }
        // An empty word in the list gives an empty cell that word's own code, say 3, which need
        // not be the reset value, so the cell has to be read.
        for (int i = 0; i < list->count; ++i) {
            if (list->entries[i].word != nullptr && list->entries[i].word[0] == 0) {
                return false;
            }
        }
        return true;
    }
    case EmptyRead::Unknown:
        break;
    }
    return false;
}

// Looks only at the column's type and values; loadColumns asks emptyReadsAsReset before calling
// it. The returned pointer is stored with the column's version, and the reset is used only while
// both still match.
const CsvColumn* wholeEmptyColumn(const CsvTable& table, int column, const ColumnInfo& info) {
    if (column < 0 || column >= table.getTypedColumnCount()) {
        return nullptr;
    }
    const CsvColumn* values = table.typedColumns()[column];
    // A column of another type than the definition's is read as before (its reads may convert or report).
    if (values == nullptr || values->getType() != info.type || !values->holdsOnlyEmptyValues()) {
        return nullptr;
    }
    return values;
}

CsvColumn* const* typedColumnsOf(const CsvTable& table, int& count) {
    count = table.getTypedColumnCount();
    return table.typedColumns();
}

// Equal marks let readPlanned skip its checks of single columns. The table's address alone would
// not show that names or values had changed since the plan was made.
ValuesMark valuesMarkOf(const CsvTable& table) {
    return ValuesMark{&table, table.getNamesStamp(), table.getValuesStamp()};
}

ValuesMark valuesMarkOf(const CsvRow* record) {
    const CsvTable* table = record != nullptr ? record->getTable() : nullptr;
    // The default mark has a null table, so it cannot equal the mark of a plan, which is made from
    // a real table.
    return table != nullptr ? valuesMarkOf(*table) : ValuesMark{};
}

int recordSpan(const CsvRow* record) {
    return record != nullptr ? record->getSpan() : 0;
}

bool startsFile(const GameData& row) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr && record->getFirstLine() == 0 && record->getTable() != nullptr;
}

bool isCellEmpty(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    // A detached row counts as empty, so under TemplateMode::EmptyCells its inherited columns come
    // from the template.
    return record == nullptr || record->isEmptyAt(column, 0);
}

int32_t readInt(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr ? record->getInt(column) : 0;
}

bool readBool(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr && record->getBool(column);
}

// Follows the same rule as CellReader::floatAt, so a cell read on demand and a float member get
// the same value.
float readFloat(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    if (record == nullptr || column < 0) {
        return 0.0f;
    }
    const CsvTable* table = record->getTable();
    if (table != nullptr && table->getColumnType(column) == CsvColumnType::Int) {
        return static_cast<float>(record->getInt(column));
    }
    return record->getFloat(column);
}

String cellText(std::string_view bytes) {
    // An empty view may have a null data pointer, as a default one does, so it is not passed to
    // fromBytes.
    return bytes.empty() ? String() : String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
}

void assignCellText(String& target, std::string_view bytes) {
    if (bytes.empty()) {
        target.clearToEmpty();
    } else {
        target = String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
    }
}

const String& readText(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr ? record->getString(column) : rowColumnsEmptyText();
}

} // namespace row_columns

} // namespace ql
