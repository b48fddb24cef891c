#include "app/ChatPanels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CurrentHome.h"
#include "KeyTexts.h"
#include "TestSupport.h"
#include "TestPopupManager.h"
#include "app/ChatPanelSlot.h"
#include "app/ElapsedSecondsCounter.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/MessageManager.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Stage.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

bool looksDisabled(const DisplayObject* object) { return (object->getFlags() & RenderFlag::kDisabled) != 0; }

FieldRecord streamEntry(int32_t type, int32_t idLow) {
    std::optional<FieldRecord> made = createStreamEntry(type);
    EXPECT_TRUE(made.has_value());
    made->record("base").setId("firstId", LongId(1, idLow));
    return std::move(*made);
}

// The chat popup's stand-in: a popup of kind 66 holding a tab panel.
class ChatTabsPopup final : public Popup, public IChatTabPanelHolder {
public:
    ChatTabsPopup() : Popup(kChatPopupKind) {}
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IChatTabPanelHolder::kPopupInterface ? static_cast<IChatTabPanelHolder*>(this)
                                                             : Popup::popupInterface(tag);
    }
    ChatTabPanel* chatTabPanel() override { return &tabs; }
    ChatTabPanel tabs;
};

// A running home (its configuration values), both chat panels of its mode manager attached in one host,
// each with the buttons its builder would give it, and a message manager that may count down.
class ChatPanelButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain);
        ASSERT_TRUE(test::useSampleContent());
        test::enterCurrentHome(session, modes, LongId(1, 100000));
        ASSERT_NE(test::testPopupManager(), nullptr);
        MessageManager::setGlobal(&messages);
        group = static_cast<GroupChatPanel*>(getLazyPanelA());
        room = static_cast<RoomChatPanel*>(getLazyPanelB());
        for (ChatPanelBase* panel : {static_cast<ChatPanelBase*>(group), static_cast<ChatPanelBase*>(room)}) {
            panel->root = std::make_unique<Sprite>();
            for (GameButton** button : {&panel->chatButton, &panel->firstTabButton, &panel->secondTabButton, &panel->badge}) {
                *button = addButton(*panel);
            }
        }
        group->roomButton = addButton(*group);
        group->groupActionButton = addButton(*group);
        room->infoButton = addButton(*room);
        room->sendPart = own(new Sprite());
        room->root->addChild(room->sendPart);
        groupSlot = std::make_unique<GroupChatSlot>(&host, 0, Rect{0.0f, 0.0f, 100.0f, 300.0f}, nullptr);
        roomSlot = std::make_unique<RoomChatSlot>(&host, 0, Rect{0.0f, 0.0f, 100.0f, 300.0f}, nullptr);
    }
    void TearDown() override {
        roomSlot.reset();
        groupSlot.reset();
        PopupManager::findInstance()->closeAll();
        HomeUiContext::deleteInstance();
        GroupState::deleteInstance();
        MessageManager::setGlobal(nullptr);
        modes.reset();
        setModeManager(nullptr);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        PopupManager::destroyInstance();
        setKeychain(nullptr);
    }
    // The parts the tests hang on the panels' roots: a sprite does not own its children, so the fixture
    // does (a part deleted takes itself out of its parent).
    template <typename T>
    T* own(T* part) {
        parts_.emplace_back(part);
        return part;
    }
    GameButton* addButton(ChatPanelBase& panel) {
        auto* button = own(new GameButton());
        panel.root->addChild(button);
        return button;
    }
    void setConfig(int32_t id, int32_t value) {
        auto* home = static_cast<HomeMode*>(modes->currentHomeMode());
        auto* settings = const_cast<HomeSettings*>(home->context()->getLinkedContext());
        settings->configValues.push_back(ConfigValue{id, value});
    }
    static bool floatingTextShown(const char* text) {
        return PopupManager::findInstance()->findFloatingTextSlot(String(text)) != nullptr;
    }
    static TeamRoom& currentRoom(int members, int maxMembers) {
        auto room = std::make_unique<TeamRoom>();
        room->members.resize(static_cast<size_t>(members));
        room->maxMembers = maxMembers;
        HomeUiContext::getInstance().teamRoom = std::move(room);
        return *HomeUiContext::getInstance().teamRoom;
    }

    MemoryKeychain keychain;
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    MessageManager messages;
    Sprite host;
    GroupChatPanel* group = nullptr;
    RoomChatPanel* room = nullptr;
    std::unique_ptr<GroupChatSlot> groupSlot;
    std::unique_ptr<RoomChatSlot> roomSlot;
    std::vector<std::unique_ptr<DisplayObject>> parts_;
};

