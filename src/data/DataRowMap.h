#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/String.h"

// Named data-row cells that outside documents may change (applyDataOverrides, DataOverrides.h).
//
// Game code registers a cell under a name: a row, a column of the row's table and an element offset within
// the row's lines. A document then names the cell and gives a value text, which is stored converted by the
// column's type (as the CSV reader converts cells). Rows are held by their GlobalId and looked up when a
// value is set, so a registration never reaches a row that was unloaded; after a reload it reaches the row
// now at that place.
//
// Main thread only.

namespace ql {

class GameData;

class DataRowRef {
public:
    DataRowRef() = default;
    // A non-null row whose id is 0 (a row not attached to a table) is reported; a null row keeps id 0.
    DataRowRef(GameData* row, int column, int offset = 0);

    int32_t getRowId() const { return rowId_; }
    int getColumn() const { return column_; }
    int getOffset() const { return offset_; }
    // The row of the id now, or null.
    GameData* getRow() const;

    // Stores the text on the row's element offset + base + extra. False, with a debug line, when the row is
    // gone, the column is not one of the row's table, or the element lies outside the row's lines.
    bool setValue(const String& text, int base, int extra) const;

private:
    int32_t rowId_ = 0;
    int column_ = -1;
    int offset_ = 0;
};

class DataRowMap {
public:
    // The global switch: applyDataOverrides does nothing while it is off (the start).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The base from which the element offset of a document's values is counted.
    void setBase(int base) { base_ = base; }
    int getBase() const { return base_; }

    // Registers the cell under the name (hashed as its bytes). False, reported, for an empty name or a
    // name whose hash is registered already.
    bool add(const String& name, const DataRowRef& ref);
    // The cell registered under the name, or null.
    const DataRowRef* find(const String& name) const;
    int count() const { return static_cast<int>(entries_.size()); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        String name;
        DataRowRef ref;
    };
    static uint64_t hashName(const String& name);

    bool enabled_ = false;
    int base_ = 0;
    std::unordered_map<uint64_t, Entry> entries_;
};

} // namespace ql
