#include <gtest/gtest.h>

#include <memory>

#include "app/EntryRequests.h"
#include "app/HomeUiContext.h"
#include "home/HomeModel.h"

namespace ql {
namespace {

const LongId kMe(3, 7);

// The room action state's tests in their order: the home, the queued requests, a room being made, a full
// room (of one or more), an invitation into the held room, and without a room the selected entry.
TEST(EntryRequestsTest, TheRoomActionStateTakesTheFirstTestThatHolds) {
    ProfileEntry teamEntry(3);
    teamEntry.storedKind = 24;
    ProfileEntry pairedEntry(14);
    ProfileEntry soloEntry(3);
    soloEntry.storedKind = 7;
    struct Case {
        const char* name;
        bool home;
        bool queued;
        bool busy;
        int capacity; // 0: no room
        int members;
        bool invited;
        const ProfileEntry* selected;
        int code;
        bool playerGiven;
    };
    const Case cases[] = {
        {"no home", false, true, true, 3, 3, false, nullptr, 1, false},
        {"requests queued", true, true, true, 3, 3, false, nullptr, 4, false},
        {"a room being made", true, false, true, 3, 3, false, nullptr, 5, false},
        {"a full room of one", true, false, false, 1, 1, false, nullptr, 7, true},
        {"a full room of three", true, false, false, 3, 3, true, nullptr, 2, true},
        {"invited into the room", true, false, false, 3, 2, true, nullptr, 3, false},
        {"a room with places", true, false, false, 3, 2, false, &teamEntry, 6, false},
        {"no room, a team mode", true, false, false, 0, 0, false, &teamEntry, 7, false},
        {"no room, entry 14", true, false, false, 0, 0, false, &pairedEntry, 7, false},
        {"no room, a solo mode", true, false, false, 0, 0, false, &soloEntry, 6, false},
        {"no room, no entry", true, false, false, 0, 0, false, nullptr, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeUiContext context;
        if (c.queued) {
            context.pendingInvitees.push_back(LongId(3, 9));
        }
        context.createRequestPending = c.busy;
        if (c.capacity > 0) {
            context.teamRoom = std::make_unique<TeamRoom>();
            context.teamRoom->maxMembers = c.capacity;
            context.teamRoom->members.resize(static_cast<size_t>(c.members));
            if (c.invited) {
                context.teamRoom->invites.push_back({kMe, LongId(3, 1)});
            }
        }
        const RoomActionState state = roomActionState(context, c.home, kMe, c.selected);
        EXPECT_EQ(state.code, c.code);
        EXPECT_EQ(state.player == kMe, c.playerGiven);
    }
}

// Outside the home mode nothing is locked, no entry is found and the state is "no home".
TEST(EntryRequestsTest, OutsideTheHomeTheAnswersAreEmpty) {
    EXPECT_FALSE(isKindLocked(9));
    EXPECT_EQ(findEntryForMode(0), nullptr);
    EXPECT_EQ(runningHomeScreen(), nullptr);
    HomeUiContext context;
    EXPECT_EQ(roomActionState(context).code, RoomActionState::kNoHome);
}

} // namespace
} // namespace ql
