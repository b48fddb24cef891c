#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"

// The player's group as the home screens see it: the group record the server last sent (null while the
// player has none). The screens read the player's own entry allowance from it. One per process; main
// thread only.

namespace ql {

// The group record: its id, the group's entry value and the reference value the player's own entries are
// counted from.
struct GroupRecord {
    LongId id;
    int32_t entryValue = 0;
    int32_t referenceValue = 0;
};

class GroupState {
public:
    static GroupState& getInstance();

    const GroupRecord* record() const { return record_.get(); }
    // Replaces the record (null: the player has no group).
    void setRecord(std::unique_ptr<GroupRecord> record) { record_ = std::move(record); }
    // The group's entry value minus the record's reference value (0 without a record; saturating).
    int32_t getOwnGroupEntryDelta() const;

private:
    std::unique_ptr<GroupRecord> record_;
};

} // namespace ql
