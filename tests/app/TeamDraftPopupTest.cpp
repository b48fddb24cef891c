/*
 * Checks the team draft popup and its companions (member cards, loadout, room-found and intro map
 * popups) against the process-wide team room. A test fills that room with the callbacks a server
 * message would trigger, builds a popup on it, then presses cards or steps time with update(), and
 * reads the result back from the popup, from the room, or from a sender that records outgoing
 * messages. The room, the popup manager, the sound manager, the haptic log and the stored sort
 * mode are shared state, so tests reset what they touch. Room changes reach an open popup through
 * its update() or refresh(), which is why most checks follow one of these calls.
 */
#include "app/TeamDraftPopup.h"
#include "app/IntroMapPopup.h"
#include "app/HomeUiContext.h"
#include "data/KeychainFlags.h"
#include "port/device/Haptic.h"
#include "app/TeamMemberCard.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "AppFixtures.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "app/SoundManager.h"
#include "data/DataTable.h"
#include "home/TeamRoomState.h"
#include "render/device/RenderEncoder.h"
#include "data/rows/CharacterData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "data/rows/Table23Data.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Takes the place of the network: the room calls it and the tests compare the vectors. Swap
// requests and swap answers are dropped, so tests about those look at the room's outgoing and
// incoming lists instead.
struct RecordingSender final : TeamRoomSender {
    void sendSwapWithdrawalRecorded(int64_t id) { withdrawals.push_back(id); }
    std::vector<int64_t> withdrawals;
    void sendPick(const GameData* character, int pickKind) override { picks.emplace_back(character, pickKind); }
    void sendSwapRequest(int64_t) override {}
    void sendSwapWithdrawal(int64_t id) override { sendSwapWithdrawalRecorded(id); }
    void sendSwapAnswer(bool, int64_t) override {}
    void sendSuggestion(int64_t to, int32_t characterId) override { suggestions.emplace_back(to, characterId); }
    // The flag tells a preview from a choice: a first press on the own turn arrives with true, the
    // confirming second press with false. The leading number is not kept.
    void sendSelection(int32_t, const GameData* character, bool tentative) override {
        selections.emplace_back(character, tentative);
    }
    void sendLoadout(const TeamRoomLoadout& loadout) override { loadouts.push_back(loadout); }
    std::vector<TeamRoomLoadout> loadouts;
    std::vector<std::pair<const GameData*, int>> picks;
    std::vector<std::pair<int64_t, int32_t>> suggestions;
    std::vector<std::pair<const GameData*, bool>> selections;
};

// The three ids share the high part 7 and differ in the low part. Room calls that take an int64_t
// need TeamRoomState::packId() around them, while member records and onLockedPicks take the LongId
// itself.
const LongId kOwn(7, 1);
const LongId kMate(7, 2);
const LongId kRival(7, 3);

// The profile name depends on the seat alone: seat 1 is "Mira" on either side, every other seat is
// "P". Expected texts such as "Mira looks" rely on the teammate sitting at seat 1. The character
// list stays empty, so a test that needs one fills it in afterwards.
TeamRoomMember member(const LongId& id, int side, int seat, const GameData* pick = nullptr, bool locked = false) {
    TeamRoomMember m;
    m.playerId = id;
    m.side = side;
    m.seat = seat;
    m.character = pick;
    m.locked = locked;
    m.setProfile(String(seat == 1 ? "Mira" : "P"));
    return m;
}

// The draft over the process's team room, on the shipped characters (no home logic: every character is
// usable and owned).
class TeamDraftPopupTest : public test::AppSampleDataTest {
protected:
    // The old room is destroyed before getTeamRoom() is called, so no member, ban or phase carries
    // over from another test. The saved sort mode is reset as well because it outlives the popups
    // that set it.
    void SetUp() override {
        hero_ = DataTables::getRow(16, 0);
        other_ = DataTables::getRow(16, 1);
        ASSERT_NE(hero_, nullptr);
        ASSERT_NE(other_, nullptr);
        destroyTeamRoom();
        TeamRoomState& room = getTeamRoom();
        room.setOwnId(kOwn);
        // The room keeps a pointer to a member of the fixture. TearDown() destroys the room while
        // the fixture still exists, so that pointer does not outlast its target.
        room.setSender(&sender_);
        TeamDraftPopup::setSavedSortMode(0);
    }
    void TearDown() override { destroyTeamRoom(); }

public:
    // These helpers and the fields below are public because the case lambdas reach them through a
    // TeamDraftPopupTest&. A derived test class may not use protected members through a reference
    // to its base.
    TeamRoomState& room() { return getTeamRoom(); }
    // onRoom() takes the complete member list, so calling this again replaces the room's members
    // rather than adding to them. The third entry of the info is the map row, which the intro test
    // expects to see again in the map popup.
    void openRoom(std::vector<TeamRoomMember> members) {
        room().onRoom(std::move(members), TeamRoomInfo{0, 0, DataTables::getRow(47, 0), 2, 0});
    }
    // Two members on the player's side (seats 0 and 1) and one rival at seat 0 of the other side.
    // The teammate's pick is passed unlocked, so it counts as looking at a character, not as
    // having taken it.
    void defaultRoom(const GameData* matePick = nullptr) {
        openRoom({member(kOwn, 0, 0), member(kMate, 0, 1, matePick), member(kRival, 1, 0)});
    }

    RecordingSender sender_;
    const GameData* hero_ = nullptr;
    const GameData* other_ = nullptr;
};

TEST_F(TeamDraftPopupTest, TheListHoldsTheCollectableCharactersTheModelLeavesOn) {
    Array<GameData*> rows;
    DataTables::addAllRowsOfTable(rows, 16);
    size_t collectable = 0;
    // The expected size is counted from the table itself, so the test holds when characters are
    // added to the data. The condition binds before the ?:, so a row that is not a CharacterData
    // adds 0.
    for (int i = 0; i < rows.count(); ++i) {
        const auto* row = dynamic_cast<const CharacterData*>(rows[i]);
        collectable += row != nullptr && row->isSelectable() ? 1 : 0;
    }
    // The last check expects exactly one card fewer, which is right only if hero_ was among the
    // selectable characters to begin with.
    ASSERT_TRUE(static_cast<const CharacterData*>(hero_)->isSelectable());
    {
        // First popup without a home model, where nothing filters the list. It closes with its
        // block, before the model is put in place.
        TeamDraftPopup popup(2);
        EXPECT_EQ(popup.cards().size(), collectable);
        EXPECT_NE(popup.findCard(hero_), nullptr);
    }
    // Two different values tell the rule apart from mere presence in the model: 1 removes the
    // character, 2 keeps it. With N selectable characters the second list therefore has N - 1
    // cards.
    HomeModel model;
    model.addConfigValue(hero_->getGlobalId(), 1);
    model.addConfigValue(other_->getGlobalId(), 2);
    setCurrentHomeModel(&model);
    TeamDraftPopup popup(2);
    // The model is needed only while the constructor builds the list. Clearing the global pointer
    // straight away also keeps it from pointing at this local after the test returns.
    setCurrentHomeModel(nullptr);
    EXPECT_EQ(popup.findCard(hero_), nullptr) << "configuration value 1 leaves the character out";
    EXPECT_NE(popup.findCard(other_), nullptr);
    EXPECT_EQ(popup.cards().size(), collectable - 1);
}

