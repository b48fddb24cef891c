#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/String.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowFactory.h"
#include "datatools/DataChecker.h"

// What the table rules of the data checker share (DataCheckerRules*.cpp only).

namespace ql::rule_support {

// The row as its table's row class Row; null for a null row or a row of another class.
template <class Row>
Row* rowAs(GameData* row) {
    if (row == nullptr || row->getTable() == nullptr || row->getTable()->getRowClassId() != rowClassId<Row>()) {
        return nullptr;
    }
    return static_cast<Row*>(row);
}
template <class Row>
const Row* rowAs(const GameData* row) {
    return rowAs<Row>(const_cast<GameData*>(row));
}

// Table n when its rows are of class Row; null otherwise.
template <class Row>
DataTable* tableOf(int n) {
    DataTable* table = DataTables::getTable(n);
    return table != nullptr && table->getRowClassId() == rowClassId<Row>() ? table : nullptr;
}

// Row i of a table known to hold Row rows.
template <class Row>
Row* typedRowAt(const DataTable& table, int i) {
    return static_cast<Row*>(table.rowAt(i));
}

// The translation of a key: false for an empty key and for a key whose text is empty or the key itself.
bool hasTranslation(const String& key);

// addError with a message built from a format (printf rules), keyed by `row` (none: code 0).
void addFormatted(DataChecker& checker, const GameData* row, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Whether the value is one of the values.
inline bool isOneOf(int32_t value, std::initializer_list<int32_t> values) {
    for (int32_t v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// The text in upper case (ASCII letters).
String upperCased(const String& text);

// Whether the clip file (loaded through the checker) has an export of that name; false when it cannot be
// loaded.
bool clipHasExport(DataChecker& checker, const String& file, const String& exportName);

// Something a rule builds once per pass over its table. get() rebuilds it (build(state) on a fresh State)
// when `row` is the first row of its table, or when the table, its row count or the checker differ from
// the last build; rules keep row indices or compare pointers, never dereference a row they kept.
template <class State>
class PassCache {
public:
    template <class Build>
    State& get(const DataChecker& checker, const GameData& row, Build build) {
        const DataTable* table = row.getTable();
        const int count = table != nullptr ? table->rowCount() : 0;
        if (!built_ || row.getRowIndex() == 0 || &checker != checker_ || table != table_ || count != count_) {
            state_ = State();
            build(state_);
            built_ = true;
            checker_ = &checker;
            table_ = table;
            count_ = count;
        }
        return state_;
    }

private:
    State state_{};
    bool built_ = false;
    const DataChecker* checker_ = nullptr;
    const DataTable* table_ = nullptr;
    int count_ = -1;
};

// Something a rule derives from the columns of a CSV file (which columns name files, say): built once per
// file, and again when the file or its column count changes.
template <class State>
class ColumnCache {
public:
    template <class Build>
    const State& get(const CsvTable& table, Build build) {
        const int count = table.getColumnCount();
        if (table_ != &table || count_ != count) {
            state_ = State();
            build(state_);
            table_ = &table;
            count_ = count;
        }
        return state_;
    }

private:
    State state_{};
    const CsvTable* table_ = nullptr;
    int count_ = -1;
};

} // namespace ql::rule_support
