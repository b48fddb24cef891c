#include "data/DataTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "core/HeldLog.h"
#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTablesTexts.h"
#include "data/GameData.h"
#include "data/GlobalId.h"
#include "data/ResourceEntry.h"
#include "data/RowFactory.h"

namespace ql {

thread_local DataTable::RunCounts* DataTable::tCountedApart = nullptr;
thread_local bool DataTable::tReadingApart = false;

namespace {

// The helpers of the passes over a table's rows on this thread (DataTable::RowHelpers), when one lives.
thread_local const DataTable::RowHelpers* tRowHelpers = nullptr;

// The thread's helpers when it has any to share a pass with, else null.
const DataTable::RowHelpers* sharingHelpers() {
    return tRowHelpers != nullptr && tRowHelpers->hasHelpers() ? tRowHelpers : nullptr;
}

// Row names are short: a word-at-a-time multiply-and-fold hash, inline (no call per lookup). The index only
// needs equal names to meet; which slot a name takes changes nothing that is read out.
inline uint64_t loadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline uint32_t loadHalf(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline uint32_t dataTableHashName(std::string_view name) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = name.data();
    size_t n = name.size();
    uint64_t h = n * kMul;
    while (n >= 8) {
        h = (h ^ loadWord(p)) * kMul;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    if (n >= 4) {
        // Two overlapping 4-byte loads cover 4 to 7 bytes.
        tail = (static_cast<uint64_t>(loadHalf(p)) << 32) | loadHalf(p + n - 4);
    } else if (n > 0) {
        tail = (static_cast<uint64_t>(static_cast<uint8_t>(p[0])) << 16) |
               (static_cast<uint64_t>(static_cast<uint8_t>(p[n >> 1])) << 8) | static_cast<uint8_t>(p[n - 1]);
    }
    h = (h ^ tail ^ (n << 56)) * kMul;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// Whether n bytes at a and b are equal; short names (the common case) without a call.
inline bool sameNameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) {
        return loadWord(a) == loadWord(b) && loadWord(a + n - 8) == loadWord(b + n - 8);
    }
    if (n >= 4 && n < 8) {
        return loadHalf(a) == loadHalf(b) && loadHalf(a + n - 4) == loadHalf(b + n - 4);
    }
    if (n > 0 && n < 4) {
        // First, middle and last cover them all.
        return a[0] == b[0] && a[n >> 1] == b[n >> 1] && a[n - 1] == b[n - 1];
    }
    return std::memcmp(a, b, n) == 0;
}

} // namespace

DataTable::DataTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                     const String& fileName)
    : tableIndex_(tableIndex), csvTable_(csvTable), source_(std::move(source)), fileName_(fileName) {
    rowClassId_ = RowFactory::getRowClassId(tableIndex);
    if (csvTable_ != nullptr) {
        rows_.reserve(std::min(csvTable_->getRowCount(), kMaxRows));
        addRows(0, csvTable_->getRowCount());
    }
}

DataTable::~DataTable() {
    // Normally unloadRows ran first; a table destroyed without it still frees its rows.
    destroyRows();
}

void DataTable::destroyRows() {
    size_t block = rowBlocks_.size();
    for (int i = rows_.count() - 1; i >= 0; --i) {
        GameData* row = rows_.data()[i];
        row->reset();
        while (block > 0 && rowBlocks_[block - 1].first > i) {
            --block;
        }
        if (block > 0 && i < rowBlocks_[block - 1].end) {
            row->~GameData(); // its storage is the block's
        } else {
            delete row;
        }
    }
    rows_.clear();
    for (const RowBlock& made : rowBlocks_) {
        ::operator delete(made.storage, std::align_val_t(made.alignment));
    }
    rowBlocks_.clear();
}

