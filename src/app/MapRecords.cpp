/*
 * Keeps at most one record per entry id in a small vector searched linearly.
 */
#include "app/MapRecords.h"

namespace ql {

MapRecords& MapRecords::instance() {
    static MapRecords records;
    return records;
}

// The pointer refers into the vector, so don't keep it across a set that adds a record or across
// clear.
const MapRecord* MapRecords::find(int32_t entryId) const {
    for (const MapRecord& record : records_) {
        if (record.entryId == entryId) {
            return &record;
        }
    }
    return nullptr;
}

void MapRecords::set(const MapRecord& record) {
    for (MapRecord& held : records_) {
        if (held.entryId == record.entryId) {
            held = record;
            return;
        }
    }
    records_.push_back(record);
}

} // namespace ql
