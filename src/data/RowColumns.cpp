#include "data/RowColumns.h"

#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RowColumnsTexts.h"

namespace ql {

namespace {

const String& rowColumnsEmptyText() {
    static const String empty;
    return empty;
}

const CsvRow* recordOf(const GameData* row) {
    return row != nullptr ? row->getCsvRow() : nullptr;
}

// The column a cell is read from: null for a detached row or a missing column (-1, silently); any other
// bad index is reported by the table, as a read through the row reports it.
const CsvColumn* cellColumn(const CsvRow* record, int column) {
    if (record == nullptr || column == -1) {
        return nullptr;
    }
    const CsvTable* table = record->getTable();
    return table != nullptr ? table->getColumn(column) : nullptr;
}

// How many lines ahead of a row's first line its cells are fetched: the rows of a table are read one after
// another, and a cache line holds the values of 8 to 64 lines.
constexpr int kLinesAhead = 16;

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

// ---- cells ----

bool CellReader::isEmpty() const {
    const CsvRow* record = recordOf(source_);
    return record == nullptr || record->isEmptyAt(column_, 0);
}

int32_t CellReader::asInt() const {
    const CsvRow* record = recordOf(source_);
    const CsvColumn* values = cellColumn(record, column_);
    if (values == nullptr) {
        return 0;
    }
    const int line = record->getFirstLine();
    values->prefetchLine(line + kLinesAhead);
    return values->getInt(line);
}

bool CellReader::asBool() const {
    const CsvRow* record = recordOf(source_);
    const CsvColumn* values = cellColumn(record, column_);
    if (values == nullptr) {
        return false;
    }
    const int line = record->getFirstLine();
    values->prefetchLine(line + kLinesAhead);
    return values->getBool(line);
}

float CellReader::asFloat() const {
    return floatAt(0);
}

const String& CellReader::asText() const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr ? record->getString(column_) : rowColumnsEmptyText();
}

std::string_view CellReader::asTextView() const {
    const CsvRow* record = recordOf(source_);
    const CsvColumn* values = cellColumn(record, column_);
    if (values == nullptr) {
        return {};
    }
    const int line = record->getFirstLine();
    values->prefetchLine(line + kLinesAhead);
    return values->getTextView(line);
}

std::string_view CellReader::textViewAt(int i) const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr && i >= 0 && i < record->getSpan() ? record->getTextViewAt(column_, i) : std::string_view();
}

int CellReader::arraySize() const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr && column_ >= 0 ? record->getArraySize(column_) : 0;
}

int32_t CellReader::intAt(int i) const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr && i >= 0 && i < record->getSpan() ? record->getIntAt(column_, i) : 0;
}

bool CellReader::boolAt(int i) const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr && i >= 0 && i < record->getSpan() && record->getBoolAt(column_, i);
}

float CellReader::floatAt(int i) const {
    const CsvRow* record = recordOf(source_);
    if (record == nullptr || column_ < 0 || i < 0 || i >= record->getSpan()) {
        return 0.0f;
    }
    const CsvTable* table = record->getTable();
    if (table != nullptr && table->getColumnType(column_) == CsvColumnType::Int) {
        return static_cast<float>(record->getIntAt(column_, i));
    }
    return record->getFloatAt(column_, i);
}

const String& CellReader::textAt(int i) const {
    const CsvRow* record = recordOf(source_);
    return record != nullptr && i >= 0 && i < record->getSpan() ? record->getStringAt(column_, i) : rowColumnsEmptyText();
}

int32_t CellReader::keywordCode(const String& text) const {
    const KeywordList* list = info_.keywords;
    if (list == nullptr) {
        return info_.resetInt;
    }
    int32_t code = info_.resetInt;
    if (list->find(text, code)) {
        return code;
    }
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
    return info_.resetInt;
}

GameData* CellReader::findRow(const String& name, const void* classId, bool& typed) const {
    return findRow(name.view(), classId, typed);
}

GameData* CellReader::findRow(std::string_view name, const void* classId, bool& typed) const {
    typed = false;
    if (name.empty()) {
        return nullptr;
    }
    const int tableIndex = info_.table != 0 ? info_.table : row_.getTableId();
    GameData* found = DataTables::findInTableView(name, tableIndex, info_.silentMiss ? nullptr : &row_);
    if (found == nullptr) {
        return nullptr;
    }
    const DataTable* table = DataTables::getTable(tableIndex);
    const void* rowClass = table != nullptr ? table->getRowClassId() : nullptr;
    if (rowClass == classId) {
        typed = true;
        return found;
    }
    if (rowClass == rowClassId<GameData>()) {
        return found; // plain rows: found by name, typed once the class is registered
    }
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
    case ColumnCheck::Presence: {
        const int index = table.getColumnIndex(name);
        if (index < 0) {
            reportError(String::format(row_columns_texts::kMissingColumn, name, table.getFileName().c_str()));
        }
        return index;
    }
    case ColumnCheck::None:
        break;
    }
    return table.getColumnIndex(name);
}

void reportDefOrder(const char* firstName, int position, int id) {
    reportError(String::format(row_columns_texts::kDefOrder, firstName != nullptr ? firstName : "", id, position));
}

bool startsFile(const GameData& row) {
    const CsvRow* record = row.getCsvRow();
    return record != nullptr && record->getFirstLine() == 0 && record->getTable() != nullptr;
}

bool isCellEmpty(const GameData& row, int column) {
    const CsvRow* record = row.getCsvRow();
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