void DataTable::addRows(int first, int end) {
    if (end > kMaxRows) {
        reportError(String::format(data_texts::kTooManyRows, getFileName().c_str(), kMaxRows));
        end = kMaxRows;
    }
    if (first < end) {
        // The column lookups of attachRow, the row class and the room for the rows, once per table.
        const GameData::AttachColumns columns = GameData::attachColumnsOf(csvTable_);
        rows_.reserve(end);
        rowsFinish_ = rowsFinish_ || RowFactory::rowsFinishReferences(tableIndex_);
        // The rows before `first` are in order when they were made for this file's records one by one.
        const bool followed = first == rows_.count() && (first == 0 || rowsFollowCsvTable());
        bool fresh = rows_.count() == 0 || rowsFreshPrepared_.load(std::memory_order_relaxed);
        // The rows of a placeable class are made side by side in one block (a class registered by its
        // creator alone, or an index without a data file, takes createDataRow's way).
        const RowLayout layout = RowFactory::getRowLayout(tableIndex_);
        rowsReadApart_ = layout.place != nullptr && layout.readsApart;
        char* storage = nullptr;
        size_t stride = 0;
        if (layout.place != nullptr && layout.size > 0) {
            const size_t alignment = std::max(layout.alignment, alignof(std::max_align_t));
            stride = (layout.size + alignment - 1) / alignment * alignment;
            storage = static_cast<char*>(
                ::operator new(stride * static_cast<size_t>(end - first), std::align_val_t(alignment)));
            rowBlocks_.push_back(RowBlock{storage, alignment, rows_.count(), rows_.count()});
        }
        const RowHelpers* helpers = sharingHelpers();
        if (storage != nullptr && helpers != nullptr && first == 0 && rows_.count() == 0 && end - first >= kSharedRowsFrom) {
            addRowsShared(*helpers, first, end, storage, stride, layout, columns, followed, fresh);
            return;
        }
        for (int i = first; i < end; ++i) {
            CsvRow* record = csvTable_->getRow(i);
            GameData* row = storage != nullptr ? layout.place(storage + stride * static_cast<size_t>(i - first), *this)
                                               : createDataRow(*this, record);
            if (row == nullptr) {
                break;
            }
            fresh = fresh && row->isPreparedByConstructor();
            row->attachRow(record, csvTable_->getRowLineCountAt(i), columns);
            rows_.add(row);
            if (storage != nullptr) {
                rowBlocks_.back().end = rows_.count();
            }
        }
        rowsFreshPrepared_.store(fresh, std::memory_order_relaxed);
        rowsFollowRecords_ = followed;
        followedRowsVersion_ = csvTable_->getRowsVersion();
    }
    activeCount_ = rows_.count();
    invalidateNameIndex();
}

