/*
 * Picks the teams a player may join and reads two totals from the tally record. The collecting
 * method walks events_ first and statuses_ second, passes each team through canJoinTeam, drops
 * repeated ids and hands the pointers to sortTeamsByScore. Its result borrows the records held by
 * the group state, so it must not outlive them or a change that replaces them.
 */
#include "app/GroupState.h"

#include "app/GroupTeams.h"
#include "home/ProfileRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"

// The group state's joinable teams and the totals read from the player's member record (the tally status
// of 22161: its entry list "stage" and its group summary "group").

namespace ql {

namespace {

// The record of an optional record field (null when absent).
FieldRecord* optionalPart(FieldRecord& record, const char* name) {
    // Both tests are needed: a field may be marked present and still hold no record, and front()
    // on an empty vector is undefined.
    FieldValue& value = record.at(name);
    return value.present && !value.records.empty() ? &value.records.front() : nullptr;
}

} // namespace

bool GroupState::canJoinTeam(int32_t source, const GroupMemberStatus& team, int32_t side, bool skipOwnCheck,
                             const TeamJoinContext& context) const {
    // The room the player already holds is not offered again. Without a held room this test
    // refuses nothing.
    if (!skipOwnCheck && context.heldRoomId.has_value() && *context.heldRoomId == team.id) {
        return false;
    }
    const bool contactsMayJoin = team.flags[0];
    const bool groupMayJoin = team.flags[1];
    // The callback is tested before the call because an empty std::function throws when invoked.
    // Without one, no leader counts as a contact.
    const bool leaderIsContact = context.isServerContact && context.isServerContact(team.idA);
    const LongId ownGroup = getGroupId();
    // Either route is enough. The zero test keeps a player without a group from matching a team
    // whose idB is zero too.
    const bool visible = (contactsMayJoin && leaderIsContact) ||
                         (groupMayJoin && !ownGroup.isZero() && team.idB == ownGroup);
    // Source 0 takes both sides, another source only its own: the collecting method passes side 2
    // for events_ and 1 for statuses_, so source 1 yields teams from statuses_ alone.
    return visible && team.c != 0 && (source == side || source == 0);
}

bool GroupState::canJoinTeam(int32_t source, const GroupMemberStatus& team, int32_t side,
                             bool skipOwnCheck) const {
    return canJoinTeam(source, team, side, skipOwnCheck, TeamJoinContext::current());
}

std::unique_ptr<Array<GroupMemberStatus*>> GroupState::collectJoinableTeams(int32_t source, bool skipOwnCheck,
                                                                             const TeamJoinContext& context) {
    auto taken = std::make_unique<TeamList>();
    for (size_t i = 0; i < events_.size(); ++i) {
        FieldRecord* holder = optionalPart(events_[i], "status");
        GroupMemberStatus* team = holder != nullptr ? groupMemberStatus(*holder) : nullptr;
        if (team == nullptr) {
            continue;
        }
        team->fromContact = isTeamFromContact(i);
        // The first accepted record of an id wins, so a team found in both places is listed once,
        // from events_. A record refused here does not block its twin in statuses_.
        if (canJoinTeam(source, *team, 2, skipOwnCheck, context) && !teamListContainsId(*taken, *team)) {
            taken->add(team);
        }
    }
    for (FieldRecord& holder : statuses_) {
        GroupMemberStatus* team = groupMemberStatus(holder);
        if (team != nullptr && canJoinTeam(source, *team, 1, skipOwnCheck, context) &&
            !teamListContainsId(*taken, *team)) {
            taken->add(team);
        }
    }
    return sortTeamsByScore(std::move(taken));
}

std::unique_ptr<Array<GroupMemberStatus*>> GroupState::collectJoinableTeams(int32_t source, bool skipOwnCheck) {
    // The context is built once, so the whole collection is judged against the same held room.
    return collectJoinableTeams(source, skipOwnCheck, TeamJoinContext::current());
}

bool GroupState::isRemovedPendingId(const LongId& id) const {
    for (const LongId& removed : removedPendingIds_) {
        if (removed == id) {
            return true;
        }
    }
    return false;
}

int32_t GroupState::getPrimaryTotal() const {
    int32_t total = 0;
    // The result flag is dropped here, so a missing stage and a stage that sums to 0 look alike;
    // call readPrimaryTotal directly to tell them apart.
    readPrimaryTotal(total);
    return total;
}

bool GroupState::readPrimaryTotal(int32_t& total) const {
    const FieldRecord* stage = tallyStatus_ != nullptr ? optionalPart(*tallyStatus_, "stage") : nullptr;
    total = stage != nullptr ? sumSecondValues(*stage) : 0;
    return stage != nullptr;
}

int32_t GroupState::readSummaryAndTotal(int32_t& summaryValue, int32_t& total) const {
    if (tallyStatus_ == nullptr) {
        return 0;
    }
    const FieldRecord* summary = optionalPart(*tallyStatus_, "group");
    const FieldRecord* stage = optionalPart(*tallyStatus_, "stage");
    // The outputs are written together or not at all. If either part is absent they keep the
    // caller's values, so set them before the call.
    if (summary != nullptr && stage != nullptr) {
        summaryValue = static_cast<int32_t>(summary->number("value4"));
        total = sumSecondValues(*stage);
    }
    return 0;
}

} // namespace ql
