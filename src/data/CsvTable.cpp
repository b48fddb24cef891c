/*
 * Stores a CSV section as typed columns, with row handles that mark the line on which each record
 * starts. Parsing fills the names and the typed columns first, then adds a row before the values
 * of its first line, because a new row takes its position from the value count of column 0. Reads
 * go from a name to a column index and from there to the column, and an index of -1 runs through
 * that path to the default value without a report. Name and row lookups share one scheme of lazily
 * built hash indexes, so edits have to clear the name index or move the versions that the row
 * index is checked against.
 */
#include "data/CsvTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "core/DecimalInt.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "core/NamedLookups.h"
#include "data/CsvReporting.h"
#include "data/CsvSection.h"
#include "data/CsvTexts.h"

namespace ql {

namespace {

// Built once on first use and never destroyed before program end, so the getters can return a
// reference to it even where there is no column or section to refer to.
const String& sharedEmptyText() {
    static const String empty;
    return empty;
}

// Building and probing both indexes go through this one function; a name hashed any other way
// would start at a different slot and not be found.
uint32_t hashName(const char* bytes, int length) {
    return fnv1a32AddBytes(kFnv1a32OffsetBasis, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
}

// The lengths are compared first, so memcmp never reads past the shorter text, and an empty text
// matches without touching either pointer.
bool sameBytes(const String& text, const char* bytes, int length) {
    return text.length() == length && (length == 0 || std::memcmp(text.c_str(), bytes, static_cast<size_t>(length)) == 0);
}

// Slot count of an open-addressed index for n keys: a power of two at least twice n.
size_t slotCountFor(int n) {
    // With 4 keys 8 slots are enough; 5 keys need 10, so the count doubles to 16. At least half
    // the slots stay empty, which is what ends the probe loops, and the power of two lets a mask
    // replace the modulo.
    size_t slots = 8;
    while (slots < static_cast<size_t>(n) * 2) {
        slots *= 2;
    }
    return slots;
}

// The bytes need no terminating zero, as the length is checked before the comparison. A cell with
// a trailing space therefore does not match the word.
bool equalsIgnoreCaseBytes(const char* bytes, int length, const char* word) {
    const size_t wordLength = std::strlen(word);
    return static_cast<size_t>(length) == wordLength && strncasecmp(bytes, word, wordLength) == 0;
}

} // namespace

uint64_t CsvTable::nextNamesStamp() {
    // Tables are parsed on several threads at once.
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough because the stamps only have to be distinct; they do not publish
    // other data between threads.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A negative capacity becomes 0, so the columns and row blocks sized from it never see a negative
// number.
CsvTable::CsvTable(CsvSection* section, int lineCapacity) : section_(section), lineCapacity_(lineCapacity > 0 ? lineCapacity : 0) {}

// The table owns its columns through raw pointers and deletes them here. The rows are freed with
// their blocks, so a CsvRow pointer must not outlive the table.
CsvTable::~CsvTable() {
    for (CsvColumn* column : columns_) {
        delete column;
    }
}

const String& CsvTable::getFileName() const {
    return section_ != nullptr ? section_->getFileName() : sharedEmptyText();
}

// ---------------------------------------------------------------------------------------------------------
// Header

const CsvColumn* CsvTable::columnOutside(int column) const {
    // -1 is what a failed name lookup returns, so it stays silent and optional columns can be read
    // without a check. Any other index here is a caller's mistake.
    if (column != -1) {
        csv_detail::reportCsvError(String::format(csv_texts::kColumnOutOfRange, column, columns_.count(), getFileName().c_str()));
    }
    return nullptr;
}

const String& CsvTable::getColumnName(int i) const {
    // The check is against the names, not the typed columns, so a column that has a name but no
    // typed column still gives its name here while getColumnType gives Invalid.
    if (i >= 0 && i < columnNames_.count()) {
        return columnNames_.data()[i];
    }
    if (i != -1) {
        csv_detail::reportCsvError(String::format(csv_texts::kColumnOutOfRange, i, columnNames_.count(), getFileName().c_str()));
    }
    return sharedEmptyText();
}

CsvColumnType CsvTable::getColumnType(int i) const {
    const CsvColumn* column = columnAt(i);
    return column != nullptr ? column->getType() : CsvColumnType::Invalid;
}

void CsvTable::buildNameIndex() const {
    const int count = columnNames_.count();
    const size_t slots = slotCountFor(count);
    // Zero marks a free slot, hence the entries are column index + 1: column 0 is stored as 1.
    nameIndex_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (int i = 0; i < count; ++i) {
        const String& name = columnNames_.data()[i];
        size_t slot = hashName(name.c_str(), name.length()) & mask;
        while (true) {
            const int32_t entry = nameIndex_[slot];
            if (entry == 0) {
                nameIndex_[slot] = i + 1;
                break;
            }
            // Equal names share a probe path, so a duplicate always meets the earlier entry before
            // a free slot and is dropped. With columns A, B, A the index holds A as column 0.
            if (columnNames_.data()[entry - 1] == name) {
                break; // the first column of a name wins
            }
            slot = (slot + 1) & mask;
        }
    }
}

int CsvTable::lookupColumn(const char* name, int length) const {
    // An empty index means "not built yet", so the table without names is answered here and the
    // mask below is always taken from a built index.
    if (columnNames_.isEmpty()) {
        return -1;
    }
    if (nameIndex_.empty()) {
        buildNameIndex();
    }
    const size_t mask = nameIndex_.size() - 1;
    size_t slot = hashName(name, length) & mask;
    while (true) {
        const int32_t entry = nameIndex_[slot];
        // Entries are never removed one by one, so a free slot proves that the name is absent: an
        // insertion would have used it.
        if (entry == 0) {
            return -1;
        }
        if (sameBytes(columnNames_.data()[entry - 1], name, length)) {
            return entry - 1;
        }
        slot = (slot + 1) & mask;
    }
}

// Answers from a small direct-mapped cache keyed by the pointer, and otherwise from the hash
// index. Two pointers that fall on the same slot simply overwrite each other, which costs a slower
// lookup but never a wrong answer.
int CsvTable::lookupColumnByCString(const char* name) const {
    const size_t length = std::strlen(name);
    // The low three bits are dropped because nearby constants often differ only above them.
    // Address 0x1048 gives 0x209 = 521, and 521 % 32 is slot 9.
    const size_t slot = (reinterpret_cast<uintptr_t>(name) >> 3) % kNameCacheSize;
    NameCacheEntry& cached = nameCache_[slot];
    // The text at the pointer may have changed since: it must still equal the copy.
    if (cached.name == name && static_cast<size_t>(cached.length) == length && std::memcmp(cached.text, name, length) == 0) {
        return cached.column;
    }
    const int column = lookupColumn(name, static_cast<int>(std::min<size_t>(length, INT_MAX)));
    // Longer names are not cached, since the copy could not hold them with its terminating zero. A
    // result of -1 is cached as well; it stays right because namesChanged clears the whole cache.
    if (length <= static_cast<size_t>(kNameCacheTextBytes)) {
        cached.name = name;
        cached.column = column;
        cached.length = static_cast<int32_t>(length);
        std::memcpy(cached.text, name, length);
        cached.text[length] = 0;
    }
    return column;
}

int CsvTable::getColumnIndex(const char* name) const {
    // Null must be caught here, as the cached lookup measures the text with strlen straight away.
    if (name == nullptr) {
        return -1;
    }
    return lookupColumnByCString(name);
}

int CsvTable::getColumnIndex(const String& name) const {
    return lookupColumn(name.c_str(), name.length());
}

int CsvTable::getColumnIndexOfType(const char* name, CsvColumnType type) const {
    const int index = getColumnIndex(name);
    // The index is tested first so that a missing column gives this one report and getColumnType
    // is not asked about -1.
    if (index < 0 || getColumnType(index) != type) {
        reportError(String::format(csv_texts::kColumnMissingOrMistyped, name != nullptr ? name : "",
                                   static_cast<int>(type), getFileName().c_str()));
    }
    return index;
}

// ---------------------------------------------------------------------------------------------------------
// Rows

CsvRow* CsvTable::getRow(int i) const {
    if (i >= 0 && i < rows_.count()) {
        return rows_.data()[i];
    }
    reportError(String::format(csv_texts::kBadRowIndex, i, rows_.count(), getFileName().c_str()));
    return nullptr;
}

int CsvTable::indexOfRow(const CsvRow* row) const {
    // The table check comes before index_ is used: a removed row has a null table_, and a row of
    // another table would carry an index that means nothing here.
    if (row == nullptr || row->table_ != this) {
        return -1;
    }
    // The row carries its own position, so no search is needed. This depends on every change of
    // rows_ keeping index_ up to date, as removeRow does by renumbering the rows behind the
    // removed one.
    const int index = row->index_;
    return index >= 0 && index < rows_.count() && rows_.data()[index] == row ? index : -1;
}

int CsvTable::getLineCount() const {
    // Column 0 stands for all columns. While a line is being filled the answer changes as soon as
    // its first cell is appended, so rows have to be added before their cells.
    return columns_.isEmpty() ? 0 : columns_.data()[0]->getValueCount();
}

int CsvTable::getRowLineCount(const CsvRow* row) const {
    const int index = indexOfRow(row);
    if (index < 0) {
        return 0;
    }
    const int end = index + 1 < rows_.count() ? rows_.data()[index + 1]->firstLine_ : getLineCount();
    return end > row->firstLine_ ? end - row->firstLine_ : 0;
}

int CsvTable::getArraySize(const CsvRow* row, int column) const {
    const int span = getRowLineCount(row);
    if (span == 0) {
        return 0;
    }
    const CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return 0;
    }
    return values->countValues(row->firstLine_, row->firstLine_ + span);
}

bool CsvTable::rowIndexValid() const {
    const CsvColumn* first = columns_.isEmpty() ? nullptr : columns_.data()[0];
    // Row names live in column 0, so the index depends on which column that is, on its values and
    // on the row list. The built flag is needed too: a clone starts with rows but with
    // rowsVersion_ 0, and without columns the other fields would match their initial values before
    // any index exists.
    return rowIndexBuilt_ && rowIndexColumn_ == first && rowIndexRowsVersion_ == rowsVersion_ &&
           (first == nullptr || rowIndexColumnVersion_ == first->getVersion());
}

void CsvTable::buildRowIndex() const {
    const int count = rows_.count();
    const size_t slots = slotCountFor(count);
    rowIndex_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (int i = 0; i < count; ++i) {
        const String& name = rows_.data()[i]->getName();
        size_t slot = hashName(name.c_str(), name.length()) & mask;
        while (true) {
            const int32_t entry = rowIndex_[slot];
            // The later row takes over the very slot of the earlier one, so the probe paths of
            // other names stay intact.
            if (entry == 0 || rows_.data()[entry - 1]->getName() == name) {
                rowIndex_[slot] = i + 1; // a later row of a name replaces an earlier one
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    // The state the index was built from is recorded last; rowIndexValid compares against exactly
    // these fields.
    rowIndexColumn_ = columns_.isEmpty() ? nullptr : columns_.data()[0];
    rowIndexColumnVersion_ = rowIndexColumn_ != nullptr ? rowIndexColumn_->getVersion() : 0;
    rowIndexRowsVersion_ = rowsVersion_;
    rowIndexBuilt_ = true;
}

CsvRow* CsvTable::findRowByName(const String& name) const {
    const int count = rows_.count();
    // Few rows are scanned directly, which spares building and rebuilding an index for small
    // tables.
    if (count < 8) {
        // A record always has a name (a line with an empty first cell continues the record above it).
        return findItemByName(rows_, name.view());
    }
    // Editing column 0 and looking up names in turn rebuilds the index at each lookup, so a batch
    // of edits is cheaper when done before the lookups.
    if (!rowIndexValid()) {
        buildRowIndex();
    }
    const size_t mask = rowIndex_.size() - 1;
    size_t slot = hashName(name.c_str(), name.length()) & mask;
    while (true) {
        const int32_t entry = rowIndex_[slot];
        if (entry == 0) {
            return nullptr;
        }
        CsvRow* row = rows_.data()[entry - 1];
        if (row->getName() == name) {
            return row;
        }
        slot = (slot + 1) & mask;
    }
}

CsvRow* CsvTable::findRowByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    return findRowByName(String(name));
}

bool CsvTable::equals(const CsvTable* other) const {
    if (other == this) {
        return true;
    }
    // The counts must agree before the loops below, which use this table's indices on the other
    // table unchecked.
    if (other == nullptr || other->getColumnCount() != getColumnCount() || other->getRowCount() != getRowCount() ||
        other->getTypedColumnCount() != getTypedColumnCount()) {
        return false;
    }
    for (int i = 0; i < columnNames_.count(); ++i) {
        if (!(columnNames_.data()[i] == other->columnNames_.data()[i])) {
            return false;
        }
    }
    for (int i = 0; i < rows_.count(); ++i) {
        // First lines are compared besides the values because equal cells can still be split into
        // records differently.
        if (rows_.data()[i]->firstLine_ != other->rows_.data()[i]->firstLine_) {
            return false;
        }
    }
    for (int i = 0; i < columns_.count(); ++i) {
        if (!columns_.data()[i]->equals(*other->columns_.data()[i])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Values

const String& CsvTable::getString(int column, int line) const {
    const CsvColumn* values = columnAt(column);
    return values != nullptr ? values->getText(line) : sharedEmptyText();
}

int32_t CsvTable::getInt(int column, int line) const {
    const CsvColumn* values = columnAt(column);
    return values != nullptr ? values->getInt(line) : 0;
}

bool CsvTable::getBool(int column, int line) const {
    const CsvColumn* values = columnAt(column);
    return values != nullptr && values->getBool(line);
}

float CsvTable::getFloat(int column, int line) const {
    const CsvColumn* values = columnAt(column);
    return values != nullptr ? values->getFloat(line) : 0.0f;
}

const String& CsvTable::getStringByName(const char* name, int line) const {
    return getString(getColumnIndex(name), line);
}

int32_t CsvTable::getIntByName(const char* name, int line) const {
    return getInt(getColumnIndex(name), line);
}

bool CsvTable::getBoolByName(const char* name, int line) const {
    return getBool(getColumnIndex(name), line);
}

float CsvTable::getFloatByName(const char* name, int line) const {
    return getFloat(getColumnIndex(name), line);
}

bool CsvTable::isEmptyAt(int column, int line) const {
    const CsvColumn* values = columnAt(column);
    return values == nullptr || values->isEmptyAt(line);
}

bool CsvTable::isEmptyAtByName(const char* name, int line) const {
    return isEmptyAt(getColumnIndex(name), line);
}

// ---------------------------------------------------------------------------------------------------------
// Building

void CsvTable::addColumnName(const String& name) {
    columnNames_.add(name);
    namesChanged();
}

// Adds no values and does not pad, unlike addColumn, so the typed columns should be in place
// before the first line is appended.
void CsvTable::addTypedColumn(CsvColumnType type, uint8_t keywordFlag) {
    CsvColumn* column = new CsvColumn(type, lineCapacity_, keywordFlag);
    column->setOwner(this);
    columns_.add(column);
    noteValuesChanged();
}

void CsvTable::reserveColumns() {
    columns_.reserve(columnNames_.count());
}

void CsvTable::checkColumnCounts() const {
    if (columnNames_.count() != columns_.count()) {
        csv_detail::logCsvDebug(
            String::format(csv_texts::kColumnCountMismatch, columnNames_.count(), columns_.count(), getFileName().c_str()));
    }
}

void CsvTable::addRowBlock(int atLeast) {
    // Blocks grow from 8 rows to 1024 (the first holds the expected lines, up to 1024); a block of rows
    // added together holds all of them.
    const int grown = rowBlocks_.empty() ? std::clamp(lineCapacity_, 8, 1024)
                                         : std::min(1024, 8 << std::min<int>(static_cast<int>(rowBlocks_.size()), 7));
    const int size = std::max(atLeast, grown);
    // Only the block pointers move when the vector grows, never the rows, so CsvRow pointers
    // handed out earlier stay valid.
    rowBlocks_.emplace_back(new CsvRow[static_cast<size_t>(size)]);
    rowBlockSize_ = size;
    // Both callers come here only when the last block is full, so resetting the counter leaves no
    // unused row behind.
    rowBlockUsed_ = 0;
}

CsvRow* CsvTable::newRow(int firstLine) {
    CsvRow* row;
    // Removed rows are used again before the blocks are touched. The address of a removed row can
    // therefore come back as the handle of a different record.
    if (!freeRows_.empty()) {
        row = freeRows_.back();
        freeRows_.pop_back();
    } else {
        if (rowBlockUsed_ == rowBlockSize_) {
            addRowBlock(1);
        }
        row = &rowBlocks_.back()[static_cast<size_t>(rowBlockUsed_++)];
    }
    row->table_ = this;
    row->firstLine_ = firstLine;
    // The row is not listed yet; the caller sets the index when it puts the row into rows_.
    row->index_ = -1;
    return row;
}

void CsvTable::destroyRow(CsvRow* row) {
    // Clearing the table makes a handle that is still held read as having no columns, and
    // indexOfRow reject it. The memory stays in its block.
    row->table_ = nullptr;
    row->index_ = -1;
    freeRows_.push_back(row);
}

CsvRow* CsvTable::addRow() {
    return addRowAt(getLineCount());
}

void CsvTable::addRows(const uint8_t* startsRow, int count) {
    // Without columns the line count stays 0.
    const int base = getLineCount();
    const bool lines = !columns_.isEmpty();
    int added = 0;
    for (int l = 0; l < count; ++l) {
        // Counting first lets the row list and the block be sized once, and guarantees that the
        // search for the next flag below finds one for every row it places.
        added += startsRow[l] != 0 ? 1 : 0;
    }
    if (added == 0) {
        return;
    }
    // A row at line 0 after others (reported), recycled rows and a row list at its limit take addRowAt's way.
    const int first = rows_.count();
    // The subtraction avoids overflow in first + added, and it also keeps the lower bound of the
    // clamp below from exceeding its upper bound.
    if (!lines || (base == 0 && first > 0) || !freeRows_.empty() || first > Array<CsvRow*>::kMaxCount - added) {
        for (int l = 0; l < count; ++l) {
            if (startsRow[l] != 0) {
                addRowAt(lines ? base + l : 0);
            }
        }
        return;
    }
    if (first + added > rows_.capacity()) {
        // Room for the expected lines at first, then twice the rows.
        const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(rows_.capacity()) * 2, rows_.isEmpty() ? lineCapacity_ : 0);
        rows_.reserve(static_cast<int>(std::clamp<int64_t>(wanted, first + added, Array<CsvRow*>::kMaxCount)));
    }
    // The rows go into the row blocks in order, as addRowAt would place them one by one.
    int l = 0;
    int index = first;
    for (int left = added; left > 0;) {
        if (rowBlockUsed_ == rowBlockSize_) {
            addRowBlock(left);
        }
        const int take = std::min(left, rowBlockSize_ - rowBlockUsed_);
        CsvRow* row = &rowBlocks_.back()[static_cast<size_t>(rowBlockUsed_)];
        rowBlockUsed_ += take;
        left -= take;
        for (CsvRow* const end = row + take; row != end; ++row, ++l) {
            while (startsRow[l] == 0) {
                ++l;
            }
            row->table_ = this;
            row->firstLine_ = base + l;
            row->index_ = index++;
            rows_.add(row);
        }
    }
    // Moves the version as far as the same number of addRowAt calls would.
    rowsVersion_ += static_cast<uint32_t>(added);
}

CsvRow* CsvTable::addRowAt(int line) {
    if (line == 0 && !rows_.isEmpty()) {
        csv_detail::reportCsvError(String::format(csv_texts::kRowAtLineZero, getFileName().c_str()));
    }
    CsvRow* row = newRow(line);
    // Taken before the row is added, so it is the position the row is about to get.
    row->index_ = rows_.count();
    rows_.add(row);
    ++rowsVersion_;
    return row;
}

void CsvTable::appendCell(const char* text, int length, int column) {
    CsvColumn* values = columnAt(column);
    if (values != nullptr) {
        appendConverted(*values, text, length, column);
    }
}

// Appends exactly one value in every branch, even for a bad text, so the columns stay the same
// length. The column index serves only the report; the values go to the column passed in, which
// lets setCell use a scratch column.
void CsvTable::appendConverted(CsvColumn& values, const char* text, int length, int column) const {
    if (length <= 0) {
        values.appendEmpty();
        return;
    }
    switch (values.getType()) {
    case CsvColumnType::Int: {
        int32_t value = 0;
        // The fast parse needs no String. One is built only for a text it rejects, and only when a
        // report slot is granted.
        if (!parseDecimalInt32(text, length, value)) {
            if (csv_detail::takeReportSlot()) {
                value = String::fromBytes(text, length, -1).toInt(); // writes its own debug line
            } else {
                value = 0;
            }
        }
        values.appendInt(value);
        break;
    }
    case CsvColumnType::Float: {
        float value = 0.0f;
        if (!csv_detail::parseCsvFloat(text, length, value)) {
            csv_detail::logCsvDebug(String::format(csv_texts::kBadFloat, String::fromBytes(text, length, -1).c_str()));
            value = 0.0f;
        }
        values.appendFloat(value);
        break;
    }
    case CsvColumnType::Bool:
        if (equalsIgnoreCaseBytes(text, length, csv_texts::kTrueWord)) {
            values.appendBool(true);
        } else if (equalsIgnoreCaseBytes(text, length, csv_texts::kFalseWord)) {
            values.appendBool(false);
        } else {
            // Without a report slot the message is not even formatted, but the cell still stores
            // false.
            if (csv_detail::takeReportSlot()) {
                reportError(String::format(csv_texts::kBadBool, String::fromBytes(text, length, -1).c_str(),
                                           getColumnName(column).c_str(), getFileName().c_str()));
            }
            values.appendBool(false);
        }
        break;
    // Text columns, and any type not named above, keep the raw bytes of the cell.
    default:
        values.appendTextBytes(text, length);
        break;
    }
}

void CsvTable::appendCell(const String& text, int column) {
    appendCell(text.c_str(), text.length(), column);
}

// ---------------------------------------------------------------------------------------------------------
// Editing

void CsvTable::reportNamesAndColumnsDiffer() const {
    reportError(String::format(csv_texts::kNamesAndColumnsDiffer, columnNames_.count(), columns_.count(), getFileName().c_str()));
}

// Names and typed columns of different counts (a short type line): the missing typed columns become
// Invalid ones holding empty values, the missing names empty names, so that name i is column i again.
static void alignNamesAndColumns(CsvTable& table, StringArray& names, Array<CsvColumn*>& columns, int lineCapacity) {
    while (columns.count() < names.count()) {
        CsvColumn* column = new CsvColumn(CsvColumnType::Invalid, lineCapacity, 0);
        column->setOwner(&table);
        columns.add(column);
    }
    while (names.count() < columns.count()) {
        names.add(String());
    }
}

int CsvTable::addColumn(const String& name, CsvColumnType type, bool onlyIfMissing) {
    if (onlyIfMissing) {
        // Only the name is compared: an existing column is returned even when its type differs
        // from the one asked for.
        const int existing = getColumnIndex(name);
        if (existing >= 0) {
            return existing;
        }
    }
    // The name and the column are appended separately, so both lists must be equally long first or
    // the new pair would get different indices.
    if (columnNames_.count() != columns_.count()) {
        reportNamesAndColumnsDiffer();
        alignNamesAndColumns(*this, columnNames_, columns_, lineCapacity_);
    }
    columnNames_.add(name);
    namesChanged();
    CsvColumn* column = new CsvColumn(type, lineCapacity_, 0);
    column->setOwner(this);
    columns_.add(column);
    // Every column (the new one too) gets the lines of the longest column.
    int longest = 0;
    // The longest column is used rather than column 0, which may be the new column itself or
    // shorter than others.
    for (const CsvColumn* each : columns_) {
        longest = std::max(longest, each->getValueCount());
    }
    padColumns(longest);
    return columns_.count() - 1;
}

void CsvTable::setString(const String& value, int column, int line) {
    CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return;
    }
    if (line < 0) {
        values->setText(line, value); // reported by the column
        return;
    }
    while (values->getValueCount() < line) {
        values->appendEmpty();
    }
    values->setText(line, value);
    padColumns(line + 1);
}

void CsvTable::setInt(int32_t value, int column, int line) {
    CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return;
    }
    if (line < 0) {
        values->setInt(line, value);
        return;
    }
    while (values->getValueCount() < line) {
        values->appendEmpty();
    }
    values->setInt(line, value);
    padColumns(line + 1);
}

void CsvTable::setBool(bool value, int column, int line) {
    CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return;
    }
    if (line < 0) {
        values->setBool(line, value);
        return;
    }
    while (values->getValueCount() < line) {
        values->appendEmpty();
    }
    values->setBool(line, value);
    padColumns(line + 1);
}

void CsvTable::setFloat(float value, int column, int line) {
    CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return;
    }
    if (line < 0) {
        values->setFloat(line, value);
        return;
    }
    while (values->getValueCount() < line) {
        values->appendEmpty();
    }
    values->setFloat(line, value);
    padColumns(line + 1);
}

void CsvTable::setCell(const String& text, int column, int line) {
    CsvColumn* values = columnAt(column);
    if (values == nullptr) {
        return;
    }
    if (line < 0) {
        values->setEmpty(line); // reported by the column
        return;
    }
    // Padding comes first here, unlike in setString, so that the line exists in the target column
    // when the value is copied into it.
    padColumns(line + 1);
    // The text is converted into a one-value column of the same type, because appendConverted can
    // only append. Value 0 of it then replaces the one at the line.
    CsvColumn scratch(values->getType(), 1, 0);
    appendConverted(scratch, text.c_str(), text.length(), column);
    values->copyValue(line, scratch, 0);
}

void CsvTable::setStringByName(const String& value, const char* name, int line) {
    // A column that already has the name is used as it is, whatever its type; only a missing one
    // is created as Text. The other setters by name work alike.
    setString(value, addColumn(String(name), CsvColumnType::Text, true), line);
}

void CsvTable::setIntByName(int32_t value, const char* name, int line) {
    setInt(value, addColumn(String(name), CsvColumnType::Int, true), line);
}

void CsvTable::setBoolByName(bool value, const char* name, int line) {
    setBool(value, addColumn(String(name), CsvColumnType::Bool, true), line);
}

void CsvTable::setFloatByName(float value, const char* name, int line) {
    setFloat(value, addColumn(String(name), CsvColumnType::Float, true), line);
}

// Only lengthens columns: those with n or more values are left alone, so calling it again changes
// nothing.
void CsvTable::padColumns(int n) {
    for (CsvColumn* column : columns_) {
        if (column->getValueCount() < n) {
            column->reserve(n);
            while (column->getValueCount() < n) {
                column->appendEmpty();
            }
        }
    }
}

// Adds no row, so the line becomes part of the last record.
void CsvTable::appendEmptyLine() {
    for (CsvColumn* column : columns_) {
        column->appendEmpty();
    }
}

void CsvTable::shiftRowsFrom(int line, int delta, bool includeLine) {
    bool moved = false;
    for (CsvRow* row : rows_) {
        if (row->firstLine_ > line || (includeLine && row->firstLine_ == line)) {
            row->firstLine_ += delta;
            moved = true;
        }
    }
    // The version moves only when a first line did, so an insertion behind the last record's start
    // does not discard the row index for this reason.
    if (moved) {
        ++rowsVersion_;
    }
}

void CsvTable::insertEmptyLine(int line) {
    if (line == -1) {
        line = getLineCount();
    }
    insertEmptyLines(line, 1, true);
}

void CsvTable::insertEmptyLines(int line, int count, bool shiftRowsAtLine) {
    const int lineCount = getLineCount();
    // A line equal to the line count is allowed and appends. A count of zero or less is ignored
    // without a report.
    if (line < 0 || line > lineCount || count <= 0) {
        if (count > 0) {
            reportError(String::format(csv_texts::kLineOutOfRange, line, lineCount, "", getFileName().c_str()));
        }
        return;
    }
    for (CsvColumn* column : columns_) {
        // A column shorter than the insertion line has no value to move there and is left as it
        // is.
        if (line <= column->getValueCount()) {
            column->reserve(column->getValueCount() + count);
            for (int i = 0; i < count; ++i) {
                column->insertEmpty(line);
            }
        }
    }
    // With rows at 0, 3 and 5, two lines inserted at 3 give 0, 5 and 7 when the row at the line
    // moves too. Otherwise they give 0, 3 and 7, and the record at 3 begins with the empty lines.
    shiftRowsFrom(line, count, shiftRowsAtLine);
}

void CsvTable::removeRow(int index, bool shiftWithinRows) {
    if (index < 0 || index >= rows_.count()) {
        reportError(String::format(csv_texts::kBadRowIndex, index, rows_.count(), getFileName().c_str()));
        return;
    }
    CsvRow* row = rows_.data()[index];
    const int first = row->firstLine_;
    // The span must be taken before the columns are cut, as for the last row it comes from the
    // value count of column 0.
    const int span = getRowLineCount(row);
    for (CsvColumn* column : columns_) {
        const int before = column->getValueCount();
        column->removeRange(first, span);
        if (shiftWithinRows) {
            // Each column gets back its own earlier length. The padding lies at the end of the
            // table, so it counts towards the span of whichever row is then last.
            while (column->getValueCount() < before) {
                column->appendEmpty();
            }
        }
    }
    rows_.removeAt(index);
    for (int i = index; i < rows_.count(); ++i) {
        CsvRow* later = rows_.data()[i];
        later->index_ = i;
        later->firstLine_ -= span;
    }
    // Done after the row has left rows_, so the list never holds a row waiting for reuse.
    destroyRow(row);
    ++rowsVersion_;
}

void CsvTable::removeRow(CsvRow* row, bool shiftWithinRows) {
    const int index = indexOfRow(row);
    if (index < 0) {
        reportError(String::format(csv_texts::kBadRowIndex, -1, rows_.count(), getFileName().c_str()));
        return;
    }
    removeRow(index, shiftWithinRows);
}

void CsvTable::insertColumnAt(const String& name, CsvColumnType type, int position) {
    if (columnNames_.count() != columns_.count()) {
        reportNamesAndColumnsDiffer();
        alignNamesAndColumns(*this, columnNames_, columns_, lineCapacity_);
    }
    if (position < 0 || position > columnNames_.count()) {
        debugLog(String::format(csv_texts::kInsertColumnBadPosition, position, columnNames_.count()));
        return;
    }
    CsvColumn* column = new CsvColumn(type, lineCapacity_, 0);
    column->setOwner(this);
    columnNames_.insert(position, name);
    // At position 0 the new column holds no values yet, so getLineCount gives 0 until padColumns
    // runs; a caller needs the line count from before the insertion. The row index notices the new
    // column 0 by its pointer.
    columns_.insert(position, column);
    namesChanged();
}

void CsvTable::moveColumn(int from, int to) {
    if (from == to) {
        return;
    }
    if (columnNames_.count() != columns_.count()) {
        reportNamesAndColumnsDiffer();
        alignNamesAndColumns(*this, columnNames_, columns_, lineCapacity_);
    }
    const int count = columnNames_.count();
    if (from < 0 || from >= count) {
        debugLog(String::format(csv_texts::kMoveColumnBadFrom, from, count));
        return;
    }
    if (to < 0 || to > count) {
        debugLog(String::format(csv_texts::kMoveColumnBadTo, to, count));
        return;
    }
    // The target position counts after this removal. Moving 0 to 2 in A, B, C, D leaves B, C, D
    // and gives B, C, A, D; a target of 3 or 4 both put A at the end.
    String name = columnNames_.removeAt(from);
    CsvColumn* column = columns_.removeAt(from);
    if (to >= columnNames_.count()) {
        columnNames_.add(name);
        columns_.add(column);
    } else {
        columnNames_.insert(to, name);
        columns_.insert(to, column);
    }
    namesChanged();
    ++rowsVersion_; // column 0 may have changed
}

CsvTable* CsvTable::clone(CsvSection* section) const {
    CsvTable* copy = new CsvTable(section, lineCapacity_);
    copy->columnNames_ = columnNames_;
    copy->columns_.reserve(columns_.count());
    for (const CsvColumn* column : columns_) {
        CsvColumn* columnCopy = column->clone();
        // The copied column must report its changes to the copy, so that the values stamp of the
        // right table moves.
        columnCopy->setOwner(copy);
        copy->columns_.add(columnCopy);
    }
    copy->rows_.reserve(rows_.count());
    for (const CsvRow* row : rows_) {
        // The copy gets rows of its own from its own blocks; handles of this table are not rows of
        // the copy. Its lookup indexes start empty and its names stamp is a new one, so column
        // indices cached for this table are not taken for the copy's.
        CsvRow* rowCopy = copy->newRow(row->firstLine_);
        rowCopy->index_ = copy->rows_.count();
        copy->rows_.add(rowCopy);
    }
    return copy;
}

} // namespace ql
