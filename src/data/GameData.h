#pragma once

#include <atomic>
#include <span>
#include <string_view>

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/String.h"
#include "data/GlobalId.h"

// The base class of every data row and the reference protocol that row classes follow.
//
// A row object keeps a CsvRow handle into its file's CsvTable and reads most cells through it on
// demand, with column indices its class looks up once per loaded file (loadColumns). Cells that name
// rows of other tables are turned into pointers once per load, in createReferences, which the registry
// runs for every row after every table exists (DataTables::resolveReferences):
//   1. call GameData::createReferences first;
//   2. when the row's CsvRow starts on line 0, run the class's static loadColumns on the row's CsvTable
//      (once per loaded file, before any other row of that file reads a column);
//   3. read the scalar cells kept as members;
//   4. resolve each reference cell with DataTables::findInTable (name, table, this): a miss is reported
//      naming this row and leaves the member null; an empty cell gives null without a report;
//   5. run the class's checks and report what fails (reportError), never stopping the load;
//   6. overwrite everything resolved before (lists are cleared before they are filled).
// prepare runs before createReferences on every load and reload: a row class clears there every member
// that createReferences or finishReferences fills, so that a reload ends in the same state as a fresh load.
//
// Rows never own other rows. Created, attached, prepared and resolved by the thread that loads their table
// (with its helpers: see DataTable::RowHelpers), each row by one thread; read only afterwards. Not
// thread-safe otherwise.

namespace ql {

class CsvRow;
class CsvTable;
class DataTable;

class GameData {
public:
    explicit GameData(DataTable* table);
    virtual ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Row objects (of every row class) come from the small-block pool (core/SmallBlockPool.h), whose
    // blocks the process keeps: a table makes and frees them by the thousand on every load. Any thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept;

    // ---- the row protocol ----
    // Back to the state before construction: no row, no table, id 0, text-key column -1. Called by
    // DataTable::unloadRows before deletion.
    virtual void reset();
    // Before every resolution (after `referenced` was cleared): clear derived members. Nothing here.
    virtual void prepare();
    // Looks up the text-key column; row classes override it and call this first.
    virtual void createReferences();
    // After every row of every table resolved its references. Nothing here.
    virtual void finishReferences();

    // A new String holding the row's name.
    virtual String getNameString() const;
    virtual int getClassFlag() const { return 0; }
    virtual bool isCharacterData() const { return false; }
    virtual bool isProjectileData() const { return false; }
    virtual bool isTable17Data() const { return false; }
    virtual bool isTable18Data() const { return false; }
    // Writes column 0 of the row's first line (nothing for a detached row).
    virtual void setName(const String& text);

    // ---- attachment ----
    // Attaches the row to its record: the graphic names are read, the name form is chosen.
    void attachRow(CsvRow* csvRow, int lineSpan);
    // What attachRow looks up in a record's table, looked up once for all the records of one table.
    struct AttachColumns {
        const CsvTable* table = nullptr;
        int clipFile = -1;
        int exportName = -1;
        bool nameIsPlaceholder = true;
    };
    static AttachColumns attachColumnsOf(const CsvTable* csvTable);
    // attachRow for a record of columns.table (any other record takes attachRow's own lookups).
    void attachRow(CsvRow* csvRow, int lineSpan, const AttachColumns& columns);
    CsvRow* getCsvRow() const { return csvRow_; }
    CsvTable* getCsvTable() const;
    DataTable* getTable() const { return table_; }
    int getLineSpan() const { return lineSpan_; }

    // ---- identity ----
    // The column-0 text on the row's first line (the shared empty String for a detached row).
    const String& getName() const;
    // The same text as bytes, without making the column's Strings.
    std::string_view getNameView() const;
    // The name for messages and lists: getName, or the placeholder when column 0 is not a text column.
    const String& getNameText() const;
    int32_t getGlobalId() const { return globalId_; }
    int getRowIndex() const { return GlobalId::getRowIndex(globalId_); }
    int getTableId() const;
    // The text of the text-key column on the first line; the shared empty String without that column.
    const String& getTextKey() const;
    const String& getClipFileName() const { return clipFileName_; }
    const String& getExportName() const { return exportName_; }
    const String& getClipExportName() const { return exportName_; }
    // The row's name, GlobalId and file name, for messages.
    String describe() const;
    // Set by lookups from other tables' rows too, which may run on other threads at once (only ever to
    // true); a row found again and again is only read, so that its cache line is not taken from the
    // other threads' caches on every find.
    void markReferenced() {
        std::atomic_ref<bool> mark(referenced_);
        if (!mark.load(std::memory_order_relaxed)) {
            mark.store(true, std::memory_order_relaxed);
        }
    }
    void clearReferenced() { referenced_ = false; }
    bool isReferenced() const { return referenced_; }
    // Whether the row is still as its constructor left it, which its class marked as the state prepare()
    // gives (markPreparedByConstructor); the mark goes with the answer. The first prepare pass over a new
    // table (DataTable::prepareRows) passes such rows by.
    bool isPreparedByConstructor() const { return preparedByConstructor_; }
    bool takePreparedByConstructor() {
        const bool prepared = preparedByConstructor_;
        preparedByConstructor_ = false;
        return prepared;
    }

