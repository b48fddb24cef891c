#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/Array.h"
#include "core/LongId.h"

// The teams a player may join, in the order the group screens offer them, and the small list operations
// that go with them. A team is a GroupMemberStatus record (home/ProfileRecords.h) that the group state
// keeps (its group mates' teams and the teams inside contacts' presence records); the lists here point at
// those records and never own them. Main thread only.

namespace ql {

class FieldRecord;
class GroupMemberStatus;

// A list of teams (not owned). Appending to a full list doubles it (5 slots from empty), inserting moves
// the later teams up one, reserving never shrinks (core/Array.h).
using TeamList = Array<GroupMemberStatus*>;

// The same teams in ascending place score (GroupMemberStatus::computeScore, computed here for each), the
// earlier of two equal scores first; the given list goes (its storage, not the teams). Null gives an
// empty list.
std::unique_ptr<TeamList> sortTeamsByScore(std::unique_ptr<TeamList> list);
// An empty list, by the same path.
std::unique_ptr<TeamList> newEmptyTeamList();
// Whether a team of the list has the team's id.
bool teamListContainsId(const TeamList& list, const GroupMemberStatus& team);

// An object that keeps one team list; appendTeam appends to it.
struct TeamListHolder {
    TeamList teams;
};
bool appendTeam(TeamListHolder& holder, GroupMemberStatus* team);

// The sum of the second value of every item of a tally stage (the member record's entry list, the
// catalogue's TallyStage); 0 without items. Saturating.
int32_t sumSecondValues(const FieldRecord& stage);

// What deciding whether a team may be joined reads outside the group state: the id of the team room the
// player holds (none without one) and whether a player is one of the player's server contacts.
struct TeamJoinContext {
    std::optional<LongId> heldRoomId;
    std::function<bool(const LongId&)> isServerContact;

    // The running client's: the home's held room and the game's friend list (no room, no contacts
    // outside the home).
    static TeamJoinContext current();
};

} // namespace ql
