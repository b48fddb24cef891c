#pragma once

#include <unordered_map>

#include "core/Array.h"
#include "core/String.h"

namespace ql {

class CsvRow;
class CsvTable;

// Rows by their key text (the rows belong to their tables, not to the index). Maximum load factor 1.0.
using KeyedRowIndex = std::unordered_map<String, CsvRow*, StringHash>;

// A CsvTable whose records are found by the text of column 0 through a hash index, and whose records can
// be added, changed and removed by key. Rows of other tables can join the index (addRows); removing such
// a key removes the record from its own table. One process-wide instance (createGlobal / getKeyedTable)
// serves the live-tuning client and the asset checks. Main thread only.
class KeyedTable {
public:
    // Indexes the table's rows by column 0 of their first line; a duplicate key writes a debug line and
    // keeps the first row.
    explicit KeyedTable(CsvTable* table);
    ~KeyedTable();
    KeyedTable(const KeyedTable&) = delete;
    KeyedTable& operator=(const KeyedTable&) = delete;

    // Replaces the global instance (a debug line when one existed) by a new one over the table.
    static KeyedTable* createGlobal(CsvTable* table);
    static void destroyGlobal();

    // Indexes every row of the other table; a later row replaces an earlier one with the same key. Rows
    // of several tables can share one index (their tables must outlive it or leave it through clear).
    void addRows(CsvTable* other);
    // Writes values[j] into column j + 1 of the key's row, adding a row (key, then empty texts) when the
    // key has none. More values than columns after column 0 are reported; the surplus is ignored.
    void setRow(const String& key, const StringArray& values);
    // Removes the key's record, with all its lines, from the table that holds it, and the key from the
    // index. False when the key is not indexed.
    bool removeRow(const String& key);
    bool contains(const String& key) const;
    CsvTable* getTable() const { return table_; }
    // The key's row, or null.
    CsvRow* findRow(const String& key) const;
    // The text of the key's record at the column (first line) with the escaped line feed and quote
    // replaced (written back into the cell when anything changed). A missing key writes a debug line and
    // gives the key itself (a shared result text, valid until the next miss).
    const String& getText(const String& key, int column);
    // Forgets the index and the table.
    void clear();
    const String& getColumnName(int i) const;
    int getColumnCount() const;
    // CsvTable::getColumnIndex; -1 writes a debug line with the name.
    int getColumnIndex(const char* name) const;
    // The last column, scanning down to column 1, whose name equals the text ignoring ASCII case; -1
    // when none (column 0 is never returned).
    int findColumnFromEnd(const String& name) const;
    const KeyedRowIndex& getIndex() const { return index_; }

private:
    KeyedRowIndex index_;
    CsvTable* table_;
};

// The global instance, or null before KeyedTable::createGlobal.
KeyedTable* getKeyedTable();

} // namespace ql