TEST_F(TeamDraftPopupTest, EachCardShowsWhatTheRoomSaysOfItsCharacter) {
    // One row per situation. setUp brings the room into it, pickView chooses the view to look at,
    // and the rest is what the card of hero_ must then show.
    struct Case {
        const char* name;
        std::function<void(TeamDraftPopupTest&)> setUp;
        bool pickView;
        // Expected cardState(). The numbers come back in later tests: a ban goes 9, 2, 3 over two
        // presses, a pick on the own turn goes 4, 5, and suggestion mode uses 0 and 12.
        int state;
        bool fields;
        bool touches;
        const char* label;
    };
    const Case cases[] = {
        {"free picking: bannable", [](auto& t) { t.defaultRoom(); t.room().onFreePicking(-1, -1, 30, 0); }, false, 9,
         true, true, ""},
        {"free picking, pick view: available", [](auto& t) { t.defaultRoom(); t.room().onFreePicking(-1, -1, 30, 0); },
         true, 1, true, true, ""},
        {"own tentative ban",
         [](auto& t) {
             t.defaultRoom();
             t.room().onFreePicking(-1, -1, 30, 0);
             // A pick of kind 1 is the tentative ban, shown with a question mark in its label.
             // Kind 0 would be the final one.
             t.room().sendPick(t.hero_, 1);
         },
         false, 2, true, true, "Ban?"},
        {"banned by the rival",
         [](auto& t) {
             t.defaultRoom();
             t.room().onFreePicking(-1, -1, 30, 0);
             // The rival first arrives holding hero_ as a locked pick, then onLockedPicks()
             // announces the pair. The card turns to 3 although the player did nothing.
             t.room().onRoom({member(kOwn, 0, 0), member(kMate, 0, 1), member(kRival, 1, 0, t.hero_, true)}, {});
             t.room().onLockedPicks({{kRival, t.hero_}});
         },
         false, 3, true, true, "Banned"},
        {"a teammate looks at it", [](auto& t) { t.defaultRoom(t.hero_); t.room().onFreePicking(-1, -1, 30, 0); }, true, 6,
         true, true, "Mira looks"},
        {"own choice on the own turn",
         [](auto& t) {
             t.defaultRoom();
             t.room().onTurn(member(kOwn, 0, 0, t.hero_), -1, -1, 20, 0);
         },
         true, 4, true, true, "Your pick"},
        {"own locked pick",
         [](auto& t) {
             t.defaultRoom();
             t.room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
             // The rival's turn begins before the own member is reported locked, so the card is
             // judged while somebody else is choosing. The locked pick hides the fields and
             // refuses touches, unlike state 4 for the unconfirmed choice.
             t.room().onMemberChanged(member(kOwn, 0, 0, t.hero_, true));
         },
         true, 5, false, false, ""},
        {"suggested by the teammate",
         [](auto& t) {
             t.defaultRoom();
             t.room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
             // The order is sender, receiver, character id, with both members packed. Here the
             // teammate suggests hero_ to the player, hence the label with the teammate's name.
             t.room().onSuggestion(TeamRoomState::packId(kMate), TeamRoomState::packId(kOwn), t.hero_->getGlobalId());
         },
         true, 11, false, true, "Mira suggests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room for each case, otherwise the ban or suggestion of one row would still mark
        // the card in the next. The id and the sender belong to the room and have to be set again,
        // before setUp uses them.
        destroyTeamRoom();
        room().setOwnId(kOwn);
        room().setSender(&sender_);
        c.setUp(*this);
        TeamDraftPopup popup(2);
        // A new popup picks its starting view from the room's phase, so the view is toggled just
        // when it differs from the wanted one. An unconditional toggle would turn the view of the
        // turn cases away from the one they ask for.
        if (c.pickView != popup.isPickView()) {
            popup.togglePickView();
        }
        popup.refreshCards();
        const TeamDraftCard* card = popup.findCard(hero_);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cardState(), c.state);
        EXPECT_EQ(card->fieldsShown(), c.fields);
        EXPECT_EQ(card->takesTouches(), c.touches);
        // The label is checked twice, as the card's own text and as the text field on screen, so a
        // card that computes it but does not display it fails. The level field stands for the
        // group that c.fields shows or hides.
        EXPECT_EQ(std::string(card->extraText().c_str()), c.label);
        ASSERT_NE(card->field("label"), nullptr);
        EXPECT_EQ(std::string(card->field("label")->getText().c_str()), c.label);
        EXPECT_EQ(card->field("level")->isVisible(), c.fields);
    }
}

TEST_F(TeamDraftPopupTest, TheFinalLookHintsAtTheItemsThePlayerLacks) {
    // The two totals are judged separately and 2 is enough for either. With (2, 1) the first is
    // met and star items are missing; with (1, 3) the first falls one short and gear is missing;
    // with (0, 1) both are short; (2, 2) is ready.
    struct Case {
        int32_t total4, total5;
        const char* hint;
    };
    for (const Case& c : {Case{0, 1, "Collect gear and star items for this character"},
                          Case{2, 1, "Collect star items for this character"},
                          Case{1, 3, "Collect gear for this character"}, Case{2, 2, "Ready for battle"}}) {
        EXPECT_EQ(std::string(finalHint(c.total4, c.total5).c_str()), c.hint) << c.total4 << " " << c.total5;
    }
    // Without the player's data the totals are 0.
    openRoom({member(kOwn, 0, 0, hero_, true), member(kMate, 0, 1), member(kRival, 1, 0)});
    TeamDraftPopup popup(2);
    // Picking closes after the popup was built, so the hint has to arrive through update() and not
    // from the constructor.
    room().onPickingClosed(10, 0);
    popup.update(0.016f);
    EXPECT_EQ(std::string(popup.field("turn_text")->getText().c_str()), "Collect gear and star items for this character");
}

TEST_F(TeamDraftPopupTest, TheDraftStopsTheHomeMusic) {
    const GameData* theme = DataTables::getTable(12)->findByNameSilent(String("theme"));
    ASSERT_NE(theme, nullptr);
    // Music is started first so that the null checked below is the popup's doing and not simply
    // the state the sound manager began in.
    SoundManager::instance().playMusic(theme);
    defaultRoom();
    TeamDraftPopup popup(2);
    // The sample data has no draft music: silence.
    EXPECT_EQ(SoundManager::instance().currentMusic(), nullptr);
}

TEST_F(TeamDraftPopupTest, TwoPressesBanACardAndAThirdOnlySaysSo) {
    defaultRoom();
    room().onFreePicking(-1, -1, 30, 0);
    TeamDraftPopup popup(2);
    TeamDraftCard* card = popup.findCard(hero_);
    ASSERT_NE(card, nullptr);
    // The card shows each step at once, before any answer from the room: 2 after the first press,
    // 3 after the second. onPickResult() then confirms what is already displayed.
    popup.pressCard(*card);
    EXPECT_EQ(card->cardState(), 2);
    popup.pressCard(*card);
    EXPECT_EQ(card->cardState(), 3);
    room().onPickResult(kOwn, 0, hero_, 0, true); // the server accepts the ban
    popup.pressCard(*card);
    // Kind 1 is the tentative ban, kind 0 the final one. The third press must add no entry; it
    // leaves a single floating text instead.
    const std::vector<std::pair<const GameData*, int>> expected = {{hero_, 1}, {hero_, 0}};
    EXPECT_EQ(sender_.picks, expected);
    ASSERT_EQ(popup.shownTexts().size(), 1u);
    EXPECT_EQ(std::string(popup.shownTexts()[0].c_str()), "Already banned");
    // The other card follows: it stays bannable.
    EXPECT_EQ(popup.findCard(other_)->cardState(), 9);
}

TEST_F(TeamDraftPopupTest, OnTheOwnTurnAFirstPressPreviewsAndASecondConfirms) {
    defaultRoom();
    room().onTurn(member(kOwn, 0, 0), -1, -1, 20, 0);
    // Cleared before the popup is built. The constructor then logs its own "prepared" entries, so
    // the checks below count particular strings and do not compare the whole log.
    HapticLog::instance().clear();
    TeamDraftPopup popup(2);
    popup.update(0.016f);
    // The own turn vibrates the device and fires the heavy impact.
    const std::vector<std::string> haptics = HapticLog::instance().entries();
    EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "vibrate"), 1);
    EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "impact 2"), 1);
    // The member of the turn came without a character, so the preview shows its empty text until a
    // card is pressed.
    EXPECT_EQ(std::string(popup.field("own_pick")->getText().c_str()), "No character yet");
    TeamDraftCard* card = popup.findCard(other_);
    popup.pressCard(*card);
    EXPECT_EQ(card->cardState(), 4);
    // The card changes state inside pressCard(), but the preview text belongs to the popup and is
    // brought up to date by refresh().
    popup.refresh();
    EXPECT_TRUE(popup.field("own_pick")->getText() == other_->getNameString()) << "the preview follows the pick";
    ASSERT_EQ(sender_.selections.size(), 1u);
    EXPECT_TRUE(sender_.selections[0].second); // tentative
    popup.pressCard(*card);
    EXPECT_EQ(card->cardState(), 5);
    EXPECT_FALSE(card->takesTouches());
    ASSERT_EQ(sender_.selections.size(), 2u);
    EXPECT_FALSE(sender_.selections[1].second); // final
    EXPECT_EQ(popup.heavyHaptics(), 1);         // the own turn began
    // The new phase's label faded in.
    EXPECT_LT(popup.field("phase_label")->getAlpha(), 0.1f);
    // 40 frames of 0.016 s make 0.64 s, enough for the label and the turn text to reach full
    // alpha. The action set must then be empty, which shows that no fade keeps running.
    for (int i = 0; i < 40; ++i) {
        popup.update(0.016f);
    }
    EXPECT_FLOAT_EQ(popup.field("phase_label")->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(popup.field("turn_text")->getAlpha(), 1.0f);
    EXPECT_TRUE(popup.actionSet().isEmpty());
    ASSERT_FALSE(popup.shownTexts().empty());
    EXPECT_EQ(std::string(popup.shownTexts()[0].c_str()), "Your turn!");
}