// The group chat button looks disabled while the connection counts down (state 4 only), while the chat
// is turned off (109), never otherwise; the second tab shows only with 10044 set to 1.
TEST_F(ChatPanelButtonsTest, GroupButtonStatesFollowTheCountdownAndTheConfiguration) {
    const struct {
        const char* what;
        int32_t state;
        float seconds;
        int32_t config;
        int32_t value;
        bool chatDisabled;
        bool secondTab;
    } cases[] = {
        {"nothing in the way", 0, 0.0f, 0, 0, false, false},
        {"waiting to connect again", 4, 12.0f, 0, 0, true, false},
        {"another connection state", 3, 12.0f, 0, 0, false, false},
        {"the wait is over", 4, 0.0f, 0, 0, false, false},
        {"the chat turned off", 0, 0.0f, kChatDisabledConfig, 1, true, false},
        {"the second tab", 0, 0.0f, kGroupSecondTabConfig, 1, false, true},
    };
    for (const auto& c : cases) {
        auto* settings = const_cast<HomeSettings*>(static_cast<HomeMode*>(modes->currentHomeMode())->context()->getLinkedContext());
        settings->configValues.clear();
        if (c.config != 0) {
            setConfig(c.config, c.value);
        }
        messages.setReconnection(c.state, c.seconds);
        group->update(0.016f);
        EXPECT_EQ(looksDisabled(group->chatButton), c.chatDisabled) << c.what;
        EXPECT_TRUE(group->chatButton->isEnabled()) << c.what << ": the drawer is closed";
        EXPECT_EQ(group->secondTabButton->isVisible(), c.secondTab) << c.what;
        EXPECT_EQ(looksDisabled(group->secondTabButton), c.state == 4 && c.seconds > 0.0f) << c.what;
    }
}