    // ---- cell readers ----
    // None stops the caller: after a report the read goes on and gives the default (0, false, the shared
    // empty String). "Reported" is an error report with an empty text.
    // Value on the first line; a column of -1 is reported.
    int32_t getIntColumn(int column) const;
    const String& getStringColumn(int column) const;
    // The text column whose index is entry kListedTextEntry of a stored column list; the shared empty
    // String when the list is shorter.
    static constexpr size_t kListedTextEntry = 10;
    const String& getListedTextColumn(std::span<const int> columns) const;
    bool getBoolColumn(int column) const;
    // The index of a column of the row's table; a miss writes a debug line naming column and file, -1.
    int findColumn(const String& name) const;
    int32_t getIntByColumnName(const String& name) const;
    const String& getStringByColumnName(const String& name) const;
    bool getBoolByColumnName(const String& name) const;
    // Reports an array index outside [0, lineSpan).
    void checkArrayIndex(int i) const;
    // Element i of the row's array in the column. An index outside the row's lines is reported and reads
    // the default (it would otherwise read the next row's lines); a column of -1 is reported.
    const String& getStringAtColumn(int column, int i) const;
    // The texts of getStringColumn and getStringAtColumn as bytes (reported alike), without making the
    // column's Strings: for cells that are only looked up or compared.
    std::string_view getTextViewColumn(int column) const;
    std::string_view getTextViewAtColumn(int column, int i) const;
    int32_t getIntAtColumn(int column, int i) const;
    const String& getStringAtByColumnName(const String& name, int i) const;
    int32_t getIntAtByColumnName(const String& name, int i) const;
    bool getBoolAtByColumnName(const String& name, int i) const;
    // Whether the row's table has the text-key column (looked up again while unknown).
    bool hasTextKeyColumn();
    // Of a column pair, the alternate column when the build's alternate-column switch is set
    // (useAlternateColumns), else the primary one; read on the first line as getStringColumn / getBoolColumn.
    const String& getStringOfVariant(int primaryColumn, int alternateColumn) const;
    bool getBoolOfVariant(int primaryColumn, int alternateColumn) const;
    // The lines of the row's record (CsvRow::getLineCount); 0 for a detached row.
    int getLineCount() const;
    // Whether the row's name (column 0 on its first line) is `name`, byte for byte.
    bool isNamed(std::string_view name) const { return getNameView() == name; }

protected:
    // For a constructor that gives every member the value prepare() gives it (its members are changed by
    // nothing but the reads of createReferences and the resets): the row is not prepared again before
    // its first read. createReferences and reset take the mark away.
    void markPreparedByConstructor() { preparedByConstructor_ = true; }

private:
    friend class DataTable;
    // attachRow for a row that one of several threads making the table's rows at once made: the row's
    // index is set (its constructor took the table's row count) and the table is not told (the table
    // sets what attachRow tells it once its rows are made).
    void attachMadeRow(CsvRow* csvRow, int lineSpan, const AttachColumns& columns, int rowIndex);
    // The row's own part of attachRow.
    void attachRecord(CsvRow* csvRow, int lineSpan, const AttachColumns& columns);

    CsvRow* csvRow_ = nullptr;
    DataTable* table_ = nullptr;
    int32_t globalId_ = 0;
    int16_t textKeyColumn_ = -1;
    bool nameIsPlaceholder_ = false;
    bool referenced_ = false;
    int32_t lineSpan_ = 0;
    bool preparedByConstructor_ = false;
    String clipFileName_;
    String exportName_;
};

} // namespace ql
