#pragma once

#include <atomic>
#include <string_view>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/SharedRun.h"

// One data table: the row objects made from the CsvTable of one data file.
//
// Row i is the row with row index i (its GlobalId is tableIndex * 1,000,000 + i, fixed when it is made).
// The table owns its rows and keeps the file they read from alive (the payload of the file is held by a
// shared pointer, so unloading the file from the resource registry never frees data a row points into).
//
// The rows made in one step (the first load, or the records a reload adds) lie side by side in one block
// of the table's (RowFactory::getRowLayout), so that making them takes no allocation each and the passes
// over every row read memory in order; a row stays where it was made until the table unloads its rows.
//
// Reloads keep row objects: rows 0 .. n-1 are attached again to the new file's records, further records
// get new rows. When the new file has fewer records, the rows beyond them stay allocated (pointers to them
// stay valid and keep reading the old file, which the table keeps alive) but leave the table's view:
// rowCount, rowAt, name and GlobalId lookups and the resolution passes see only the rows of the current
// file, exactly as after a fresh load. A later reload with more records attaches them again.
//
// Lookups by index or GlobalId are bounds-checked and give null outside the rows. Name lookups keep the
// first row of a name and use a hash index built on first use after any change of the names (column 0 of
// the file, its rows, a reload, a row attached again) and kept across resolutions otherwise (O(1) per lookup).
//
// Threads: a table is made, prepared and resolved by one thread at a time, which may share a long pass over
// its rows with the loader's workers (RowHelpers); while the tables of a load resolve on several threads,
// their lookups only read name indexes built before them. Otherwise main thread only (the name index is
// built lazily).

namespace ql {

class CsvRow;
class CsvSection;
class CsvTable;
class GameData;
class ResourcePayload;
struct RowLayout;

class DataTable {
public:
    // Makes one row per record of csvTable (which may be null: no rows). `source` keeps the table's file
    // alive; `fileName` names the file in messages when there is no csvTable.
    DataTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source = {},
              const String& fileName = String());
    // Frees the row list; the rows themselves are freed by unloadRows (which the registry calls first).
    virtual ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // Every row object, last to first: reset, then deleted. Row count 0, no file, table index -1.
    virtual void unloadRows();
    virtual String getFileName() const;
    virtual int rowCount() const;
    // Row i; null outside [0, rowCount).
    virtual GameData* rowAt(int i) const;
    // findByNameSilent; a miss with a requester is reported (missing name, this file, the requester). An
    // empty name gives null without a report.
    virtual GameData* findByName(const String& name, const GameData* requester);
    // The first row whose name equals `name` byte for byte; null for an empty name or no match. A found
    // row is marked referenced.
    virtual GameData* findByNameSilent(const String& name);
    // The same two lookups for a name given as bytes (a cell read without making its String).
    GameData* findByNameView(std::string_view name, const GameData* requester);
    GameData* findByNameSilentView(std::string_view name);
    // For each row in order: clearReferenced, then prepare.
    virtual void prepareRows();
    virtual void createReferences();
    virtual void finishRows();
    // The row of a GlobalId: null for 0 and for an id of another table (unless acceptsOtherTableIds);
    // a row index outside the rows writes a debug line and gives null.
    virtual GameData* getRowByGlobalId(int32_t id) const;
    virtual GameData* lookupRowByGlobalId(int32_t id) const;
    virtual bool acceptsOtherTableIds() const { return false; }

    // Attaches the rows to a new file's table (see above). A null csvTable changes nothing.
    void reload(CsvTable* csvTable, std::shared_ptr<ResourcePayload> source);