TEST_F(ChatPanelButtonsTest, TheReconnectionCountdownRunsDownWithTheUpdates) {
    messages.setReconnection(MessageManager::kReconnectWaitState, 1.0f);
    messages.update(0.6f, 0.0);
    EXPECT_TRUE(messages.hasReconnectCountdown());
    messages.update(0.6f, 0.0);
    EXPECT_FALSE(messages.hasReconnectCountdown());
    EXPECT_FLOAT_EQ(messages.reconnectRemaining(), 0.0f);
    messages.setReconnection(MessageManager::kReconnectWaitState, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(messages.hasReconnectCountdown());
}

// The room button shows while no room is current or the room has a free place.
TEST_F(ChatPanelButtonsTest, TheRoomButtonNeedsAFreePlace) {
    const struct {
        int members;
        int maxMembers;
        bool shown;
    } cases[] = {{2, 3, true}, {3, 3, false}, {4, 3, false}};
    group->update(0.016f);
    EXPECT_TRUE(group->roomButton->isVisible()) << "no room";
    for (const auto& c : cases) {
        currentRoom(c.members, c.maxMembers);
        group->update(0.016f);
        EXPECT_EQ(group->roomButton->isVisible(), c.shown) << c.members << " of " << c.maxMembers;
        EXPECT_EQ(group->roomButton->isEnabled(), c.shown) << c.members << " of " << c.maxMembers;
    }
}

// The chat button: the chat turned off says so; a countdown shows its text and leaves the drawer as it
// was; otherwise it opens the drawer (and counting), or sends what was typed and closes it.
TEST_F(ChatPanelButtonsTest, TheGroupChatButton) {
    const test::InstalledTexts texts({{kChatDisabledKey, String("chat off")}, {"TID_CONNECTION_COUNTDOWN_4", String("again in <TIME>")}});
    setConfig(kChatDisabledConfig, 1);
    group->onButtonPressed(*group->chatButton);
    EXPECT_TRUE(floatingTextShown("chat off"));
    EXPECT_FALSE(group->isDrawerOpen());

    PopupManager::findInstance()->closeAll();
    auto* settings = const_cast<HomeSettings*>(static_cast<HomeMode*>(modes->currentHomeMode())->context()->getLinkedContext());
    settings->configValues.clear();
    messages.setReconnection(MessageManager::kReconnectWaitState, 75.0f);
    for (bool open : {false, true}) {
        group->setDrawerOpen(open);
        group->onButtonPressed(*group->chatButton);
        EXPECT_EQ(group->isDrawerOpen(), open) << "the countdown leaves the drawer";
    }
    const String countdown = String("again in ") + formatTimeSpan(75);
    EXPECT_FALSE(formatTimeSpan(75).isEmpty());
    EXPECT_TRUE(floatingTextShown(countdown.c_str())) << countdown.c_str();

    messages.setReconnection(0, 0.0f);
    group->setDrawerOpen(false);
    group->onButtonPressed(*group->chatButton);
    EXPECT_TRUE(group->isDrawerOpen());
    EXPECT_TRUE(group->chatList().isCountingEnabled());
    TextField field;
    LimitedInputField drawer(&field);
    group->drawerField = &drawer;
    drawer.setText(String("hello"));
    group->onButtonPressed(*group->chatButton);
    EXPECT_FALSE(group->isDrawerOpen()) << "sent (or not: no connection here), the drawer closes";
    EXPECT_TRUE(drawer.text().isEmpty()) << "the drawer's text was handed over";
    group->drawerField = nullptr;
}

// With configuration value 15 set, only a role row that forbids chatting stands in the way: without a role
// row the chat button neither looks disabled nor refuses the press.
TEST_F(ChatPanelButtonsTest, WithoutARoleRowTheRoleDoesNotBlockTheChat) {
    setConfig(kChatRoleConfig, 1);
    ASSERT_EQ(GroupState::getInstance().getGroupRow(), nullptr);
    group->update(0.016f);
    EXPECT_FALSE(looksDisabled(group->chatButton));
    group->onButtonPressed(*group->chatButton);
    EXPECT_TRUE(group->isDrawerOpen()) << "not refused";
}

// Showing the list anew leaves the team part as it was (the room search's refresh is its own).
TEST_F(ChatPanelButtonsTest, RefreshingTheListLeavesTheTeamPart) {
    LazyStreamList* team = group->getTeamPart();
    ASSERT_NE(team, nullptr);
    team->readCount = 5;
    team->shownCount = 2;
    const int32_t refreshes = group->teamRefreshes;
    group->refreshList();
    EXPECT_TRUE(group->isListShown());
    EXPECT_EQ(team->shownCount, 2);
    EXPECT_EQ(group->teamRefreshes, refreshes);
}

// The tab operations ask the chat popup's tab panel (kind 66): asking for the current tab stores no
// request; the group has its second tab only with 10044 set to 1; a busy panel is on no tab.
TEST_F(ChatPanelButtonsTest, TabRequestsGoToTheChatPopupsTabPanel) {
    EXPECT_FALSE(roomSlot->isOnSecondTab()) << "no chat popup is open";
    EXPECT_FALSE(roomSlot->isOnFirstTab());
    auto popup = std::make_unique<ChatTabsPopup>();
    ChatTabPanel& tabs = popup->tabs;
    int refreshes = 0;
    tabs.onRefresh = [&refreshes] { ++refreshes; };
    ASSERT_TRUE(test::testPopupManager()->showPopup(std::move(popup)));
    ASSERT_EQ(findChatTabPanel(), &tabs);

    const struct {
        const char* what;
        ChatPanelSlot* slot;
        bool second;
        int32_t config10044;
        int pending;
    } cases[] = {
        {"room, first tab (current)", roomSlot.get(), false, 0, -1},
        {"room, second tab", roomSlot.get(), true, 0, 1},
        {"group, first tab: none", groupSlot.get(), false, 1, -1},
        {"group, second tab without 10044", groupSlot.get(), true, 0, -1},
        {"group, second tab", groupSlot.get(), true, 1, 1},
    };
    for (const auto& c : cases) {
        auto* settings = const_cast<HomeSettings*>(static_cast<HomeMode*>(modes->currentHomeMode())->context()->getLinkedContext());
        settings->configValues.clear();
        setConfig(kGroupSecondTabConfig, c.config10044);
        tabs.cancelRequest();
        c.second ? c.slot->selectSecondTab() : c.slot->selectFirstTab();
        EXPECT_EQ(tabs.pendingTab(), c.pending) << c.what;
    }
    EXPECT_EQ(refreshes, 3) << "every request refreshes the panel";
    groupSlot->cancelTabRequest();
    EXPECT_EQ(tabs.pendingTab(), -1);

    tabs.setCurrentTab(1);
    EXPECT_TRUE(roomSlot->isOnSecondTab());
    EXPECT_TRUE(groupSlot->isOnSecondTab()) << "10044 is 1";
    EXPECT_FALSE(roomSlot->isOnFirstTab());
    EXPECT_FALSE(groupSlot->isOnFirstTab()) << "the group slot is never on the first tab";
    tabs.setBusy(true);
    EXPECT_FALSE(roomSlot->isOnSecondTab()) << "a busy panel";
    tabs.setBusy(false);

    // The room panel's tab buttons follow the slot's tab, and its chat button cancels the slot's request.
    room->onButtonPressed(*room->firstTabButton);
    EXPECT_EQ(tabs.pendingTab(), 0);
    room->onButtonPressed(*room->chatButton);
    EXPECT_TRUE(room->isDrawerOpen());
    EXPECT_EQ(tabs.pendingTab(), -1);
}

// The room chat button shows while the room slot is shown, a room with its flag is current and 104 is
// not 1; the send part shows when that is not so (and neither 104 nor 15 hides it).
TEST_F(ChatPanelButtonsTest, RoomButtonsFollowTheSlotAndTheRoom) {
    const struct {
        const char* what;
        bool room;
        bool flag;
        int32_t config;
        bool chat;
        bool send;
    } cases[] = {
        {"no room", false, false, 0, false, true},
        {"a room without its flag", true, false, 0, false, true},
        {"a room with its flag", true, true, 0, true, false},
        {"104 hides both", true, true, kRoomChatHiddenConfig, false, false},
        {"15 hides both", true, true, kChatRoleConfig, false, false},
    };
    for (const auto& c : cases) {
        auto* settings = const_cast<HomeSettings*>(static_cast<HomeMode*>(modes->currentHomeMode())->context()->getLinkedContext());
        settings->configValues.clear();
        if (c.config != 0) {
            setConfig(c.config, 1);
        }
        HomeUiContext::deleteInstance();
        if (c.room) {
            currentRoom(1, 3).openFlag = c.flag;
        }
        roomSlot->refresh(); // shown while a room is current; the buttons follow
        EXPECT_EQ(room->chatButton->isVisible(), c.chat) << c.what;
        EXPECT_EQ(room->sendPart->isVisible(), c.send) << c.what;
    }
}

// The info button shows the room's text beside it; a second press while it is shown closes it.
TEST_F(ChatPanelButtonsTest, TheRoomInfoBubbleToggles) {
    const test::InstalledTexts texts({{kRoomInfoKey, String("plain room")},
                                {kRoomInfoConfigKey, String("room of 17")},
                                {kRoomInfoMemberKey, String("room with a guest")}});
    room->onButtonPressed(*room->infoButton);
    EXPECT_EQ(PopupManager::findInstance()->transientPopup(), nullptr) << "no room: nothing";
    currentRoom(1, 3);
    room->onButtonPressed(*room->infoButton);
    TransientPopup* bubble = PopupManager::findInstance()->transientPopup();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getId(), kRoomInfoPopupId);
    EXPECT_FALSE(bubble->isClosing());
    room->onButtonPressed(*room->infoButton);
    EXPECT_TRUE(bubble->isClosing());

    // The text follows the room: a member of kind 8 first, then configuration value 17.
    TeamRoom& current = currentRoom(2, 3);
    EXPECT_EQ(RoomChatPanel::infoText(), String("plain room"));
    setConfig(kRoomInfoConfig, 1);
    EXPECT_EQ(RoomChatPanel::infoText(), String("room of 17"));
    current.members[1].activityState = kRoomInfoMemberKind;
    EXPECT_EQ(RoomChatPanel::infoText(), String("room with a guest"));
}

