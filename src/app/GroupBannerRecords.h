#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the group state holds for the home screen's group banner: the member record (a member of the
// player's group, for example one looking for players) and the group record's live event (for example an
// open team of a member), each null while there is none, the two new-subject flags the group state sets
// when a record is replaced, and whether the group reports free places. Main thread only.

namespace ql {

class GameData;

struct GroupBannerMember {
    LongId playerId;
    bool looking = false; // looking for players
    int32_t count = 0;    // how many it looks for
    int32_t value = 0;    // the number the banner shows while it looks
    bool second = false;  // its second flag (looking counts only with it)
    String name;          // from the member's name source
    bool visible = true;  // the banner's visibility child follows it
};

struct GroupBannerEvent {
    LongId hostId;
    int32_t kind = 0;
    int32_t capacity = 0;
    int32_t entryId = 0;
    int32_t teamSize = 0;    // the int of the event's team-size row (n)
    int32_t secondValue = 0; // the event's second int (c)
    uint8_t visible = 1;
    // The event's second row and its entry's table-48 row, whose clips show the entry (null: none).
    const GameData* secondRow = nullptr;
    const GameData* entryRow = nullptr;
    // The names of the event's members in list order (their count is the event's member count).
    std::vector<String> memberNames;
    // The group state's test of the event's member entries.
    bool entriesPass = false;

    int32_t memberCount() const { return static_cast<int32_t>(memberNames.size()); }
    bool isFull() const { return memberCount() == capacity; }
};

struct GroupBannerRecords {
    std::unique_ptr<GroupBannerMember> member;
    std::unique_ptr<GroupBannerEvent> event;
    bool memberNew = false;
    bool eventNew = false;
    bool freePlaces = false;

    // The process's records (those the group state keeps).
    static GroupBannerRecords& instance() {
        static GroupBannerRecords records;
        return records;
    }
    void clear() { *this = GroupBannerRecords(); }
};

} // namespace ql
