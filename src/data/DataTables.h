#pragma once

#include <string_view>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "data/CachedRows.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/GlobalId.h"
#include "data/RowFactory.h"

// The process-wide registry of the game's data tables, indexed 1 to 76.
//
// Table n is built from the CsvTable of data file n (DataLoader feeds the files in list order) and holds
// one row per record. After the last file, resolveReferences runs three passes over all tables (prepare,
// create references, finish) and caches the fixed rows; only then is isReady true. From then on every
// subsystem reads rows, by table and row index, by GlobalId or by name, and does not change them.
//
// Every lookup from outside is bounds-checked: a table index outside 1..76, a row index outside the rows
// or a GlobalId of no row gives null. A lookup by GlobalId asked of one table gives null for a row of
// another table. The registry installs itself as core's IDataReferenceResolver when the first table is
// made, so that ByteStream::readDataReference resolves rows.
//
// Main thread only (the passes and makeTablesAhead share their work with the loader's workers themselves).

namespace ql {

class CsvSection;
class ResourcePayload;

class DataTables {
public:
    static constexpr int kSlotCount = 77; // tables 1..76; slot 0 stays empty

    // Builds table n from the section's table, or reloads it when it exists. An index above 76 (or below
    // 1) is reported and makes nothing; a section without a table is reported, leaves an existing table
    // as it is and makes a new table without rows. `source` keeps the section alive for the table's rows;
    // `fileName` names the file in messages when the section is null.
    static void createTable(CsvSection* section, int n, std::shared_ptr<ResourcePayload> source = {},
                            const String& fileName = String());
    // A table to make ahead of its createTable call.
    struct TableToMake {
        CsvSection* section = nullptr;
        int n = 0;
        std::shared_ptr<ResourcePayload> source;
    };
    // Makes the tables of a fresh load ahead, their rows included, shared among the calling thread and the
    // loader's workers (nothing is made ahead without workers, or for an index outside 1..76 or a section
    // without a table). A table made ahead stays aside, with the log lines its making gave, until
    // createTable is called for the same index and section while no table n exists (the tables of the
    // earlier load are unloaded first): it is then installed and its lines pass on there, as if it were
    // made then. dropTablesMadeAhead destroys those left aside.
    // `alongside` runs as further items of the same shared work (only when tables are made ahead).
    static void makeTablesAhead(const std::vector<TableToMake>& tables,
                                const std::vector<std::function<void()>>& alongside = {});
    // Makes one table of a fresh load ahead, as makeTablesAhead does, on the calling thread, which may be
    // a loader's worker: one call per index at a time, all before the load's makeTablesAhead, which
    // leaves out the indexes made here. Nothing is made for an index outside 1..76, one made ahead
    // already, or a section without a table.
    static void makeTableAhead(const TableToMake& table);
    static void dropTablesMadeAhead();
    // Table n, or null (n outside 1..76 or not made).
    static DataTable* getTable(int n);
    // Tables 3 and 9 (null until made).
    static DataTable* getTable3() { return getTable(3); }
    static DataTable* getTable9() { return getTable(9); }
    // The row of table 4 of that name (findByName without a requester), or null.
    static GameData* findInTable4(const String& name) { return findInTable(name, 4, nullptr); }
    // Row rowIndex of table tableIndex, or null.
    static GameData* getRow(int tableIndex, int rowIndex);
    // Appends every row of table tableIndex to out, in row order (nothing when the table is missing).
    static void addAllRowsOfTable(Array<GameData*>& out, int tableIndex);
    // The row of a GlobalId, or null.
    static GameData* getRowByGlobalId(int32_t id);
    // The same (the form the byte stream's data references use).
    static GameData* findRowByGlobalId(int32_t id);
    // The row of a GlobalId asked of one table: null unless the id is of that table (or the table accepts
    // ids of other tables, which none of the tables here does).
    static GameData* getRowByGlobalIdOfTable(int32_t id, int tableIndex);
    // findByName of table tableIndex (null when the table is missing); a miss with a requester is reported.
    static GameData* findInTable(const String& name, int tableIndex, const GameData* requester);
    // The same for a name given as bytes.
    static GameData* findInTableView(std::string_view name, int tableIndex, const GameData* requester);
    // The same, typed: null (reported once per call) when the table's rows are not of class Row.
    template <class Row>
    static Row* findInTableAs(const String& name, int tableIndex, const GameData* requester) {
        DataTable* table = getTable(tableIndex);
        if (table == nullptr || !checkRowClass(table, rowClassId<Row>())) {
            return nullptr;
        }
        return static_cast<Row*>(table->findByName(name, requester));
    }
    // Row rowIndex of table tableIndex, typed as above.
    template <class Row>
    static Row* getRowAs(int tableIndex, int rowIndex) {
        DataTable* table = getTable(tableIndex);
        if (table == nullptr || !checkRowClass(table, rowClassId<Row>())) {
            return nullptr;
        }
        return static_cast<Row*>(table->rowAt(rowIndex));
    }

    static bool isReady();
    // Every table's rows reset and freed, the tables destroyed, the cached rows cleared and the text table
    // destroyed (through the text-table loader, DataLoader.h).
    static void unloadAll();
    // The data files (data_texts::kDataFileNames) the registry holds as failed are dropped from it, so that
    // the next load reads them again instead of finding the failure (the files that loaded stay); the number
    // dropped.
    static int dropFailedFiles();
    // The three passes and the cached rows (see the class comment); derived state is cleared first, so a
    // resolution after a reload ends in the same state as after a fresh load.
    static void resolveReferences();
    // Installs the registry as core's IDataReferenceResolver (done when the first table is made).
    static void installReferenceResolver();

    // ---- cached rows ----
    // Cached row n (1 to 123); null before the first resolution, after unloadAll, when the name was not
    // found, or for n outside 1..123.
    static GameData* getCachedRow(int n);
#define QL_DECLARE_CACHED_ROW_ACCESSOR(n) \
    static GameData* getCachedRow##n() { return getCachedRow(n); }
    QL_FOR_EACH_CACHED_ROW(QL_DECLARE_CACHED_ROW_ACCESSOR)
#undef QL_DECLARE_CACHED_ROW_ACCESSOR
    // The row of table 73 with the largest rank value (the later one among equals); null when none.
    static GameData* getHighestRankedRow();
    // The last row of table 4 whose key cell equals the text; null when none.
    static GameData* findTable4RowByKey(const String& key);
    // The rows of table 4 with a key, in row order (null before the first resolution).
    static const Array<GameData*>* getKeyedRowsOfTable4();

private:
    static bool checkRowClass(const DataTable* table, const void* classId);
};

} // namespace ql
