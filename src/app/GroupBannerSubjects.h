#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the home screen's group banner may advertise, as the group state builds it from the server's
// records: the member (the player's group member record, 22161) and the live group event (the first team
// of a group mate that is open to join, 24364 / 24365), each null while there is none, a new-subject flag
// for each (set when the group state replaces the subject, cleared by the banner when it shows it) and
// whether the group reports free places. Main thread only.

namespace ql {

class FieldRecord;
class GameData;
class GroupMember;
using GroupMemberList = std::vector<GroupMember>;

struct GroupBannerMember {
    LongId playerId;
    bool looking = false; // looking for players
    int32_t count = 0;    // how many it looks for
    int32_t value = 0;    // the number the banner shows while it looks
    bool second = false;  // it looks for the player's current group (looking counts only with it)
    String name;          // its name in the own group's member list (empty when not listed)
    bool visible = true;  // the banner's visibility child follows it
    bool operator==(const GroupBannerMember&) const = default;
};

struct GroupBannerEvent {
    LongId hostId;
    int32_t kind = 0;
    int32_t capacity = 0;
    int32_t entryId = 0;
    int32_t teamSize = 0;    // n: how many the team holds
    int32_t secondValue = 0; // c: the team's second int (its places)
    uint8_t visible = 1;
    // The team's mode row, whose clip shows the entry, and the entry's table-48 row (null: none).
    const GameData* secondRow = nullptr;
    const GameData* entryRow = nullptr;
    // The names of the team's members in list order (their count is the event's member count).
    std::vector<String> memberNames;
    // The group state's test of the team's members: the player is one of them.
    bool entriesPass = false;

    int32_t memberCount() const { return static_cast<int32_t>(memberNames.size()); }
    bool isFull() const { return memberCount() == capacity; }
    bool operator==(const GroupBannerEvent&) const = default;
};

struct GroupBannerSubjects {
    std::unique_ptr<GroupBannerMember> member;
    std::unique_ptr<GroupBannerEvent> event;
    bool memberNew = false;
    bool eventNew = false;
    bool freePlaces = false;
};

namespace group_banner {

// The member of a kept group member record (the tally status of 22161): its details part gives the id,
// the looking flag (flag), the count (value5) and the value (value6); the second flag holds when its group
// part names the player's current group; the name and the visibility (available) come from the member of
// that id in the own group's list. Null without a record or without its details part.
std::unique_ptr<GroupBannerMember> memberOf(const FieldRecord* memberRecord, const GroupMemberList* members,
                                            const LongId& currentGroup);

// The event of the group mates' teams (24364's records, in arrival order): the first team open to join
// (state value 1), with host = its leader, kind, capacity and second value = its places, entry = its event
// slot, visibility = its open flag, its mode row, and its members' names. Null when no team is open.
std::unique_ptr<GroupBannerEvent> eventOf(std::vector<FieldRecord>& teams);

// Whether a team open to join has fewer members than places.
bool hasFreePlaces(std::vector<FieldRecord>& teams);

} // namespace group_banner

} // namespace ql
