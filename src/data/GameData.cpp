/*
 * Keeps a row object as a thin view over a CSV record: the graphic names and a few flags are
 * copied when the record is attached, and other cells are read from the record on demand. A row is
 * constructed for its table, attached to a record, and then looks up its text-key column in
 * createReferences before getTextKey can give a text. Changes to a row's name, record or
 * references are passed on to the owning DataTable. Without a record the readers fall back to 0,
 * false or empty text.
 */
#include "data/GameData.h"

#include "core/Log.h"
#include "core/SmallBlockPool.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTablesTexts.h"
#include "data/GlobalId.h"
#include "data/MistypedColumnReads.h"
#include "data/rows/Table01Data.h"

namespace ql {

namespace {

// Being static, the String outlives the call, so readers can return a reference to it. The
// language makes its first initialization safe when several threads arrive at once.
const String& emptyString() {
    static const String empty;
    return empty;
}

const String& placeholderName() {
    static const String placeholder(data_texts::kRowNamePlaceholder);
    return placeholder;
}

void reportMissingColumnIndex() {
    reportError("", true);
}

// Rows come from the small-block pool, in blocks aligned as the general heap aligns.
static_assert(sizeof(GameData) > small_block_pool::kLargestFineSize, "rows take the pool's 16-byte aligned blocks");

} // namespace

void* GameData::operator new(std::size_t size) {
    return small_block_pool::allocate(size);
}

// The size must be the one the block was allocated with. The virtual destructor ensures this when
// a derived row is deleted through a GameData pointer: the size passed is that of the derived
// class.
void GameData::operator delete(void* block, std::size_t size) noexcept {
    small_block_pool::release(block, size);
}

// Row classes with extended alignment bypass the pool and use the general heap. The aligned delete
// below must stay paired with this, or a block would go back to the wrong allocator.
void* GameData::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void GameData::operator delete(void* block, std::size_t /*size*/, std::align_val_t alignment) noexcept {
    ::operator delete(block, alignment);
}

GameData::GameData(DataTable* table) {
    // The members start as reset() leaves them.
    table_ = table;
    if (table != nullptr) {
        // The row index is the table's count of created rows: if the count is 5, this row gets
        // index 5. That holds only while rows are made one after another; attachMadeRow sets the
        // id again for the other case.
        globalId_ = GlobalId::make(table->getTableIndex(), table->getCreatedRowCount());
    }
}

GameData::~GameData() = default;

void GameData::reset() {
    // The table has to be told before table_ is cleared below. A second reset finds no table and
    // notifies nobody.
    if (table_ != nullptr) {
        table_->noteRowAttached(); // the row's name goes: it is attached to no record
        table_->noteRowChanged();
    }
    clipFileName_.clearToEmpty();
    exportName_.clearToEmpty();
    nameIsPlaceholder_ = false;
    csvRow_ = nullptr;
    table_ = nullptr;
    globalId_ = 0;
    textKeyColumn_ = -1;
    lineSpan_ = 0;
    referenced_ = false;
    preparedByConstructor_ = false;
}

void GameData::prepare() {}

void GameData::createReferences() {
    // From here on a derived class may fill members, so the row must no longer be passed over by a
    // prepare pass.
    preparedByConstructor_ = false;
    // Cleared first, so that a row without a record, or whose new file lacks the column, does not
    // keep an index from an earlier file.
    textKeyColumn_ = -1;
    if (table_ != nullptr) {
        table_->noteRowChanged();
    }
    if (csvRow_ != nullptr) {
        const CsvTable* csvTable = csvRow_->getTable();
        if (csvTable != nullptr) {
            // The index is stored in 16 bits, so a text-key column must lie at 32767 or below.
            textKeyColumn_ = static_cast<int16_t>(table_ != nullptr ? table_->textKeyColumnOf(*csvTable, csvTable->getNamesStamp())
                                                                    : csvTable->getColumnIndex(data_texts::kTextKeyColumnName));
        }
    }
}

void GameData::finishReferences() {}

String GameData::getNameString() const {
    return getName();
}

void GameData::setName(const String& text) {
    if (csvRow_ == nullptr) {
        return;
    }
    csvRow_->setName(text);
    if (table_ != nullptr) {
        // The name lives in the record, not in the row, so a name index built from the old text no
        // longer matches once the cell is written.
        table_->invalidateNameIndex();
    }
}

namespace {
// The cell's bytes placed in the String itself (a new row's Strings are empty: no buffer to keep or free).
void assignText(String& target, std::string_view text) {
    if (text.empty()) {
        target.clearToEmpty();
    } else {
        target.assignBytes(text.data(), static_cast<int>(text.size()), -1);
    }
}
} // namespace

GameData::AttachColumns GameData::attachColumnsOf(const CsvTable* csvTable) {
    AttachColumns columns;
    columns.table = csvTable;
    if (csvTable != nullptr) {
        columns.clipFile = csvTable->getColumnIndex(data_texts::kClipFileColumn);
        columns.exportName = csvTable->getColumnIndex(data_texts::kExportNameColumn);
        const CsvColumn* first = csvTable->getTypedColumnCount() > 0 ? csvTable->getColumn(0) : nullptr;
        // A table without typed columns has no first column to take a name from, so its rows use
        // the placeholder as well.
        columns.nameIsPlaceholder = first == nullptr || !first->isTextType();
    }
    return columns;
}

void GameData::attachRow(CsvRow* csvRow, int lineSpan) {
    attachRow(csvRow, lineSpan, attachColumnsOf(csvRow != nullptr ? csvRow->getTable() : nullptr));
}

void GameData::attachRow(CsvRow* csvRow, int lineSpan, const AttachColumns& columns) {
    // Column indices hold only for the table they were looked up in. The shorter overload looks
    // them up in the record's own table and calls back with a match, so this detour happens at
    // most once. A null record skips the test because attachRecord then uses no column.
    if (csvRow != nullptr && csvRow->getTable() != columns.table) {
        attachRow(csvRow, lineSpan);
        return;
    }
    if (table_ != nullptr) {
        table_->noteRowAttached(); // the row may have another name now
    }
    attachRecord(csvRow, lineSpan, columns);
}

// Needs a non-null table_, which is read without a test. The id from the constructor is replaced,
// since the created-row count may not have been this row's index.
void GameData::attachMadeRow(CsvRow* csvRow, int lineSpan, const AttachColumns& columns, int rowIndex) {
    globalId_ = GlobalId::make(table_->getTableIndex(), rowIndex);
    attachRecord(csvRow, lineSpan, columns);
}

void GameData::attachRecord(CsvRow* csvRow, int lineSpan, const AttachColumns& columns) {
    csvRow_ = csvRow;
    lineSpan_ = lineSpan;
    if (csvRow == nullptr) {
        clipFileName_.clearToEmpty();
        exportName_.clearToEmpty();
        nameIsPlaceholder_ = false;
        return;
    }
    // Copied from the cell bytes: the columns' own Strings are not made for this. A file without the
    // column reads empty names (most files have neither).
    if (columns.clipFile >= 0) {
        // This is a copy: a cell changed later shows in getClipFileName only after the next
        // attach.
        assignText(clipFileName_, csvRow->getTextViewAt(columns.clipFile, 0));
    } else if (!clipFileName_.isEmpty()) {
        clipFileName_.clearToEmpty();
    }
    if (columns.exportName >= 0) {
        assignText(exportName_, csvRow->getTextViewAt(columns.exportName, 0));
    } else if (!exportName_.isEmpty()) {
        exportName_.clearToEmpty();
    }
    nameIsPlaceholder_ = columns.nameIsPlaceholder;
}

CsvTable* GameData::getCsvTable() const {
    return csvRow_ != nullptr ? csvRow_->getTable() : nullptr;
}

const String& GameData::getName() const {
    // Nothing is cached in the row, so a name written by setName is read from the record on the
    // next call.
    return csvRow_ != nullptr ? csvRow_->getName() : emptyString();
}

std::string_view GameData::getNameView() const {
    return csvRow_ != nullptr ? csvRow_->getNameView() : std::string_view();
}

const String& GameData::getNameText() const {
    // A detached row has the flag cleared and so gives the empty name, not the placeholder.
    return nameIsPlaceholder_ ? placeholderName() : getName();
}

int GameData::getTableId() const {
    return table_ != nullptr ? table_->getTableIndex() : 0;
}

const String& GameData::getTextKey() const {
    // The column stays -1 until createReferences or hasTextKeyColumn finds it, so an earlier call
    // gives empty text even if the file has the column.
    if (textKeyColumn_ < 0 || csvRow_ == nullptr) {
        return emptyString();
    }
    return csvRow_->getString(textKeyColumn_);
}

String GameData::describe() const {
    const String fileName = table_ != nullptr ? table_->getFileName() : String();
    return String::format(data_texts::kDescribeRow, getName().c_str(), globalId_, fileName.c_str());
}

// ---- cell readers ----

namespace {
// A column of another type than the read's gives the empty value: the read is noted (and reported once).
void checkReadType(const CsvRow* record, int column, CsvColumnType readAs, const GameData& row) {
    const CsvTable* table = record != nullptr ? record->getTable() : nullptr;
    // The range test comes before getColumnType, so that is asked only about existing typed
    // columns. An index of -1 drops out here, having been reported by the caller already.
    if (table != nullptr && column >= 0 && column < table->getTypedColumnCount() &&
        table->getColumnType(column) != readAs) {
        noteColumnRead(*table, column, readAs, &row);
    }
}
} // namespace

int32_t GameData::getIntColumn(int column) const {
    if (column == -1) {
        reportMissingColumnIndex();
    }
    checkReadType(csvRow_, column, CsvColumnType::Int, *this);
    return csvRow_ != nullptr ? csvRow_->getInt(column) : 0;
}

const String& GameData::getListedTextColumn(std::span<const int> columns) const {
    // The entry is number 10, so the list needs at least 11 columns; one of exactly 10 gives the
    // empty String.
    return columns.size() > kListedTextEntry ? getStringColumn(columns[kListedTextEntry]) : emptyString();
}

const String& GameData::getStringColumn(int column) const {
    if (column == -1) {
        reportMissingColumnIndex();
    }
    return csvRow_ != nullptr ? csvRow_->getString(column) : emptyString();
}

bool GameData::getBoolColumn(int column) const {
    if (column == -1) {
        reportMissingColumnIndex();
    }
    checkReadType(csvRow_, column, CsvColumnType::Bool, *this);
    return csvRow_ != nullptr && csvRow_->getBool(column);
}

int GameData::findColumn(const String& name) const {
    const int index = csvRow_ != nullptr ? csvRow_->getColumnIndex(name) : -1;
    // A detached row takes this path too. For the readers by name a miss leaves two traces: this
    // debug line, which names the column, and then the error report for column -1.
    if (index == -1) {
        const String fileName = table_ != nullptr ? table_->getFileName() : String();
        debugLog(String::format(data_texts::kMissingColumn, name.c_str(), fileName.c_str()));
    }
    return index;
}

int32_t GameData::getIntByColumnName(const String& name) const {
    return getIntColumn(findColumn(name));
}

const String& GameData::getStringByColumnName(const String& name) const {
    return getStringColumn(findColumn(name));
}

bool GameData::getBoolByColumnName(const String& name) const {
    return getBoolColumn(findColumn(name));
}

void GameData::checkArrayIndex(int i) const {
    // With a span of 3, indices 0 to 2 pass and 3 is reported. A row never attached has span 0, so
    // any index is reported.
    if (i < 0 || i >= lineSpan_) {
        reportError(String::format(data_texts::kArrayIndexOutside, i, lineSpan_));
    }
}

const String& GameData::getStringAtColumn(int column, int i) const {
    checkArrayIndex(i);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    // checkArrayIndex only reports and returns, so the range is tested again here to keep the read
    // inside the row's own lines.
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return emptyString();
    }
    return csvRow_->getStringAt(column, i);
}

