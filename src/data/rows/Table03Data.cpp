/*
 * Copies the cells of a named-value row into typed members, so that readers need not go back to
 * the file. The members are emptied by reset and prepare and filled by createReferences, which
 * needs the CSV row to be present. Lists are read element by element up to the column's own array
 * size, and lookup works on three of them together.
 */
#include "data/rows/Table03Data.h"

#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RowFactory.h"
#include "data/ProportionalLookup.h"
#include "data/LanguageSettingsTexts.h"

namespace ql {

namespace {

namespace lt = language_texts;

// Empties the list before adding, so a second pass over the same row replaces the elements instead
// of appending to them.
void readInts(const CsvRow& row, const char* column, Array<int32_t>& out) {
    out.clear();
    const int count = row.getArraySizeByName(column);
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.add(row.getIntByName(column, i));
    }
}

void readTexts(const CsvRow& row, const char* column, StringArray& out) {
    out.clear();
    const int count = row.getArraySizeByName(column);
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.add(row.getStringByName(column, i));
    }
}

} // namespace

Table03Data::Table03Data(DataTable* table) : GameData(table) {}

void Table03Data::clearValues() {
    boolValue = false;
    intValue = 0;
    textValue.clearToEmpty();
    intValues.clear();
    intValues2.clear();
    textValues.clear();
    textValues2.clear();
    intKeys.clear();
}

void Table03Data::reset() {
    GameData::reset();
    clearValues();
}

void Table03Data::prepare() {
    GameData::prepare();
    clearValues();
}

void Table03Data::createReferences() {
    GameData::createReferences();
    const CsvRow* row = getCsvRow();
    // Without a CSV row the members fall back to false, 0 and empty, leaving no values of an
    // earlier load behind.
    if (row == nullptr) {
        clearValues();
        return;
    }
    boolValue = row->getBoolByName(lt::kBoolValueColumn);
    intValue = row->getIntByName(lt::kIntValueColumn);
    textValue = row->getStringByName(lt::kTextValueColumn);
    readInts(*row, lt::kIntValuesColumn, intValues);
    readInts(*row, lt::kIntValues2Column, intValues2);
    readTexts(*row, lt::kTextValuesColumn, textValues);
    readTexts(*row, lt::kTextValues2Column, textValues2);
    readInts(*row, lt::kIntKeysColumn, intKeys);
}

int32_t Table03Data::lookup(int32_t a, int32_t selector) const {
    return rowLookup(intKeys, intValues, intValues2, a, selector);
}

const Table03Data* Table03Data::findInTable3(const char* name) {
    DataTable* table = DataTables::getTable(3);
    // Guards the static_cast below. The scan then runs in table order, so the first row wins when
    // two share a name.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table03Data>()) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (row != nullptr && row->getName() == name) {
            return static_cast<const Table03Data*>(row);
        }
    }
    return nullptr;
}

} // namespace ql