    int getTableIndex() const { return tableIndex_; }
    CsvTable* getCsvTable() const { return csvTable_; }
    // Row objects made so far, including those a shrinking reload left outside the table's view; a new
    // row's index (and so its GlobalId) is this count.
    int getCreatedRowCount() const { return rows_.count(); }
    // The class the factory made this table's rows with (rowClassId<GameData>() for plain rows).
    const void* getRowClassId() const { return rowClassId_; }
    // Name lookups rebuild their index before the next lookup.
    void invalidateNameIndex() { nameIndexValid_ = false; }
    // A row of the table was attached to a record or detached from its own (GameData::attachRow,
    // GameData::reset): the table no longer knows that its rows follow its file's records in order.
    void noteRowAttached() {
        nameIndexValid_ = false;
        rowsFollowRecords_ = false;
    }
    // A row of the table was reset or read its cells (GameData::reset, GameData::createReferences): the
    // rows are no longer all as their constructors left them.
    void noteRowChanged() {
        // Read first: every row of a pass calls this, and a store would take the line from the other threads.
        if (rowsFreshPrepared_.load(std::memory_order_relaxed)) {
            rowsFreshPrepared_.store(false, std::memory_order_relaxed);
        }
    }
    // Builds the name index now unless it is current, so that lookups made from several threads at once
    // (the reference pass shared among threads) only read it.
    void buildNameIndexIfStale();
    // Whether buildNameIndexIfStale would build it.
    bool isNameIndexStale() const;
    // csvTable.getColumnIndex(name) for the text-key column, kept while the table's names stay the same
    // (every row of a table asks for it on every resolution).
    int textKeyColumnOf(const CsvTable& csvTable);
    // The same, given the table's names stamp (CsvTable::getNamesStamp): inline while it is kept.
    int textKeyColumnOf(const CsvTable& csvTable, uint64_t namesStamp) {
        return &csvTable == textKeyTable_ && namesStamp == textKeyStamp_ ? textKeyColumn_ : lookUpTextKeyColumn(csvTable);
    }

    // Lookups by name and references found or missed with this table's rows as requesters, counted since
    // the last DataTables::resolveReferences.
    int getReferencesResolved() const { return referencesResolved_; }
    int getReferencesMissing() const { return referencesMissing_; }
    void countReference(bool found) {
        if (tCountedApart != nullptr && tCountedApart->table == this) [[unlikely]] {
            found ? ++tCountedApart->resolved : ++tCountedApart->missing;
            return;
        }
        found ? ++referencesResolved_ : ++referencesMissing_;
    }
    void resetReferenceCounts() { referencesResolved_ = referencesMissing_ = 0; }

    // At most this many rows (row indices must fit a GlobalId).
    static constexpr int kMaxRows = 1000000;

    // While one lives on a thread, the long passes over a table's rows that the thread runs are shared
    // with up to `helpers` calls posted through `post` (helpers that do not start in time only cost speed):
    // the making of a table for a file of many records (its rows and its name index), and the reading of
    // many cells by rows of a class that lets its rows read apart (RowLayout::readsApart). The rows, their
    // order, ids, names, members, reference counts and reports are those of one thread's pass.
    class RowHelpers {
    public:
        RowHelpers(PostCall post, int helpers);
        ~RowHelpers();
        RowHelpers(const RowHelpers&) = delete;
        RowHelpers& operator=(const RowHelpers&) = delete;
        bool hasHelpers() const { return helpers_ > 0 && post_ != nullptr; }

    private:
        friend class DataTable;
        PostCall post_;
        int helpers_ = 0;
        const RowHelpers* outer_ = nullptr;
    };
    // Files of at least this many records are made shared (below it, waking helpers costs more than their
    // share saves); a helper takes kSharedRowsPerItem rows at a time.
    static constexpr int kSharedRowsFrom = 2048;
    static constexpr int kSharedRowsPerItem = 1024;
    // Set on a thread while it reads a run of a table's rows apart from the table's other runs: the
    // column plans' memo of the last keyword found (shared by every row of a class) is left alone.
    static bool isReadingApart() { return tReadingApart; }
    // Tables of at least this many cells (rows times columns) read their cells shared, about
    // kSharedCellsPerItem cells at a time.
    static constexpr int64_t kSharedReadsFrom = 60000;
    static constexpr int64_t kSharedCellsPerItem = 20000;

protected:
    // Makes, attaches and appends rows for the records [first, end) of the current file.
    void addRows(int first, int end);
    // Every row object, last to first: reset, then destroyed; the blocks they were made in are freed.
    void destroyRows();
    int recordSpan(const CsvRow* row) const;
    void buildNameIndex();
    bool nameIndexCurrent() const;
    // The name index reads its names from the key column (see buildNameIndex).
    bool namesFromKeyColumn() const;