std::string_view GameData::getTextViewColumn(int column) const {
    if (column == -1) {
        reportMissingColumnIndex();
    }
    return csvRow_ != nullptr ? csvRow_->getTextView(column) : std::string_view();
}

std::string_view GameData::getTextViewAtColumn(int column, int i) const {
    checkArrayIndex(i);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return {};
    }
    return csvRow_->getTextViewAt(column, i);
}

int32_t GameData::getIntAtColumn(int column, int i) const {
    checkArrayIndex(i);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return 0;
    }
    return csvRow_->getIntAt(column, i);
}

const String& GameData::getStringAtByColumnName(const String& name, int i) const {
    // The index is checked before the column is looked up, so a call with both wrong reports both
    // and then returns the default.
    checkArrayIndex(i);
    const int column = findColumn(name);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return emptyString();
    }
    return csvRow_->getStringAt(column, i);
}

int32_t GameData::getIntAtByColumnName(const String& name, int i) const {
    checkArrayIndex(i);
    const int column = findColumn(name);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return 0;
    }
    return csvRow_->getIntAt(column, i);
}

bool GameData::getBoolAtByColumnName(const String& name, int i) const {
    checkArrayIndex(i);
    const int column = findColumn(name);
    if (column == -1) {
        reportMissingColumnIndex();
    }
    if (csvRow_ == nullptr || i < 0 || i >= lineSpan_) {
        return false;
    }
    return csvRow_->getBoolAt(column, i);
}

bool GameData::hasTextKeyColumn() {
    // A found index is kept for getTextKey and later calls, which is why this method is not const.
    // A miss leaves -1, so the lookup by name is repeated on each call.
    if (textKeyColumn_ == -1 && csvRow_ != nullptr) {
        textKeyColumn_ = static_cast<int16_t>(csvRow_->getColumnIndex(data_texts::kTextKeyColumnName));
    }
    return textKeyColumn_ != -1;
}

const String& GameData::getStringOfVariant(int primaryColumn, int alternateColumn) const {
    // Only the chosen column is read, so an index of -1 for the other one goes unreported.
    return getStringColumn(useAlternateColumns() ? alternateColumn : primaryColumn);
}

bool GameData::getBoolOfVariant(int primaryColumn, int alternateColumn) const {
    return getBoolColumn(useAlternateColumns() ? alternateColumn : primaryColumn);
}

int GameData::getLineCount() const {
    // This is the record's own count. Array reads are bounded by lineSpan_ instead, which the
    // caller of attachRow supplies.
    return csvRow_ != nullptr ? csvRow_->getLineCount() : 0;
}

} // namespace ql
