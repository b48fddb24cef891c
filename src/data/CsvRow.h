#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/CsvColumn.h"

namespace ql {

class CsvTable;

// One record of a CsvTable: a handle that marks the line on which the record starts. The record spans
// that line and every following one up to the next row's first line (the last row runs to the end of the
// table); the extra lines hold array elements: element i of a column is the value on line firstLine + i.
//
// Rows are owned by their table, which keeps their first lines right through every edit; a row removed
// from its table is destroyed with it. Plain getters read the first line; the …At forms read element i
// (line firstLine + i, not compared with the array size but checked against the column's values: a read
// past them is reported and gives the default). A column of -1 (missing) reads the defaults: the shared
// empty String, 0, false, 0.0. Not thread-safe; concurrent reads are fine once nothing writes.
class CsvRow {
public:
    CsvRow() = default;
    CsvRow(CsvTable* table, int firstLine) : table_(table), firstLine_(firstLine) {}

    // ---- access ----
    CsvTable* getTable() const { return table_; }
    int getFirstLine() const { return firstLine_; }
    // Position of the row in its table's row list (-1 for a row outside a table).
    int getIndex() const { return index_; }
    int getRowIndex() const { return index_; }
    int getSpan() const;                               // lines of the record (CsvTable::getRowLineCount)
    int getColumnIndex(const char* name) const;
    int getColumnIndex(const String& name) const;
    int getColumnCount() const;

    // Column 0 on the first line.
    const String& getName() const;
    std::string_view getNameView() const; // the same as bytes (CsvColumn::getTextView)
    void setName(const String& name);

    // ---- values on the first line ----
    const String& getString(int column) const;
    int32_t getInt(int column) const;
    bool getBool(int column) const;
    float getFloat(int column) const;

    // ---- array elements ----
    const String& getStringAt(int column, int i) const;
    // The same texts as bytes, without making the column's Strings (CsvColumn::getTextView).
    std::string_view getTextView(int column) const { return getTextViewAt(column, 0); }
    std::string_view getTextViewAt(int column, int i) const;
    int32_t getIntAt(int column, int i) const;
    bool getBoolAt(int column, int i) const;
    float getFloatAt(int column, int i) const;
    // Element i; at or past the array size (when it is positive) the last element.
    const String& getStringAtClamped(int column, int i) const;
    int32_t getIntAtClamped(int column, int i) const;
    bool getBoolAtClamped(int column, int i) const;
    float getFloatAtClamped(int column, int i) const;
    const String& getStringAtClamped(const char* name, int i) const;
    int32_t getIntAtClamped(const char* name, int i) const;
    bool getBoolAtClamped(const char* name, int i) const;
    float getFloatAtClamped(const char* name, int i) const;
    // Element i of the column's array, or the shared empty String when i lies outside the array (nothing
    // reported: a read past the record's elements is no fault here).
    const String& getArrayStringOrEmpty(int column, int i) const;
    // Lines of the record in that column after dropping trailing empty values.
    int getArraySize(int column) const;
    int getArraySizeByName(const char* name) const; // a missing name gives 0
    // By column name at element i (a missing column gives the default).
    const String& getStringByName(const char* name, int i = 0) const;
    int32_t getIntByName(const char* name, int i = 0) const;
    bool getBoolByName(const char* name, int i = 0) const;
    float getFloatByName(const char* name, int i = 0) const;
    // Whether element i holds the empty value (a missing column counts as empty).
    bool isEmptyAt(int column, int i) const;
    bool isEmptyAt(const char* name, int i) const;
    // The largest array size over columns 1 to n-1, at least 1.
    int getLineCount() const;
    // Writes a debug line (row name, column name, min, max) for each element of the column outside
    // [min, max]; for an empty array when 0 lies outside.
    void checkIntRange(int column, int min, int max) const;
    // The text on the first line with the escapes undone (csv_texts: escaped line feed, escaped quote,
    // escaped carriage return dropped); when anything was replaced the result is stored back into the cell.
    const String& getUnescapedString(int column);

    // ---- editing (every operation works on line firstLine + i) ----
    void setString(int column, const String& text, int i = 0);
    void setInt(int column, int32_t value, int i = 0);
    void setBool(int column, bool value, int i = 0);
    void setFloat(int column, float value, int i = 0);
    // Add a column of the setter's type when the name is missing.
    void setStringByName(const char* name, const String& text, int i = 0);
    void setIntByName(const char* name, int32_t value, int i = 0);
    void setBoolByName(const char* name, bool value, int i = 0);
    void setFloatByName(const char* name, float value, int i = 0);
    // Inserts one empty line right after the record; every following row moves down one line.
    void insertLine();
    // insertLine, then stores the value at element getArraySize(column).
    void appendString(const String& value, int column);
    void appendInt(int32_t value, int column);
    void appendBool(bool value, int column);
    void appendFloat(float value, int column);
    // For every column of this row's table, the column of the same name in the other row's table (the
    // same index when both rows share a table; added with the other column's type when missing and
    // addMissingColumns is set): every array element is copied by type. Lines are inserted after this
    // record when the other record is longer.
    void copyFrom(const CsvRow& other, bool addMissingColumns);

private:
    friend class CsvTable;

    const CsvColumn* column(int index) const; // null for -1 and (reported) for any other bad index
    static const String& sharedEmptyString(); // what reads of a missing column give
    // Line of element i: -1 for a negative i (which the column then reports), else firstLine + i (capped).
    int lineOf(int i) const;
    // Makes the record at least i + 1 lines long by inserting empty lines after it; false for i < 0.
    bool ensureElement(int i);

    CsvTable* table_ = nullptr;
    int firstLine_ = 0;
    int index_ = -1;
};

} // namespace ql

// The inline readers above are defined after CsvTable.
#include "data/CsvTable.h"