// Attached at a host, the panel fits the host's height: its list's view ends there (less the view's y)
// and its bottom bar moves to it. The badge scrolls to the unread marker.
TEST_F(ChatPanelButtonsTest, TheListFitsTheHostAndTheBadgeScrollsToTheUnread) {
    groupSlot.reset();
    group->buildDisplayParts();
    auto view = std::make_unique<ScrollView>(100.0f, 50.0f);
    view->setY(40.0f);
    view->updateContentSize(100.0f, 2000.0f);
    StreamList& list = group->chatList();
    list.scrollView = view.get();
    auto marker = std::make_unique<Sprite>();
    marker->setY(600.0f);
    list.unreadMarker = marker.get();
    groupSlot = std::make_unique<GroupChatSlot>(&host, 0, Rect{0.0f, 10.0f, 100.0f, 310.0f}, nullptr);
    EXPECT_FLOAT_EQ(view->getViewHeight(), 260.0f) << "300 high, less the view's y";

    group->onButtonPressed(*group->badge);
    EXPECT_FLOAT_EQ(view->getNegatedY(), 0.0f) << "nothing unread: the badge does nothing";
    list.addEntry(streamEntry(6, 1));
    list.addEntry(streamEntry(6, 2));
    list.enableCounting();
    list.setLastSeen(LongId(1, 1));
    list.countUnread();
    ASSERT_EQ(list.badgeCount(), 1);
    group->onButtonPressed(*group->badge);
    EXPECT_FLOAT_EQ(view->getNegatedY(), 600.0f + 130.0f - 20.0f);
    EXPECT_FALSE(list.followsEnd());
    list.scrollView = nullptr;
    list.unreadMarker = nullptr;
}

