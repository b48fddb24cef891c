#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"

namespace ql {

class CsvSection;

// The table of one CSV section: named, typed columns whose values are stored column by column (line k of
// the table is value k of every column) and CsvRow handles that mark where each record starts.
//
// Invariant, kept by every operation (insertColumnAt's new column waits for padColumns): all columns hold
// the same number of values once a line is complete, and each row's first line names the line on which
// its record starts (rows in ascending line order).
// The column count is the number of names; a file whose type line is shorter has fewer typed columns
// (getTypedColumnCount), and the missing ones read as missing columns.
//
// Column indices from outside are checked everywhere: -1 (a missing column) silently reads the defaults
// (the shared empty String, 0, false, 0.0); any other index outside the columns is reported and reads
// the defaults too. Column lookup by name builds a hash index on first use (O(1) afterwards); lookup of a
// row by its name builds one too, rebuilt after any change of column 0 or of the rows.
//
// Not thread-safe: the lookup indexes are built lazily, so even reads from two threads at once need
// outside locking. Building a table (parsing) on a worker thread and reading it on another afterwards is
// fine.
class CsvTable {
public:
    // A table of the section (null for a free table); new columns reserve lineCapacity values.
    CsvTable(CsvSection* section, int lineCapacity);
    ~CsvTable();
    CsvTable(const CsvTable&) = delete;
    CsvTable& operator=(const CsvTable&) = delete;

    CsvSection* getSection() const { return section_; }
    void setSection(CsvSection* section) { section_ = section; }
    // The root section's file name (empty for a free table).
    const String& getFileName() const;
    int getLineCapacity() const { return lineCapacity_; }

    // ---- header ----
    int getColumnCount() const { return columnNames_.count(); }
    int getTypedColumnCount() const { return columns_.count(); }
    const String& getColumnName(int i) const;       // empty for a bad index (reported unless -1)
    CsvColumnType getColumnType(int i) const;       // Invalid for a bad index (reported unless -1)
    // Null for a bad index (reported unless -1).
    CsvColumn* getColumn(int i) { return columnAt(i); }
    const CsvColumn* getColumn(int i) const { return columnAt(i); }
    const StringArray& getColumnNames() const { return columnNames_; }
    // Index of the first column named exactly `name`; -1 when none.
    int getColumnIndex(const char* name) const;
    int getColumnIndex(const String& name) const;
    // getColumnIndex, then an error report (empty text) when no column has the name or the found column
    // is of another type; the index (-1 when missing) is returned either way.
    int getColumnIndexOfType(const char* name, CsvColumnType type) const;
    int getIntColumnIndex(const char* name) const { return getColumnIndexOfType(name, CsvColumnType::Int); }
    int getTextColumnIndex(const char* name) const { return getColumnIndexOfType(name, CsvColumnType::Text); }
    int getBoolColumnIndex(const char* name) const { return getColumnIndexOfType(name, CsvColumnType::Bool); }

    // ---- rows ----
    int getRowCount() const { return rows_.count(); }
    CsvRow* getRow(int i) const; // null for a bad index (reported)
    int indexOfRow(const CsvRow* row) const; // -1 when not a row of this table
    // Values of column 0 (0 without columns).
    int getLineCount() const;
    // Next row's first line (the line count for the last row) minus the row's first line; 0 for a row of
    // another table.
    int getRowLineCount(const CsvRow* row) const;
    // The same for row `index` (0 for an index outside the rows).
    int getRowLineCountAt(int index) const {
        if (index < 0 || index >= rows_.count()) {
            return 0;
        }
        const int first = rows_.data()[index]->firstLine_;
        const int end = index + 1 < rows_.count() ? rows_.data()[index + 1]->firstLine_ : getLineCount();
        return end > first ? end - first : 0;
    }
    // The first line of row `index`, which must lie inside the rows.
    int getRowFirstLineAt(int index) const { return rows_.data()[index]->firstLine_; }
    // Lines of the row's span in the column after dropping trailing empty values; 0 when the row is not
    // in the table or the column is missing.
    int getArraySize(const CsvRow* row, int column) const;
    // The LAST row whose column-0 text on its first line equals name; null when none.
    CsvRow* findRowByName(const String& name) const;
    CsvRow* findRowByName(const char* name) const;
    // Same object, or same names, row first lines and column values (see CsvColumn::equals).
    bool equals(const CsvTable* other) const;

    // ---- values ----
    const String& getString(int column, int line) const;
    int32_t getInt(int column, int line) const;
    bool getBool(int column, int line) const;
    float getFloat(int column, int line) const;
    const String& getStringByName(const char* name, int line) const;
    int32_t getIntByName(const char* name, int line) const;
    bool getBoolByName(const char* name, int line) const;
    float getFloatByName(const char* name, int line) const;
    // Whether the stored value is the type's empty value; a missing column counts as empty.
    bool isEmptyAt(int column, int line) const;
    bool isEmptyAtByName(const char* name, int line) const;

