#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/String.h"

// The map records of the home's map entries (ids 20 to 29): for an entry id, the map's file (a path of
// the virtual file system) and whether the player has seen the map. The home screen's map button shows
// the preview of the record's map and a badge while it is not seen. One store for the process; main
// thread only.

namespace ql {

struct MapRecord {
    int32_t entryId = 0;
    String mapFile;
    bool seen = false;
};

class MapRecords {
public:
    static MapRecords& instance();

    // The record of the entry id (null: none).
    const MapRecord* find(int32_t entryId) const;
    // Adds the record, or replaces the one of its entry id.
    void set(const MapRecord& record);
    void clear() { records_.clear(); }
    size_t size() const { return records_.size(); }

private:
    std::vector<MapRecord> records_;
};

} // namespace ql