void DataTable::addRowsShared(const RowHelpers& making, int first, int end, char* storage, size_t stride,
                              const RowLayout& layout, const GameData::AttachColumns& columns, bool followed,
                              bool fresh) {
    // The first row here: its place in its slot gives every row's (they are of one class).
    GameData* const firstRow = layout.place(storage, *this);
    const std::ptrdiff_t offset = reinterpret_cast<char*>(firstRow) - storage;
    fresh = fresh && firstRow->isPreparedByConstructor();
    firstRow->attachRow(csvTable_->getRow(first), csvTable_->getRowLineCountAt(first), columns);
    rows_.add(firstRow);
    for (int i = first + 1; i < end; ++i) {
        rows_.add(reinterpret_cast<GameData*>(storage + stride * static_cast<size_t>(i - first) + offset));
    }
    rowBlocks_.back().end = rows_.count();
    // What the rows' attaching would have told the table, told before they are made: the index built
    // alongside reads the key column and the row addresses only.
    rowsFollowRecords_ = followed;
    followedRowsVersion_ = csvTable_->getRowsVersion();
    activeCount_ = rows_.count();
    const bool indexAlongside = namesFromKeyColumn();
    if (!indexAlongside) {
        invalidateNameIndex();
    }
    const int runs = (end - first - 1 + kSharedRowsPerItem - 1) / kSharedRowsPerItem;
    const int items = runs + (indexAlongside ? 1 : 0);
    std::atomic<bool> allFresh{true};
    runShared(
        making.post_, std::min(making.helpers_, items - 1), items,
        [&](int item) {
            if (indexAlongside && item == 0) {
                buildNameIndex();
                return;
            }
            const int run = item - (indexAlongside ? 1 : 0);
            const int from = first + 1 + run * kSharedRowsPerItem;
            const int to = std::min(end, from + kSharedRowsPerItem);
            bool runFresh = true;
            for (int i = from; i < to; ++i) {
                GameData* row = layout.place(storage + stride * static_cast<size_t>(i - first), *this);
                runFresh = runFresh && row->isPreparedByConstructor();
                row->attachMadeRow(csvTable_->getRow(i), csvTable_->getRowLineCountAt(i), columns, i);
            }
            if (!runFresh) {
                allFresh.store(false, std::memory_order_relaxed);
            }
        },
        {}, {}, 1);
    rowsFreshPrepared_.store(fresh && allFresh.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

DataTable::RowHelpers::RowHelpers(PostCall post, int helpers)
    : post_(std::move(post)), helpers_(helpers), outer_(tRowHelpers) {
    tRowHelpers = this;
}

DataTable::RowHelpers::~RowHelpers() {
    tRowHelpers = outer_;
}

int DataTable::recordSpan(const CsvRow* row) const {
    return csvTable_ != nullptr ? csvTable_->getRowLineCount(row) : 0;
}

void DataTable::unloadRows() {
    destroyRows();
    activeCount_ = 0;
    rowsFollowRecords_ = false;
    rowsFreshPrepared_.store(false, std::memory_order_relaxed);
    csvTable_ = nullptr;
    tableIndex_ = -1;
    source_.reset();
    retainedSources_.clear();
    invalidateNameIndex();
}

String DataTable::getFileName() const {
    return csvTable_ != nullptr ? csvTable_->getFileName() : fileName_;
}

int DataTable::rowCount() const {
    return activeCount_;
}

GameData* DataTable::rowAt(int i) const {
    return static_cast<unsigned>(i) < static_cast<unsigned>(activeCount_) ? rows_.data()[i] : nullptr;
}

GameData* DataTable::findByName(const String& name, const GameData* requester) {
    return findByNameView(name.view(), requester);
}

GameData* DataTable::findByNameView(std::string_view name, const GameData* requester) {
    if (name.empty()) {
        return nullptr;
    }
    GameData* row = lookupName(name);
    if (requester != nullptr) {
        if (DataTable* requesting = requester->getTable()) {
            requesting->countReference(row != nullptr);
        }
        if (row == nullptr) {
            const String text = String::fromBytes(name.data(), static_cast<int>(name.size()), -1);
            reportError(String::format(data_texts::kMissingReference, text.c_str(), getFileName().c_str(),
                                       requester->describe().c_str()));
        }
    }
    return row;
}

[[gnu::always_inline]] inline bool DataTable::nameIndexCurrent() const {
    if (!nameIndexValid_ || indexedCsvTable_ != csvTable_ || indexedActiveCount_ != activeCount_) {
        return false;
    }
    if (csvTable_ == nullptr) {
        return true;
    }
    const CsvColumn* first = csvTable_->getTypedColumnCount() > 0 ? csvTable_->typedColumns()[0] : nullptr;
    return first == indexedColumn_ && (first == nullptr || first->getVersion() == indexedColumnVersion_) &&
           csvTable_->getRowsVersion() == indexedRowsVersion_;
}

inline bool DataTable::slotHoldsName(const NameSlot& slot, std::string_view name) const {
    // The caller matched the key (hash and length); the length is at least 1.
    const char* bytes = name.data();
    const size_t length = name.size();
    if (length > kInlineName) [[unlikely]] {
        uint64_t offset;
        std::memcpy(&offset, slot.text, sizeof offset);
        return std::memcmp(longNames_.data() + offset, bytes, length) == 0;
    }
    return sameNameBytes(slot.text, bytes, length);
}

inline void DataTable::enterName(std::string_view name, GameData* row) {
    if (name.empty()) {
        return;
    }
    enterName(name, dataTableHashName(name), row);
}

inline void DataTable::enterName(std::string_view name, uint32_t hash, GameData* row) {
    NameSlot* slots = nameSlots_.data();
    const uint64_t key = static_cast<uint64_t>(name.size()) << 32 | hash;
    for (size_t slot = hash & nameMask_;; slot = (slot + 1) & nameMask_) {
        NameSlot& s = slots[slot];
        if (s.row == nullptr) {
            s.key = key;
            s.row = row;
            if (name.size() > kInlineName) {
                const uint64_t offset = longNames_.size();
                longNames_.insert(longNames_.end(), name.begin(), name.end());
                std::memcpy(s.text, &offset, sizeof offset);
            } else {
                std::memcpy(s.text, name.data(), name.size());
            }
            return;
        }
        if (s.key == key && slotHoldsName(s, name)) {
            return; // the first row of a name stays
        }
    }
}

bool DataTable::namesFromKeyColumn() const {
    return csvTable_ != nullptr && csvTable_->getTypedColumnCount() > 0 && csvTable_->typedColumns()[0]->isTextType() &&
           rowsFollowCsvTable();
}

bool DataTable::rowsFollowCsvTable() const {
    return rowsFollowRecords_ && csvTable_ != nullptr && csvTable_->getRowsVersion() == followedRowsVersion_ &&
           activeCount_ <= csvTable_->getRowCount();
}

void DataTable::buildNameIndex() {
    // At most three quarters of the slots in use: a power of two at least 4/3 of the rows (the slots are
    // written fresh for every file, and a sparser index costs more memory traffic than its longer probes).
    size_t capacity = 8;
    const size_t rowCount = static_cast<size_t>(activeCount_);
    while (capacity < rowCount + rowCount / 3 + 1) {
        capacity *= 2;
    }
    nameSlots_.assign(capacity, NameSlot{});
    longNames_.clear();
    nameMask_ = capacity - 1;
    nameIndexForeign_ = false;
    GameData* const* rows = rows_.data();
    // Views into the key column: its Strings are not made for the index. Rows attached to the current
    // file's records read the column directly; any other row asks for its name.
    const CsvColumn* keyColumn = csvTable_ != nullptr && csvTable_->getTypedColumnCount() > 0 &&
                                         csvTable_->typedColumns()[0]->isTextType()
                                     ? csvTable_->typedColumns()[0]
                                     : nullptr;
    // Rows that follow the file's records in order take their names from the key column: the row
    // objects are not read, only the records' first lines.
    const bool inOrder = namesFromKeyColumn();
    if (inOrder) {
        // The names lie in the file's bytes a record apart and their slots anywhere in the index, so the
        // pass runs ahead of the row it enters: it fetches the bytes of the name kBytesAhead rows on, and
        // hashes the name kSlotsAhead rows on and fetches its slot.
        constexpr int kSlotsAhead = 8;
        constexpr int kBytesAhead = 2 * kSlotsAhead;
        constexpr int kRing = kBytesAhead; // a power of two
        std::string_view names[kRing];
        uint32_t hashes[kRing] = {};
        const NameSlot* slots = nameSlots_.data();
        const auto fetchBytes = [&](int i) {
            std::string_view& name = names[i % kRing];
            name = keyColumn->getTextView(csvTable_->getRowFirstLineAt(i));
            if (!name.empty()) {
                __builtin_prefetch(name.data());
            }
        };
        const auto fetchSlot = [&](int i) {
            const std::string_view name = names[i % kRing];
            if (!name.empty()) {
                hashes[i % kRing] = dataTableHashName(name);
                __builtin_prefetch(slots + (hashes[i % kRing] & nameMask_));
            }
        };
        for (int i = 0; i < kBytesAhead && i < activeCount_; ++i) {
            fetchBytes(i);
        }
        for (int i = 0; i < kSlotsAhead && i < activeCount_; ++i) {
            fetchSlot(i);
        }
        for (int i = 0; i < activeCount_; ++i) {
            const std::string_view name = names[i % kRing];
            const uint32_t hash = hashes[i % kRing];
            if (i + kBytesAhead < activeCount_) {
                fetchBytes(i + kBytesAhead);
            }
            if (i + kSlotsAhead < activeCount_) {
                fetchSlot(i + kSlotsAhead);
            }
            if (!name.empty()) {
                enterName(name, hash, rows[i]);
            }
        }
    } else {
        for (int i = 0; i < activeCount_; ++i) {
            // The records lie apart from the rows (and the rows from each other once attached elsewhere):
            // each is fetched a few rows before it is read.
            if (i + kRowsAhead < activeCount_) {
                __builtin_prefetch(rows[i + kRowsAhead]);
            }
            if (i + kRowsAhead / 2 < activeCount_) {
                __builtin_prefetch(rows[i + kRowsAhead / 2]->getCsvRow());
            }
            const CsvRow* record = rows[i]->getCsvRow();
            const bool ownRecord = record != nullptr && record->getTable() == csvTable_;
            if (record != nullptr && !ownRecord) {
                nameIndexForeign_ = true;
            }
            enterName(keyColumn != nullptr && ownRecord ? keyColumn->getTextView(record->getFirstLine())
                                                        : rows[i]->getNameView(),
                      rows[i]);
        }
    }
    indexedCsvTable_ = csvTable_;
    indexedActiveCount_ = activeCount_;
    const CsvColumn* first =
        csvTable_ != nullptr && csvTable_->getTypedColumnCount() > 0 ? csvTable_->typedColumns()[0] : nullptr;
    indexedColumn_ = first;
    indexedColumnVersion_ = first != nullptr ? first->getVersion() : 0;
    indexedRowsVersion_ = csvTable_ != nullptr ? csvTable_->getRowsVersion() : 0;
    nameIndexValid_ = true;
}

int DataTable::textKeyColumnOf(const CsvTable& csvTable) {
    return textKeyColumnOf(csvTable, csvTable.getNamesStamp());
}

int DataTable::lookUpTextKeyColumn(const CsvTable& csvTable) {
    textKeyColumn_ = csvTable.getColumnIndex(data_texts::kTextKeyColumnName);
    textKeyTable_ = &csvTable;
    textKeyStamp_ = csvTable.getNamesStamp();
    return textKeyColumn_;
}

GameData* DataTable::findByNameSilent(const String& name) {
    return findByNameSilentView(name.view());
}

GameData* DataTable::findByNameSilentView(std::string_view name) {
    return lookupName(name);
}

[[gnu::always_inline]] inline GameData* DataTable::lookupName(std::string_view name) {
    // No stored name is longer than a cell (an int count of bytes).
    if (name.empty() || activeCount_ == 0 || name.size() > 0x7fffffffu) {
        return nullptr;
    }
    if (!nameIndexCurrent()) {
        buildNameIndex();
    }
    const uint32_t hash = dataTableHashName(name);
    const uint64_t key = static_cast<uint64_t>(name.size()) << 32 | hash;
    const NameSlot* slots = nameSlots_.data();
    for (size_t slot = hash & nameMask_;; slot = (slot + 1) & nameMask_) {
        const NameSlot& s = slots[slot];
        if (s.row == nullptr) {
            return nullptr;
        }
        if (s.key == key && slotHoldsName(s, name)) {
            s.row->markReferenced();
            // Lookups from several threads at once only read the flag once it is down.
            if (rowsFreshPrepared_.load(std::memory_order_relaxed)) {
                rowsFreshPrepared_.store(false, std::memory_order_relaxed);
            }
            return s.row;
        }
    }
}

bool DataTable::isNameIndexStale() const {
    return activeCount_ > 0 && !nameIndexCurrent();
}

void DataTable::buildNameIndexIfStale() {
    if (isNameIndexStale()) {
        buildNameIndex();
    }
}

void DataTable::prepareRows() {
    // The index follows every change of the names of this table's records by itself (see
    // nameIndexCurrent); names read from records of other tables are read again on each resolution.
    if (nameIndexForeign_) {
        invalidateNameIndex();
    }
    if (rowsFreshPrepared_.load(std::memory_order_relaxed)) {
        // Nothing to clear or prepare (their marks go with their first createReferences).
        rowsFreshPrepared_.store(false, std::memory_order_relaxed);
        return;
    }
    GameData* const* rows = rows_.data();
    for (int i = 0; i < activeCount_; ++i) {
        prefetchRow(i + kRowsAhead);
        rows[i]->clearReferenced();
        if (!rows[i]->takePreparedByConstructor()) {
            rows[i]->prepare();
        }
    }
}

void DataTable::createReferences() {
    const RowHelpers* helpers = sharingHelpers();
    if (helpers != nullptr && rowsReadApart_ && activeCount_ > 1 && rowsFollowCsvTable() &&
        static_cast<int64_t>(activeCount_) * (csvTable_->getColumnCount() + 1) >= kSharedReadsFrom) {
        createReferencesShared(*helpers);
        return;
    }
    for (int i = 0; i < activeCount_; ++i) {
        prefetchRow(i + kRowsAhead);
        rows_.data()[i]->createReferences();
    }
}

void DataTable::createReferencesShared(const RowHelpers& helpers) {
    GameData* const* rows = rows_.data();
    prefetchRow(1);
    rows[0]->createReferences();
    const int64_t cellsPerRow = csvTable_->getColumnCount() + 1;
    const int perItem = static_cast<int>(std::max<int64_t>(1, kSharedCellsPerItem / cellsPerRow));
    const int items = (activeCount_ - 1 + perItem - 1) / perItem;
    std::vector<HeldLogLines> held(static_cast<size_t>(items));
    std::vector<RunCounts> counts(static_cast<size_t>(items), RunCounts{this, 0, 0});
    const int helperCount = std::min(helpers.helpers_, items - 1);
    runShared(
        helpers.post_, helperCount, items,
        [&](int item) {
            LogHold hold(held[static_cast<size_t>(item)]);
            RunCounts* const outerCounts = tCountedApart;
            const bool outerApart = tReadingApart;
            tCountedApart = &counts[static_cast<size_t>(item)];
            tReadingApart = true;
            const int from = 1 + item * perItem;
            const int to = std::min(activeCount_, from + perItem);
            for (int i = from; i < to; ++i) {
                if (i + kRowsAhead < to) {
                    __builtin_prefetch(rows[i + kRowsAhead]);
                }
                rows[i]->createReferences();
            }
            tReadingApart = outerApart;
            tCountedApart = outerCounts;
        },
        {}, {}, 1);
    for (size_t item = 0; item < held.size(); ++item) {
        held[item].passOn();
        referencesResolved_ += counts[item].resolved;
        referencesMissing_ += counts[item].missing;
    }
}

void DataTable::finishRows() {
    // Rows of classes without a finishing step (GameData's own, a no-op) are not called one by one.
    if (!rowsFinish_) {
        return;
    }
    for (int i = 0; i < activeCount_; ++i) {
        prefetchRow(i + kRowsAhead);
        rows_.data()[i]->finishReferences();
    }
}

GameData* DataTable::getRowByGlobalId(int32_t id) const {
    if (id == GlobalId::kNone) {
        return nullptr;
    }
    // Only the row part counts here: the registry picks the table from the id.
    const int row = GlobalId::getRowIndex(id);
    if (static_cast<unsigned>(row) < static_cast<unsigned>(activeCount_)) {
        return rows_.data()[row];
    }
    debugLog(String::format(data_texts::kRowOutsideTable, row, activeCount_, getFileName().c_str()));
    return nullptr;
}

GameData* DataTable::lookupRowByGlobalId(int32_t id) const {
    return DataTable::getRowByGlobalId(id);
}

void DataTable::reload(CsvTable* csvTable, std::shared_ptr<ResourcePayload> source) {
    if (csvTable == nullptr) {
        return;
    }
    csvTable_ = csvTable;
    const int records = csvTable->getRowCount();
    const int newCount = std::min(records, kMaxRows);
    if (records > kMaxRows) {
        reportError(String::format(data_texts::kTooManyRows, getFileName().c_str(), kMaxRows));
    }
    if (newCount < activeCount_) {
        reportError(String::format(data_texts::kReloadFewerRows, getFileName().c_str(), newCount, activeCount_));
    }
    if (newCount < rows_.count()) {
        // The rows beyond the file's records stay as they were, reading the file they are attached to.
        if (source_) {
            retainedSources_.push_back(source_);
        }
    }
    const int created = rows_.count();
    const int kept = std::min(created, newCount);
    const GameData::AttachColumns columns = GameData::attachColumnsOf(csvTable);
    for (int i = 0; i < kept; ++i) {
        CsvRow* record = csvTable->getRow(i);
        rows_.data()[i]->attachRow(record, csvTable->getRowLineCountAt(i), columns);
    }
    rowsFollowRecords_ = true; // rows 0 .. kept - 1 to records 0 .. kept - 1
    followedRowsVersion_ = csvTable->getRowsVersion();
    source_ = std::move(source);
    if (newCount > created) {
        addRows(created, newCount);
    }
    activeCount_ = rows_.count();
    if (newCount >= rows_.count()) {
        retainedSources_.clear();
    }
    invalidateNameIndex();
}

} // namespace ql