    // ---- building while parsing ----
    void addColumnName(const String& name);
    void addTypedColumn(CsvColumnType type, uint8_t keywordFlag);
    // Makes room for the column pointers of every name.
    void reserveColumns();
    // Writes a debug line when the number of names differs from the number of typed columns.
    void checkColumnCounts() const;
    // A new row starting at the current line count (reported when rows exist and it would start at 0).
    CsvRow* addRow();
    // The rows of `count` lines about to be appended (line l at the current line count + l): one for each
    // line whose flag is set, as addRow before each line's values would add them.
    void addRows(const uint8_t* startsRow, int count);
    // Appends a cell's text, converted by the column's type, to a column (an empty text appends the
    // empty value). Bad Int and Float texts are logged and store 0; a Bool cell that is neither keyword
    // is reported and stores false.
    void appendCell(const char* text, int length, int column);
    void appendCell(const String& text, int column);
    // The typed columns, getTypedColumnCount() of them (the parse's fast way to them; never null entries).
    CsvColumn* const* typedColumns() const { return columns_.data(); }

    // ---- editing ----
    // Appends a name and an empty column of the type (keyword flag 0), then pads every column to the line
    // count. With onlyIfMissing and a column of that name present, nothing changes. Returns the index of
    // the column (the existing one, or the new one).
    int addColumn(const String& name, CsvColumnType type, bool onlyIfMissing);
    // Store at a line, then pad every column to line + 1 values (a line past the line count is reached by
    // padding with empty values first). A missing column is ignored; a negative line is reported.
    void setString(const String& value, int column, int line);
    void setInt(int32_t value, int column, int line);
    void setBool(bool value, int column, int line);
    void setFloat(float value, int column, int line);
    // Stores a cell text converted by the column's type (as appendCell converts), with setString's
    // padding; an empty text stores the empty value.
    void setCell(const String& text, int column, int line);
    // The same by name; a missing name first gets a column of the setter's type.
    void setStringByName(const String& value, const char* name, int line);
    void setIntByName(int32_t value, const char* name, int line);
    void setBoolByName(bool value, const char* name, int line);
    void setFloatByName(float value, const char* name, int line);
    // Appends empty values to every column with fewer than n values.
    void padColumns(int n);
    void appendEmptyLine();
    // An empty value at line in every column (-1: at the end of column 0); rows starting at or after the
    // line move down one line.
    void insertEmptyLine(int line);
    // Inserts `count` empty lines at `line` (0 to line count) in every column; rows whose first line is
    // after `line`, or at it when shiftRowsAtLine is set, move down.
    void insertEmptyLines(int line, int count, bool shiftRowsAtLine);
    // Removes row `index` together with all the lines of its record. Without shiftWithinRows the lines
    // leave every column; with it the values below the record move up and the freed lines at the end of
    // the table get empty values (the line count stays). Following rows keep pointing at their records.
    // A bad index is reported. The removed CsvRow is destroyed.
    void removeRow(int index, bool shiftWithinRows);
    void removeRow(CsvRow* row, bool shiftWithinRows);
    // A new empty column (keyword flag 0, line capacity reserved) and its name at position (0 to column
    // count); the later columns move up by one. The new column holds no values until padded
    // (padColumns). Another position writes a debug line and changes nothing.
    void insertColumnAt(const String& name, CsvColumnType type, int position);
    // Moves a column and its name from `from` to `to` (a `to` equal to the count appends). Bad indices
    // write a debug line.
    void moveColumn(int from, int to);
    // Deep copy (columns, values, rows) belonging to `section`.
    CsvTable* clone(CsvSection* section) const;

    // Bumped by every change of the rows (added, removed, first lines moved).
    uint32_t getRowsVersion() const { return rowsVersion_; }
    // Differs between any two tables and changes with every change of the column names: a column index
    // looked up by name stays right while the table and its stamp are the same.
    uint64_t getNamesStamp() const { return namesStamp_; }
    // Moves on with every change of a value of any of the table's columns (each change of a column's
    // version, CsvColumn::getVersion) and every column added: while it and the names stamp stay the same,
    // every column is the one it was, at the version it was.
    uint64_t getValuesStamp() const { return valuesStamp_.load(std::memory_order_relaxed); }
    void noteValuesChanged() const { valuesStamp_.fetch_add(1, std::memory_order_relaxed); }

private:
    friend class CsvRow;