TEST_F(TeamDraftPopupTest, InSuggestionModeOnlyACharacterTheTeammateCanTakeIsSuggested) {
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0), member(kMate, 0, 1), member(kRival, 1, 0)};
    // The teammate's character list holds other_ alone. This decides the states in suggestion
    // mode: other_ can be suggested (12), hero_ cannot (0).
    members[1].characters = {{other_->getGlobalId()}};
    openRoom(members);
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    TeamDraftPopup popup(2);
    // Setting a target is what switches the cards to suggestion mode; 0 means no target. The popup
    // notices the change in its next update(), where it fills the hint and reorders its children.
    room().setSuggestionTarget(TeamRoomState::packId(kMate));
    popup.update(0.016f);
    EXPECT_TRUE(popup.field("hint_text") != nullptr && !popup.field("hint_text")->getText().isEmpty());
    {
        // The hint and the selected teammate's card come to the front of the popup.
        MovieClip* clip = popup.getClip();
        const int last = clip->getNumChildren() - 1;
        EXPECT_EQ(clip->getChildAt(last), popup.memberCard(0, 1));
        EXPECT_EQ(clip->getChildAt(last - 1), clip->findDescendantByName(String("selection_hint")));
    }
    popup.refreshCards();
    EXPECT_EQ(popup.findCard(hero_)->cardState(), 0);
    EXPECT_EQ(popup.findCard(other_)->cardState(), 12);
    // The press on hero_ comes first and must neither send anything nor end the mode, because the
    // following press on other_ still needs the target.
    popup.pressCard(*popup.findCard(hero_));
    EXPECT_TRUE(sender_.suggestions.empty());
    popup.pressCard(*popup.findCard(other_));
    ASSERT_EQ(sender_.suggestions.size(), 1u);
    EXPECT_EQ(sender_.suggestions[0].second, other_->getGlobalId());
    // Sending a suggestion clears the target, so one selection of a teammate serves for one
    // suggestion.
    EXPECT_EQ(room().getSuggestionTarget(), 0);
    EXPECT_EQ(std::string(popup.shownTexts().back().c_str()), "Suggestion sent");
}

TEST_F(TeamDraftPopupTest, WithATeammateSelectedACardShowsTheTeammatesOwnStatsOfItsCharacter) {
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0), member(kMate, 0, 1, hero_), member(kRival, 1, 0)};
    // The teammate plays hero_ but also owns other_, with stats of his own for it.
    members[1].level = 3;
    // After the id an entry holds the level, the number behind "G", the number behind "S" and the
    // value. {other_, 7, 3, 0, 40} reads as level 7, "G3", value 40, and {hero_, 2, 0, 1, 0} as
    // level 2, "S1", value 0; a part that is 0 is left out of the text.
    members[1].characters = {{other_->getGlobalId(), 7, 3, 0, 40}, {hero_->getGlobalId(), 2, 0, 1, 0}};
    openRoom(members);
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    TeamDraftPopup popup(2);
    struct Case {
        const GameData* const* character;
        int32_t level, value;
        const char* stats;
    };
    room().setSuggestionTarget(TeamRoomState::packId(kMate));
    popup.refreshCards();
    const Case withMate[] = {{&other_, 7, 40, "G3"}, {&hero_, 2, 0, "S1"}};
    for (const Case& c : withMate) {
        const TeamDraftCard* card = popup.findCard(*c.character);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->shownLevel(), c.level) << (*c.character)->getNameString().c_str();
        EXPECT_EQ(card->shownValue(), c.value);
        EXPECT_EQ(std::string(card->statsText().c_str()), c.stats);
        ASSERT_NE(card->field("value"), nullptr);
        // A value of 0 hides the field instead of showing a zero, so the card of other_ shows it
        // and the card of hero_ does not.
        EXPECT_EQ(card->field("value")->isVisible(), c.value > 0);
    }
    // Deselected: the player's own data again (no home logic here: nothing held).
    room().setSuggestionTarget(0);
    popup.refreshCards();
    EXPECT_EQ(popup.findCard(other_)->shownLevel(), 0);
    EXPECT_EQ(popup.findCard(other_)->shownValue(), 0);
    EXPECT_FALSE(popup.findCard(other_)->field("value")->isVisible());
}

TEST_F(TeamDraftPopupTest, MemberCardsOfferSelectionAndSwapsAsTheRoomAllows) {
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0, hero_), member(kMate, 0, 1, other_),
                                           member(LongId(7, 4), 0, 2), member(kRival, 1, 0)};
    // The teammate can play hero_ and holds other_, while the player holds hero_. The two can
    // therefore trade once picking has closed.
    members[1].characters = {{hero_->getGlobalId()}};
    openRoom(members);
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    TeamDraftPopup popup(2);
    popup.update(0.016f);
    // The cards are looked up once and used through all the later updates. The popup must keep
    // these objects and refresh them in place; rebuilding them would leave the pointers dangling.
    TeamMemberCard* own = popup.memberCard(0, 0);
    TeamMemberCard* mate = popup.memberCard(0, 1);
    TeamMemberCard* third = popup.memberCard(0, 2);
    ASSERT_TRUE(own != nullptr && mate != nullptr && third != nullptr);
    EXPECT_EQ(std::string(mate->nameText().c_str()), "Mira");
    // An empty seat of the other side shows its placeholder member: the seat's name, no buttons.
    TeamMemberCard* empty = popup.memberCard(1, 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(std::string(empty->nameText().c_str()), "Player 3");
    // A placeholder's id is built from its place: high part 1000 plus the side, low part the seat.
    // Side 1, seat 2 gives (1001, 2), and the shown name counts seats from one, hence "Player 3".
    EXPECT_EQ(empty->memberId(), TeamRoomState::packId(LongId(1001, 2)));
    EXPECT_FALSE(empty->selectButton()->isVisible() || empty->swapButton()->isVisible());
    struct Shown {
        bool select, deselect;
    };
    auto shown = [](const TeamMemberCard* card) {
        return Shown{card->selectButton()->isVisible(), card->deselectButton()->isVisible()};
    };
    // Nobody selected: teammates offer select, the own card nothing.
    EXPECT_FALSE(shown(own).select || shown(own).deselect);
    EXPECT_TRUE(shown(mate).select && !shown(mate).deselect);
    EXPECT_TRUE(shown(third).select);
    // The teammate selected: only its card shows deselect; the cards follow (suggestion mode).
    mate->onButtonPressed(*mate->selectButton());
    EXPECT_EQ(room().getSuggestionTarget(), TeamRoomState::packId(kMate));
    popup.update(0.016f);
    EXPECT_TRUE(!shown(mate).select && shown(mate).deselect);
    EXPECT_TRUE(!shown(third).select && !shown(third).deselect);
    mate->onButtonPressed(*mate->deselectButton());
    EXPECT_EQ(room().getSuggestionTarget(), 0);
    // A locked-in teammate offers neither.
    TeamRoomMember lockedMate = member(kMate, 0, 1, other_, true);
    // member() builds a new record with an empty character list, and onMemberChanged() hands the
    // whole record over. The list is filled again so that the swap further down still has a
    // character to trade.
    lockedMate.characters = {{hero_->getGlobalId()}};
    room().onMemberChanged(lockedMate);
    popup.update(0.016f);
    EXPECT_FALSE(shown(mate).select || shown(mate).deselect);

    // Picking closed: the swap button; a pending request is withdrawn by a press, without a popup.
    room().onPickingClosed(10, 0);
    popup.update(0.016f);
    ASSERT_TRUE(mate->swapButton()->isVisible());
    EXPECT_FALSE(own->swapButton()->isVisible());
    EXPECT_EQ(mate->swapState(), 0);
    mate->onButtonPressed(*mate->swapButton());
    // The press asks for the question popup and sends nothing itself, so the swap state stays 0.
    // The request is then made directly on the room, as the confirmed question would do.
    EXPECT_EQ(mate->requestedPopup(), TeamMemberCard::SwapPopup::kRequest);
    room().requestSwap(TeamRoomState::packId(kMate));
    popup.update(0.016f);
    // Swap states as used here: 0 for nothing pending, 2 for a request the player sent, 1 for one
    // the teammate sent. The state decides what the same button does: ask, withdraw or answer.
    EXPECT_EQ(mate->swapState(), 2);
    mate->onButtonPressed(*mate->swapButton());
    EXPECT_EQ(mate->requestedPopup(), TeamMemberCard::SwapPopup::kNone);
    EXPECT_EQ(sender_.withdrawals, std::vector<int64_t>{TeamRoomState::packId(kMate)});
    // Read without an update() in between, so withdrawing has to bring the card's state back to 0
    // within the press itself.
    EXPECT_EQ(mate->swapState(), 0);
    room().onIncomingRequest(TeamRoomState::packId(kMate));
    popup.update(0.016f);
    EXPECT_EQ(mate->swapState(), 1);
    mate->onButtonPressed(*mate->swapButton());
    EXPECT_EQ(mate->requestedPopup(), TeamMemberCard::SwapPopup::kAnswer);
}