// The id-pair message of each slot: its own type, with copies of both ids.
TEST_F(ChatPanelButtonsTest, EachSlotMakesItsIdPairMessage) {
    const struct {
        ChatPanelSlot* slot;
        int32_t type;
    } cases[] = {{groupSlot.get(), 10119}, {roomSlot.get(), 14364}};
    for (const auto& c : cases) {
        MessagePtr made = c.slot->makeIdPairMessage(LongId(3, 4), LongId(5, 6));
        ASSERT_NE(made, nullptr) << c.type;
        EXPECT_EQ(made->messageType(), c.type);
        auto* catalogue = static_cast<CatalogueMessage*>(made.get());
        EXPECT_EQ(catalogue->fields().at("first").id, LongId(3, 4));
        EXPECT_EQ(catalogue->fields().at("second").id, LongId(5, 6));
    }
}

// The mode manager's frame runs both panels: an open drawer opens on its own.
TEST_F(ChatPanelButtonsTest, TheModeManagerRunsBothPanelsEveryFrame) {
    group->setDrawerOpen(true);
    room->setDrawerOpen(true);
    modes->update(0.0f, 0.1f);
    EXPECT_NEAR(group->openFraction(), 0.19f, 1e-4f);
    EXPECT_NEAR(room->openFraction(), 0.19f, 1e-4f);
}

// The home mode's frames feed the age ticker with their time (whole seconds once a minute gathered).
TEST_F(ChatPanelButtonsTest, TheHomeFramesFeedTheAgeTicker) {
    ElapsedSecondsCounter* ticker = getElapsedSecondsCounter();
    ASSERT_NE(ticker, nullptr);
    int64_t age = 0;
    ticker->registerCounter(&age);
    auto* home = static_cast<HomeMode*>(modes->currentHomeMode());
    home->update(0.0f, 30.0f);
    EXPECT_EQ(age, 0);
    home->update(0.0f, 31.0f);
    EXPECT_EQ(age, 61);
    ticker->unregisterCounter(&age);
}

