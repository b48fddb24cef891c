// The room view over rooms built here, on a running home of the player kRoomPlayer: its layout by the room's
// kind and mode, what each slot shows, the modifier icons, and what the taps on slots and menu entries
// send or refuse.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/TeamRoom.h"
#include "net/MessageManager.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeModel.h"
#include "app/HomeUiContext.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomPopup.h"
#include "screens/home/RoomSettingsPopup.h"
#include "net/CatalogueMessage.h"
#include "ui/MovieClip.h"
#include "ui/CheckButton.h"
#include "screens/home/RoomView.h"
#include "screens/home/RoomViewNames.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

const LongId kRoomPlayer(1, 100000);
const LongId kRoomMate(5, 21);
const LongId kRoomRival(5, 22);

struct MemberLine {
    LongId id;
    int team = 0;
    bool leader = false;
    bool ready = false;
    int status = 1;
};

std::unique_ptr<TeamRoom> makeRoom(int kind, int mode, const std::vector<MemberLine>& members) {
    auto room = std::make_unique<TeamRoom>();
    room->kind = kind;
    room->modeValue = mode;
    room->id = LongId(77, 1);
    for (const MemberLine& line : members) {
        TeamRoom::Member member;
        member.id = line.id;
        member.team = line.team;
        member.isLeader = line.leader;
        member.isReady = line.ready;
        member.activityState = line.status;
        member.name = String("member");
        room->members.push_back(std::move(member));
    }
    return room;
}

void addInvite(TeamRoom& room, const LongId& id, int state, int team) {
    TeamRoomInvite invite;
    invite.invitedId = id;
    invite.name = String("invited");
    invite.valueA = state;
    invite.valueB = team;
    room.invites.push_back(std::move(invite));
}

class RoomViewTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        startHomeGame();
        popups = PopupManager::findInstance();
        enterHomeAs(kRoomPlayer);
        MessageManager::setGlobal(&manager);
    }
    void TearDown() override {
        view.reset();
        MessageManager::setGlobal(nullptr);
        stopHomeGame();
        setMainStage(nullptr);
    }
    RoomView& show(const TeamRoom& room) {
        view = RoomView::create(room);
        return *view;
    }
    bool visible(const RoomMemberSlot& slot, int role) const {
        const DisplayObject* part = slot.part(role);
        return part != nullptr && part->isVisible();
    }

    Stage stage;
    PopupManager* popups = nullptr;
    MessageManager manager;
    std::unique_ptr<RoomView> view;
};

