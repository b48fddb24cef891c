#include "data/rows/Table03Data.h"

#include "data/CsvRow.h"
#include "data/LanguageSettingsTexts.h"

namespace ql {

namespace {

namespace lt = language_texts;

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
}

} // namespace ql
