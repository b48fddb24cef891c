#include "data/KeyedTable.h"

#include "core/Log.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"

namespace ql {

namespace {

KeyedTable* globalKeyedTable = nullptr;

} // namespace

KeyedTable::KeyedTable(CsvTable* table) : table_(table) {
    index_.max_load_factor(1.0f);
    if (table == nullptr) {
        return;
    }
    index_.reserve(static_cast<size_t>(table->getRowCount()));
    for (int i = 0; i < table->getRowCount(); ++i) {
        CsvRow* row = table->getRow(i);
        const String& key = row->getString(0);
        if (!index_.emplace(key, row).second) {
            debugLog(String(csv_texts::kDuplicateRowMessage) + key);
        }
    }
}

KeyedTable::~KeyedTable() = default;

KeyedTable* KeyedTable::createGlobal(CsvTable* table) {
    if (globalKeyedTable != nullptr) {
        debugLog(csv_texts::kKeyedTableExistsMessage);
        delete globalKeyedTable;
    }
    globalKeyedTable = new KeyedTable(table);
    return globalKeyedTable;
}

void KeyedTable::destroyGlobal() {
    if (globalKeyedTable == nullptr) {
        return;
    }
    globalKeyedTable->clear();
    delete globalKeyedTable;
    globalKeyedTable = nullptr;
}

KeyedTable* getKeyedTable() {
    return globalKeyedTable;
}

void KeyedTable::addRows(CsvTable* other) {
    if (globalKeyedTable == nullptr) {
        debugLog(csv_texts::kNoKeyedTableMessage);
        return;
    }
    if (other == nullptr) {
        return;
    }
    for (int i = 0; i < other->getRowCount(); ++i) {
        CsvRow* row = other->getRow(i);
        index_[row->getString(0)] = row;
    }
}

CsvRow* KeyedTable::findRow(const String& key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return nullptr;
    }
    CsvRow* row = found->second;
    // A row removed from its table behind the index's back is no row, and neither is its slot once the
    // table has handed it out again for another key.
    if (row == nullptr || row->getTable() == nullptr || row->getTable()->indexOfRow(row) < 0 ||
        !(row->getString(0) == key)) {
        return nullptr;
    }
    return row;
}

void KeyedTable::setRow(const String& key, const StringArray& values) {
    if (table_ == nullptr) {
        return;
    }
    const int columns = table_->getColumnCount();
    int usable = values.count();
    if (usable > columns - 1) {
        reportError("", true);
        usable = columns > 1 ? columns - 1 : 0;
    }
    CsvRow* row = findRow(key);
    if (row == nullptr) {
        row = table_->addRow();
        table_->padColumns(row->getFirstLine() + 1);
        row->setString(0, key, 0);
        for (int c = 1; c < table_->getTypedColumnCount(); ++c) {
            if (table_->getColumnType(c) == CsvColumnType::Text || table_->getColumnType(c) == CsvColumnType::Invalid) {
                row->setString(c, String(), 0);
            }
        }
        index_[key] = row;
    }
    for (int j = 0; j < usable; ++j) {
        table_->setCell(values[j], j + 1, row->getFirstLine());
    }
}

bool KeyedTable::removeRow(const String& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return false;
    }
    CsvRow* row = found->second;
    index_.erase(found);
    // Keys of other tables sit in the same index: remove the record from the table that holds it.
    if (row != nullptr && row->getTable() != nullptr && row->getTable()->indexOfRow(row) >= 0) {
        row->getTable()->removeRow(row, false);
    }
    return true;
}

bool KeyedTable::contains(const String& key) const {
    return findRow(key) != nullptr;
}

const String& KeyedTable::getText(const String& key, int column) {
    CsvRow* row = findRow(key);
    if (row == nullptr) {
        debugLog(String::format(csv_texts::kKeyedTableMissingKey, key.c_str()));
        static String missed;
        missed = key;
        return missed;
    }
    const String& text = row->getString(column);
    if (!text.contains(csv_texts::kEscapedLineFeed) && !text.contains(csv_texts::kEscapedQuote)) {
        return text;
    }
    String replaced = text.replace(String(csv_texts::kEscapedLineFeed), String(csv_texts::kLineFeed));
    replaced = replaced.replace(String(csv_texts::kEscapedQuote), String(csv_texts::kQuote));
    row->setString(column, replaced, 0);
    return row->getString(column);
}

void KeyedTable::clear() {
    index_.clear();
    table_ = nullptr;
}

const String& KeyedTable::getColumnName(int i) const {
    static const String empty;
    return table_ != nullptr ? table_->getColumnName(i) : empty;
}

int KeyedTable::getColumnCount() const {
    return table_ != nullptr ? table_->getColumnCount() : 0;
}

int KeyedTable::getColumnIndex(const char* name) const {
    const int index = table_ != nullptr ? table_->getColumnIndex(name) : -1;
    if (index < 0) {
        debugLog(String::format(csv_texts::kKeyedTableMissingColumn, name != nullptr ? name : ""));
    }
    return index;
}

int KeyedTable::findColumnFromEnd(const String& name) const {
    if (table_ == nullptr) {
        return -1;
    }
    for (int i = table_->getColumnCount() - 1; i >= 1; --i) {
        if (table_->getColumnName(i).equalsIgnoreCase(name)) {
            return i;
        }
    }
    return -1;
}

} // namespace ql