TEST_F(RoomViewTest, TheLayoutFollowsTheRoomsKindAndMode) {
    struct Case {
        int kind;
        int mode;
        size_t slots;
        std::vector<int> teams; // the team of each slot
        std::vector<int> positions;
    };
    const Case cases[] = {
        {0, 6, 0, {}, {}},
        {1, 6, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 28, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 9, 10, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {1, 3, 6, {0, 0, 0, 1, 1, 1}, {0, 1, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        const auto room = makeRoom(c.kind, c.mode, {{kRoomPlayer, 0, true}});
        RoomView& shown = show(*room);
        ASSERT_EQ(shown.slots().size(), c.slots);
        for (size_t i = 0; i < c.slots; ++i) {
            EXPECT_EQ(shown.teamOfSlot(static_cast<int>(i)), c.teams[i]);
            EXPECT_EQ(shown.slots()[i]->positionInTeam(), c.positions[i]);
        }
        // Every room shows its buttons, kind 0 too.
        EXPECT_NE(shown.infoButton(), nullptr);
        EXPECT_NE(shown.settingsButton(), nullptr);
    }
}

TEST_F(RoomViewTest, ModifierIconsStandAroundTheRowAndAnIdWithoutAnIconLeavesAGap) {
    auto room = makeRoom(0, 3, {{kRoomPlayer, 0, true}});
    room->modifierIds = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{1, 2, 3});
    RoomView& shown = show(*room);
    ASSERT_NE(shown.modifierRow(), nullptr);
    const float x = shown.modifierRow()->getX();
    ASSERT_EQ(shown.modifierIcons().size(), 3u);
    EXPECT_FLOAT_EQ(shown.modifierIcons()[0]->getX(), x - 78.0f);
    EXPECT_FLOAT_EQ(shown.modifierIcons()[1]->getX(), x);
    EXPECT_FLOAT_EQ(shown.modifierIcons()[2]->getX(), x + 78.0f);
    EXPECT_EQ(shown.modifierIcons()[2]->getIntTag(), 3);

    // From the settings code when the room has no list of its own; an id the clip file has no icon for.
    room->modifierIds.reset();
    room->settings = std::make_unique<RoomSettings>();
    room->settings->code = String("a|b|36|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|0|1|2|3|4|5|6|7|8|9|"
                                  "x|y|z|w|M:7:5:-2");
    shown.setRoom(*room);
    ASSERT_EQ(shown.modifierIcons().size(), 2u);
    EXPECT_EQ(shown.modifierIcons()[0]->getIntTag(), 7);
    EXPECT_EQ(shown.modifierIcons()[1], nullptr);
    room->modifierIds = std::make_unique<std::vector<int32_t>>();
    shown.setRoom(*room);
    EXPECT_TRUE(shown.modifierIcons().empty()); // an empty own list shows none
}

// Teams of three: the player leads team 0 with a ready mate, a player invited to team 0; team 1 is empty
// with its second place (slot 4) closed.
TEST_F(RoomViewTest, EachSlotShowsItsMemberItsPendingEntryOrItsPlace) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0, false, true}, {kRoomRival, 1, false, false, 10}});
    addInvite(*room, LongId(9, 9), 1, 0);
    room->closedSlots = {4};
    RoomView& shown = show(*room);
    ASSERT_EQ(shown.slots().size(), 6u);
    const std::vector<RoomMemberSlot*>& slots = shown.slots();
    EXPECT_EQ(slots[0]->member(), &room->members[0]);
    EXPECT_TRUE(visible(*slots[0], kRoomSlotOwnMarker));
    EXPECT_TRUE(visible(*slots[0], kRoomSlotLeaderMarker));
    EXPECT_EQ(slots[1]->member(), &room->members[1]);
    EXPECT_FALSE(visible(*slots[1], kRoomSlotOwnMarker));
    EXPECT_TRUE(slots[1]->showsItems()); // the own team's members show their cards
    EXPECT_EQ(slots[2]->pendingEntry(), &room->invites[0]);
    EXPECT_TRUE(visible(*slots[2], kRoomSlotPendingGroup));
    EXPECT_TRUE(visible(*slots[2], kRoomSlotPendingExtra)); // state 1 asks the leader to answer
    EXPECT_EQ(slots[3]->member(), &room->members[2]);
    EXPECT_FALSE(slots[3]->showsItems()); // another team
    EXPECT_TRUE(visible(*slots[5], kRoomSlotOpenGroup));
    EXPECT_FALSE(visible(*slots[5], kRoomSlotClosedMarker));
    EXPECT_TRUE(visible(*slots[4], kRoomSlotClosedMarker));
    ASSERT_NE(slots[4]->actionButton(), nullptr);
    EXPECT_TRUE(slots[4]->actionButton()->isVisible()); // the leader may open it

    // Not the leader: the closed marker still shows, the action button does not.
    room->members[0].isLeader = false;
    shown.setRoom(*room);
    EXPECT_TRUE(visible(*slots[4], kRoomSlotClosedMarker));
    EXPECT_FALSE(slots[4]->actionButton()->isVisible());
    EXPECT_FALSE(visible(*slots[2], kRoomSlotPendingExtra));

    // A mode-24 room shows no action button, the leader's neither.
    room->members[0].isLeader = true;
    room->modeValue = 24;
    shown.setRoom(*room);
    EXPECT_FALSE(slots[4]->actionButton()->isVisible());
}

