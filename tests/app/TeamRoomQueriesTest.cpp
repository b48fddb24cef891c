// The home room's queries the room view and the home screen read: members and pending entries by team and
// place, the leaders, the mode id and its changes, the settings code's modifier ids, and the context's
// predicates over the held room.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"

namespace ql {
namespace {

TeamRoom::Member member(int32_t low, int32_t team, bool leader = false, int32_t status = 1) {
    TeamRoom::Member m;
    m.id = LongId(5, low);
    m.team = team;
    m.isLeader = leader;
    m.activityState = status;
    return m;
}

TeamRoomInvite invite(int32_t low, int32_t team) {
    TeamRoomInvite i;
    i.invitedId = LongId(9, low);
    i.valueB = team;
    return i;
}

TEST(TeamRoomQueries, MembersAndPendingEntriesAreFoundByTeamAndPlace) {
    TeamRoom room;
    room.members = {member(1, 1), member(2, 0), member(3, 1)};
    room.invites = {invite(1, 0), invite(2, 1), invite(3, 1)};
    struct Case {
        int team;
        int n;
        int member;  // low id, 0: none
        int pending; // low id, 0: none
    };
    const Case cases[] = {
        {1, 0, 1, 0}, {1, 1, 3, 0}, {1, 2, 0, 2}, {1, 3, 0, 3}, {1, 4, 0, 0},
        {0, 0, 2, 0}, {0, 1, 0, 1}, {0, 2, 0, 0}, {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " place " << c.n);
        const TeamRoom::Member* found = room.findMemberInTeam(c.team, c.n);
        EXPECT_EQ(found != nullptr ? found->id.low : 0, c.member);
        const TeamRoomInvite* pending = room.findPendingEntryInTeam(c.team, c.n);
        EXPECT_EQ(pending != nullptr ? pending->invitedId.low : 0, c.pending);
    }
}

TEST(TeamRoomQueries, TheActiveLeaderAndTheStatus1Member) {
    TeamRoom room;
    room.members = {member(1, 0, true, 3), member(2, 0, false, 1), member(3, 0, false, 1)};
    EXPECT_EQ(room.findLeader()->id.low, 1); // the leader flag alone
    EXPECT_EQ(room.findActiveLeader(), nullptr);
    EXPECT_EQ(room.findStatus1Member()->id.low, 3); // the last of status 1
    room.members[2].isLeader = true;
    EXPECT_EQ(room.findActiveLeader()->id.low, 3);
    room.members = {member(1, 0, true, 3)};
    EXPECT_EQ(room.findStatus1Member(), nullptr);
}

TEST(TeamRoomQueries, TheModeIdComesFromTheSettingsThenTheRowThenTheValue) {
    TeamRoom a;
    a.kind = 1;
    a.modeValue = 24;
    EXPECT_EQ(a.modeId(), 24);
    EXPECT_TRUE(a.isMode24());
    a.settings = std::make_unique<RoomSettings>();
    a.settings->modeId = 9;
    EXPECT_EQ(a.modeId(), 9);
    EXPECT_FALSE(a.isMode24());

    TeamRoom b;
    b.modeValue = 9;
    // Neither with settings nor a row: no change; one with settings: a change; both: by the mode ids.
    EXPECT_TRUE(TeamRoom::differsInMode(a, b, 9));
    EXPECT_FALSE(TeamRoom::differsInMode(b, b, 9));
    b.settings = std::make_unique<RoomSettings>();
    b.settings->modeId = 9;
    EXPECT_FALSE(TeamRoom::differsInMode(a, b, 9));
    b.settings->modeId = 6;
    EXPECT_TRUE(TeamRoom::differsInMode(a, b, 9));
    EXPECT_FALSE(TeamRoom::differsInMode(a, b, 3));
}

TEST(TeamRoomQueries, ASettingsCodeGivesItsModifierIdsOrNone) {
    struct Case {
        const char* code;
        bool ids;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"a|b|33|c|d|e", false, {}},                                     // no field from 36 on
        {"a|b|c|d|e", false, {}},                                        // five fields
        {"a|b|32|M:1|M:2|M:3", false, {}},                               // header of 32
        {"x|x|33|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|M:4:0:-1:9|M:5", true, {4, 9}},
        {"x|x|33|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|Mx:4", false, {}}, // no marker
        {"x|x|33|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|M", false, {}},    // one part
        {"a|b|2147483647|c|d|e|M:1", false, {}}, // a header past the fields finds nothing
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::unique_ptr<std::vector<int32_t>> ids = parseModifierIds(String(c.code));
        ASSERT_EQ(ids != nullptr, c.ids);
        if (ids != nullptr) {
            EXPECT_EQ(*ids, c.expected);
        }
    }
}

TEST(TeamRoomQueries, TheContextsPredicatesReadTheHeldRoom) {
    HomeUiContext::deleteInstance();
    HomeUiContext& context = HomeUiContext::getInstance();
    EXPECT_EQ(context.memberCount(), 1);
    EXPECT_FALSE(context.isRoomShared());
    EXPECT_FALSE(context.roomIsKind0NotMode9());
    EXPECT_TRUE(context.isSoloRoom(true));
    EXPECT_FALSE(context.isSoloRoom(false));
    auto room = std::make_unique<TeamRoom>();
    room->kind = 1;
    room->modeValue = 9;
    room->members = {member(1, 0, true)};
    context.teamRoom = std::move(room);
    EXPECT_TRUE(context.isRoomShared()); // a kind-1 room of one member
    EXPECT_TRUE(context.roomIsKind1Mode9());
    EXPECT_FALSE(context.roomIsKind1NotMode6Or9());
    context.teamRoom->modeValue = 24;
    context.teamRoom->members.push_back(member(2, 0));
    context.teamRoom->members.back().id = LongId(0, 0);
    EXPECT_TRUE(context.roomIsKind1NotMode6Or9());
    EXPECT_TRUE(context.isSoloRoom(true)); // one member with an id in a mode-24 room
    context.teamRoom->kind = 0;
    context.teamRoom->invites = {invite(1, 0)};
    EXPECT_EQ(context.pendingCount(), 1);
    EXPECT_TRUE(context.roomIsKind0NotMode9());
    EXPECT_FALSE(context.isSoloRoom(true));
    HomeUiContext::deleteInstance();
}

} // namespace
} // namespace ql
