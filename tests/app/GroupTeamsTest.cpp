// The teams a player may join: which teams are offered, each once, in place-score order; the team list
// operations; and the totals read from the player's member record (22161).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GroupMembership.h"
#include "app/GroupState.h"
#include "app/GroupTeams.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {
namespace group_teams_test {

using test::deliver;

// The group the tests enter and the default owner of a made team, so a row that names no group
// belongs to the player's own.
const LongId kOwnGroup(40, 1);
// The one player contextOf accepts as a contact, and the default leader: unless a row names
// another leader, contactsMayJoin alone opens or closes the way in through a contact.
const LongId kContact(50, 1);

// Filled by position in the tests' braces, so the order of the fields is part of every row: {1, 3,
// 1, 0} is team 1 with 3 places, 1 member and state 0.
struct TeamMade {
    int32_t low;          // the team's id (high 9)
    int32_t places;
    int32_t members;
    int32_t state = 1;    // joinable unless 0
    bool contactsMayJoin = false;
    bool groupMayJoin = true;
    LongId group = kOwnGroup;
    LongId leader = kContact;
};

// Members are appended, not replaced, so the team must come in fresh or the count will exceed
// made.members. The identities stay blank because only their number is wanted.
void fillTeam(GroupMemberStatus& team, const TeamMade& made) {
    team.id = LongId(9, made.low);
    team.b = made.places;
    team.c = made.state;
    team.idA = made.leader;
    team.idB = made.group;
    team.flags = {made.contactsMayJoin, made.groupMayJoin, false};
    for (int32_t i = 0; i < made.members; ++i) {
        team.members.push_back(std::make_unique<MemberIdentity>());
    }
}

// The group mates' teams (24364).
void putMateTeams(GroupState& state, const std::vector<TeamMade>& teams) {
    deliver(state, 24364, [&](FieldRecord& f) {
        // Set ahead of the loop, so even an empty vector delivers a list that is present.
        f.at("statuses").present = true;
        for (const TeamMade& made : teams) {
            fillTeam(*groupMemberStatus(f.append("statuses")), made);
        }
    });
}

// A contact's presence record carrying a team (24555).
void putContactTeam(GroupState& state, int32_t playerLow, const TeamMade& made) {
    // The player's id goes on the message and again inside its event. Different playerLow values
    // keep two contacts' records apart.
    deliver(state, 24555, [&](FieldRecord& f) {
        f.setId("playerId", LongId(60, playerLow));
        FieldRecord& event = f.record("event");
        event.setId("playerId", LongId(60, playerLow));
        fillTeam(*groupMemberStatus(event.record("status")), made);
    });
}

TeamJoinContext contextOf(std::optional<LongId> heldRoom = std::nullopt) {
    TeamJoinContext context;
    context.heldRoomId = heldRoom;
    context.isServerContact = [](const LongId& player) { return player == kContact; };
    return context;
}

// Writes order and origin into one string: "5c 2" is team 5 taken from a contact's record, then
// team 2.
std::string ids(const TeamList& list) {
    std::string text;
    for (const GroupMemberStatus* team : list) {
        text += (text.empty() ? "" : " ") + std::to_string(team->id.low) + (team->fromContact ? "c" : "");
    }
    return text;
}

TEST(GroupTeamsTest, WhoMayJoinATeam) {
    GroupState state;
    test::enterGroup(state, kOwnGroup);
    const LongId other(41, 1);
    struct Case {
        const char* what;
        TeamMade team;
        // Source 0 goes with either side, as the rows joining on side 1 and on side 2 show;
        // otherwise the two must agree: 2 with 2 joins, 1 with 2 does not.
        int32_t source, side;
        bool skipOwnCheck;
        // LongId(9, 1) in the rows is the id fillTeam gives team 1, so the held room is the very
        // team being asked about.
        std::optional<LongId> heldRoom;
        bool joinable;
    } cases[] = {
        {"the own group's team", {1, 3, 1}, 0, 1, false, std::nullopt, true},
        {"from the same side", {1, 3, 1}, 2, 2, false, std::nullopt, true},
        {"from the other side", {1, 3, 1}, 1, 2, false, std::nullopt, false},
        {"state value 0", {1, 3, 1, 0}, 0, 1, false, std::nullopt, false},
        {"another group's team", {1, 3, 1, 1, false, true, other}, 0, 1, false, std::nullopt, false},
        {"the group may not join", {1, 3, 1, 1, false, false}, 0, 1, false, std::nullopt, false},
        {"a contact leads it", {1, 3, 1, 1, true, false, other}, 0, 2, false, std::nullopt, true},
        {"a stranger leads it", {1, 3, 1, 1, true, false, other, LongId(70, 1)}, 0, 2, false, std::nullopt, false},
        {"the held room", {1, 3, 1}, 0, 1, false, LongId(9, 1), false},
        {"the held room, own check skipped", {1, 3, 1}, 0, 1, true, LongId(9, 1), true},
    };
    for (const Case& c : cases) {
        GroupMemberStatus team;
        fillTeam(team, c.team);
        EXPECT_EQ(state.canJoinTeam(c.source, team, c.side, c.skipOwnCheck, contextOf(c.heldRoom)), c.joinable)
            << c.what;
    }
    GroupState alone; // in no group: no team is the group's
    GroupMemberStatus groupless;
    // The team's group id is the default one and groupMayJoin is on, so a player without a group
    // must be refused even though neither side names a group. contactsMayJoin is off, which closes
    // the other way in.
    fillTeam(groupless, {1, 3, 1, 1, false, true, LongId()});
    EXPECT_FALSE(alone.canJoinTeam(0, groupless, 1, false, contextOf()));
}

TEST(GroupTeamsTest, JoinableTeamsComeOnceInPlaceScoreOrder) {
    GroupState state;
    test::enterGroup(state, kOwnGroup);
    // Team 1 full; 2 and 3 equal; 4 not joinable; 5 also inside a contact's presence record.
    putMateTeams(state, {{1, 2, 2}, {2, 3, 1}, {3, 3, 1}, {4, 3, 1, 0}, {5, 4, 1}});
    // The same id as the mates' team 5, so the two records must come out as one entry, and the
    // contact's is the one listed.
    putContactTeam(state, 1, {5, 4, 1, 1, true, true});
    putContactTeam(state, 2, {6, 5, 1, 1, true, false, LongId(41, 1), LongId(70, 1)}); // a stranger's
    // The lowest score comes first: 51,300 for team 5, 151,200 for teams 2 and 3, then the full
    // team 1 above a million.
    auto teams = state.collectJoinableTeams(0, false, contextOf());
    ASSERT_NE(teams, nullptr);
    // 5 from the contact: 300 + 50000 + 1000; 2 and 3: 200 + 100000 + 50000 + 1000; 1 full: 1000000 + ...
    EXPECT_EQ(ids(*teams), "5c 2 3 1");
    EXPECT_GE(teams->at(3)->score, 1'000'000);
    EXPECT_EQ(teams->at(1)->score, teams->at(2)->score) << "equal scores keep the list order";
    // Teams 1, 2, 3 and 5; here 5 counts through its mate record, and 4 is out for its state 0.
    EXPECT_EQ(state.collectJoinableTeams(1, false, contextOf())->count(), 4) << "the mates' side only";
    EXPECT_EQ(ids(*state.collectJoinableTeams(2, false, contextOf())), "5c");
    // All five mates' teams are still there after three collections, the unjoinable 4 included.
    EXPECT_EQ(state.streamEntries().size(), 5u) << "the teams stay the group state's";
}

TEST(GroupTeamsTest, TeamListOperations) {
    // The lists hold plain pointers to these locals and must not delete them; the locals are
    // declared before the holder and so outlive it.
    GroupMemberStatus a, b, c;
    a.id = LongId(1, 1);
    b.id = LongId(1, 2);
    c.id = LongId(1, 1); // another record of a's id
    auto empty = newEmptyTeamList();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    // A null list gives an empty one, not null.
    EXPECT_TRUE(sortTeamsByScore(nullptr)->isEmpty());

    TeamListHolder holder;
    EXPECT_TRUE(appendTeam(holder, &a));
    EXPECT_EQ(holder.teams.capacity(), 5) << "grown to 5 from empty";
    // c was never appended: the match is by id, not by address.
    EXPECT_TRUE(teamListContainsId(holder.teams, c));
    EXPECT_FALSE(teamListContainsId(holder.teams, b));
    EXPECT_TRUE(holder.teams.insert(0, &b));
    EXPECT_EQ(holder.teams.at(0), &b);
    EXPECT_EQ(holder.teams.at(1), &a);
    holder.teams.reserve(1);
    EXPECT_EQ(holder.teams.capacity(), 5) << "reserving never shrinks";

    GroupState state;
    deliver(state, 24555, [](FieldRecord& f) {
        f.setId("playerId", LongId(60, 1));
        f.record("event").setId("playerId", LongId(60, 1));
    });
    // The same player again, now without an event; after this pair the id counts as removed, while
    // one never delivered does not.
    deliver(state, 24555, [](FieldRecord& f) { f.setId("playerId", LongId(60, 1)); });
    EXPECT_TRUE(state.isRemovedPendingId(LongId(60, 1)));
    EXPECT_FALSE(state.isRemovedPendingId(LongId(60, 2)));
}

// The member record (22161's tally status): "stage" is its entry list, "group" its group summary.
TEST(GroupTeamsTest, MemberRecordTotals) {
    struct Case {
        const char* what;
        bool record, stage, summary;
        std::vector<int32_t> seconds;
        int32_t total;
        // Tells a missing entry list from an empty one, since both total 0.
        bool hasTotal;
    } cases[] = {
        {"no member record", false, false, false, {}, 0, false},
        {"no entry list", true, false, true, {}, 0, false},
        {"an entry list without items", true, true, false, {}, 0, true},
        {"items", true, true, true, {3, -1, 40}, 42, true},
        {"items without a summary", true, true, false, {5}, 5, true},
    };
    for (const Case& c : cases) {
        GroupState state;
        deliver(state, 22161, [&](FieldRecord& f) {
            if (!c.record) {
                return;
            }
            FieldRecord& status = f.record("status");
            if (c.stage) {
                // Created even when there are no seconds, which makes the list present but without
                // items.
                FieldRecord& stage = status.record("stage");
                for (int32_t second : c.seconds) {
                    // Negative values are summed as they are: 3 - 1 + 40 = 42.
                    stage.append("items").setNumber("value2", second);
                }
            }
            if (c.summary) {
                status.record("group").setNumber("value4", 77);
            }
        });
        EXPECT_EQ(state.getPrimaryTotal(), c.total) << c.what;
        // A start value no row expects: the total is overwritten with 0 even when the read returns
        // false.
        int32_t total = -5;
        EXPECT_EQ(state.readPrimaryTotal(total), c.hasTotal) << c.what;
        EXPECT_EQ(total, c.total) << c.what;
        int32_t summaryValue = -7;
        int32_t summed = -9;
        // The result is 0 in every row, so only the two start values, -7 and -9, reveal whether
        // anything was written.
        EXPECT_EQ(state.readSummaryAndTotal(summaryValue, summed), 0) << c.what;
        const bool both = c.stage && c.summary;
        EXPECT_EQ(summaryValue, both ? 77 : -7) << c.what << ": untouched without both parts";
        EXPECT_EQ(summed, both ? c.total : -9) << c.what;
    }
}

} // namespace group_teams_test
} // namespace ql
