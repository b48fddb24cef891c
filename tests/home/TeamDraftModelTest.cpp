/*
 * Checks how the cards and member buttons of a team draft follow from the room's state, and what
 * pressing them does to that room. The tests feed events into one room object, then ask free
 * functions for a card's state, a press result or a set of buttons. A press may act on the room,
 * which passes messages to a recording sender and reports to a listener, and the tests compare
 * those logs. Events within a test build on each other: a pick, lock or suggestion target stays
 * until a later event replaces it, so moving a step changes what the following checks see.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/TeamDraftModel.h"
#include "home/TeamRoomState.h"

namespace ql {
namespace {

// Records outgoing messages as text in the order they are sent. The character of a pick and the
// bool of a swap answer are dropped, so comparisons with this log cannot tell those apart.
struct Sent final : TeamRoomSender {
    void sendPick(const GameData*, int kind) override { log.push_back("pick " + std::to_string(kind)); }
    void sendSwapRequest(int64_t id) override { log.push_back("swap " + std::to_string(id)); }
    void sendSwapWithdrawal(int64_t id) override { log.push_back("withdraw " + std::to_string(id)); }
    void sendSwapAnswer(bool, int64_t id) override { log.push_back("answer " + std::to_string(id)); }
    void sendSuggestion(int64_t id, int32_t character) override {
        log.push_back("suggest " + std::to_string(id) + " " + std::to_string(character));
    }
    std::vector<std::string> log;
};

// The player is member 1 (side 0, seat 0) with teammate 2 and opponents 4 and 5.
class TeamDraftModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        archer_ = home_fixture::named(16, "archer");
        knight_ = home_fixture::named(16, "knight");
        tower_ = home_fixture::named(16, "tower");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // dereference these three rows without checking them again.
        ASSERT_TRUE(archer_ != nullptr && knight_ != nullptr && tower_ != nullptr);
        room_.setOwnId(LongId(0, 1));
        room_.setSender(&sent_);
        room_.setRoom({member(1, 0, 0), member(2, 0, 1), member(4, 1, 0), member(5, 1, 1)});
    }
    // Builds a complete member record. Handing the room a record with the defaults therefore also
    // clears that member's earlier pick and lock, which the tests use as a reset.
    static TeamRoomMember member(int id, int side, int seat, const GameData* pick = nullptr, bool locked = false) {
        TeamRoomMember m;
        m.playerId = LongId(0, id);
        m.side = side;
        m.seat = seat;
        m.character = pick;
        m.locked = locked;
        return m;
    }
    // The flags come in a different order from draftCardState: owned, pickView, released here, but
    // released, owned, pickView there. Direct calls in the tests follow the second order.
    int code(const GameData* character, bool owned = true, bool pickView = false, bool released = true) const {
        return draftCardState(room_, character, released, owned, pickView).code;
    }

    TeamRoomState room_;
    Sent sent_;
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
    const GameData* tower_ = nullptr;
};

TEST_F(TeamDraftModelTest, CardStatesInTheFirstStage) {
    room_.onFreePicking(-1, -1, 30, 0);
    EXPECT_EQ(code(archer_, true, false, false), DraftCardState::kUnusable) << "not released";
    EXPECT_EQ(code(archer_), DraftCardState::kBannable);
    EXPECT_EQ(code(archer_, true, true), DraftCardState::kAvailable) << "the pick view shows picks";
    EXPECT_EQ(code(archer_, false, true), DraftCardState::kUnusable) << "not owned";
    // Kind 1 marks a tentative choice, which is why the knight's card becomes kOwnTentative rather
    // than locked.
    ASSERT_TRUE(room_.sendPick(knight_, 1));
    EXPECT_EQ(code(knight_), DraftCardState::kOwnTentative);
    room_.onLockedPicks({{LongId(0, 4), archer_}});
    EXPECT_EQ(code(archer_), DraftCardState::kLocked);
    EXPECT_EQ(code(knight_), DraftCardState::kBannable) << "the locked picks clear the tentative ones";
    // Calls the function directly because the helper returns just the code, and the flags are
    // needed here.
    const DraftCardState state = draftCardState(room_, tower_, true, true, false);
    EXPECT_TRUE(state.enabled) << "free picking";
    EXPECT_FALSE(state.highlighted);
}

TEST_F(TeamDraftModelTest, CardStatesByTurnsAndSuggestions) {
    // The turn event carries a whole member record, so the knight stays the player's choice when
    // the turn passes to member 4. The same card then goes from kOwnChoiceOnTurn to kChosen.
    room_.onTurn(member(1, 0, 0, knight_), -1, -1, 20, 0);
    EXPECT_EQ(code(knight_), DraftCardState::kOwnChoiceOnTurn);
    room_.onTurn(member(4, 1, 0), -1, -1, 20, 0);
    EXPECT_EQ(code(knight_), DraftCardState::kChosen) << "outside the player's turn";
    EXPECT_FALSE(draftCardState(room_, archer_, true, true, false).enabled) << "not the player's turn";
    room_.onMemberChanged(member(1, 0, 0, knight_, true));
    EXPECT_EQ(code(knight_), DraftCardState::kOwnLocked);
    EXPECT_TRUE(draftCardState(room_, archer_, true, true, false).highlighted) << "the player is locked in";
    // Resets the player's locked knight; the check further down that the knight is available again
    // depends on it.
    room_.onMemberChanged(member(1, 0, 0));

    room_.onMemberChanged(member(2, 0, 1, tower_));
    EXPECT_EQ(code(tower_), DraftCardState::kChosen) << "a teammate's choice";
    // The tower is still the teammate's choice at this point, so this shows that a suggestion
    // outranks kChosen. The next check shows that not owning the character outranks the
    // suggestion.
    room_.onSuggestion(2, 1, tower_->getGlobalId());
    EXPECT_EQ(code(tower_), DraftCardState::kSuggested) << "suggested to the player by that teammate";
    EXPECT_EQ(code(tower_, false), DraftCardState::kUnusable) << "a suggestion of a character not held";
    // Both sides have the archer locked at once, so the code depends on which side is looked at
    // first. Clearing the teammate's record then uncovers the opponent's lock.
    room_.onMemberChanged(member(2, 0, 1, archer_, true));
    room_.onMemberChanged(member(4, 1, 0, archer_, true));
    EXPECT_EQ(code(archer_), DraftCardState::kLockedByTeammate) << "the own side first";
    room_.onMemberChanged(member(2, 0, 1));
    EXPECT_EQ(code(archer_), DraftCardState::kLockedByOpponent);
    EXPECT_EQ(code(knight_), DraftCardState::kAvailable);

    TeamRoomMember teammate = member(2, 0, 1);
    teammate.characters = {{knight_->getGlobalId()}};
    room_.onMemberChanged(teammate);
    // With a target set, cards are judged by that teammate's characters. The knight is enabled
    // although owned is passed as false, and the tower is unusable although owned is true.
    room_.setSuggestionTarget(TeamRoomState::packId(LongId(0, 2)));
    const DraftCardState owns = draftCardState(room_, knight_, true, false, false);
    EXPECT_EQ(owns.code, DraftCardState::kTeammateOwns) << "what the teammate holds, whatever the player holds";
    EXPECT_TRUE(owns.enabled);
    EXPECT_EQ(code(tower_), DraftCardState::kUnusable) << "the teammate does not hold it";
    // No member of the room has id 9, so there are no characters to judge the card by and the
    // result has keep set instead.
    room_.setSuggestionTarget(TeamRoomState::packId(LongId(0, 9)));
    EXPECT_TRUE(draftCardState(room_, knight_, true, true, false).keep) << "the teammate left";
}

TEST_F(TeamDraftModelTest, PressingCards) {
    room_.onFreePicking(-1, -1, 30, 0);
    // The ban stage: a first press marks the ban, a second confirms it, a third only tells.
    DraftCardPress press = pressDraftCard(room_, archer_, code(archer_), false);
    EXPECT_EQ(press.newState, DraftCardState::kOwnTentative);
    press = pressDraftCard(room_, archer_, code(archer_), false);
    EXPECT_EQ(press.newState, DraftCardState::kLocked);
    press = pressDraftCard(room_, archer_, DraftCardState::kLocked, false);
    EXPECT_EQ(press.text, DraftCardPress::kAlreadyBanned);
    // The first press sent kind 1 and the second kind 0; the third added nothing to the log.
    EXPECT_EQ(sent_.log, (std::vector<std::string>{"pick 1", "pick 0"}));
    press = pressDraftCard(room_, knight_, code(knight_), false);
    EXPECT_EQ(press.newState, -1) << "a locking pick waits for its answer";
    EXPECT_FALSE(press.refreshOtherCards) << "a refused ban refreshes nothing";
    // The pick view is not held up by the pending ban: the press previews the knight and asks for
    // the view to be toggled.
    press = pressDraftCard(room_, knight_, code(knight_, true, true), true);
    EXPECT_TRUE(press.preview && press.togglePickView);

    // By turns: preview, then confirm.
    room_.onTurn(member(1, 0, 0), -1, -1, 20, 0);
    press = pressDraftCard(room_, knight_, DraftCardState::kAvailable, false);
    EXPECT_TRUE(press.preview);
    EXPECT_EQ(press.newState, DraftCardState::kOwnChoiceOnTurn);
    press = pressDraftCard(room_, knight_, DraftCardState::kOwnChoiceOnTurn, false);
    EXPECT_TRUE(press.confirm);
    EXPECT_EQ(press.newState, DraftCardState::kOwnLocked);

    // Suggesting to a teammate: only what he holds and nobody has taken.
    TeamRoomMember teammate = member(2, 0, 1);
    // The teammate holds the knight and the archer but not the tower, so the two refusals below
    // have different causes: the tower is not held, and the archer is held but taken.
    teammate.characters = {{knight_->getGlobalId()}, {archer_->getGlobalId()}};
    room_.onMemberChanged(teammate);
    // The high half of the id is zero, so it packs to 2, the number expected in the sender's log.
    const int64_t id = TeamRoomState::packId(LongId(0, 2));
    room_.setSuggestionTarget(id);
    sent_.log.clear();
    EXPECT_EQ(pressDraftCard(room_, tower_, DraftCardState::kUnusable, false).text, DraftCardPress::kNoText);
    EXPECT_EQ(pressDraftCard(room_, archer_, DraftCardState::kLocked, false).text, DraftCardPress::kNoText)
        << "archer is locked";
    EXPECT_TRUE(sent_.log.empty());
    EXPECT_EQ(pressDraftCard(room_, knight_, DraftCardState::kTeammateOwns, false).text,
              DraftCardPress::kSuggestionSent);
    EXPECT_EQ(sent_.log, (std::vector<std::string>{"suggest 2 " + std::to_string(knight_->getGlobalId())}));
    // A sent suggestion also clears the target, so the next press is an ordinary one again.
    EXPECT_EQ(room_.getSuggestionTarget(), 0);
}

// What the room's listener hears of a suggestion made from the cards, in order.
struct DraftSuggestionLog final : TeamRoomListener {
    void onSuggestionTargetChanged(int64_t id) override { log.push_back("target " + std::to_string(id)); }
    // Reads the character's id directly, so the room must report a sent suggestion with a real
    // row.
    void onSuggestionSent(int64_t id, const GameData* character) override {
        log.push_back("sent " + std::to_string(id) + " " + std::to_string(character->getGlobalId()));
    }
    std::vector<std::string> log;
};

TEST_F(TeamDraftModelTest, ASentSuggestionIsToldOnceTheTeammateIsDeselected) {
    room_.onTurn(member(4, 1, 0), -1, -1, 20, 0);
    TeamRoomMember teammate = member(2, 0, 1);
    teammate.characters = {{knight_->getGlobalId()}};
    room_.onMemberChanged(teammate);
    DraftSuggestionLog heard;
    room_.setListener(&heard);
    const int64_t id = TeamRoomState::packId(LongId(0, 2));
    room_.setSuggestionTarget(id);
    // Drops whatever selecting the teammate reported, so that the log holds just what the presses
    // cause.
    heard.log.clear();
    // Refused: the teammate does not hold the tower; nothing is sent or told.
    pressDraftCard(room_, tower_, DraftCardState::kUnusable, false);
    EXPECT_TRUE(heard.log.empty());
    pressDraftCard(room_, knight_, DraftCardState::kTeammateOwns, false);
    // The deselection comes first, so a listener that reacts to the sent suggestion already finds
    // nobody selected.
    EXPECT_EQ(heard.log, (std::vector<std::string>{"target 0", "sent " + std::to_string(id) + " " +
                                                                     std::to_string(knight_->getGlobalId())}));
    // With nobody selected a press is no suggestion.
    heard.log.clear();
    pressDraftCard(room_, knight_, DraftCardState::kTeammateOwns, false);
    EXPECT_TRUE(heard.log.empty());
    // The listener is a local that dies before the fixture's room, so the room must let go of its
    // pointer first.
    room_.setListener(nullptr);
}

// What the room tells of a refused pick.
struct DraftNoticeLog final : TeamRoomListener {
    void onNotice(int notice, int) override { notices.push_back(notice); }
    std::vector<int> notices;
};

// Shows that a press is checked against the room's bans and locks, not just against the state the
// card was drawn with.
TEST_F(TeamDraftModelTest, EveryCardPressRunsTheCharactersPickTest) {
    room_.onLockedPicks({{LongId(0, 4), archer_}}); // archer is banned
    room_.onMemberChanged(member(2, 0, 1, tower_, true)); // the teammate locked the tower in
    DraftNoticeLog heard;
    room_.setListener(&heard);
    struct Case {
        const char* what;
        int turnOf; // the member whose turn it is
        // Points at the fixture's pointer rather than at the row, hence the double dereference at
        // the call.
        const GameData* const* card;
        int cardState;
        bool preview, confirm;
        int newState;
        int notice; // 0: none
    };
    // The third and fourth cases press the same knight on the player's turn; the card state passed
    // in differs, giving a preview and then a confirmation. The last two pass kAvailable for cards
    // that are taken, so the refusal has to come from the room's own records.
    const Case cases[] = {
        {"waiting: a free card is previewed", 4, &knight_, DraftCardState::kAvailable, true, false, -1, 0},
        {"waiting: a banned card is refused", 4, &archer_, DraftCardState::kLocked, false, false, -1,
         TeamRoomState::kCharacterTaken},
        {"own turn: a free card is previewed", 1, &knight_, DraftCardState::kAvailable, true, false,
         DraftCardState::kOwnChoiceOnTurn, 0},
        {"own turn: the previewed card is confirmed", 1, &knight_, DraftCardState::kOwnChoiceOnTurn, false, true,
         DraftCardState::kOwnLocked, 0},
        {"own turn: a banned card is refused", 1, &archer_, DraftCardState::kAvailable, false, false, -1,
         TeamRoomState::kCharacterTaken},
        {"own turn: a card a teammate locked is refused", 1, &tower_, DraftCardState::kAvailable, false, false, -1,
         TeamRoomState::kLockedByOther},
    };
    for (const Case& c : cases) {
        // Member 4 sits on side 1 and member 1 on side 0, both in seat 0. The record has no pick,
        // so no choice is carried into the case through it.
        room_.onTurn(member(c.turnOf, c.turnOf == 4 ? 1 : 0, 0), -1, -1, 20, 0);
        heard.notices.clear();
        const DraftCardPress press = pressDraftCard(room_, *c.card, c.cardState, false);
        EXPECT_EQ(press.preview, c.preview) << c.what;
        EXPECT_EQ(press.confirm, c.confirm) << c.what;
        EXPECT_EQ(press.newState, c.newState) << c.what;
        // Compares the whole list, so a refusal reported twice fails as well.
        EXPECT_EQ(heard.notices, c.notice != 0 ? std::vector<int>{c.notice} : std::vector<int>{}) << c.what;
    }

    // The first stage with the pick view on: a banned card is not previewed either.
    room_.onFreePicking(-1, -1, 30, 0);
    heard.notices.clear();
    // The ban given at the start outlasts the change of stage, since the press still reports
    // kCharacterTaken.
    const DraftCardPress banned = pressDraftCard(room_, archer_, DraftCardState::kLocked, true);
    EXPECT_FALSE(banned.preview || banned.togglePickView);
    EXPECT_EQ(heard.notices, std::vector<int>{TeamRoomState::kCharacterTaken});
    EXPECT_TRUE(pressDraftCard(room_, knight_, DraftCardState::kAvailable, true).preview);
    room_.setListener(nullptr);
}

TEST_F(TeamDraftModelTest, CountdownHaptics) {
    std::vector<int32_t> light;
    // Counts down through all eleven seconds. From 10 to 6 just the even ones give a pulse, so 9
    // and 7 are silent; from 6 down to 0 each second does, and 3 alone has the replay variant.
    for (int32_t s = 10; s >= 0; --s) {
        const DraftHaptic haptic = draftCountdownHaptic(s, true);
        if (haptic != DraftHaptic::kNone) {
            light.push_back(s);
        }
        EXPECT_EQ(haptic == DraftHaptic::kLightWithReplay, s == 3) << s;
    }
    EXPECT_EQ(light, (std::vector<int32_t>{10, 8, 6, 5, 4, 3, 2, 1, 0}));
    // Second 4 gives a pulse when the flag is true, so the silence here comes from the flag alone.
    EXPECT_EQ(draftCountdownHaptic(4, false), DraftHaptic::kNone);
    EXPECT_EQ(draftCountdownHaptic(-1, true), DraftHaptic::kNone);
}

TEST_F(TeamDraftModelTest, MemberCardButtons) {
    const int64_t two = TeamRoomState::packId(LongId(0, 2));
    const int64_t four = TeamRoomState::packId(LongId(0, 4));
    const int64_t own = TeamRoomState::packId(LongId(0, 1));
    EXPECT_EQ(memberSwapState(room_, two), 0);
    // Sets up one request in each direction. The state is 2 for the member the player asked, 1 for
    // the member who asked the player, and 0 with no request.
    room_.requestSwap(two);
    room_.onIncomingRequest(four);
    EXPECT_EQ(memberSwapState(room_, two), 2);
    EXPECT_EQ(memberSwapState(room_, four), 1);
    EXPECT_EQ(pressMemberSwap(room_, four), MemberSwapPress::kOpenAnswerPopup);
    sent_.log.clear();
    // Withdrawing acts at once and clears the request, so the next press on the same card starts
    // over with the request popup.
    EXPECT_EQ(pressMemberSwap(room_, two), MemberSwapPress::kWithdrawn);
    EXPECT_EQ(sent_.log, (std::vector<std::string>{"withdraw " + std::to_string(two)})) << "no popup";
    EXPECT_EQ(pressMemberSwap(room_, two), MemberSwapPress::kOpenRequestPopup);

    struct Case {
        int64_t member;
        bool applies, select, deselect;
    };
    // On the player's own card the buttons do not apply at all, which differs from applying with
    // both hidden, as happens further down.
    for (const Case& c : {Case{two, true, true, false}, Case{four, true, true, false}, Case{own, false, false, false}}) {
        const MemberSelectButtons b = memberSelectButtons(room_, c.member);
        EXPECT_EQ(b.applies, c.applies) << c.member;
        EXPECT_EQ(b.selectShown, c.select) << c.member;
        EXPECT_EQ(b.deselectShown, c.deselect) << c.member;
    }
    pressMemberSelect(room_, two, true);
    EXPECT_TRUE(memberSelectButtons(room_, two).deselectShown);
    // While one member is selected the others show neither button, so the selection has to be
    // undone before another can be made.
    EXPECT_FALSE(memberSelectButtons(room_, four).selectShown || memberSelectButtons(room_, four).deselectShown);
    pressMemberSelect(room_, two, false);
    // Locks the teammate after the deselection, so the missing buttons come from the lock and not
    // from a selection. The lock also stays in place for the swap checks below.
    room_.onMemberChanged(member(2, 0, 1, knight_, true));
    const MemberSelectButtons locked = memberSelectButtons(room_, two);
    EXPECT_FALSE(locked.selectShown || locked.deselectShown) << "a locked-in teammate";

    EXPECT_FALSE(memberOffersSwap(room_, two, 30, false)) << "only once picking is closed";
    room_.onPickingClosed(10, 0);
    // With 30 the swap is offered although the player has no character and the flag is false. With
    // 0, as in the checks below, both matter.
    EXPECT_TRUE(memberOffersSwap(room_, two, 30, false));
    EXPECT_FALSE(memberOffersSwap(room_, own, 30, true)) << "never on the player's own card";
    EXPECT_FALSE(memberOffersSwap(room_, two, 0, true)) << "the player has no character";
    room_.onMemberChanged(member(1, 0, 0, archer_));
    TeamRoomMember teammate = member(2, 0, 1, knight_, true);
    // Completes the exchange: the player has picked the archer, which the teammate holds, and the
    // teammate is locked in with the knight. The final flag says whether the player holds that
    // knight, and turning it off withdraws the offer.
    teammate.characters = {{archer_->getGlobalId()}};
    room_.onMemberChanged(teammate);
    EXPECT_TRUE(memberOffersSwap(room_, two, 0, true));
    EXPECT_FALSE(memberOffersSwap(room_, two, 0, false)) << "the player lacks the teammate's character";
}

} // namespace
} // namespace ql