TEST_F(RoomViewTest, TapsOnSlotsSendTheRoomsRequests) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0}, {kRoomRival, 1}});
    addInvite(*room, LongId(9, 9), 1, 0);
    room->closedSlots = {4};
    RoomView& shown = show(*room);
    const std::vector<RoomMemberSlot*>& slots = shown.slots();

    // The leader opens the closed place 4 (close = false); the button then waits for the server.
    slots[4]->onPressed(*slots[4]->actionButton());
    ASSERT_EQ(shown.sentRequests().size(), 1u);
    EXPECT_NE(std::string(shown.sentRequests()[0].c_str()).find("14373"), std::string::npos);
    EXPECT_NE(std::string(shown.sentRequests()[0].c_str()).find("flag=false"), std::string::npos)
        << shown.sentRequests()[0].c_str();
    EXPECT_FALSE(slots[4]->actionButton()->isInteractive());

    // The leader answers the pending entry.
    slots[2]->onPressed(*slots[2]);
    ASSERT_EQ(shown.sentRequests().size(), 2u);
    EXPECT_NE(std::string(shown.sentRequests()[1].c_str()).find("14367"), std::string::npos);

    // The menu's move entry on the mate, then any slot: only the move goes out, the selection with it.
    shown.memberMenu().openAt(kRoomMate, *slots[1], true);
    shown.onButtonPressed(*shown.memberMenu().getPanel(8003));
    ASSERT_NE(shown.moveSelection(), nullptr);
    shown.update(0.016f);
    EXPECT_TRUE(visible(*slots[3], kRoomSlotMoveTarget)); // the other team's places are targets
    EXPECT_FALSE(visible(*slots[0], kRoomSlotMoveTarget));
    slots[5]->onPressed(*slots[5]);
    ASSERT_EQ(shown.sentRequests().size(), 3u);
    EXPECT_NE(std::string(shown.sentRequests()[2].c_str()).find("14357"), std::string::npos);
    EXPECT_EQ(shown.moveSelection(), nullptr);

    // Any press of the view's own drops a move selection first.
    shown.memberMenu().openAt(kRoomRival, *slots[3], true);
    shown.onButtonPressed(*shown.memberMenu().getPanel(8003));
    ASSERT_NE(shown.moveSelection(), nullptr);
    shown.onButtonPressed(*shown.infoButton());
    EXPECT_EQ(shown.moveSelection(), nullptr);
    EXPECT_EQ(shown.shownBubbleId(), RoomView::kInfoBubbleId);
    EXPECT_EQ(shown.sentRequests().size(), 3u);
}

TEST_F(RoomViewTest, AReadyPlayerAndANonLeaderAreRefusedWithANotice) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, false, true}, {kRoomMate, 0, true}});
    RoomView& shown = show(*room);
    // A non-leader who is ready is made not ready (a leader exists).
    ASSERT_EQ(shown.sentRequests().size(), 1u);
    EXPECT_NE(std::string(shown.sentRequests()[0].c_str()).find("14355"), std::string::npos);

    shown.slots()[0]->onPressed(*shown.slots()[0]); // the own slot while ready
    EXPECT_EQ(shown.lastNotice(), String("room.own_ready"));
    EXPECT_EQ(popups->getTopPopup(), nullptr);

    shown.onButtonPressed(*shown.settingsButton());
    EXPECT_EQ(shown.lastNotice(), String("room.leader_only"));
    EXPECT_EQ(popups->getTopPopup(), nullptr);
    shown.update(0.016f);
    EXPECT_FALSE(shown.settingsButton()->isVisible()); // the leader's only

    shown.slots()[4]->onPressed(*shown.slots()[4]); // an empty place, not the leader
    EXPECT_EQ(shown.lastNotice(), String("room.place_ready"));
    EXPECT_EQ(shown.sentRequests().size(), 1u);
}