    // -1 silently null; other bad indices reported, null.
    const CsvColumn* columnAt(int column) const {
        if (static_cast<unsigned>(column) < static_cast<unsigned>(columns_.count())) {
            return columns_.data()[column];
        }
        return columnOutside(column);
    }
    const CsvColumn* columnOutside(int column) const; // the report of columnAt; null
    CsvColumn* columnAt(int column) { return const_cast<CsvColumn*>(static_cast<const CsvTable*>(this)->columnAt(column)); }
    void appendConverted(CsvColumn& values, const char* text, int length, int column) const;
    CsvRow* newRow(int firstLine);
    // A new row block of at least `atLeast` rows (and the growing block size) becomes the last.
    void addRowBlock(int atLeast);
    CsvRow* addRowAt(int line);
    void destroyRow(CsvRow* row);
    void namesChanged() {
        namesStamp_ = nextNamesStamp();
        nameIndex_.clear();
        for (NameCacheEntry& entry : nameCache_) {
            entry = NameCacheEntry{};
        }
    }
    // Lookup by a C string through the cache below, then the index.
    int lookupColumnByCString(const char* name) const;
    int lookupColumn(const char* name, int length) const;
    void buildNameIndex() const;
    bool rowIndexValid() const;
    void buildRowIndex() const;
    void reportNamesAndColumnsDiffer() const;
    void shiftRowsFrom(int line, int delta, bool includeLine);

    static uint64_t nextNamesStamp();

    CsvSection* section_;
    int lineCapacity_;
    uint64_t namesStamp_ = nextNamesStamp();
    mutable std::atomic<uint64_t> valuesStamp_{0};
    StringArray columnNames_;
    Array<CsvColumn*> columns_;
    Array<CsvRow*> rows_;
    uint32_t rowsVersion_ = 0;

    // Rows are allocated in blocks; removed rows go to a free list.
    std::vector<std::unique_ptr<CsvRow[]>> rowBlocks_;
    int rowBlockSize_ = 0; // of the last block
    int rowBlockUsed_ = 0;
    std::vector<CsvRow*> freeRows_;

    // Open-addressed index over the column names (slots hold column index + 1; 0 = empty), built on
    // first lookup and dropped whenever the names change.
    mutable std::vector<int32_t> nameIndex_;
    // The row classes ask for the same few names (many of them absent from a given file), given as the
    // same constant texts, once per row: the answer for a recent name pointer is kept with a copy of the
    // text it was for, and taken only while the text at the pointer still equals that copy.
    static constexpr int kNameCacheTextBytes = 47;
    struct NameCacheEntry {
        const char* name = nullptr;
        int32_t column = -1;
        int32_t length = 0;
        char text[kNameCacheTextBytes + 1] = {};
    };
    static constexpr int kNameCacheSize = 32;
    mutable NameCacheEntry nameCache_[kNameCacheSize];
    // Index of row names (last row wins), valid for the recorded column-0 object, version and rows version.
    mutable std::vector<int32_t> rowIndex_;
    mutable const CsvColumn* rowIndexColumn_ = nullptr;
    mutable uint32_t rowIndexColumnVersion_ = 0;
    mutable uint32_t rowIndexRowsVersion_ = 0;
    mutable bool rowIndexBuilt_ = false;
};

// ---- CsvRow's cell readers, inline: a cell read is a column pick and a column read ----

inline const CsvColumn* CsvRow::column(int index) const {
    return table_ != nullptr ? table_->columnAt(index) : nullptr;
}

inline int CsvRow::lineOf(int i) const {
    if (i < 0) {
        return -1;
    }
    const int64_t line = static_cast<int64_t>(firstLine_) + i;
    return line > INT32_MAX ? INT32_MAX : static_cast<int>(line);
}

inline std::string_view CsvRow::getTextViewAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values != nullptr ? values->getTextView(lineOf(i)) : std::string_view();
}

inline const String& CsvRow::getStringAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values != nullptr ? values->getText(lineOf(i)) : sharedEmptyString();
}

inline const String& CsvRow::getString(int columnIndex) const {
    return getStringAt(columnIndex, 0);
}

inline int32_t CsvRow::getIntAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values != nullptr ? values->getInt(lineOf(i)) : 0;
}

inline bool CsvRow::getBoolAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values != nullptr && values->getBool(lineOf(i));
}

inline float CsvRow::getFloatAt(int columnIndex, int i) const {
    const CsvColumn* values = column(columnIndex);
    return values != nullptr ? values->getFloat(lineOf(i)) : 0.0f;
}

inline int32_t CsvRow::getInt(int columnIndex) const {
    return getIntAt(columnIndex, 0);
}

inline bool CsvRow::getBool(int columnIndex) const {
    return getBoolAt(columnIndex, 0);
}

inline float CsvRow::getFloat(int columnIndex) const {
    return getFloatAt(columnIndex, 0);
}

inline std::string_view CsvRow::getNameView() const {
    const CsvColumn* values = column(0);
    if (values == nullptr || !values->isTextType()) {
        return {};
    }
    return values->getTextView(firstLine_);
}

} // namespace ql
