/*
 * Fills a block of constants from named rows each time the table's references are created, and
 * serves the integers by 1-based number. Construction and unloading clear the block, so a read
 * before the first resolution gives 0 or an empty text. A set of live objects, kept up by
 * constructor and destructor, backs the checked downcast.
 */
#include "data/rows/DataTable03.h"

#include <unordered_set>

#include "core/Log.h"
#include "data/LanguageSettingsTexts.h"
#include "data/RowFactory.h"
#include "data/rows/Table03Data.h"

namespace ql {

namespace {

// Live DataTable03 objects, so that a DataTable can be told to be one without type information.
std::unordered_set<const DataTable*>& liveTables() {
    static std::unordered_set<const DataTable*> tables;
    return tables;
}

} // namespace


DataTable03::DataTable03(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                         const String& fileName)
    : DataTable(csvTable, tableIndex, std::move(source), fileName) {
    clearConstants();
    liveTables().insert(this);
}

DataTable03::~DataTable03() {
    // Without this, a table of another class later built at the same address would pass cast().
    liveTables().erase(this);
}

DataTable* DataTable03::createTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                                    const String& fileName) {
    return new DataTable03(csvTable, tableIndex, std::move(source), fileName);
}

DataTable03* DataTable03::cast(DataTable* table) {
    return table != nullptr && liveTables().count(table) != 0 ? static_cast<DataTable03*>(table) : nullptr;
}

void DataTable03::clearConstants() {
    for (int32_t& value : intConstants_) {
        value = 0;
    }
    textConstant_.clearToEmpty();
}

void DataTable03::unloadRows() {
    DataTable::unloadRows();
    clearConstants();
}

void DataTable03::createReferences() {
    DataTable::createReferences();
    // The static_cast in the loop holds only when the rows are Table03Data, so other rows must
    // stop here.
    if (getRowClassId() != rowClassId<Table03Data>()) {
        reportError(String::format(language_texts::kSettingsRowsNotSettings, getTableIndex()));
        return;
    }
    int next = 0;
    for (int lookup = 0; lookup < kConstantCount; ++lookup) {
        const String name(language_texts::kTable3ConstantNames[lookup]);
        auto* row = static_cast<Table03Data*>(findByName(name, nullptr));
        if (lookup == kTextConstantLookup) {
            if (row != nullptr) {
                textConstant_ = row->textValue;
            }
            continue;
        }
        if (row != nullptr) {
            intConstants_[next] = row->intValue;
        }
        // Advances even when the row is missing, so that later constants keep their slots. Only
        // the text lookup skips it: lookup 32 fills slot 32, lookup 34 fills slot 33, which is
        // read as getIntConstant(34).
        ++next;
    }
}

int32_t DataTable03::getIntConstant(int n) const {
    return n >= 1 && n <= kIntConstantCount ? intConstants_[n - 1] : 0;
}

} // namespace ql