// The leader's settings button opens the settings popup for the room: its options show the room's
// modifiers (the room's own non-zero ids, else its settings' code), the special controls take touches only
// in the special rooms 30 to 32, and mode 24 turns the mode control off.
TEST_F(RoomViewTest, TheSettingsButtonOpensThePopupForTheRoom) {
    const char* const kCode = "x|x|33|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|M:4:1";
    const struct {
        const char* what;
        std::vector<int32_t> ids; // the room's own modifier ids (none: empty and withIds false)
        bool withIds;
        const char* code; // the settings' code (null: no settings)
        int32_t mode;
        int32_t specialType;
        std::set<int32_t> selected;
        bool special;
        bool modeControl;
    } cases[] = {
        {"own ids", {2, 0, 4}, true, nullptr, 3, 0, {2, 4}, false, true},
        {"the settings' code", {}, false, kCode, 3, 0, {1, 4}, false, true},
        {"own ids before the code", {3}, true, kCode, 3, 0, {3}, false, true},
        {"a special room of mode 24", {}, false, "", 24, 31, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups->closeAll();
        popups->update(0.016f);
        popups->update(0.016f);
        auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0}});
        if (c.withIds) {
            room->modifierIds = std::make_unique<std::vector<int32_t>>(c.ids);
        }
        if (c.code != nullptr) {
            room->settings = std::make_unique<RoomSettings>();
            room->settings->id = LongId(9, 9);
            room->settings->modeId = c.mode;
            room->settings->code = String(c.code);
        }
        room->specialType = c.specialType;
        RoomView& shown = show(*room);
        ASSERT_TRUE(shown.settingsButton() != nullptr);
        shown.onButtonPressed(*shown.settingsButton());
        auto* popup = dynamic_cast<RoomSettingsPopup*>(popups->getTopPopup());
        ASSERT_NE(popup, nullptr) << "kind 99 opened";
        EXPECT_EQ(popup->getKind(), RoomSettingsPopup::kKind);
        EXPECT_EQ(popup->selectedIds(), c.selected);
        for (int i = 0; i < room_settings_popup::kOptionCount; ++i) {
            const RoomSettingsOption& option = popup->option(i);
            EXPECT_EQ(option.selected, c.selected.count(option.modifierId) != 0) << i;
            ASSERT_NE(option.button->clip(), nullptr);
            EXPECT_EQ(option.button->clip()->getCurrentFrame(), option.selected ? 0 : 1) << i;
        }
        EXPECT_EQ(popup->isSpecial(), c.special);
        EXPECT_EQ(popup->selectedSpecialType(), c.special ? c.specialType : room_settings_popup::kFirstSpecialType);
        EXPECT_EQ(popup->control(kRoomSettingsSpecialA)->isEnabled(), c.special);
        EXPECT_EQ(popup->control(kRoomSettingsModeControl)->isEnabled(), c.modeControl);
        EXPECT_EQ(popup->settings().has_value(), c.code != nullptr);
        view.reset();
    }
}

// A toggle flips its option; the confirmation carries the room's list with the selected options added and
// the unselected removed (12110 for the room's settings), and the confirm button closes the popup.
TEST_F(RoomViewTest, TheSettingsPopupConfirmsTheToggledModifiers) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}});
    room->modifierIds = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{2, 7});
    room->settings = std::make_unique<RoomSettings>();
    room->settings->id = LongId(9, 9);
    auto made = std::make_unique<RoomSettingsPopup>();
    RoomSettingsPopup* popup = made.get();
    popup->setRoom(room.get());
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    popup->onActionButton(nullptr, room_settings_popup::kFirstOptionId + 0); // option 1 on
    popup->onActionButton(nullptr, room_settings_popup::kFirstOptionId + 1); // option 2 off
    EXPECT_TRUE(popup->option(0).selected);
    EXPECT_FALSE(popup->option(1).selected);
    EXPECT_EQ(popup->option(0).button->clip()->getCurrentFrame(), 0);
    RoomSettingsChoice choice = popup->choice();
    const auto messages = roomSettingsConfirmation(choice);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->fields().at("values").ints, (std::vector<int32_t>{7, 1})) << "2 out, 7 kept, 1 in";
    popup->onActionButton(nullptr, room_settings_popup::kConfirmId);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
}

TEST_F(RoomViewTest, TheMemberMenuClosesWhenItsTargetLeavesTheRoom) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0}});
    RoomView& shown = show(*room);
    shown.showMemberMenu(room->members[1], *shown.slots()[1]->getOwnerClip(), 0.0f, 0.0f);
    ASSERT_TRUE(shown.memberMenu().isOpen());
    EXPECT_TRUE(shown.memberMenu().getPanel(8003)->isVisible()); // the leader moves members in teams
    shown.setRoom(*room);
    EXPECT_TRUE(shown.memberMenu().isOpen());
    room->members.pop_back();
    shown.setRoom(*room);
    EXPECT_FALSE(shown.memberMenu().isOpen());
}

// The cards (and the character clip with them) show for the own team's members, never for another member
// of status 10.
TEST_F(RoomViewTest, AMemberOfStatus10InTheOwnTeamShowsNoCards) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true, false, 10}, {kRoomMate, 0, false, false, 10}, {kRoomRival, 0}});
    RoomView& shown = show(*room);
    EXPECT_NE(shown.slots()[0]->characterClip(), nullptr); // the own member, whatever its status
    EXPECT_EQ(shown.slots()[1]->characterClip(), nullptr);
    EXPECT_TRUE(visible(*shown.slots()[1], kRoomSlotEmptyState));
    EXPECT_NE(shown.slots()[2]->characterClip(), nullptr);
}