// The item and gear buttons: another member's item shows its information bubble for the member's seat and
// gear does nothing; the player's own card asks for the loadout popup with what it shows (variant by the
// loadout flag). A pending swap shows the trade: the player's character, then the member's.
TEST_F(TeamDraftPopupTest, MemberCardItemButtonsAndTheTradePreview) {
    PopupManager::createInstance();
    const GameData* item = DataTables::getRow(23, 0);
    ASSERT_NE(item, nullptr);
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0, hero_), member(kMate, 0, 1, other_),
                                           member(kRival, 1, 0)};
    // The two item slots map to the button index: variantA belongs to button 0, variantB to button
    // 1. The player carries the item in the first slot and the teammate in the second, so both
    // slots are covered.
    members[0].variantA = item;
    members[1].variantB = item;
    members[1].characters = {{hero_->getGlobalId()}};
    openRoom(members);
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    TeamDraftPopup popup(2);
    popup.update(0.016f);
    TeamMemberCard* own = popup.memberCard(0, 0);
    TeamMemberCard* mate = popup.memberCard(0, 1);
    ASSERT_TRUE(own != nullptr && mate != nullptr);
    ASSERT_TRUE(mate->itemButton(1) != nullptr && mate->gearButton(0) != nullptr && own->itemButton(0) != nullptr);

    mate->onButtonPressed(*mate->gearButton(0));
    EXPECT_EQ(PopupManager::findInstance()->getTransientPopup(), nullptr) << "gear: nothing";
    mate->onButtonPressed(*mate->itemButton(1));
    const TransientPopup* bubble = PopupManager::findInstance()->getTransientPopup();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getId(), TeamMemberCard::kItemBubbleBase + 1);
    // Variant 0 means that no loadout was asked for. The teammate's item led to a bubble, and the
    // request must stay untouched.
    EXPECT_EQ(mate->loadoutRequest().variant, 0);

    own->onButtonPressed(*own->gearButton(1));
    // 20 is the variant while the loadout flag is off; after setLoadoutFlag(true) below the same
    // card asks for 21.
    EXPECT_EQ(own->loadoutRequest().variant, 20);
    EXPECT_EQ(own->loadoutRequest().character, hero_);
    EXPECT_EQ(own->loadoutRequest().items[0], item);
    // The loadout popup opens on top: the character, no item for a gear press, the two gears.
    PopupManager* popups = PopupManager::findInstance();
    auto* loadout = dynamic_cast<LoadoutPopup*>(popups->getTopPopup());
    ASSERT_NE(loadout, nullptr);
    EXPECT_EQ(loadout->getKind(), team_draft::kLoadoutPopupKind);
    EXPECT_EQ(loadout->variant(), 20);
    EXPECT_EQ(loadout->character(), hero_);
    EXPECT_EQ(loadout->item(), nullptr);
    EXPECT_EQ(std::string(loadout->fieldText("loadout_character").c_str()), std::string(hero_->getName().c_str()));
    // While it is on top the draft keeps its countdown with the room's clock.
    EXPECT_EQ(loadout->countdownSeconds(), -1);
    popup.update(0.016f);
    EXPECT_EQ(loadout->countdownSeconds(), room().remainingSeconds());
    EXPECT_GE(loadout->countdownSeconds(), 0);
    EXPECT_EQ(std::string(loadout->fieldText("countdown_text").c_str()),
              std::to_string(room().remainingSeconds()));
    ASSERT_NE(loadout->countdownClip(), nullptr);
    // Frames count from 0, so the highest is kCountdownFrames - 1. More seconds left than the clip
    // has frames hold it on that last frame; below that the frame number equals the seconds.
    EXPECT_EQ(loadout->countdownClip()->getCurrentFrame(),
              std::min(room().remainingSeconds(), LoadoutPopup::kCountdownFrames - 1));
    loadout->close();
    // The manager needs time to finish the closing. Without this step the next getTopPopup() could
    // still return the popup that is on its way out.
    popups->update(0.5f);
    own->setLoadoutFlag(true);
    own->onButtonPressed(*own->itemButton(0));
    EXPECT_EQ(own->loadoutRequest().variant, 21);
    loadout = dynamic_cast<LoadoutPopup*>(popups->getTopPopup());
    ASSERT_NE(loadout, nullptr);
    EXPECT_EQ(loadout->variant(), 21);
    EXPECT_EQ(loadout->item(), item);
    loadout->close();
    popups->update(0.5f);

    room().onPickingClosed(10, 0);
    popup.update(0.016f);
    ASSERT_TRUE(mate->swapButton()->isVisible());
    EXPECT_FALSE(mate->tradePreviewShown());
    room().requestSwap(TeamRoomState::packId(kMate));
    popup.update(0.016f);
    ASSERT_EQ(mate->swapState(), 2);
    EXPECT_TRUE(mate->tradePreviewShown());
    EXPECT_EQ(std::string(mate->tradePreviewText(0).c_str()), std::string(hero_->getNameString().c_str()));
    EXPECT_EQ(std::string(mate->tradePreviewText(1).c_str()), std::string(other_->getNameString().c_str()));
    PopupManager::destroyInstance();
}

TEST_F(TeamDraftPopupTest, ASeatItsMemberLeftShowsThePlaceholderWithoutButtons) {
    const LongId third(7, 4);
    openRoom({member(kOwn, 0, 0), member(kMate, 0, 1), member(third, 0, 2), member(kRival, 1, 0)});
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    TeamDraftPopup popup(2);
    popup.update(0.016f);
    TeamMemberCard* seat = popup.memberCard(0, 2);
    ASSERT_TRUE(seat != nullptr && seat->selectButton() != nullptr);
    ASSERT_TRUE(seat->selectButton()->isVisible());
    // The room comes again without that member.
    openRoom({member(kOwn, 0, 0), member(kMate, 0, 1), member(kRival, 1, 0)});
    room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
    popup.update(0.016f);
    EXPECT_EQ(std::string(seat->nameText().c_str()), "Player 3");
    EXPECT_EQ(seat->memberId(), TeamRoomState::packId(LongId(1000, 2)));
    EXPECT_FALSE(seat->selectButton()->isVisible());
    EXPECT_FALSE(seat->selectButton()->isEnabled());
    // Calling onButtonPressed() directly goes past the hidden and disabled button. The card
    // therefore has to refuse a placeholder itself, and the target stays 0.
    seat->onButtonPressed(*seat->selectButton());
    EXPECT_EQ(room().getSuggestionTarget(), 0) << "a placeholder is never selected";
}

TEST_F(TeamDraftPopupTest, TheSwapQuestionsSendTheRequestAndTheAnswer) {
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0, hero_, true), member(kMate, 0, 1, other_, true),
                                           member(kRival, 1, 0)};
    members[1].characters = {{hero_->getGlobalId()}};
    openRoom(members);
    room().onPickingClosed(10, 0);
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    {
        // The draft lives in a block of its own, so it and its cards are gone before the popup
        // manager is destroyed at the end.
        TeamDraftPopup popup(2);
        popup.update(0.016f);
        TeamMemberCard* mate = popup.memberCard(0, 1);
        ASSERT_TRUE(mate->swapButton()->isVisible());
        mate->onButtonPressed(*mate->swapButton());
        auto* ask = dynamic_cast<QuestionPopup*>(popups->getTopPopup());
        ASSERT_NE(ask, nullptr);
        ASSERT_NE(ask->okButton(), nullptr);
        EXPECT_TRUE(room().getOutgoingRequests().empty()); // nothing before the answer
        // The press on the button is imitated by finding the action registered for it and invoking
        // it. Comparing the button pointer keeps the test independent of the order in which the
        // question stores its actions.
        for (auto& action : ask->buttonActions()) {
            if (action->button == ask->okButton()) {
                action->invoke();
            }
        }
        EXPECT_EQ(room().getOutgoingRequests(), std::vector<int64_t>{TeamRoomState::packId(kMate)});
        popups->update(0.5f);
        // The mate asks the player: the answer popup's second button declines, its first accepts.
        room().withdrawSwapRequest(TeamRoomState::packId(kMate));
        room().onIncomingRequest(TeamRoomState::packId(kMate));
        popup.update(0.016f);
        mate->onButtonPressed(*mate->swapButton());
        auto* declined = dynamic_cast<QuestionPopup*>(popups->getTopPopup());
        ASSERT_NE(declined, nullptr);
        ASSERT_NE(declined->cancelButton(), nullptr);
        for (auto& action : declined->buttonActions()) {
            if (action->button == declined->cancelButton()) {
                action->invoke();
            }
        }
        EXPECT_TRUE(room().getIncomingRequests().empty()) << "the decline answers the request";
        popups->update(0.5f);
        room().onIncomingRequest(TeamRoomState::packId(kMate));
        popup.update(0.016f);
        mate->onButtonPressed(*mate->swapButton());
        auto* answer = dynamic_cast<QuestionPopup*>(popups->getTopPopup());
        ASSERT_NE(answer, nullptr);
        // A count of one shows that both earlier questions have really left the manager, and that
        // the question fetched here is new.
        EXPECT_EQ(popups->getPopupCount(), 1);
        for (auto& action : answer->buttonActions()) {
            if (action->button == answer->okButton()) {
                action->invoke();
            }
        }
        // Accepting removes the request just as declining did. The recording sender ignores
        // answers, so the room's list is where the effect can be seen.
        EXPECT_TRUE(room().getIncomingRequests().empty());
    }
    PopupManager::destroyInstance();
}

