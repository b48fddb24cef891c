#include <gtest/gtest.h>

#include <vector>

#include "home/TeamRoomState.h"

namespace ql {
namespace {

// Stand-in rows: the state only compares row pointers.
const GameData* character(int n) {
    static const char rows[8] = {};
    return reinterpret_cast<const GameData*>(&rows[n]);
}

TeamRoomMember member(int id, int side, int seat, const GameData* pick = nullptr, bool locked = false) {
    TeamRoomMember m;
    m.playerId = LongId(0, id);
    m.side = side;
    m.seat = seat;
    m.character = pick;
    m.locked = locked;
    return m;
}

struct Recorder final : TeamRoomSender, TeamRoomListener {
    void sendPick(const GameData*, int kind) override { sent.push_back(100 + kind); }
    void sendSwapRequest(int64_t id) override { sent.push_back(static_cast<int>(1000 + id)); }
    void sendSwapWithdrawal(int64_t id) override { sent.push_back(static_cast<int>(2000 + id)); }
    void sendSwapAnswer(bool accept, int64_t id) override { sent.push_back(static_cast<int>((accept ? 3000 : 4000) + id)); }
    void sendSuggestion(int64_t id, int32_t character) override { sent.push_back(static_cast<int>(5000 + id + character)); }
    void onSuggestionTargetChanged(int64_t id) override { targets.push_back(id); }
    void onNotice(int kind, int code) override { notices.push_back(kind * 100 + code); }
    void onRoomArrived() override { popups.push_back(1); }
    void onDraftChanged(int32_t count) override { draftRefreshes.push_back(count); }
    void onSuggestionReceived(int64_t from, int32_t id) override { popups.push_back(static_cast<int>(1000 * from + id)); }
    void onRoomClosed() override { popups.push_back(2); }
    std::vector<int> popups;
    std::vector<int32_t> draftRefreshes;
    std::vector<int> sent;
    std::vector<int> notices;
    std::vector<int64_t> targets;
};

class TeamRoomStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.setOwnId(LongId(0, 1));
        state.setSender(&recorder);
        state.setListener(&recorder);
        state.setRoom({member(1, 0, 0), member(2, 0, 1), member(3, 0, 2), member(4, 1, 0), member(5, 1, 1),
                       member(6, 1, 2)});
    }
    TeamRoomState state;
    Recorder recorder;
};

TEST_F(TeamRoomStateTest, SeatsFromTheServerAreChecked) {
    struct Case {
        int side, seat;
        bool accepted;
    };
    const Case cases[] = {{0, 0, true}, {1, 2, true}, {2, 0, false}, {-1, 0, false}, {0, 3, false}, {1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << "/" << c.seat);
        EXPECT_EQ(state.putMember(member(9, c.side, c.seat)), c.accepted);
        EXPECT_EQ(state.getLockedPick(c.side, c.seat), nullptr);
    }
    state.onTurn(member(7, 5, 9), 0, 0, 10, 0);
    EXPECT_EQ(state.getTurnSide(), -1) << "a turn at a seat outside the room changes no seat";
}