// The member menu opens on its second (upper) side for a slot left of 0.7 of the screen's width.
TEST_F(RoomViewTest, TheMenuSideFollowsTheSlotsPlaceOnTheScreen) {
    auto room = makeRoom(1, 6, {{kRoomPlayer, 0, true}, {kRoomMate, 0}});
    RoomView& shown = show(*room);
    MovieClip& slotClip = *shown.slots()[1]->getOwnerClip();
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    shown.showMemberMenu(room->members[1], slotClip, 0.69f * width, 0.0f);
    EXPECT_TRUE(shown.memberMenu().frame(HomePanelSet::kUpperFrame)->isVisible());
    shown.memberMenu().closeNow();
    shown.showMemberMenu(room->members[1], slotClip, 0.7f * width, 0.0f);
    EXPECT_TRUE(shown.memberMenu().frame(HomePanelSet::kLowerFrame)->isVisible());
    EXPECT_FALSE(shown.memberMenu().frame(HomePanelSet::kUpperFrame)->isVisible());
    EXPECT_FALSE(shown.memberMenu().getPanel(8003)->isVisible()); // no moves in a free-for-all room
}

// The view reads the held room through its source: a room replaced under it is shown before it is read,
// and a room that went leaves the taps without effect.
TEST_F(RoomViewTest, AViewWithASourceFollowsTheHeldRoom) {
    auto first = makeRoom(1, 3, {{kRoomPlayer, 0, true}});
    std::unique_ptr<TeamRoom> held = makeRoom(1, 3, {{kRoomPlayer, 0, true}});
    view = RoomView::create(*held, [&held] { return held.get(); });
    held = std::move(first); // replaced without a word to the view
    view->update(0.016f);
    EXPECT_EQ(view->room(), held.get());
    EXPECT_EQ(view->slots()[0]->member(), &held->members[0]);
    held.reset();
    view->slots()[4]->onPressed(*view->slots()[4]);
    EXPECT_EQ(view->room(), nullptr);
    EXPECT_EQ(view->slots()[0]->member(), nullptr);
    EXPECT_TRUE(view->sentRequests().empty());
}

// An empty place tapped by the leader opens the room popup in invite mode for the place's team, once.
TEST_F(RoomViewTest, TheLeadersTapOnAnEmptyPlaceOpensTheRoomPopupForItsTeam) {
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}});
    RoomView& shown = show(*room);
    shown.slots()[4]->onPressed(*shown.slots()[4]);
    Popup* open = popups->findPopupByType(RoomPopup::kKind);
    ASSERT_NE(open, nullptr);
    auto* popup = static_cast<RoomPopup*>(open);
    EXPECT_TRUE(popup->isInviteMode());
    EXPECT_EQ(popup->getTeam(), 1);
    shown.slots()[5]->onPressed(*shown.slots()[5]); // already open: nothing more
    EXPECT_EQ(popups->findPopupByType(RoomPopup::kKind), open);
    EXPECT_TRUE(shown.sentRequests().empty());
}

// A home screen whose selected entry the test sets.
class SelectingHomeScreen final : public HomeScreen {
public:
    const ProfileEntry* selectedEntry() const override { return entry; }
    const ProfileEntry* entry = nullptr;
};

// The create button asks for one room, for the home screen's selected entry when its mode may start one.
TEST_F(RoomViewTest, TheRoomPopupAsksForOneRoomForTheSelectedEntry) {
    ASSERT_NE(home->controller(), nullptr);
    auto screen = std::make_unique<SelectingHomeScreen>();
    SelectingHomeScreen* selecting = screen.get();
    std::unique_ptr<HomeScreen> kept = std::exchange(home->controller()->homeScreen, std::move(screen));
    ProfileEntry startable(3);
    startable.storedKind = 9;
    ProfileEntry teamMode(4);
    teamMode.storedKind = 6;
    const struct {
        const ProfileEntry* entry;
        const char* fields;
    } cases[] = {{&startable, "entryId=3, entryKind=9"}, {&teamMode, "entryId=-1, entryKind=-1"},
                 {nullptr, "entryId=-1, entryKind=-1"}};
    for (const auto& c : cases) {
        HomeUiContext::deleteInstance();
        HomeUiContext& context = HomeUiContext::getInstance();
        selecting->entry = c.entry;
        RoomPopup popup(0, 0, 0);
        ASSERT_NE(popup.createRoomButton(), nullptr);
        popup.onButtonPressed(*popup.createRoomButton());
        popup.onButtonPressed(*popup.createRoomButton());
        EXPECT_EQ(context.sentTypes, (std::vector<int32_t>{14350}));
        EXPECT_NE(std::string(context.lastSentFields.view()).find(c.fields), std::string::npos)
            << context.lastSentFields.c_str();
        EXPECT_TRUE(popup.createRoomUsed());
    }
    home->controller()->homeScreen = std::move(kept);
    HomeUiContext::deleteInstance();
}

