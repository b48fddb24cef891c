#include "data/DataTables.h"

#include "core/DataReference.h"
#include "core/HeldLog.h"
#include "core/Log.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataTablesTexts.h"
#include "data/MistypedColumnReads.h"
#include "data/ResourceEntry.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/SharedRun.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace ql {

namespace {

// Zero-initialised before anything runs; getRowByGlobalId reads it without a guard.
DataTable* gTables[DataTables::kSlotCount] = {};
bool gReady = false;

// Tables made ahead of their createTable call, with the log lines their making gave.
struct MadeAhead {
    DataTable* table = nullptr;
    CsvTable* csvTable = nullptr;
    bool taken = false; // a second file of the same index is not made ahead
    HeldLogLines lines;
};
MadeAhead gMadeAhead[DataTables::kSlotCount];

PostCall loaderPost() {
    return [](std::function<void()> call) { return ResourceLoader::instance().postHelperTask(std::move(call)); };
}

DataTable* makeTable(CsvTable* csvTable, int n, std::shared_ptr<ResourcePayload> source, const String& name) {
    TableCreator creator = RowFactory::getTableCreator(n);
    return creator != nullptr ? creator(csvTable, n, std::move(source), name)
                              : new DataTable(csvTable, n, std::move(source), name);
}

// Runs work(i) for every i in [0, count) on the calling thread and up to `helpers` of the loader's
// workers, the largest items first (so that the last one taken is short); every helper is woken at once,
// as an item takes a tenth of a millisecond or more.
void shareLargestFirst(int count, int helpers, const std::function<int64_t(int)>& sizeOf,
                       const std::function<void(int)>& work) {
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int64_t> sizes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<size_t>(i)] = i;
        sizes[static_cast<size_t>(i)] = sizeOf(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)]; });
    ql::runShared(
        loaderPost(), helpers, count, [&](int i) { work(order[static_cast<size_t>(i)]); }, {}, {}, helpers);
}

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
    MadeAhead& ahead = gMadeAhead[n];
    if (ahead.table != nullptr && ahead.csvTable == csvTable) {
        gTables[n] = ahead.table;
        ahead.table = nullptr;
        ahead.csvTable = nullptr;
        ahead.taken = false;
        ahead.lines.passOn();
        return;
    }
    gTables[n] = makeTable(csvTable, n, std::move(source), name);
}

namespace {

// Claims the entry's slot for its section's table; false when the index is outside the slots, the slot is
// claimed already or the section has no table.
bool claimAhead(const DataTables::TableToMake& entry) {
    const int n = entry.n;
    CsvTable* csvTable = entry.section != nullptr ? entry.section->getTable() : nullptr;
    if (n < 1 || n >= DataTables::kSlotCount || csvTable == nullptr || gMadeAhead[n].taken) {
        return false;
    }
    gMadeAhead[n].csvTable = csvTable;
    gMadeAhead[n].taken = true;
    return true;
}

void makeClaimed(const DataTables::TableToMake& entry) {
    MadeAhead& ahead = gMadeAhead[entry.n];
    LogHold hold(ahead.lines);
    // A long file's rows are made by the loader's workers too.
    const DataTable::RowHelpers sharing(loaderPost(), ResourceLoader::instance().getWorkerCount());
    ahead.table = makeTable(ahead.csvTable, entry.n, entry.source, entry.section->getFileName());
    // Its name index too, while the thread has its records at hand (a fresh table's names are its own
    // records' and stay current through the prepare pass).
    ahead.table->buildNameIndexIfStale();
}

} // namespace

void DataTables::makeTableAhead(const TableToMake& entry) {
    if (claimAhead(entry)) {
        makeClaimed(entry);
    }
}

void DataTables::makeTablesAhead(const std::vector<TableToMake>& tables,
                                 const std::vector<std::function<void()>>& alongside) {
    const int workers = ResourceLoader::instance().getWorkerCount();
    if (workers <= 0) {
        return;
    }
    std::vector<const TableToMake*> made;
    for (const TableToMake& entry : tables) {
        if (claimAhead(entry)) {
            made.push_back(&entry);
        }
    }
    if (made.empty() && alongside.empty()) {
        return;
    }
    // The table makers see the registry installed, as when the first table is made.
    if (getDataReferenceResolver() == nullptr) {
        installReferenceResolver();
    }
    // The work alongside is one long item each (the text file's texts): it goes first.
    const int extra = static_cast<int>(alongside.size());
    const int count = static_cast<int>(made.size()) + extra;
    shareLargestFirst(
        count, std::min(workers, count - 1),
        [&made, extra](int i) -> int64_t {
            return i < extra ? INT64_MAX : made[static_cast<size_t>(i - extra)]->section->getTable()->getRowCount();
        },
        [&made, &alongside, extra](int i) {
            if (i < extra) {
                alongside[static_cast<size_t>(i)]();
                return;
            }
            makeClaimed(*made[static_cast<size_t>(i - extra)]);
        });
}