// The group badge shows while counting is on, something is unread and the panel's root can be reached: on
// the stage, at a host, under no popup (or inside the top one); the title, while its second count is 0 or more, names the members and that
// count, and its shadow copies it.
TEST_F(ChatPanelButtonsTest, TheGroupBadgeAndTitle) {
    const test::InstalledTexts texts({{kGroupTitleKey, String("<MEMBERS> in, <SECOND> on")}});
    Stage stage;
    stage.root().addChild(&host);
    PopupManager* popups = PopupManager::findInstance();
    stage.root().addChild(popups);
    StreamList& list = group->chatList();
    list.addEntry(streamEntry(6, 1));
    list.addEntry(streamEntry(6, 2));
    list.addEntry(streamEntry(6, 3));
    list.setLastSeen(LongId(1, 1));
    list.countUnread();
    group->update(0.016f);
    EXPECT_FALSE(group->badge->isVisible()) << "counting is off";
    list.enableCounting();
    list.countUnread();
    group->update(0.016f);
    EXPECT_TRUE(group->badge->isVisible());
    ASSERT_TRUE(popups->showPopup(std::make_unique<ChatTabsPopup>()));
    group->update(0.016f);
    EXPECT_FALSE(group->badge->isVisible()) << "a popup over the host";
    popups->closeAll();
    popups->update(1.0f);
    group->update(0.016f);
    EXPECT_TRUE(group->badge->isVisible()) << "the popup is gone";
    host.setVisible(false);
    group->update(0.016f);
    EXPECT_FALSE(group->badge->isVisible()) << "a hidden host";
    host.setVisible(true);
    groupSlot.reset(); // the panel leaves its host
    group->update(0.016f);
    EXPECT_FALSE(group->badge->isVisible());
    host.removeFromParent();
    popups->removeFromParent();

    auto* title = own(new TextField());
    auto* shadow = own(new TextField());
    group->root->addChild(title);
    group->root->addChild(shadow);
    group->title = title;
    group->titleShadow = shadow;
    title->setText(String("kept"));
    group->update(0.016f);
    EXPECT_EQ(title->getText(), String("kept")) << "no second count yet";
    EXPECT_EQ(shadow->getText(), String("kept"));
    group->secondTitleCount = 4;
    group->update(0.016f);
    EXPECT_EQ(title->getText(), String("0 in, 4 on"));
    EXPECT_EQ(shadow->getText(), String("0 in, 4 on"));
}

// The group action button: a role without the action gets a centred refusal.
TEST_F(ChatPanelButtonsTest, TheGroupActionNeedsTheRole) {
    const test::InstalledTexts texts({{kGroupActionNotAllowedKey, String("not for you")}});
    group->update(0.016f);
    EXPECT_FALSE(group->groupActionButton->isVisible()) << "no role row";
    group->onButtonPressed(*group->groupActionButton);
    EXPECT_TRUE(floatingTextShown("not for you"));
}

// The room popup's stand-in for the room button (the real one is the home screens').
class RoomStandInPopup final : public Popup {
public:
    RoomStandInPopup() : Popup(kChatRoomPopupKind) {}
};

// The room button opens the room popup: nothing while it is on top already; one open below the top is
// closed and opened again on top.
TEST_F(ChatPanelButtonsTest, TheRoomButtonOpensTheRoomPopupOnce) {
    PopupKindRegistry& kinds = PopupKindRegistry::instance();
    const bool own = !kinds.isRegistered(kChatRoomPopupKind);
    if (own) {
        ASSERT_TRUE(kinds.registerKind<RoomStandInPopup>(kChatRoomPopupKind, String("room_stand_in"),
                                                         [](int) { return std::make_unique<RoomStandInPopup>(); }));
    }
    PopupManager& popups = *PopupManager::findInstance();
    group->onButtonPressed(*group->roomButton);
    ASSERT_EQ(popups.getPopupCount(), 1);
    Popup* first = popups.getTopPopup();
    EXPECT_EQ(first->getKind(), kChatRoomPopupKind);
    group->onButtonPressed(*group->roomButton);
    EXPECT_EQ(popups.getPopupCount(), 1);
    EXPECT_EQ(popups.getTopPopup(), first) << "on top already: nothing";
    ASSERT_TRUE(popups.showPopup(std::make_unique<Popup>(Popup::kDefaultKind)));
    group->onButtonPressed(*group->roomButton);
    EXPECT_EQ(popups.getTopPopup()->getKind(), kChatRoomPopupKind);
    popups.update(0.016f); // closed popups leave the stack
    int roomPopups = 0;
    for (int i = 0; i < popups.getPopupCount(); ++i) {
        roomPopups += popups.getPopupAt(i)->getKind() == kChatRoomPopupKind && !popups.getPopupAt(i)->isClosing() ? 1 : 0;
    }
    EXPECT_EQ(roomPopups, 1) << "the one below was closed";
    popups.closeAll();
    if (own) {
        kinds.unregisterKind(kChatRoomPopupKind);
    }
}

} // namespace
} // namespace ql
