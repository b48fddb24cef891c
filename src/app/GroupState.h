#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/LongId.h"

// The player's group as the screens see it: the group record the server last sent (null while the player
// has none), from which the screens read the player's own entry allowance, and the members' presence
// records. The process's instance is getInstance(); main thread only.

namespace ql {

// The group record: its id, the group's entry value and the reference value the player's own entries are
// counted from.
struct GroupRecord {
    LongId id;
    int32_t entryValue = 0;
    int32_t referenceValue = 0;
};

// What the group's presence record says of one member: the state (1 online, 4 watching, 5 in battle, 7 in
// the shop, 8 editing, 14 queued, 15 in a team room, 16 away; 2, 3 and 9 to 13 busy), since when (the
// state's start, and the offset between the server's clock and the local one, both in seconds) and the
// do-not-disturb flag.
struct GroupPresence {
    int32_t state = 0;
    int64_t start = 0;
    int64_t offset = 0;
    bool flagged = false;
};

class GroupState {
public:
    static GroupState& getInstance();

    const GroupRecord* record() const { return record_.get(); }
    // Replaces the record (null: the player has no group).
    void setRecord(std::unique_ptr<GroupRecord> record) { record_ = std::move(record); }
    // The group's entry value minus the record's reference value (0 without a record; saturating).
    int32_t getOwnGroupEntryDelta() const;

    // The group's presence records and its second id list (members shown as recently seen).
    void setPresence(const LongId& id, const GroupPresence& presence);
    void clearPresence(const LongId& id);
    const GroupPresence* findPresence(const LongId& id) const;
    void setListed(std::vector<LongId> ids) { listed_ = std::move(ids); }
    bool isListed(const LongId& id) const;
    // Seconds of the local clock (the process's steady seconds unless a clock is set).
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    int64_t now() const;

private:
    std::unique_ptr<GroupRecord> record_;
    std::vector<std::pair<LongId, GroupPresence>> presences_;
    std::vector<LongId> listed_;
    std::function<int64_t()> clock_;
};

} // namespace ql