void DataTables::dropTablesMadeAhead() {
    for (MadeAhead& ahead : gMadeAhead) {
        if (ahead.table != nullptr) {
            ahead.table->unloadRows();
            delete ahead.table;
        }
        ahead.table = nullptr;
        ahead.csvTable = nullptr;
        ahead.taken = false;
        ahead.lines = HeldLogLines();
    }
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

int DataTables::dropFailedFiles() {
    ResourceRegistry& registry = ResourceRegistry::instance();
    int dropped = 0;
    for (const char* path : data_texts::kDataFileNames) {
        if (path == nullptr || *path == '\0') {
            continue;
        }
        bool failed = false;
        {
            auto held = registry.lock();
            const ResourceEntry* entry = registry.loadedEntry(path);
            failed = entry != nullptr && entry->hasFailed();
        }
        if (failed) {
            unloadResource(path);
            ++dropped;
        }
    }
    return dropped;
}

namespace {

// Runs work(table) for every loaded table. With the loader's workers the tables are shared among the
// calling thread and its helpers, each table wholly on one thread and the largest first; each table's log
// lines are held while it runs and passed on in table order once all are done, so the output is that of
// one table after another. A table's rows read other tables' rows and name indexes only (and mark the rows
// they find as referenced, atomically). Without workers, one table after another in table order.
void forEachTable(const std::function<void(DataTable&)>& work) {
    std::vector<DataTable*> tables;
    for (int n = 1; n < DataTables::kSlotCount; ++n) {
        if (DataTable* table = gTables[n]) {
            tables.push_back(table);
        }
    }
    const int helpers = std::min(ResourceLoader::instance().getWorkerCount(), static_cast<int>(tables.size()) - 1);
    if (helpers <= 0) {
        for (DataTable* table : tables) {
            work(*table);
        }
        return;
    }
    // Largest first by rows times columns.
    std::vector<HeldLogLines> held(tables.size());
    shareLargestFirst(
        static_cast<int>(tables.size()), helpers,
        [&tables](int i) {
            const DataTable& table = *tables[static_cast<size_t>(i)];
            const CsvTable* csv = table.getCsvTable();
            return static_cast<int64_t>(table.rowCount()) * ((csv != nullptr ? csv->getColumnCount() : 0) + 1);
        },
        [&](int i) {
            LogHold hold(held[static_cast<size_t>(i)]);
            work(*tables[static_cast<size_t>(i)]);
        });
    for (HeldLogLines& lines : held) {
        lines.passOn();
    }
}

} // namespace

void DataTables::resolveReferences() {
    gReady = false;
    CachedRows& cached = cachedRows();
    cached.clear();
    forEachTable([](DataTable& table) {
        table.resetReferenceCounts();
        table.prepareRows();
    });
    // When the tables are shared among threads, the name indexes are built here, before any lookup, so that
    // the lookups only read them (an index may hold names of other tables' records: every table is prepared
    // first); those of a fresh load are mostly built with their tables already. One thread builds each
    // index at its first lookup.
    bool anyIndexStale = false;
    for (int n = 1; n < kSlotCount && !anyIndexStale; ++n) {
        anyIndexStale = gTables[n] != nullptr && gTables[n]->isNameIndexStale();
    }
    if (anyIndexStale && ResourceLoader::instance().getWorkerCount() > 0) {
        forEachTable([](DataTable& table) { table.buildNameIndexIfStale(); });
    }
    cached.cacheFixedRows();
    // A table of many cells whose rows read apart is shared with the workers too (those that the other
    // tables leave idle, and then those that finish first).
    const int workers = ResourceLoader::instance().getWorkerCount();
    forEachTable([workers](DataTable& table) {
        const DataTable::RowHelpers helpers(workers > 0 ? loaderPost() : PostCall(), workers);
        table.createReferences();
    });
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