    Array<GameData*> rows_;
    // A block of rows made side by side: rows_[first, end) lie in it, in order.
    struct RowBlock {
        void* storage = nullptr;
        size_t alignment = 0;
        int first = 0;
        int end = 0;
    };
    std::vector<RowBlock> rowBlocks_;
    int activeCount_ = 0;
    int tableIndex_;
    CsvTable* csvTable_;
    std::shared_ptr<ResourcePayload> source_;
    // Earlier files still read by rows outside the view.
    std::vector<std::shared_ptr<ResourcePayload>> retainedSources_;
    String fileName_;
    const void* rowClassId_ = nullptr;
    int referencesResolved_ = 0;
    int referencesMissing_ = 0;

private:
    // Open-addressed slots keyed by the hash of a row's name; the first row of a name is the only one
    // entered. A slot holds the row itself (null = empty) and the name's bytes: up to kInlineName bytes
    // inside the slot (zero-padded), a longer name as an offset into longNames_. A lookup reads one slot
    // per probe and no other memory; the index copies the names, so it never points into the CSV column.
    static constexpr size_t kInlineName = 16;
    struct alignas(32) NameSlot {
        uint64_t key = 0; // the name's length << 32 | its hash
        GameData* row = nullptr;
        char text[kInlineName] = {};
    };
    bool slotHoldsName(const NameSlot& slot, std::string_view name) const;
    int lookUpTextKeyColumn(const CsvTable& csvTable);
    // Enters a row under its name unless the name is empty or already entered.
    void enterName(std::string_view name, GameData* row);
    // The same for a name that is not empty and its hash.
    void enterName(std::string_view name, uint32_t hash, GameData* row);
    // How many rows ahead the passes over every row (prepare, references, finish, the name index) fetch
    // the row object they will call next: a pass that makes one virtual call a row waits on each row's
    // memory otherwise (the rows of one step lie in order, but a row holds a few cache lines).
    static constexpr int kRowsAhead = 8;
    // The counts of a run of rows that reads apart from the table's other runs (added to the table's once
    // every run is done), where the thread reading that run counts its table's references.
    struct RunCounts {
        const DataTable* table = nullptr;
        int resolved = 0;
        int missing = 0;
    };
    static thread_local RunCounts* tCountedApart;
    static thread_local bool tReadingApart;
    // createReferences for a table whose rows read apart: the first row here (it plans its class's reads),
    // then the others in runs shared with the helpers, each run's reports held and passed on in row order.
    void createReferencesShared(const RowHelpers& helpers);
    // addRows for the records [first, end) of a fresh, placeable table, shared among the calls of the
    // thread's RowHelpers: the first row is made here, then the others in runs of rows and the name
    // index (when it reads the key column) at once.
    void addRowsShared(const RowHelpers& making, int first, int end, char* storage, size_t stride,
                       const RowLayout& layout, const GameData::AttachColumns& columns, bool followed, bool fresh);
    void prefetchRow(int i) const {
        if (i < activeCount_) {
            __builtin_prefetch(rows_.data()[i]);
        }
    }
    // findByNameSilentView, inline in both name lookups.
    GameData* lookupName(std::string_view name);
    std::vector<NameSlot> nameSlots_;
    std::vector<char> longNames_;
    size_t nameMask_ = 0;
    const CsvTable* textKeyTable_ = nullptr;
    uint64_t textKeyStamp_ = 0;
    int textKeyColumn_ = -1;
    bool nameIndexValid_ = false;
    // Some row of the view was attached to a record of another table when the index was built.
    bool nameIndexForeign_ = false;
    // Whether any row made for the table may do anything in finishReferences (see finishRows).
    bool rowsFinish_ = false;
    // The rows' class lets them read their cells on several threads at once (RowLayout::readsApart).
    bool rowsReadApart_ = false;
    // Row i of the view is attached to record i of csvTable_ (set by the table's own attaching, which
    // goes in order; any other attachment clears it), while the file's rows are those of
    // followedRowsVersion_: the name index then reads the names from the key column without visiting
    // the row objects.
    bool rowsFollowRecords_ = false;
    uint32_t followedRowsVersion_ = 0;
    // Every row of the view is as its constructor left it, which its class marked as the prepared state,
    // and no lookup has marked one referenced since: the first prepare pass has nothing to do.
    // Written by lookups from other tables' rows too (only ever to false), so kept atomic.
    std::atomic<bool> rowsFreshPrepared_{false};
    bool rowsFollowCsvTable() const;
    const CsvTable* indexedCsvTable_ = nullptr;
    const void* indexedColumn_ = nullptr;
    uint32_t indexedColumnVersion_ = 0;
    uint32_t indexedRowsVersion_ = 0;
    int indexedActiveCount_ = 0;
};

} // namespace ql