// The options button asks for a room action only when the room action state allows it: nothing goes to
// the server from the press itself.
TEST_F(RoomViewTest, TheRoomPopupsOptionsButtonFollowsTheRoomActionState) {
    const struct {
        bool busy;
        bool fullRoom;
        bool asked;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        HomeUiContext::deleteInstance();
        HomeUiContext& context = HomeUiContext::getInstance();
        context.createRequestPending = c.busy;
        if (c.fullRoom) {
            context.teamRoom = makeRoom(0, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0}});
            context.teamRoom->maxMembers = 2;
        }
        RoomPopup popup(0, 0, 0);
        ASSERT_NE(popup.optionsButton(), nullptr);
        popup.onButtonPressed(*popup.optionsButton());
        EXPECT_EQ(context.createRequestPending, c.busy || c.asked);
        EXPECT_EQ(context.roomReplyReceived, !c.asked);
        EXPECT_TRUE(context.sentTypes.empty());
    }
    HomeUiContext::deleteInstance();
}

// Toggle A keeps its shown state until the server sets configuration flag 7; the open popup then shows it.
TEST_F(RoomViewTest, TheServersFlagSevenConfirmsTheOpenRoomPopupsToggleA) {
    HomeUiContext::deleteInstance();
    HomeUiContext& context = HomeUiContext::getInstance();
    auto made = std::make_unique<RoomPopup>(0, 0, 0);
    RoomPopup& popup = *made;
    popups->showPopup(std::move(made), true, true);
    ASSERT_EQ(popups->findOpenPopupType32(), &popup);
    ASSERT_NE(popup.toggle(0), nullptr);
    popup.update(0.016f);
    const int shown = popup.toggle(0)->getCurrentState();
    popup.onButtonPressed(*popup.toggle(0));
    EXPECT_TRUE(popup.toggleAPending());
    popup.update(0.016f);
    EXPECT_EQ(popup.toggle(0)->getCurrentState(), shown);
    home->progressRecord().notifyCommand(ServerProgressTextCommand::kType, 0); // another command: still waiting
    EXPECT_TRUE(popup.toggleAPending());
    home->progressRecord().notifyCommand(ServerProgressFlag7Command::kType, 1);
    EXPECT_FALSE(popup.toggleAPending());

    // Toggle C is the solo option: refused while the room is shared (a kind-1 room).
    context.teamRoom = makeRoom(1, 3, {{kRoomPlayer, 0, true}});
    EXPECT_FALSE(RoomPopup::toggleCOption());
    context.teamRoom.reset();
    EXPECT_TRUE(RoomPopup::toggleCOption());
    popups->closeAll();
    HomeUiContext::deleteInstance();
}

// A member's side card is for the member's character and the entry: the same entry under another
// character is another card.
TEST_F(RoomViewTest, ASideCardIsForTheMembersCharacter) {
    GameData entry(nullptr);
    GameData first(nullptr);
    GameData second(nullptr);
    auto room = makeRoom(1, 3, {{kRoomPlayer, 0, true}, {kRoomMate, 0}});
    room->showSideCards = true;
    for (TeamRoom::Member& member : room->members) {
        member.sideEntries[0] = &entry;
    }
    room->members[0].characterRow = &first;
    room->members[1].characterRow = &second;
    RoomView& shown = show(*room);
    const std::vector<RoomMemberSlot*>& slots = shown.slots();
    ASSERT_NE(slots[0]->sideCard(0), nullptr);
    ASSERT_NE(slots[1]->sideCard(0), nullptr);
    EXPECT_EQ(slots[0]->sideCard(0)->character(), &first);
    EXPECT_EQ(slots[1]->sideCard(0)->character(), &second);
    EXPECT_EQ(slots[0]->sideCard(0)->row(), &entry);
    EXPECT_EQ(slots[0]->sideCard(1), nullptr);

    room->members[0].characterRow = &second;
    shown.setRoom(*room);
    ASSERT_NE(slots[0]->sideCard(0), nullptr);
    EXPECT_EQ(slots[0]->sideCard(0)->character(), &second);
    view.reset();
}

} // namespace
} // namespace ql