TEST_F(TeamRoomStateTest, PhasesPicksAndTheClock) {
    EXPECT_FALSE(state.sendPick(character(1), 0));
    state.onFreePicking(0, 1, 30, 1000);
    EXPECT_EQ(state.getPhase(), TeamRoomState::kFreePicking);
    EXPECT_TRUE(state.canPick());
    EXPECT_TRUE(state.sendPick(character(1), 1));
    EXPECT_EQ(state.getTentativePick(0, 0), character(1));
    EXPECT_TRUE(state.sendPick(character(2), 0));
    EXPECT_FALSE(state.sendPick(character(3), 0)) << "a locking pick waits for its answer";
    EXPECT_EQ(recorder.notices, (std::vector<int>{TeamRoomState::kNotPickingNow * 100, TeamRoomState::kWaitForPick * 100}));
    state.onPickResult(LongId(0, 1), 5, nullptr, 0, true);
    EXPECT_FALSE(state.isPickPending());
    EXPECT_EQ(state.getLockedPick(0, 0), nullptr);

    state.update(13'500);
    EXPECT_EQ(state.remainingSeconds(), 18);
    state.update(100'000);
    EXPECT_EQ(state.remainingSeconds(), 0);

    state.onTurn(member(1, 0, 0), -1, -1, 0, 0);
    EXPECT_TRUE(state.isOwnTurn());
    ASSERT_NE(state.turnMember(), nullptr);
    EXPECT_EQ(state.turnMember()->playerId, LongId(0, 1));
    EXPECT_EQ(state.remainingSeconds(), -1);
    state.onPickingClosed(5, 0);
    EXPECT_FALSE(state.canPick());
}

TEST_F(TeamRoomStateTest, LockedPicksReplaceEveryPickAndClearATakenOwnCharacter) {
    state.onMemberChanged(member(1, 0, 0, character(4)));
    EXPECT_TRUE(state.isHoveredByTeammate(character(4)));
    EXPECT_FALSE(state.isHoveredByTeammate(character(5)));
    state.onLockedPicks({{LongId(0, 5), character(4)}, {LongId(0, 2), character(6)}, {LongId(0, 42), character(7)}});
    EXPECT_EQ(state.getLockedPick(1, 1), character(4));
    EXPECT_EQ(state.getLockedPick(0, 1), character(6));
    EXPECT_EQ(state.getLockedPick(0, 0), nullptr);
    EXPECT_EQ(state.ownMember()->character, nullptr) << "the own character was locked by another member";
    state.onLockedPicks({});
    for (int side = 0; side < 2; ++side) {
        for (int seat = 0; seat < 3; ++seat) {
            EXPECT_EQ(state.getLockedPick(side, seat), nullptr);
        }
    }
}

TEST_F(TeamRoomStateTest, SwapRequestsAndSuggestions) {
    state.requestSwap(2);
    state.requestSwap(3);
    EXPECT_EQ(state.getOutgoingRequests(), std::vector<int64_t>{3});
    EXPECT_EQ(recorder.sent, (std::vector<int>{1002, 1003, 2002}));
    recorder.sent.clear();
    state.onIncomingRequest(4);
    state.onIncomingRequest(5);
    state.onIncomingRequest(4);
    state.answerSwapRequest(true, 5);
    EXPECT_EQ(recorder.sent, (std::vector<int>{3005, 4004, 4004, 2003}));
    EXPECT_TRUE(state.getIncomingRequests().empty());
    EXPECT_TRUE(state.getOutgoingRequests().empty());

    state.onSuggestion(2, 1, 10);
    state.onSuggestion(3, 1, 11);
    state.onSuggestion(2, 1, 12);
    ASSERT_EQ(state.getSuggestions().size(), 2u);
    EXPECT_EQ(state.getSuggestions()[1].characterId, 12);

    state.onSeatsSwapped(member(1, 0, 1), member(42, 0, 0));
    EXPECT_EQ(state.ownMember()->seat, 0) << "a swap with a player who left changes nothing";
    state.onSeatsSwapped(member(1, 0, 1), member(2, 0, 0));
    EXPECT_EQ(state.ownMember()->seat, 1);

    state.setSuggestionTarget(TeamRoomState::packId(LongId(0, 3)));
    state.onMemberChanged(member(3, 0, 2));
    EXPECT_EQ(state.getSuggestionTarget(), 0) << "the target changed its pick";
    EXPECT_EQ(recorder.targets, (std::vector<int64_t>{3, 0}));
    EXPECT_EQ(state.getMessageCount(), 9) << "three requests, three suggestions, two swaps, one change";
}

TEST_F(TeamRoomStateTest, RoomPopupsAreToldWhatToShow) {
    EXPECT_EQ(recorder.popups, std::vector<int>{1}) << "the room arrived";
    state.setRoom({member(1, 0, 0)});
    EXPECT_EQ(recorder.popups, std::vector<int>{1}) << "a replaced room is not a new arrival";
    state.onSuggestion(2, 1, 7); // to the player: shown
    state.onSuggestion(1, 2, 8); // to a teammate: only kept
    EXPECT_EQ(recorder.popups, (std::vector<int>{1, 2007}));
    EXPECT_EQ(recorder.draftRefreshes, (std::vector<int32_t>{1, 2})) << "every handled message refreshes the draft";

    state.onFreePicking(0, 1, 30, 1000);
    state.onRoomClosed();
    EXPECT_EQ(recorder.popups.back(), 2);
    EXPECT_FALSE(state.hasRoom());
    EXPECT_EQ(state.getPhase(), TeamRoomState::kNoRoom);
    EXPECT_TRUE(state.getSuggestions().empty());
    EXPECT_EQ(state.ownMember(), nullptr);
    state.setRoom({member(1, 0, 0)});
    EXPECT_EQ(recorder.popups.back(), 1) << "a room after the close arrives anew";
}

} // namespace
} // namespace ql