TEST_F(TeamDraftPopupTest, TheSortModeCyclesAndOutlivesThePopup) {
    defaultRoom();
    struct Case {
        int from;
        int to;
        const char* label;
    };
    // The results follow (mode + 1) % 2 with C++ rounding toward zero: 0 gives 1, 1 gives 2 % 2 =
    // 0, -1 gives 0, and -2 gives -1 % 2 = -1. The last is no known mode and has an empty label.
    for (const Case& c : {Case{0, 1, "Rarity down"}, Case{1, 0, "Rarity"}, Case{-1, 0, "Rarity"}, Case{-2, -1, ""}}) {
        TeamDraftPopup::setSavedSortMode(c.from);
        TeamDraftPopup popup(2);
        popup.cycleSortMode();
        EXPECT_EQ(popup.sortMode(), c.to) << c.from;
        EXPECT_EQ(std::string(popup.field("sort_label")->getText().c_str()), c.label) << c.from;
    }
    TeamDraftPopup::setSavedSortMode(0);
    { TeamDraftPopup(2).cycleSortMode(); }
    TeamDraftPopup reopened(2);
    EXPECT_EQ(reopened.sortMode(), 1);
    // Descending rarity: the cards stand in the opposite order of mode 0 unless their rarities tie.
    TeamDraftPopup::setSavedSortMode(0);
    TeamDraftPopup ascending(2);
    // cards() is in display order, so x must grow from each card to the next whatever the sort
    // mode is.
    for (size_t i = 1; i < reopened.cards().size(); ++i) {
        EXPECT_LT(reopened.cards()[i - 1]->getX(), reopened.cards()[i]->getX());
    }
    EXPECT_EQ(ascending.cards().size(), reopened.cards().size());
}

// The sort mode is a keychain setting of the environment: cycling writes it, a new popup reads it back,
// and stored text that is not a small decimal number reads as mode 0.
TEST_F(TeamDraftPopupTest, TheSortModeIsAStoredSetting) {
    defaultRoom();
    // The test derives the entry's name the way the popup does, from the environment and the
    // prefix, so it can read and write the same entry behind the popup's back.
    const String entry = environmentSettingName(team_draft::kSortModeSettingPrefix);
    { TeamDraftPopup(2).cycleSortMode(); }
    EXPECT_EQ(std::string(readKeychainEntry(entry).c_str()), "1");
    struct Case {
        const char* stored;
        int mode;
    };
    // A sign is accepted only with a digit after it, and a trailing blank spoils the whole text.
    // "1234567890" would still fit in an int32_t, so it is a limit on size that makes it 0, not an
    // overflow.
    for (const Case& c : {Case{"1", 1}, Case{"-1", -1}, Case{"0", 0}, Case{"x", 0}, Case{"-", 0}, Case{"", 0},
                          Case{"1234567890", 0}, Case{"1 ", 0}}) {
        writeKeychainEntry(entry, String(c.stored));
        EXPECT_EQ(TeamDraftPopup(2).sortMode(), c.mode) << c.stored;
    }
    // With the entry gone the mode falls back to 0. Deleting it also leaves nothing behind for
    // other tests.
    deleteKeychainEntry(entry);
    EXPECT_EQ(TeamDraftPopup(2).sortMode(), 0);
}

TEST_F(TeamDraftPopupTest, ThePickViewOfTheBanStageShowsTheBannerOverADimmedTop) {
    defaultRoom();
    struct Case {
        bool turns;    // the pick turns have begun
        bool pickView; // the pick view toggled on
        bool banner;
        // Expected colour multiplier of the top bar: 255 leaves colours as they are, 128 brings
        // them to about half (a white channel becomes 128).
        uint8_t top;
    };
    // The banner belongs to one combination, looking at the pick view while the bans are still
    // going on. Once the turns have begun the same toggle shows no banner and the bar keeps its
    // full colour.
    const Case cases[] = {{false, false, false, 255}, {false, true, true, 128}, {true, true, false, 255}};
    for (const Case& c : cases) {
        destroyTeamRoom();
        getTeamRoom().setOwnId(kOwn);
        getTeamRoom().setSender(&sender_);
        defaultRoom();
        room().onFreePicking(-1, -1, 30, 0);
        if (c.turns) {
            room().onTurn(member(kRival, 1, 0), -1, -1, 20, 0);
        }
        TeamDraftPopup popup(2);
        if (c.pickView) {
            popup.togglePickView();
        }
        popup.update(0.016f);
        DisplayObject* banner = popup.getClip()->findDescendantByName(String("banner_part"));
        DisplayObject* top = popup.getClip()->findDescendantByName(String("top_bar"));
        ASSERT_TRUE(banner != nullptr && top != nullptr);
        EXPECT_EQ(banner->isVisible(), c.banner) << c.turns << c.pickView;
        // Red and blue are both checked, so that the bar is seen to be darkened evenly rather than
        // tinted.
        EXPECT_EQ(top->getColorTransform().multiplyRed, c.top) << c.turns << c.pickView;
        EXPECT_EQ(top->getColorTransform().multiplyBlue, c.top);
    }
}

