/*
 * Orders borrowed team pointers, sums tally items and gathers the outside facts the join test
 * needs. Sorting computes the scores first, then moves the pointers one by one into a new list,
 * which leaves the input empty and the teams where they are.
 */
#include "app/GroupTeams.h"

#include <algorithm>
#include <climits>

#include "app/FriendList.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "home/ProfileRecords.h"
#include "net/FieldTable.h"

namespace ql {

std::unique_ptr<TeamList> sortTeamsByScore(std::unique_ptr<TeamList> list) {
    auto sorted = std::make_unique<TeamList>();
    if (list == nullptr) {
        return sorted;
    }
    for (GroupMemberStatus* team : *list) {
        if (team != nullptr) {
            team->computeScore();
        }
    }
    // Repeatedly the lowest remaining score, the first of equal ones: a stable selection.
    while (!list->isEmpty()) {
        int best = 0;
        for (int i = 1; i < list->count(); ++i) {
            const GroupMemberStatus* candidate = list->at(i);
            const GroupMemberStatus* held = list->at(best);
            // A null entry counts as the highest score, so it is kept and drifts to the end
            // without being dereferenced.
            const int32_t candidateScore = candidate != nullptr ? candidate->score : INT32_MAX;
            const int32_t heldScore = held != nullptr ? held->score : INT32_MAX;
            // The comparison must stay strict: scores 5, 3, 3 pick index 1, while accepting
            // equality would pick index 2 and reverse equal teams.
            if (candidateScore < heldScore) {
                best = i;
            }
        }
        sorted->add(list->removeAt(best));
    }
    return sorted;
}

std::unique_ptr<TeamList> newEmptyTeamList() { return sortTeamsByScore(std::make_unique<TeamList>()); }

bool teamListContainsId(const TeamList& list, const GroupMemberStatus& team) {
    return std::any_of(list.begin(), list.end(),
                       [&team](const GroupMemberStatus* held) { return held != nullptr && held->id == team.id; });
}

bool appendTeam(TeamListHolder& holder, GroupMemberStatus* team) { return holder.teams.add(team); }

int32_t sumSecondValues(const FieldRecord& stage) {
    // Summed in 64 bits and clamped at the end: two values of 2000000000 give 2147483647 instead
    // of wrapping.
    int64_t total = 0;
    for (const FieldRecord& item : stage.at("items").records) {
        total += item.number("value2");
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

TeamJoinContext TeamJoinContext::current() {
    TeamJoinContext context;
    if (const HomeUiContext* home = HomeUiContext::findInstance(); home != nullptr && home->teamRoom != nullptr) {
        context.heldRoomId = home->teamRoom->id;
    }
    // The friend list is looked up on each call, not captured, so the context holds no pointer to
    // it. The held room id above is a copy taken now.
    context.isServerContact = [](const LongId& player) {
        const FriendList* friends = getFriendList();
        return friends != nullptr && friends->find(player) != nullptr;
    };
    return context;
}

} // namespace ql
