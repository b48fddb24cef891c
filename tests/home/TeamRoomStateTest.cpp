/*
 * Drives the team room's state by hand: tests call the handlers a server message would reach and
 * the actions a player would take, then compare the state's queries with what went out. Calls the
 * state makes to its sender or listener land in a RoomRecorder as plain numbers and records, so
 * order and repetition can be checked as well as content. In the shared fixture the player has id
 * 1 and sits at side 0, seat 0 of a full room of two sides with three seats each. Later tests add
 * the home logic, the notice and name texts, and the process-wide room instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/TeamRoomState.h"

namespace ql {
namespace {

// Stand-in rows outside any table (GlobalId 0): the state compares row pointers.
const GameData* character(int n) {
    // The rows are built once, on the first call, and live until the process ends, so character(4)
    // gives the same pointer in each test and pointer comparison works. Valid numbers are 0 to 7;
    // the index is not checked.
    static const auto rows = [] {
        std::vector<std::unique_ptr<GameData>> made;
        for (int i = 0; i < 8; ++i) {
            made.push_back(std::make_unique<GameData>(nullptr));
        }
        return made;
    }();
    return rows[static_cast<size_t>(n)].get();
}

// Ids have a zero first part, so the packed 64-bit form equals the small number: member 3 is the 3
// used in the swap and suggestion calls.
TeamRoomMember member(int id, int side, int seat, const GameData* pick = nullptr, bool locked = false) {
    TeamRoomMember m;
    m.playerId = LongId(0, id);
    m.side = side;
    m.seat = seat;
    m.character = pick;
    m.locked = locked;
    return m;
}

// Plays both sender and listener and writes each call down as a number whose range tells the call.
// In sent, 100 + kind is a pick, 1000 + id a swap request, 2000 + id a withdrawal, 3000 + id an
// acceptance, 4000 + id a refusal, and from 5000 a suggestion. One shared vector keeps the order
// between different calls, which separate vectors would lose.
struct RoomRecorder final : TeamRoomSender, TeamRoomListener {
    void sendPick(const GameData*, int kind) override { sent.push_back(100 + kind); }
    void sendSwapRequest(int64_t id) override { sent.push_back(static_cast<int>(1000 + id)); }
    void sendSwapWithdrawal(int64_t id) override { sent.push_back(static_cast<int>(2000 + id)); }
    void sendSwapAnswer(bool accept, int64_t id) override { sent.push_back(static_cast<int>((accept ? 3000 : 4000) + id)); }
    void sendSuggestion(int64_t id, int32_t character) override { sent.push_back(static_cast<int>(5000 + id + character)); }
    void onSuggestionTargetChanged(int64_t id) override { targets.push_back(id); }
    // Kind and code share one number, so kind 2 with code 3 reads 203. This stays unambiguous
    // while codes are from 0 to 99.
    void onNotice(int kind, int code) override { notices.push_back(kind * 100 + code); }
    // In popups, 1 stands for an arrival, 2 for a close, and a suggestion is 1000 times its sender
    // plus the character id.
    void onRoomArrived() override { popups.push_back(1); }
    void onDraftChanged(int32_t count) override { draftRefreshes.push_back(count); }
    void onSuggestionReceived(int64_t from, int32_t id) override { popups.push_back(static_cast<int>(1000 * from + id)); }
    void onRoomClosed() override { popups.push_back(2); }
    void sendSelection(int32_t kind, const GameData* pick, bool tentative) override {
        selections.push_back({kind, pick, tentative});
    }
    void sendLoadout(const TeamRoomLoadout& loadout) override { loadouts.push_back(loadout); }
    void onSwapRequestWithdrawn(int64_t id) override { withdrawn.push_back(id); }
    struct Selection {
        int32_t kind;
        const GameData* pick;
        bool tentative;
        // Lets whole vectors of selections be compared with EXPECT_EQ; the rows are compared by
        // pointer, not by content.
        bool operator==(const Selection&) const = default;
    };
    std::vector<Selection> selections;
    std::vector<TeamRoomLoadout> loadouts;
    std::vector<int64_t> withdrawn;
    std::vector<int> popups;
    std::vector<int32_t> draftRefreshes;
    std::vector<int> sent;
    std::vector<int> notices;
    std::vector<int64_t> targets;
};

class TeamRoomStateTest : public ::testing::Test {
protected:
    // The listener is set before the room so that the arrival is recorded: each fixture test
    // starts with popups holding a single 1. The remaining recorder lists start empty.
    void SetUp() override {
        state.setOwnId(LongId(0, 1));
        state.setSender(&recorder);
        state.setListener(&recorder);
        state.setRoom({member(1, 0, 0), member(2, 0, 1), member(3, 0, 2), member(4, 1, 0), member(5, 1, 1),
                       member(6, 1, 2)});
    }
    TeamRoomState state;
    RoomRecorder recorder;
};

// A seat is valid for side 0 or 1 and seat 0 to 2. Reading a locked pick outside that range must
// give null instead of reaching past the arrays, which is why the refused seats are queried too.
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
    // No turn has been given before, so the side is still at its starting value of -1 and would
    // show a bad seat being stored.
    state.onTurn(member(7, 5, 9), 0, 0, 10, 0);
    EXPECT_EQ(state.getTurnSide(), -1) << "a turn at a seat outside the room changes no seat";
}

// Walks one room through no phase, free picking, a turn and the close. The steps build on each
// other, so their order matters.
TEST_F(TeamRoomStateTest, PhasesPicksAndTheClock) {
    // No phase has begun, so this is refused and leaves the first of the two notices checked
    // below.
    EXPECT_FALSE(state.sendPick(character(1), 0));
    state.onFreePicking(0, 1, 30, 1000);
    EXPECT_EQ(state.getPhase(), TeamRoomState::kFreePicking);
    EXPECT_TRUE(state.canPick());
    // Kind 1 is a tentative pick: it shows at the own seat at once and does not block another
    // pick. Kind 0 is the locking one and stays pending until onPickResult answers it.
    EXPECT_TRUE(state.sendPick(character(1), 1));
    EXPECT_EQ(state.getTentativePick(0, 0), character(1));
    EXPECT_TRUE(state.sendPick(character(2), 0));
    EXPECT_FALSE(state.sendPick(character(3), 0)) << "a locking pick waits for its answer";
    EXPECT_EQ(recorder.notices, (std::vector<int>{TeamRoomState::kNotPickingNow * 100, TeamRoomState::kWaitForPick * 100}));
    // The non-zero code is a refusal: it ends the wait, and the locked pick asked for above never
    // reaches the seat.
    state.onPickResult(LongId(0, 1), 5, nullptr, 0, true);
    EXPECT_FALSE(state.isPickPending());
    EXPECT_EQ(state.getLockedPick(0, 0), nullptr);

    // The clock began at 1000 ms with 30 seconds. At 13,500 ms 12.5 seconds have passed and 17.5
    // are left, shown as 18 because part of a second rounds up. Long after the end it stays at 0.
    state.update(13'500);
    EXPECT_EQ(state.remainingSeconds(), 18);
    state.update(100'000);
    EXPECT_EQ(state.remainingSeconds(), 0);

    // A turn with a duration of 0 has no clock, which remainingSeconds reports as -1, distinct
    // from the 0 of a clock that has run out.
    state.onTurn(member(1, 0, 0), -1, -1, 0, 0);
    EXPECT_TRUE(state.isOwnTurn());
    ASSERT_NE(state.turnMember(), nullptr);
    EXPECT_EQ(state.turnMember()->playerId, LongId(0, 1));
    EXPECT_EQ(state.remainingSeconds(), -1);
    state.onPickingClosed(5, 0);
    EXPECT_FALSE(state.canPick());
}

// The server's list is the whole truth about locked picks: each call replaces what was there, so
// seats it does not name become empty.
TEST_F(TeamRoomStateTest, LockedPicksReplaceEveryPickAndClearATakenOwnCharacter) {
    state.onMemberChanged(member(1, 0, 0, character(4)));
    // The player is the only member holding character 4 here, so the own seat counts in this query
    // as well.
    EXPECT_TRUE(state.isHoveredByTeammate(character(4)));
    EXPECT_FALSE(state.isHoveredByTeammate(character(5)));
    // Picks are placed by looking up the member's seat: id 5 sits at 1/1 and id 2 at 0/1. Id 42
    // has no seat in the room and its entry is passed over.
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

// Tentative and locked picks are kept in separate arrays, and a character may stand only once per
// side in each. A repeat within the same array is not stored, while the same character in the
// other array is no conflict.
TEST_F(TeamRoomStateTest, AnAcceptedPickAppearsOnceInASidesPicks) {
    state.onFreePicking(0, 0, 30, 0);
    // The player (seat 0) holds character 1 as a tentative pick and character 2 as a locked one.
    state.onPickResult(LongId(0, 1), 0, character(1), 1, false);
    state.onPickResult(LongId(0, 1), 0, character(2), 0, false);
    struct Case {
        const char* name;
        const GameData* pick;
        int pickKind;
        const GameData* expected; // at the teammate's seat (0/1) in the pick's array
    };
    const Case cases[] = {
        {"already a tentative pick of the side", character(1), 1, nullptr},
        {"already a locked pick of the side", character(2), 0, nullptr},
        {"tentative elsewhere, locked here", character(1), 0, character(1)},
        {"a character nobody picked", character(3), 1, character(3)},
    };
    // The cases run on the same state, so after each one the player's own two picks are checked to
    // be untouched and the teammate's seat is emptied for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.onPickResult(LongId(0, 2), 0, c.pick, c.pickKind, false);
        EXPECT_EQ(c.pickKind == 1 ? state.getTentativePick(0, 1) : state.getLockedPick(0, 1), c.expected);
        EXPECT_EQ(state.getTentativePick(0, 0), character(1));
        EXPECT_EQ(state.getLockedPick(0, 0), character(2));
        state.onPickResult(LongId(0, 2), 3, nullptr, c.pickKind, false); // refused: the seat empties again
    }
}

// setRoom decides which seats exist. Later records can replace the member of an occupied seat but
// cannot add a seat, so a room of two stays at two members.
TEST(TeamRoomSeats, RecordsOnlyReplaceTheSeatsTheRoomWasMadeWith) {
    TeamRoomState state;
    state.setOwnId(LongId(0, 1));
    // A room of two: the player's seat and one opponent.
    state.setRoom({member(1, 0, 0), member(4, 1, 0)});
    state.onMemberChanged(member(7, 0, 1, character(1)));
    state.onMemberChoiceChanged(member(8, 1, 2, character(2)));
    // Seat 0/2 is valid but empty here. The turn's position and clock are still taken over, so
    // callers must expect turnMember to be null while a turn is running.
    state.onTurn(member(9, 0, 2), -1, -1, 20, 0);
    EXPECT_EQ(state.getMembers().size(), 2u) << "records for empty seats are dropped";
    EXPECT_EQ(state.findMember(LongId(0, 7)), nullptr);
    EXPECT_EQ(state.getTurnSide(), 0) << "the turn moves to the record's seat all the same";
    EXPECT_EQ(state.getTurnSeat(), 2);
    EXPECT_EQ(state.turnMember(), nullptr);
    EXPECT_EQ(state.remainingSeconds(), 20);

    // The seat decides which record is replaced, not the id: member 5 takes 1/0 and member 4 can
    // no longer be found.
    state.onMemberChanged(member(5, 1, 0, character(3), true));
    ASSERT_NE(state.findMember(LongId(0, 5)), nullptr) << "an occupied seat takes the record";
    EXPECT_EQ(state.findMember(LongId(0, 4)), nullptr);
    state.setRoom({member(1, 0, 0), member(2, 0, 1), member(3, 0, 2)});
    EXPECT_EQ(state.getMembers().size(), 3u) << "a new room brings its own seats";

    // A room message without its record takes the room away; the phase and the lists stay.
    state.onIncomingRequest(2);
    // Unlike onRoomClosed, which resets the phase and empties the suggestions, this drops only the
    // room and its members. The phase is still the one set by onTurn above.
    state.onRoomRecordMissing();
    EXPECT_FALSE(state.hasRoom());
    EXPECT_TRUE(state.getMembers().empty());
    EXPECT_EQ(state.ownMember(), nullptr);
    EXPECT_EQ(state.getPhase(), TeamRoomState::kTurns);
    EXPECT_EQ(state.getIncomingRequests(), std::vector<int64_t>{2});
}

// Follows swap requests in both directions, then suggestions, seat swaps and the suggestion
// target, on one state whose message count is checked at the end.
TEST_F(TeamRoomStateTest, SwapRequestsAndSuggestions) {
    state.requestSwap(2);
    // Only one outgoing request can stand. The new one is sent first and the old one withdrawn
    // after it, hence 1002, 1003, 2002.
    state.requestSwap(3);
    EXPECT_EQ(state.getOutgoingRequests(), std::vector<int64_t>{3});
    EXPECT_EQ(recorder.sent, (std::vector<int>{1002, 1003, 2002}));
    recorder.sent.clear();
    state.onIncomingRequest(4);
    state.onIncomingRequest(5);
    // A repeated request is kept as a second entry, which is why member 4 is refused twice below.
    state.onIncomingRequest(4);
    // Accepting one request settles the rest: 3005 accepts member 5, 4004 twice refuses both
    // entries of member 4, and 2003 withdraws the player's own request to member 3. Both lists end
    // up empty.
    state.answerSwapRequest(true, 5);
    EXPECT_EQ(recorder.sent, (std::vector<int>{3005, 4004, 4004, 2003}));
    EXPECT_TRUE(state.getIncomingRequests().empty());
    EXPECT_TRUE(state.getOutgoingRequests().empty());

    state.onSuggestion(2, 1, 10);
    state.onSuggestion(3, 1, 11);
    // A second suggestion from the same member to the same target replaces the first and moves to
    // the end, so the list holds 11 from member 3 and then 12 from member 2.
    state.onSuggestion(2, 1, 12);
    ASSERT_EQ(state.getSuggestions().size(), 2u);
    EXPECT_EQ(state.getSuggestions()[1].characterId, 12);

    state.onSeatsSwapped(member(1, 0, 1), member(42, 0, 0));
    EXPECT_EQ(state.ownMember()->seat, 0) << "a swap with a player who left changes nothing";
    // The records carry the seats the members have after the swap, not the ones they leave.
    state.onSeatsSwapped(member(1, 0, 1), member(2, 0, 0));
    EXPECT_EQ(state.ownMember()->seat, 1);

    state.setSuggestionTarget(TeamRoomState::packId(LongId(0, 3)));
    state.onMemberChanged(member(3, 0, 2));
    EXPECT_EQ(state.getSuggestionTarget(), 3) << "the target changed its pick but still chooses";
    state.onMemberChanged(member(2, 0, 1, nullptr, true));
    EXPECT_EQ(state.getSuggestionTarget(), 3) << "another member locked in";
    // Only the target's own lock ends the targeting. The target becomes 0, and the listener hears
    // of that as it did when the target was set, giving 3 and then 0.
    state.onMemberChanged(member(3, 0, 2, nullptr, true));
    EXPECT_EQ(state.getSuggestionTarget(), 0) << "the target locked in";
    EXPECT_EQ(recorder.targets, (std::vector<int64_t>{3, 0}));
    // Messages are counted even when they change nothing, like the swap with member 42. The
    // player's own calls, such as requestSwap and answerSwapRequest, and the fixture's setRoom are
    // not counted.
    EXPECT_EQ(state.getMessageCount(), 11) << "three requests, three suggestions, two swaps, three changes";
}

// The room's end hands the arena row the room was held for to the process-wide room-end listener, once per
// close; a room without a row hands none, and without a listener nothing is told.
TEST_F(TeamRoomStateTest, TheRoomsEndHandsItsArenaRowToTheRoomEndListener) {
    struct Ends final : RoomEndListener {
        void onRoomEnded(const GameData* row) override { rows.push_back(row); }
        std::vector<const GameData*> rows;
    } ends;
    state.onRoomClosed(); // no listener yet
    // From here on closes are recorded. The one above must leave no entry, so only two rows are
    // expected.
    setRoomEndListener(&ends);
    TeamRoomInfo info;
    info.mapRow = character(5);
    state.onRoom({member(1, 0, 0)}, info);
    state.onRoomClosed();
    // The second room has no row, and its close must report null and not the row left from the
    // first room.
    state.onRoom({member(1, 0, 0)}, TeamRoomInfo{});
    state.onRoomClosed();
    // The listener is process-wide while ends lives only in this test. Without this reset, a room
    // closed by a later test would call a destroyed object.
    setRoomEndListener(nullptr);
    EXPECT_EQ(ends.rows, (std::vector<const GameData*>{character(5), nullptr}));
}

// Arrival, suggestion and close each reach the listener once, and only when there is something new
// to show the player.
TEST_F(TeamRoomStateTest, RoomPopupsAreToldWhatToShow) {
    EXPECT_EQ(recorder.popups, std::vector<int>{1}) << "the room arrived";
    state.setRoom({member(1, 0, 0)});
    EXPECT_EQ(recorder.popups, std::vector<int>{1}) << "a replaced room is not a new arrival";
    state.onSuggestion(2, 1, 7); // to the player: shown
    state.onSuggestion(1, 2, 8); // to a teammate: only kept
    EXPECT_EQ(recorder.popups, (std::vector<int>{1, 2007}));
    // The refresh carries the running message count, so the suggestion to a teammate, which shows
    // no popup, still refreshes with 2.
    EXPECT_EQ(recorder.draftRefreshes, (std::vector<int32_t>{1, 2})) << "every handled message refreshes the draft";

    state.onFreePicking(0, 1, 30, 1000);
    // Closing clears the room, the phase and the suggestions together. It also ends the arrival,
    // which is why the setRoom below is announced while the one above was not.
    state.onRoomClosed();
    EXPECT_EQ(recorder.popups.back(), 2);
    EXPECT_FALSE(state.hasRoom());
    EXPECT_EQ(state.getPhase(), TeamRoomState::kNoRoom);
    EXPECT_TRUE(state.getSuggestions().empty());
    EXPECT_EQ(state.ownMember(), nullptr);
    state.setRoom({member(1, 0, 0)});
    EXPECT_EQ(recorder.popups.back(), 1) << "a room after the close arrives anew";
}

// Each case selects character 2 and then tries to confirm character 3. Selecting works during free
// picking and in anyone's turn unless the member is locked; confirming needs the own turn, no lock
// and no unanswered request.
TEST_F(TeamRoomStateTest, SelectingAndConfirmingTheOwnCharacter) {
    // (phase, the own member locked, the player's turn, a pick waiting) -> what a selection and a
    // confirmation do.
    struct Case {
        const char* name;
        int phase; // 0 none, 1 free picking, 2 turns (own turn when ownTurn), 3 closed
        bool locked;
        bool ownTurn;
        bool pending;
        bool selects;        // a tentative selection is sent and the member takes the character
        int selectNotice;    // notice of the selection (0 none)
        bool confirms;       // the final selection is sent
        int confirmNotice;
    };
    // These notices come with code 0, so the recorded number is the kind times 100.
    constexpr int kLockedIn = TeamRoomState::kLockedIn * 100;
    constexpr int kNotYourTurn = TeamRoomState::kNotYourTurn * 100;
    const Case cases[] = {
        {"no phase", 0, false, false, false, false, 0, false, kNotYourTurn},
        {"free picking", 1, false, false, false, true, 0, false, kNotYourTurn},
        {"own turn", 2, false, true, false, true, 0, true, 0},
        {"teammate's turn", 2, false, false, false, true, 0, false, kNotYourTurn},
        {"own turn, locked", 2, true, true, false, false, kLockedIn, false, kLockedIn},
        {"own turn, answer awaited", 2, false, true, true, true, 0, false, kLockedIn},
        {"closed", 3, false, false, false, false, 0, false, kNotYourTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own room and recorder, so a lock or a waiting request cannot leak into
        // the next; the fixture's state is not used.
        TeamRoomState room;
        RoomRecorder out;
        room.setOwnId(LongId(0, 1));
        room.setSender(&out);
        room.setListener(&out);
        // The 16 in the room info is the kind that must come back in each selection sent below.
        room.setRoom({member(1, 0, 0, character(1), c.locked), member(2, 0, 1)}, TeamRoomInfo{0, 0, nullptr, 16, 0});
        if (c.phase == 1) {
            room.onFreePicking(-1, -1, 10, 0);
        } else if (c.phase == 2) {
            // The turn message brings a member record that replaces the one at that seat, so it
            // has to repeat the character and lock set up above.
            room.onTurn(member(c.ownTurn ? 1 : 2, 0, c.ownTurn ? 0 : 1, character(1), c.locked), 0, 1, 10, 0);
            if (c.pending) {
                ASSERT_TRUE(room.confirmPick(character(1)));
                out.selections.clear();
                // confirmPick locks the own member at once. This record removes the lock but
                // leaves the request waiting, which separates the two conditions: a new preview is
                // allowed again, yet a second confirmation is refused with kLockedIn.
                room.onMemberChanged(member(1, 0, 0, character(1), false)); // the lock not yet confirmed
            }
        } else if (c.phase == 3) {
            room.onPickingClosed(10, 0);
        }
        // Drops what the setup may have recorded, so the lists below hold only the result of the
        // selection.
        out.notices.clear();
        room.selectCharacter(character(2));
        EXPECT_EQ(out.notices, c.selectNotice != 0 ? std::vector<int>{c.selectNotice} : std::vector<int>{});
        EXPECT_EQ(room.ownMember()->character, c.selects ? character(2) : character(1));
        EXPECT_EQ(out.selections, (c.selects ? std::vector<RoomRecorder::Selection>{{16, character(2), true}}
                                             : std::vector<RoomRecorder::Selection>{}));
        EXPECT_EQ(room.isOwnChoice(character(2)), c.selects);

        out.notices.clear();
        out.selections.clear();
        EXPECT_EQ(room.confirmPick(character(3)), c.confirms);
        EXPECT_EQ(out.notices, c.confirmNotice != 0 ? std::vector<int>{c.confirmNotice} : std::vector<int>{});
        EXPECT_EQ(out.selections, (c.confirms ? std::vector<RoomRecorder::Selection>{{16, character(3), false}}
                                              : std::vector<RoomRecorder::Selection>{}));
        EXPECT_EQ(room.isOwnLockedChoice(character(3)), c.confirms);
        // A refused confirmation must not end an earlier wait: in the awaited case confirms is
        // false, but the pick is still pending.
        EXPECT_EQ(room.isPickPending(), c.confirms || c.pending);
    }
}

// Answers are matched against the character the player holds now, so a late answer cannot undo a
// newer choice.
TEST_F(TeamRoomStateTest, TheServersAnswersToTheOwnChoice) {
    state.onTurn(member(1, 0, 0), -1, -1, 10, 0);
    ASSERT_TRUE(state.confirmPick(character(2)));
    recorder.notices.clear();

    // The answer names character 5 while the player holds 2, so pick and notices stay as they are;
    // only the waiting state ends.
    state.onOwnChangeResult(3, character(5), nullptr, true);
    EXPECT_EQ(state.ownMember()->character, character(2)) << "an answer about another character is stale";
    EXPECT_TRUE(recorder.notices.empty());
    EXPECT_FALSE(state.isPickPending()) << "the request is answered all the same";

    // Now the character matches. Code 3 takes back both character and lock, and is passed on in
    // the notice.
    state.onOwnChangeResult(3, character(2), nullptr, false);
    EXPECT_EQ(state.ownMember()->character, nullptr);
    EXPECT_FALSE(state.ownMember()->locked);
    EXPECT_EQ(recorder.notices, std::vector<int>{TeamRoomState::kOwnChangeResult * 100 + 3});

    // Two members hold the same character, so clearing by character instead of by member id would
    // empty both and be noticed.
    state.onMemberChanged(member(4, 1, 0, character(6), true));
    state.onMemberChanged(member(5, 1, 1, character(6), false));
    state.onPickCleared(LongId(0, 4));
    EXPECT_EQ(state.findMember(LongId(0, 4))->character, nullptr);
    EXPECT_FALSE(state.findMember(LongId(0, 4))->locked);
    EXPECT_EQ(state.findMember(LongId(0, 5))->character, character(6)) << "only the named member";

    // Unconfirmed choices: the own seat keeps the player's newer preview; another seat is taken and a
    // locked copy of the player's character there clears the player's choice.
    state.onMemberChanged(member(1, 0, 0, character(2)));
    state.onMemberChoiceChanged(member(1, 0, 0, character(7)));
    EXPECT_EQ(state.ownMember()->character, character(2));
    TeamRoomMember sameCharacter = member(1, 0, 0, character(2));
    // The character is the same before and after, so the changed level is what proves that the
    // record was taken over.
    sameCharacter.level = 9;
    state.onMemberChoiceChanged(sameCharacter);
    EXPECT_EQ(state.ownMember()->level, 9);
    state.onMemberChoiceChanged(member(2, 0, 1, character(2), true));
    EXPECT_EQ(state.findMember(LongId(0, 2))->character, character(2));
    EXPECT_EQ(state.ownMember()->character, nullptr);

    state.onIncomingRequest(4);
    state.onIncomingRequestWithdrawn(4);
    EXPECT_EQ(recorder.withdrawn, std::vector<int64_t>{4});
    EXPECT_FALSE(state.hasIncomingRequest(4));
}

TEST_F(TeamRoomStateTest, WhetherACharacterMayBeChosen) {
    // A character can be blocked in two ways: by a member record with its lock set, as here, or by
    // the locked picks list, as on the next step. They are stored apart and give different
    // notices.
    state.onMemberChanged(member(5, 1, 1, character(3), true));
    state.onLockedPicks({{LongId(0, 4), character(4)}});
    struct Case {
        int pick;
        bool allowed;
        int notice;
    };
    const Case cases[] = {
        {1, true, 0},
        {3, false, TeamRoomState::kLockedByOther * 100}, // locked in by an opponent
        {4, false, TeamRoomState::kCharacterTaken * 100}, // banned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        recorder.notices.clear();
        EXPECT_EQ(state.canPickCharacter(character(c.pick)), c.allowed);
        EXPECT_EQ(recorder.notices, c.notice != 0 ? std::vector<int>{c.notice} : std::vector<int>{});
    }
    // Null is never a character that can be chosen, so callers need no check of their own before
    // asking.
    EXPECT_FALSE(state.canPickCharacter(nullptr));
    EXPECT_TRUE(state.isLockedByOpponent(character(3)));
    EXPECT_FALSE(state.isLockedByTeammate(character(3)));
    EXPECT_TRUE(state.isLockedPick(character(4)));
}

// The member at seat 0 leads its side, so leadership follows the seat and moves when seats are
// swapped.
TEST_F(TeamRoomStateTest, SeatsLeadersAndTheMarkedMember) {
    TeamRoomState empty;
    empty.setOwnId(LongId(0, 1));
    // Without a room the own seat reads 0, the same as a real first seat; -1 appears only when a
    // room exists and the player is not in it. A caller that must tell the first two apart has to
    // ask hasRoom.
    EXPECT_EQ(empty.ownSeat(), 0) << "no room";
    empty.setRoom({member(2, 0, 0)});
    EXPECT_EQ(empty.ownSeat(), -1) << "a room without the player";
    EXPECT_FALSE(empty.isOwnLeader());

    EXPECT_TRUE(state.isOwnLeaderBeforeTurns());
    // Side 1, seat 2 is marked, and the fixture has member 6 there.
    state.onFreePicking(1, 2, 20, 0);
    ASSERT_NE(state.markedMember(), nullptr);
    EXPECT_EQ(state.markedMember()->playerId, LongId(0, 6));
    EXPECT_TRUE(state.sendPick(character(2), 1));
    EXPECT_EQ(state.ownTentativePick(), character(2));
    state.onTurn(member(2, 0, 1), 0, 2, 20, 0);
    EXPECT_FALSE(state.isOwnLeaderBeforeTurns()) << "the turns have begun";
    EXPECT_TRUE(state.isOwnLeader());
    state.onSeatsSwapped(member(1, 0, 1), member(2, 0, 0));
    EXPECT_EQ(state.ownSeat(), 1);
    EXPECT_FALSE(state.isOwnLeader());
}

// Suggestions are looked up by target and character, and the answer is the id of the member who
// made them, or 0 when there is none.
TEST_F(TeamRoomStateTest, SuggestionQueriesAndTheirTidying) {
    constexpr int64_t kOwn = 1;
    state.onSuggestion(2, kOwn, 30);
    state.onSuggestion(3, kOwn, 31);
    // Member 2 already has a suggestion to the player. This one has another target, so it stands
    // beside it instead of replacing it.
    state.onSuggestion(2, 3, 31);
    // Character 31 was suggested twice, by member 3 to the player and by member 2 to member 3.
    // suggesterOf looks only at those meant for the player.
    EXPECT_EQ(state.suggesterOf(31), 3);
    EXPECT_EQ(state.findSuggestion(3, 31), 2);
    EXPECT_EQ(state.findSuggestion(3, 30), 0);
    EXPECT_EQ(state.suggestionsFor(kOwn), (std::vector<TeamRoomState::Suggestion>{{2, kOwn, 30}, {3, kOwn, 31}}));

    state.setSuggestionTarget(3);
    ASSERT_NE(state.suggestionTargetMember(), nullptr);
    EXPECT_EQ(state.suggestionTargetMember()->seat, 2);

    // Member 3 locks a character: suggestions to him go (the stand-in rows have GlobalId 0, so no
    // suggested character is taken by id).
    state.onMemberChanged(member(3, 0, 2, character(5), true));
    state.purgeSuggestions();
    // The purge goes by the target, not the sender: member 3 has locked in, but his suggestion to
    // the player stays.
    EXPECT_EQ(state.getSuggestions(), (std::vector<TeamRoomState::Suggestion>{{2, kOwn, 30}, {3, kOwn, 31}}));
    state.clearSuggestions();
    EXPECT_TRUE(state.getSuggestions().empty());
}

// What is sent is built from the own member's record each time, so all three loadouts share the
// character, both variants and the second selection.
TEST_F(TeamRoomStateTest, TheLoadoutCarriesTheOwnMembersEquipment) {
    TeamRoomMember own = member(1, 0, 0, character(1));
    own.variantA = character(5);
    own.variantB = character(6);
    own.selections = {TeamRoomSelection{character(7), 1}, TeamRoomSelection{character(2), 0}};
    state.onMemberChanged(own);
    state.sendLoadout(nullptr);
    // With false, the given row and number replace the first selection, but only in the loadout
    // sent. With true they are ignored, and the third loadout shows that the member's own
    // selection was not changed.
    state.sendLoadoutSlots(false, 9, character(3));
    state.sendLoadoutSlots(true, 9, character(3));
    ASSERT_EQ(recorder.loadouts.size(), 3u);
    for (const TeamRoomLoadout& sent : recorder.loadouts) {
        EXPECT_EQ(sent.character, character(1));
        EXPECT_EQ(sent.itemRow4, character(5));
        EXPECT_EQ(sent.itemRow5, character(6));
        EXPECT_EQ(sent.gear1, own.selections[1]);
    }
    EXPECT_EQ(recorder.loadouts[0].gear0, own.selections[0]);
    EXPECT_EQ(recorder.loadouts[1].gear0, (TeamRoomSelection{character(3), 9}));
    EXPECT_EQ(recorder.loadouts[2].gear0, own.selections[0]);
}

// With the home logic the own member takes the player's equipment for the character it selects, and a
// character the player does not hold may not be chosen.
TEST(TeamRoomWithHomeData, TheOwnMemberTakesThePlayersEquipment) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const Table23Data* item = nullptr;
    // Looks for the first usable item and stops at the end of the table, where the row is null.
    // The bound only keeps the loop finite.
    for (int i = 0; item == nullptr && i < 10'000; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry == nullptr) {
            break;
        }
        if (entry->getParam() == 4 && entry->getReferencedRow().get() != nullptr && !entry->isDisabled()) {
            item = entry;
        }
    }
    ASSERT_NE(item, nullptr) << "the sample data has an item of param 4";
    const GameData* hero = item->getReferencedRow().get();
    const GameData* choice = home_fixture::row(23, 2);

    PlayerState player;
    // The item belongs to the player and the level is 7, but neither makes the character itself
    // held. That is why canPickCharacter still refuses the hero further down.
    player.markItemOwned(item);
    player.setLevel(hero, 7);
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    auto group = std::make_unique<RowGroup>();
    // This group ties the choice row to the hero and is where the own member's first selection is
    // expected to come from.
    group->head = hero;
    group->rows = {choice};
    group->second = choice;
    context->rowGroups.add(std::move(group));
    HomeLogic logic;
    // The context is handed over for good, while the player is passed by address and must outlive
    // the logic; changes made to it later are still seen.
    logic.init(std::move(context), &player, 0);

    TeamRoomState room;
    room.setOwnId(LongId(0, 1));
    // The logic has to be in place before the selection, since the equipment is filled in when a
    // character is selected.
    room.setHomeLogic(&logic);
    room.setRoom({member(1, 0, 0)});
    room.onFreePicking(-1, -1, 10, 0);
    // Selecting works here although the base entry is not held; holding it is checked by
    // canPickCharacter.
    room.selectCharacter(hero);
    const TeamRoomMember* own = room.ownMember();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->character, hero);
    EXPECT_EQ(own->variantA, item);
    EXPECT_EQ(own->variantB, nullptr);
    EXPECT_EQ(own->level, 7);
    EXPECT_EQ(own->selections[0], (TeamRoomSelection{choice, 1}));
    EXPECT_EQ(own->selections[1], TeamRoomSelection{});

    RoomRecorder out;
    room.setListener(&out);
    EXPECT_FALSE(room.canPickCharacter(hero)) << "the base entry is not held";
    EXPECT_EQ(out.notices, std::vector<int>{TeamRoomState::kNotOwned * 100});
    // Adding the base entry to the player is enough: ownership is looked up on each call, so the
    // room needs no refresh.
    player.setListValue(0, findBaseTable23Row(hero), 1, 0);
    EXPECT_TRUE(room.canPickCharacter(hero));
}

TEST(TeamRoomTexts, EveryNoticeHasAText) {
    // The loop counts through the notice values, so it covers a notice only if its value lies
    // between these two.
    for (int notice = TeamRoomState::kPickRefused; notice <= TeamRoomState::kNotYourTurn; ++notice) {
        for (int code : {0, 1, 4, 6, 42}) {
            EXPECT_FALSE(teamRoomNoticeText(notice, code, 0).isEmpty()) << notice << "/" << code;
        }
    }
    EXPECT_FALSE(teamRoomNoticeText(TeamRoomState::kNotReleased, 0, 16) == teamRoomNoticeText(TeamRoomState::kNotReleased, 0, 3))
        << "kinds 16 and 17 have their own wording";
    // A code without a wording of its own is shown as a number, so the text still tells the cases
    // apart.
    EXPECT_TRUE(teamRoomNoticeText(TeamRoomState::kPickRefused, 42, 0).contains("42"));
}

TEST(TeamRoomTexts, MemberNamesLoseTheBlockedSequence) {
    const char* blocked = "\xE0\xB0\x9C\xE0\xB1\x8D\xE0\xB0\x9E\xE2\x80\x8C\xE0\xB0\xBE";
    struct Case {
        std::string name;
        int seat;
        const char* shown;
    };
    // An empty name becomes the seat's number counted from one, so seat 1 gives Player 2; seat 7
    // does not exist and gives no number. Both occurrences of the sequence are cut from the fourth
    // name, leaving AB.
    const Case cases[] = {
        {"Mira", 0, "Mira"},
        {"", 1, "Player 2"},
        {"", 7, "Player"},
        {std::string("A") + blocked + "B" + blocked, 0, "AB"},
        {blocked, 2, "?"}, // a written name, emptied: the filter's mark, not the seat's text
        {"\xE0\xB0\x9C only one", 0, "\xE0\xB0\x9C only one"}, // one character is not the sequence
    };
    for (const Case& c : cases) {
        TeamRoomMember m;
        m.seat = c.seat;
        m.setProfile(String(c.name.c_str()));
        EXPECT_TRUE(memberDisplayName(m) == c.shown) << c.shown;
    }
}

TEST(TeamRoomInstance, MadeOnFirstUseAndDroppedWhole) {
    // The instance is shared by the whole process, so one left by another test is removed first,
    // and the last line leaves none behind.
    destroyTeamRoom();
    EXPECT_FALSE(hasTeamRoom());
    getTeamRoom().onFreePicking(-1, -1, 5, 0);
    EXPECT_TRUE(hasTeamRoom());
    EXPECT_EQ(getTeamRoom().getPhase(), TeamRoomState::kFreePicking);
    destroyTeamRoom();
    EXPECT_EQ(getTeamRoom().getPhase(), TeamRoomState::kNoRoom) << "the next use starts afresh";
    destroyTeamRoom();
}

} // namespace
} // namespace ql
