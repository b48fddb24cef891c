#include "data/DataTables.h"

#include "core/DataReference.h"
#include "core/Log.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataTablesTexts.h"
#include "data/MistypedColumnReads.h"
#include "data/ResourceEntry.h"

namespace ql {

namespace {

// Zero-initialised before anything runs; getRowByGlobalId reads it without a guard.
DataTable* gTables[DataTables::kSlotCount] = {};
bool gReady = false;

CachedRows& cachedRows() {
    static CachedRows rows;
    return rows;
}

class TablesReferenceResolver : public IDataReferenceResolver {
public:
    const GameData* getRowByGlobalId(int32_t globalId) const override {
        return DataTables::findRowByGlobalId(globalId);
    }
    const GameData* getRowByGlobalIdInTable(int32_t globalId, int32_t table) const override {
        return DataTables::getRowByGlobalIdOfTable(globalId, table);
    }
    int32_t getGlobalIdOfRow(const GameData& row) const override { return row.getGlobalId(); }
};

// Never destroyed: byte streams may resolve references until the very end of the process.
const IDataReferenceResolver* referenceResolver() {
    static const IDataReferenceResolver* resolver = new TablesReferenceResolver();
    return resolver;
}

inline DataTable* tableAt(int n) {
    return n >= 1 && n < DataTables::kSlotCount ? gTables[n] : nullptr;
}

} // namespace

void DataTables::installReferenceResolver() {
    setDataReferenceResolver(referenceResolver());
}

void DataTables::createTable(CsvSection* section, int n, std::shared_ptr<ResourcePayload> source,
                             const String& fileName) {
    const String name = section != nullptr ? section->getFileName() : fileName;
    if (n < 1 || n >= kSlotCount) {
        reportError(String::format(data_texts::kTableIndexTooLarge, n, kSlotCount, name.c_str()));
        return;
    }
    if (getDataReferenceResolver() == nullptr) {
        installReferenceResolver();
    }
    CsvTable* csvTable = section != nullptr ? section->getTable() : nullptr;
    if (csvTable == nullptr) {
        reportError(String::format(data_texts::kNoCsvTable, name.c_str(), n));
        if (gTables[n] == nullptr) {
            TableCreator creator = RowFactory::getTableCreator(n);
            gTables[n] = creator != nullptr ? creator(nullptr, n, nullptr, name) : new DataTable(nullptr, n, nullptr, name);
        }
        return;
    }
    if (gTables[n] != nullptr) {
        gTables[n]->reload(csvTable, std::move(source));
        return;
    }
    TableCreator creator = RowFactory::getTableCreator(n);
    gTables[n] = creator != nullptr ? creator(csvTable, n, std::move(source), name)
                                    : new DataTable(csvTable, n, std::move(source), name);
}

DataTable* DataTables::getTable(int n) {
    return tableAt(n);
}

GameData* DataTables::getRow(int tableIndex, int rowIndex) {
    DataTable* table = tableAt(tableIndex);
    return table != nullptr ? table->rowAt(rowIndex) : nullptr;
}

void DataTables::addAllRowsOfTable(Array<GameData*>& out, int tableIndex) {
    const DataTable* table = tableAt(tableIndex);
    if (table == nullptr) {
        return;
    }
    const int count = table->rowCount();
    out.reserve(out.count() + count);
    for (int i = 0; i < count; ++i) {
        out.add(table->rowAt(i));
    }
}

GameData* DataTables::getRowByGlobalId(int32_t id) {
    DataTable* table = tableAt(GlobalId::getTable(id));
    return table != nullptr ? table->lookupRowByGlobalId(id) : nullptr;
}

GameData* DataTables::findRowByGlobalId(int32_t id) {
    DataTable* table = tableAt(GlobalId::getTable(id));
    return table != nullptr ? table->getRowByGlobalId(id) : nullptr;
}

GameData* DataTables::getRowByGlobalIdOfTable(int32_t id, int tableIndex) {
    const int idTable = GlobalId::getTable(id);
    DataTable* table = tableAt(tableIndex);
    if (!isValidDataTable(idTable) || table == nullptr) {
        return nullptr;
    }
    if (idTable != tableIndex && !table->acceptsOtherTableIds()) {
        return nullptr;
    }
    return table->getRowByGlobalId(id);
}

GameData* DataTables::findInTable(const String& name, int tableIndex, const GameData* requester) {
    DataTable* table = tableAt(tableIndex);
    return table != nullptr ? table->findByName(name, requester) : nullptr;
}

GameData* DataTables::findInTableView(std::string_view name, int tableIndex, const GameData* requester) {
    DataTable* table = tableAt(tableIndex);
    return table != nullptr ? table->findByNameView(name, requester) : nullptr;
}

bool DataTables::checkRowClass(const DataTable* table, const void* classId) {
    if (table->getRowClassId() == classId) {
        return true;
    }
    reportError(String::format(data_texts::kRowClassMismatch, table->getTableIndex()));
    return false;
}

bool DataTables::isReady() {
    return gReady;
}

void DataTables::unloadAll() {
    gReady = false;
    for (int n = 1; n < kSlotCount; ++n) {
        if (DataTable* table = gTables[n]) {
            table->unloadRows();
            delete table;
            gTables[n] = nullptr;
        }
    }
    cachedRows().clear();
    clearMistypedColumnReads(); // they name the files just unloaded
    if (ITextTableLoader* text = DataLoader::getTextTableLoader()) {
        text->onUnloadAll();
    }
}

void DataTables::resolveReferences() {
    gReady = false;
    CachedRows& cached = cachedRows();
    cached.clear();
    for (int n = 1; n < kSlotCount; ++n) {
        if (DataTable* table = gTables[n]) {
            table->resetReferenceCounts();
            table->prepareRows();
        }
    }
    cached.cacheFixedRows();
    for (int n = 1; n < kSlotCount; ++n) {
        if (DataTable* table = gTables[n]) {
            table->createReferences();
        }
    }
    for (int n = 1; n < kSlotCount; ++n) {
        if (DataTable* table = gTables[n]) {
            table->finishRows();
        }
    }
    cached.buildKeyedRows();
    installReferenceResolver();
    gReady = true;
}

GameData* DataTables::getCachedRow(int n) {
    return n >= 1 && n <= kCachedRowCount ? cachedRows().rows[n] : nullptr;
}

GameData* DataTables::getHighestRankedRow() {
    return cachedRows().highestRankedRow;
}

GameData* DataTables::findTable4RowByKey(const String& key) {
    return cachedRows().findTable4RowByKey(key);
}

const Array<GameData*>* DataTables::getKeyedRowsOfTable4() {
    return cachedRows().keyedRowsOfTable4;
}

} // namespace ql