TEST_F(TeamDraftPopupTest, TheCountdownRunsInTheOwnAreaOnTheOwnTurnAndInTheWaitingAreaOtherwise) {
    defaultRoom();
    room().onFreePicking(-1, -1, 30, 0);
    TeamDraftPopup popup(2);
    struct Shown {
        bool own, wait;
        std::string ownText, waitText;
        bool operator==(const Shown&) const = default;
    };
    // update(0.0f) makes the popup take over the room's state without moving any fade forward.
    // That lets the alpha checks below see a fade at its very start.
    auto shown = [&] {
        popup.update(0.0f);
        TextField* own = popup.field("countdown");
        TextField* wait = popup.field("countdown_wait");
        return Shown{own->isVisible(), wait->isVisible(), own->getText().c_str(), wait->getText().c_str()};
    };
    room().update(0);
    EXPECT_EQ(shown(), (Shown{true, false, "30", ""})) << "the ban stage: everybody chooses";
    // The last two arguments are the turn's length in seconds and its start on the room's clock in
    // milliseconds. 20 s from 1'000, read at 1'000, shows "20"; the 30 s of the ban stage started
    // at 0 in the same way.
    room().onTurn(member(kOwn, 0, 0), -1, -1, 20, 1'000);
    room().update(1'000);
    EXPECT_EQ(shown(), (Shown{true, false, "20", ""})) << "the own turn";
    EXPECT_LT(popup.field("countdown")->getAlpha(), 0.5f) << "a new turn's countdown fades in";
    popup.update(0.3f);
    EXPECT_FLOAT_EQ(popup.field("countdown")->getAlpha(), 1.0f);
    room().onTurn(member(kRival, 1, 0), -1, -1, 15, 2'000);
    room().update(2'000);
    EXPECT_EQ(shown().wait, true);
    // The own area is hidden but keeps its last text "20", since the countdown is written to the
    // visible area only. When the turn member locks in, both are hidden and both texts are
    // emptied.
    EXPECT_EQ(shown(), (Shown{false, true, "20", "15"})) << "another member's turn";
    room().onMemberChanged(member(kRival, 1, 0, other_, true));
    EXPECT_EQ(shown(), (Shown{false, false, "", ""})) << "the turn member locked in";
}

TEST_F(TeamDraftPopupTest, OnlyRoomModes16And17DecorateThePhaseLabel) {
    defaultRoom();
    room().onFreePicking(-1, -1, 30, 0);
    for (const auto& [mode, decorated] : {std::pair{2, false}, std::pair{16, true}, std::pair{17, true},
                                          std::pair{18, false}}) {
        // The mode goes in through the constructor while the room stays the same, so the mode
        // alone decides the decoration. 18 lies just past the decorated range and closes it from
        // above.
        TeamDraftPopup popup(mode);
        popup.refresh();
        DisplayObject* deco = popup.getClip()->findDescendantByName(String("phase_deco"));
        ASSERT_NE(deco, nullptr);
        EXPECT_EQ(deco->isVisible(), decorated) << mode;
    }
}

TEST_F(TeamDraftPopupTest, EachStepOfTheDraftPlaysItsSound) {
    defaultRoom();
    room().onFreePicking(-1, -1, 10, 0);
    TeamDraftPopup popup(2);
    EXPECT_FALSE(popup.findButton(String("sort_btn"))->isVisible()) << "no sorting before the first pick turn";
    SoundManager& sounds = SoundManager::instance();
    // Runs a step; the table-4 rows of the sounds it started, in order.
    auto soundsOf = [&](const std::function<void()>& step) {
        sounds.stopAll();
        const int64_t before = sounds.playCount();
        step();
        std::vector<std::string> names;
        for (const auto& playing : sounds.playing()) {
            names.push_back(playing.row != nullptr ? playing.row->getName().c_str() : "?");
        }
        EXPECT_EQ(sounds.playCount() - before, static_cast<int64_t>(names.size()));
        return names;
    };
    using Names = std::vector<std::string>;
    // The ban sound and the flash come from refresh() seeing a new ban, not from the press alone.
    // That is why a second refresh() with the same ban stays silent.
    EXPECT_EQ(soundsOf([&] { popup.pressCard(*popup.findCard(hero_)); popup.refresh(); }), Names{"draft_ban"});
    EXPECT_EQ(popup.banFlashes(), 1);
    EXPECT_EQ(soundsOf([&] { popup.refresh(); }), Names{}) << "an unchanged ban is silent";
    // A second passes on the clock: the waiting tick (the ban stage has no own turn).
    EXPECT_EQ(soundsOf([&] { room().update(0); popup.update(0.0f); room().update(1'000); popup.update(0.0f); }),
              Names{"draft_wait_tick"});
    // The stage's final bans: the own ban stays the same row, so its image does not change.
    EXPECT_EQ(soundsOf([&] { room().onLockedPicks({{kOwn, hero_}}); popup.refresh(); }), Names{});
    EXPECT_EQ(soundsOf([&] {
                  room().onTurn(member(kOwn, 0, 0), -1, -1, 20, 2'000);
                  room().update(2'000);
                  popup.update(0.0f); // the new message refreshes the popup
              }),
              Names{"draft_your_turn"});
    EXPECT_TRUE(popup.findButton(String("sort_btn"))->isVisible());
    // 1.1 s into the own turn the seconds have changed once, and the tick is the own-turn one
    // instead of the waiting one.
    EXPECT_EQ(soundsOf([&] { room().update(3'100); popup.update(0.0f); }), Names{"draft_tick"});
    EXPECT_EQ(soundsOf([&] { room().onTurn(member(kRival, 1, 0), -1, -1, 20, 4'000); popup.refresh(); }),
              Names{"draft_waiting"});
    EXPECT_EQ(soundsOf([&] { room().onPickingClosed(10, 5'000); popup.refresh(); }), Names{"draft_final"});
}

TEST_F(TeamDraftPopupTest, ACountdownTicksLightHapticsWhileThePlayerCanChoose) {
    defaultRoom();
    room().onFreePicking(-1, -1, 10, 0);
    // Emptied before the constructor so that its two "prepared" entries can be compared exactly,
    // then emptied again so that the loop's log holds nothing but ticks.
    HapticLog::instance().clear();
    TeamDraftPopup popup(2);
    // Both generators are readied when the popup opens.
    EXPECT_EQ(HapticLog::instance().entries(), (std::vector<std::string>{"impact 2 prepared", "impact 0 prepared"}));
    HapticLog::instance().clear();
    // 41 steps of 250 ms show the popup most seconds about four times. Eight ticks in total
    // therefore mean one per counted second and not one per frame.
    for (int64_t ms = 0; ms <= 10'000; ms += 250) {
        room().update(ms);
        popup.update(0.25f);
    }
    // 9 and 7 pass silently; 8, 6, 5, 4, 3, 2, 1, 0 tick, each a light impact of the device.
    EXPECT_EQ(popup.lightHaptics(), 8);
    EXPECT_EQ(HapticLog::instance().entries(), std::vector<std::string>(8, "impact 0"));
    EXPECT_EQ(std::string(popup.field("countdown")->getText().c_str()), "0");
}

// The view the installed maker builds for a row, sized as asked.
struct FakeRoomMapView final : Sprite {
    static inline int made = 0;
    static inline int alive = 0;
    static inline const GameData* row = nullptr;
    static inline float width = 0.0f;
    FakeRoomMapView() { ++alive; }
    ~FakeRoomMapView() override { --alive; }
};

std::unique_ptr<DisplayObject> makeFakeRoomMapView(const GameData* mapRow, float width, float height) {
    // A request without height gets no view, so the popup would end up with a null mapView() and
    // fail the test. This makes the height part of what is checked.
    if (height <= 0.0f) {
        return nullptr;
    }
    ++FakeRoomMapView::made;
    FakeRoomMapView::row = mapRow;
    FakeRoomMapView::width = width;
    return std::make_unique<FakeRoomMapView>();
}

// The room-found popup's map view is replaced by the row's: the maker's view in the place of the map
// part (the part's text emptied), a later row's view replacing it; without a maker the map's name stands
// there.
TEST_F(TeamDraftPopupTest, TheRoomFoundPopupShowsTheRowsMapViewInPlaceOfItsOwn) {
    const GameData* first = DataTables::getRow(47, 0);
    // Data with a single map row is enough: second then equals first, and the made and alive
    // counts still show that the view was replaced.
    const GameData* second = DataTables::getRow(47, 1) != nullptr ? DataTables::getRow(47, 1) : first;
    ASSERT_NE(first, nullptr);
    FakeRoomMapView::made = FakeRoomMapView::alive = 0;
    setRoomMapViewMaker(&makeFakeRoomMapView);
    {
        RoomFoundPopup found(2);
        TextField* place = found.field("found_map");
        ASSERT_NE(place, nullptr);
        found.showRoomMap(first, false);
        ASSERT_NE(found.mapView(), nullptr);
        EXPECT_EQ(FakeRoomMapView::row, first);
        EXPECT_EQ(FakeRoomMapView::width, place->getBoxWidth());
        EXPECT_EQ(found.mapView()->getParent(), found.getClip());
        float left = 0.0f;
        // This overload writes the left offset of the text box into its argument. The part's x is
        // its origin, not its visible edge, so the view has to stand at x plus that offset to
        // cover the text.
        place->getBoxWidth(left);
        EXPECT_EQ(found.mapView()->getX(), place->getX() + left);
        EXPECT_TRUE(place->getText().isEmpty());
        const int madeBefore = FakeRoomMapView::made;
        found.showRoomMap(second, true);
        EXPECT_EQ(FakeRoomMapView::made, madeBefore + 1);
        EXPECT_EQ(FakeRoomMapView::alive, 1) << "the first view is gone";
        EXPECT_EQ(FakeRoomMapView::row, second);
        EXPECT_TRUE(found.isFound());
    }
    // The popup owned the last view and destroyed it along with itself.
    EXPECT_EQ(FakeRoomMapView::alive, 0);
    // The maker is a global setting. It is taken back here so that later popups, starting with the
    // one below, show the map's name again.
    setRoomMapViewMaker(nullptr);
    RoomFoundPopup plain(2);
    plain.showRoomMap(first, false);
    EXPECT_EQ(plain.mapView(), nullptr);
    EXPECT_FALSE(plain.field("found_map")->getText().isEmpty());
}

TEST_F(TeamDraftPopupTest, TheRoomFoundPopupRevealsAndThenTheDraftOpens) {
    RoomFoundPopup found(2);
    EXPECT_FALSE(found.isReadyForDraft());
    SoundManager::instance().stopAll();
    // The second argument says whether the room has been found. With false, even 5 s of updates
    // start no reveal and play no sound.
    found.showRoomMap(DataTables::getRow(47, 0), false);
    found.update(5.0f);
    EXPECT_FALSE(found.isReadyForDraft()); // not found yet
    EXPECT_TRUE(SoundManager::instance().playing().empty());
    found.showRoomMap(DataTables::getRow(47, 0), true);
    // Found: its sound plays as the reveal starts.
    ASSERT_EQ(SoundManager::instance().playing().size(), 1u);
    ASSERT_NE(SoundManager::instance().playing()[0].row, nullptr);
    EXPECT_EQ(SoundManager::instance().playing()[0].row->getName(), String(RoomFoundPopup::kFoundSound));
    EXPECT_GT(found.revealSeconds(), RoomFoundPopup::kRevealExtraSeconds);
    EXPECT_FALSE(found.isReadyForDraft());
    // The extra hundredth of a second takes the timer clearly past the end, so the check does not
    // hang on float rounding.
    found.update(found.revealSeconds() + 0.01f);
    EXPECT_TRUE(found.isReadyForDraft());

    // The home's step: a room brings the room-found popup, its reveal the draft, the room's end closes it.
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    // Called without a room first: the step must leave the popup manager empty.
    updateTeamRoomPopups();
    EXPECT_EQ(popups->findPopupByType(team_draft::kRoomFoundPopupKind), nullptr);
    defaultRoom();
    room().onFreePicking(-1, -1, 30, 0);
    updateTeamRoomPopups();
    ASSERT_NE(popups->findPopupByType(team_draft::kRoomFoundPopupKind), nullptr);
    EXPECT_EQ(findTeamDraftPopup(), nullptr);
    // The limit of 120 frames at 1/30 s gives the reveal 4 s; if the draft has not appeared by
    // then the check after the loop fails instead of the test hanging. The manager runs before the
    // step because the step looks at how far the reveal has come.
    for (int i = 0; i < 120 && findTeamDraftPopup() == nullptr; ++i) {
        popups->update(1.0f / 30.0f);
        updateTeamRoomPopups();
    }
    ASSERT_NE(findTeamDraftPopup(), nullptr);
    EXPECT_EQ(findTeamDraftPopup()->roomMode(), 2);
    // The room-found popup closes over time, so it is looked for again only after half a second.
    // The same holds for the draft after the room has closed.
    popups->update(0.5f);
    EXPECT_EQ(popups->findPopupByType(team_draft::kRoomFoundPopupKind), nullptr);
    room().onRoomClosed();
    updateTeamRoomPopups();
    popups->update(0.5f);
    EXPECT_EQ(findTeamDraftPopup(), nullptr);
    PopupManager::destroyInstance();
}

TEST_F(TeamDraftPopupTest, TheDraftDrawsItsCardsInTheirStateColours) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    defaultRoom(hero_);
    room().onFreePicking(-1, -1, 30, 0);
    {
        Stage stage;
        // At half scale the 512 by 288 target shows a design area of 1024 by 576, so every design
        // coordinate is halved to find its pixel.
        stage.setScale(0.5f);
        stage.setViewport(512, 288);
        setMainStage(&stage);
        TeamDraftPopup popup(2);
        popup.setAnimatesOpen(false);
        stage.root().addChild(&popup);
        popup.update(0.016f);
        // The intro ends at once (no map popup can open here); the draft parts then fade in.
        ASSERT_TRUE(popup.isIntroDone());
        // Four steps of 0.5 s give 2 s, by which time the parts have finished fading in. Earlier
        // the cards would still be blended with the backdrop and the colours would not match.
        for (int i = 0; i < 4; ++i) {
            popup.update(0.5f);
        }
        constexpr uint32_t kWidth = 512, kHeight = 288;
        auto target = device->createRenderTarget(kWidth, kHeight, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, kWidth, kHeight, 0.0f);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, kWidth, kHeight, pixels.data(),
                                                                          pixels.size(), kWidth * 4));
        // A point of a card's face below its picture (design units: the screen centre is 512, 288; the list
        // starts 455 left of it and 40 above).
        auto faceAt = [&](const TeamDraftCard& card) {
            // A card's x is relative to the list, whose left edge lies half its width left of the
            // centre. The y is the list's top plus 120: 288 - 40 + 120 = 368, which is pixel row
            // 184 after halving.
            const float x = 512.0f - team_draft::kListWidth * 0.5f + card.getX();
            const float y = 288.0f - 40.0f + 120.0f;
            const auto px = static_cast<size_t>(x * 0.5f), py = static_cast<size_t>(y * 0.5f);
            const uint8_t* p = &pixels[(py * kWidth + px) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // The teammate looks at the hero (teal); the other character is bannable (light red).
        const std::vector<int> teal = faceAt(*popup.findCard(hero_));
        const std::vector<int> lightRed = faceAt(*popup.findCard(other_));
        // The tolerance of 3 per channel leaves room for rounding in blending. Teal and light red
        // are far enough apart for it not to confuse the two states.
        EXPECT_NEAR(teal[0], 40, 3);
        EXPECT_NEAR(teal[1], 160, 3);
        EXPECT_NEAR(teal[2], 160, 3);
        EXPECT_NEAR(lightRed[0], 220, 3);
        EXPECT_NEAR(lightRed[1], 120, 3);
        EXPECT_NEAR(lightRed[2], 120, 3);
        // The backdrop around the list.
        const uint8_t* back = &pixels[(static_cast<size_t>(270) * kWidth + 20) * 4];
        EXPECT_NEAR(back[0], 24, 3);
        EXPECT_NEAR(back[2], 52, 3);
        // The popup is declared after the stage and is destroyed first. It is taken off the root
        // before that, and the main stage is cleared, so that neither is left pointing at a dead
        // object.
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The server's progress notices reach the open room-found popup through the session: the first one
// sets its state and hides its last part (no limits known yet), a count of 0 or more takes the values,
// a negative count leaves them.
TEST_F(TeamDraftPopupTest, TheRoomFoundPopupTakesTheServersProgressNotices) {
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    // The state is set by hand in place of a login, so that messages can be handed to the session
    // directly.
    session.loading().state = LoadingState::kLoggedIn;
    // Builds the message by field name and passes it to the session, which takes over ownership
    // through release(). A failing ASSERT inside leaves this lambda only, not the test.
    const auto notice = [&](int32_t count, int32_t first, int32_t second, bool on) {
        auto message = makeCatalogueMessage(team_draft::kRoomProgressType);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("value1", count);
        message->fields().setNumber("value2", first);
        message->fields().setNumber("value3", second);
        message->fields().setNumber("flag", on ? 1 : 0);
        session.onMessage(MessagePtr(message.release()));
    };
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    // The values sent here must not be kept for later: the popup opened next still starts with
    // progress state 0.
    notice(1, 2, 3, true); // no popup open: nothing to tell
    ASSERT_TRUE(popups->showPopup(std::make_unique<RoomFoundPopup>(2), false, false, true));
    auto* found = dynamic_cast<RoomFoundPopup*>(popups->findPopupByType(team_draft::kRoomFoundPopupKind));
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->getClip(), nullptr);
    const int children = found->getClip()->getChildCountShort();
    ASSERT_GT(children, 0);
    DisplayObject* last = found->getClip()->getChildAt(children - 1);
    EXPECT_EQ(found->progressState(), 0);
    const bool shownBefore = last->isVisible();

    struct Step {
        int32_t count, first, second;
        bool on;
        float wantCount;
        int32_t wantFirst, wantSecond;
        bool wantOn;
    };
    // The shown count is the sent one plus one: 3 gives 4.0 and 0 gives 1.0. With -1 the previous
    // 1.0 and the limits 4 and 4 remain, and so does the flag, although the notice says true.
    const Step steps[] = {
        {3, 1, 4, true, 4.0f, 1, 4, true},   // the first notice: state 1, values taken
        {0, 4, 4, false, 1.0f, 4, 4, false}, // a count of 0 still counts
        {-1, 9, 9, true, 1.0f, 4, 4, false}, // a negative count leaves the values
    };
    for (const Step& step : steps) {
        notice(step.count, step.first, step.second, step.on);
        EXPECT_EQ(found->progressState(), 1) << step.count;
        EXPECT_FLOAT_EQ(found->progressCount(), step.wantCount) << step.count;
        EXPECT_EQ(found->firstLimit(), step.wantFirst) << step.count;
        EXPECT_EQ(found->secondLimit(), step.wantSecond) << step.count;
        EXPECT_EQ(found->progressOn(), step.wantOn) << step.count;
        // the last part was settled by the first notice, before any limits were known
        EXPECT_TRUE(shownBefore);
        EXPECT_FALSE(last->isVisible()) << step.count;
        EXPECT_FALSE(found->lastPartMarked()) << step.count;
    }
    PopupManager::destroyInstance();
}

// The loadout popup changes the own member's loadout: the item button takes the item the player owns of
// its param, a gear button the next choice of the character's group (round), each sent as the member's
// loadout and shown; without a home logic nothing changes.
TEST_F(TeamDraftPopupTest, TheLoadoutPopupChangesTheItemAndTheGearsAndSendsTheLoadout) {
    PopupManager::createInstance();
    const GameData* knight = DataTables::getTable(16)->findByNameSilent(String("knight"));
    const GameData* charge = DataTables::getTable(23)->findByNameSilent(String("knight_charge"));
    const GameData* choiceA = DataTables::getRow(23, 0);
    const GameData* choiceB = DataTables::getRow(23, 1);
    ASSERT_TRUE(knight != nullptr && charge != nullptr && choiceA != nullptr && choiceB != nullptr);
    std::vector<TeamRoomMember> members = {member(kOwn, 0, 0, knight), member(kMate, 0, 1), member(kRival, 1, 0)};
    openRoom(members);
    {
        // Both changes report false and the sender stays empty. A caller can tell from the result
        // whether anything was changed.
        LoadoutPopup alone(20, knight, nullptr, nullptr, nullptr, nullptr);
        EXPECT_FALSE(alone.changeItem()) << "no home logic";
        EXPECT_FALSE(alone.changeGear(0));
        EXPECT_TRUE(sender_.loadouts.empty());
    }
    PlayerState player;
    player.markItemOwned(charge);
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    auto group = std::make_unique<RowGroup>();
    // The character is the head of its group and the rows are its gear choices in order. Changing
    // a gear walks through this list.
    group->head = knight;
    group->rows = {choiceA, choiceB};
    context->rowGroups.add(std::move(group));
    HomeLogic logic;
    // The logic takes over the context but only gets a pointer to the player, and the room in turn
    // gets a pointer to the logic. Both are locals here, so the room's pointer is cleared at the
    // end of the test, before they are destroyed.
    logic.init(std::move(context), &player, 0);
    room().setHomeLogic(&logic);

    LoadoutPopup popup(20, knight, nullptr, nullptr, choiceA, nullptr);
    ASSERT_NE(popup.getClip(), nullptr);
    // A gear press opened it: the item button takes the owned item of param 4.
    ASSERT_TRUE(popup.changeItem());
    ASSERT_EQ(sender_.loadouts.size(), 1u);
    EXPECT_EQ(sender_.loadouts[0].character, knight);
    EXPECT_EQ(sender_.loadouts[0].itemRow4, charge);
    EXPECT_EQ(popup.item(), charge);
    EXPECT_EQ(std::string(popup.fieldText("loadout_item").c_str()), std::string(charge->getName().c_str()));
    // There is no other owned item to go to, so nothing is sent. The total of four loadouts
    // further down depends on it: one for the item and three for the gears.
    EXPECT_FALSE(popup.changeItem()) << "the only item of its param";
    // The first gear goes from A to B, then round to A; the second starts at the group's first.
    ASSERT_TRUE(popup.changeGear(0));
    ASSERT_TRUE(popup.changeGear(0));
    ASSERT_TRUE(popup.changeGear(1));
    ASSERT_EQ(sender_.loadouts.size(), 4u);
    // The 1 comes with choiceA as well as with choiceB, so it does not count the position in the
    // group. The first gear goes A, B, A, and the second, which was empty, starts at A.
    EXPECT_EQ(sender_.loadouts[1].gear0, (TeamRoomSelection{choiceB, 1}));
    EXPECT_EQ(sender_.loadouts[2].gear0, (TeamRoomSelection{choiceA, 1}));
    EXPECT_EQ(sender_.loadouts[3].gear1, (TeamRoomSelection{choiceA, 1}));
    EXPECT_EQ(popup.gear(1), choiceA);
    EXPECT_EQ(std::string(popup.fieldText("loadout_gear_2").c_str()), std::string(choiceA->getName().c_str()));
    // Its buttons do the same.
    popup.onActionButton(nullptr, LoadoutPopup::kGearButtonIds[0]);
    EXPECT_EQ(sender_.loadouts.size(), 5u);
    EXPECT_EQ(popup.gear(0), choiceB);
    room().setHomeLogic(nullptr);
    PopupManager::destroyInstance();
}

// A map information popup as the intro drives it: its opening done when the test says so.
class FakeIntroMap final : public Popup, public IntroMapPopup {
public:
    QL_POPUP_OFFERS(IntroMapPopup, Popup)
    int getPopupKind() const override { return IntroMapPopup::kKind; }
    void setIntroMode(bool flag) override { intro = flag; }
    bool isOpeningDone() const override { return opened; }
    void playClosingAnimations() override { ++closings; }
    void setCountdown(int32_t seconds) override { countdown = seconds; }
    int32_t countdown = -1;
    static inline bool opened = false;
    static inline int made = 0;
    static inline int closings = 0;
    static inline const GameData* row = nullptr;
    bool intro = false;
};

std::unique_ptr<Popup> makeFakeIntroMap(const GameData* mapRow) {
    ++FakeIntroMap::made;
    FakeIntroMap::row = mapRow;
    return std::make_unique<FakeIntroMap>();
}

// The intro shows the room's map in the map popup for three seconds from its opening, two texts and the
// room panel once that popup has opened, plays the popup's closing animations in the last 0.2 s, then
// closes it, adds the room panel and fades the draft parts in; a running phase ends it at once.
TEST_F(TeamDraftPopupTest, TheIntroShowsTheRoomsMapThenTheDraft) {
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    setIntroMapPopupMaker(&makeFakeIntroMap);
    FakeIntroMap::opened = false;
    FakeIntroMap::made = FakeIntroMap::closings = 0;
    defaultRoom();
    {
        TeamDraftPopup draft(2);
        // Without the opening animation the draft's first update() already belongs to the intro,
        // which keeps the times below exact.
        draft.setAnimatesOpen(false);
        draft.update(0.1f);
        ASSERT_EQ(FakeIntroMap::made, 1);
        EXPECT_EQ(FakeIntroMap::row, DataTables::getRow(47, 0));
        auto* map = dynamic_cast<FakeIntroMap*>(popups->getTopPopup());
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->intro);
        // The frame that opens the map popup does not count, so the timer is still full after 0.1
        // s. From then on it runs down: 3.0 - 0.5 - 0.5 - 1.9 leaves 0.1, which is inside the last
        // 0.2 s where the closing starts.
        EXPECT_FLOAT_EQ(draft.introTimer(), TeamDraftPopup::kIntroSeconds);
        draft.update(0.5f);
        EXPECT_FALSE(draft.introTextsShown()) << "the map popup is still opening";
        EXPECT_EQ(draft.roomPanel(), nullptr);
        FakeIntroMap::opened = true;
        draft.update(0.5f);
        EXPECT_TRUE(draft.introTextsShown());
        EXPECT_EQ(draft.shownTexts().size(), 2u);
        ASSERT_NE(draft.roomPanel(), nullptr);
        EXPECT_EQ(draft.roomPanel()->mapRow(), DataTables::getRow(47, 0));
        // The panel is built early and held by the draft, but it has no parent until the intro is
        // over, so it is not on screen while the map is shown.
        EXPECT_EQ(draft.roomPanel()->getParent(), nullptr) << "added when the intro ends";
        draft.update(1.9f); // 0.1 s left
        EXPECT_EQ(FakeIntroMap::closings, 1);
        draft.update(0.05f);
        EXPECT_EQ(FakeIntroMap::closings, 1) << "once";
        EXPECT_FALSE(draft.isIntroDone());
        // 0.05 s were left and this step takes 0.1, so the timer passes zero and the intro ends
        // within the same frame.
        draft.update(0.1f);
        EXPECT_TRUE(draft.isIntroDone());
        EXPECT_EQ(FakeIntroMap::made, 1);
        EXPECT_NE(draft.roomPanel()->getParent(), nullptr);
        EXPECT_GT(draft.roomPanel()->shownSeconds(), 0.0f);
        // The own member sits at seat 0: the leader's first wait is a second before the member cards fade.
        TeamMemberCard* card = draft.memberCard(0, 0);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getAlpha(), 0.0f);
        // 0.9 s is still inside the leader's one-second wait, so the alpha must not have moved.
        // The ten steps after it bring the total to 1.9 s, past the wait and the fade.
        draft.update(0.9f);
        EXPECT_EQ(card->getAlpha(), 0.0f);
        for (int i = 0; i < 10; ++i) {
            draft.update(0.1f);
        }
        EXPECT_EQ(card->getAlpha(), 1.0f);
        EXPECT_EQ(draft.cardList()->getAlpha(), 1.0f);
    }
    // Lets the map popup of the first part finish closing, so that the search at the end of the
    // second part cannot find it.
    popups->update(1.0f);
    {
        // A phase under way ends the intro on its first frame.
        room().onFreePicking(-1, -1, 30, 0);
        TeamDraftPopup draft(2);
        draft.setAnimatesOpen(false);
        draft.update(0.1f);
        EXPECT_TRUE(draft.isIntroDone());
        EXPECT_FALSE(draft.introTextsShown());
        popups->update(1.0f);
        EXPECT_EQ(popups->findPopupByType(IntroMapPopup::kKind), nullptr);
    }
    setIntroMapPopupMaker(nullptr);
    PopupManager::destroyInstance();
}

// A map information popup on top of the draft shows the room's clock in its countdown area; one below
// another popup is left as it is.
TEST_F(TeamDraftPopupTest, AMapInformationPopupOnTopKeepsTheRoomsClock) {
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    defaultRoom();
    room().onFreePicking(-1, -1, 30, 0);
    {
        TeamDraftPopup draft(2);
        draft.setAnimatesOpen(false);
        draft.update(0.1f);
        ASSERT_TRUE(draft.isIntroDone());
        auto made = std::make_unique<FakeIntroMap>();
        // The manager owns the popup after the move. The plain pointer stays usable because the
        // popup remains open, underneath another one, until the draft's last update.
        FakeIntroMap* map = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made), true));
        draft.update(0.016f);
        EXPECT_EQ(map->countdown, room().remainingSeconds());
        EXPECT_GE(map->countdown, 0);
        // The room's clock gives no negative seconds here, so -7 can only survive if the draft
        // writes nothing to a popup that is covered.
        map->countdown = -7;
        ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(99), true));
        draft.update(0.016f);
        EXPECT_EQ(map->countdown, -7) << "not on top";
    }
    popups->update(1.0f);
    room().onPickingClosed(10, 0);
    PopupManager::destroyInstance();
}

// A team-room panel shows or hides at once, or fades through the action set and only then turns invisible.
TEST_F(TeamDraftPopupTest, ATeamRoomPanelShowsOrHidesAtOnceOrThroughItsFade) {
    // A hide without animation leaves alpha at 1 and switches visibility alone. A fade-in begins
    // visible at alpha 0, and a fade-out must stay visible until it has ended, or there would be
    // nothing to see fading.
    const struct {
        bool startVisible, show, animate;
        float alphaAtOnce;  // right after the call
        bool visibleAtOnce;
        float alphaAfter;   // after the fade's time
        bool visibleAfter;
    } cases[] = {
        {false, true, false, 1.0f, true, 1.0f, true},
        {true, false, false, 1.0f, false, 1.0f, false},
        {false, true, true, 0.0f, true, 1.0f, true},
        {true, false, true, 1.0f, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        Sprite panel;
        panel.setVisible(c.startVisible);
        ActionSet actions;
        prepareTeamRoomPanel(&panel, c.show, c.animate, actions, 0.2f);
        EXPECT_EQ(panel.getAlpha(), c.alphaAtOnce) << c.show << c.animate;
        EXPECT_EQ(panel.isVisible(), c.visibleAtOnce) << c.show << c.animate;
        // The two steps add up to 0.25 s against a fade of 0.2 s. The first lands in the middle
        // and the second goes past the end, where alpha must stop at its final value and a hidden
        // panel turn invisible.
        actions.update(0.1f);
        actions.update(0.15f);
        EXPECT_EQ(panel.getAlpha(), c.alphaAfter) << c.show << c.animate;
        EXPECT_EQ(panel.isVisible(), c.visibleAfter) << c.show << c.animate;
    }
    ActionSet actions;
    // A missing panel is allowed, so callers need not check whether their clip has that part. The
    // test passes if the call returns.
    prepareTeamRoomPanel(nullptr, true, true, actions, 0.2f); // nothing to prepare
}

} // namespace
} // namespace ql
