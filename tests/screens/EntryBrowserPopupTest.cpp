// The entry browser over cards made here: which actions its menu offers for a player's relation, what each
// action sends or opens (or refuses with a floating text), the invite into a room or a new room, the tab
// layout and badges, the pulse of twin entry types, and when the list is fetched ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/HomeUiContext.h"
#include "app/PlayerRequests.h"
#include "app/TeamRoom.h"
#include "home/PayloadRecords.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/messages/MessagePopupKinds.h"
#include "screens/cards/EntryStatusPopup.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

namespace eb = entry_browser;

std::unique_ptr<ProfileSummary> player(int32_t relation, uint32_t low) {
    auto entry = std::make_unique<ProfileSummary>();
    entry->id = LongId(7, low);
    entry->name = std::make_unique<String>("friend");
    entry->value = relation;
    return entry;
}

EntryCardFacts facts(int32_t kind, int32_t count, int32_t pending = 0, int32_t step = 0) {
    EntryCardFacts f;
    f.present = true;
    f.kind = kind;
    f.id = kind;
    f.count = count;
    f.pending = pending;
    f.step = step;
    return f;
}

// A home in which the room feature is reachable and the two requests are open.
EntryBrowserHome openHome(int32_t config15 = 0) {
    EntryBrowserHome home;
    home.inHome = true;
    home.level = 5;
    home.modelValue = [](int32_t id) { return id == 91 ? 3 : (id >= 10023 && id <= 10026 ? 1 : 0); };
    home.configValue = [config15](int32_t id) { return id == 15 ? config15 : 0; };
    return home;
}

class EntryBrowserPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        HomeUiContext::deleteInstance();
        PlayerRequestState::instance().reset();
        EntryBrowserPopup::setPlayerPopupOpener([this](int kind, const ProfileSummary&) {
            opened.push_back(kind);
            return true;
        });
    }
    void TearDown() override {
        EntryBrowserPopup::setPlayerPopupOpener(nullptr);
        HomeUiContext::deleteInstance();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // A popup of the mode with one page holding one card of another player of the relation.
    std::unique_ptr<EntryBrowserPopup> browser(int mode, int32_t relation, const EntryBrowserHome& home) {
        return std::make_unique<EntryBrowserPopup>(
            nullptr, nullptr, nullptr, 1, false, false, mode, home, [relation](EntryBrowserPopup& popup, int) {
                const int page = popup.addPage();
                popup.addCard(std::make_unique<GameButton>(), facts(1, 1), player(relation, 40), page);
            });
    }
    void press(EntryBrowserPopup& popup, int panel) {
        GameButton* button = popup.actionMenu().getPanel(panel);
        ASSERT_NE(button, nullptr);
        popup.onButtonPressed(*button);
    }

    Stage stage;
    PopupManager* popups = nullptr;
    std::vector<int> opened;
};

TEST_F(EntryBrowserPopupTest, TheMenuOffersTheActionsOfTheRelation) {
    const EntryBrowserHome home = openHome();
    struct Case {
        int32_t relation;
        int mode;
        std::array<bool, 7> shown; // 8014, 8015, 8016, 8017, 8018, 8020, 8022
    };
    const Case cases[] = {
        {1, 2, {true, true, true, true, false, false, true}},
        {2, 2, {true, false, true, false, false, false, true}},
        {3, 0, {true, false, true, false, true, false, false}}, // no invite outside the room mode
        {5, 2, {false, false, false, false, false, false, true}},
        {6, 2, {true, false, true, false, false, false, false}}, // never invited
        {7, 2, {false, false, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const auto entry = player(c.relation, 1);
        EXPECT_EQ(entryBrowserActions(entry.get(), c.mode, home), c.shown) << "relation " << c.relation;
    }
    EntryBrowserHome closedProfile = home;
    closedProfile.modelValue = [](int32_t id) { return id == 111 ? 1 : 0; };
    EXPECT_FALSE(entryBrowserActions(player(1, 1).get(), 2, closedProfile)[1]);

    // A shared room or one short of the level takes no invitation.
    TeamRoom room;
    room.members.resize(2);
    EntryBrowserHome shared = home;
    shared.room = &room;
    EXPECT_FALSE(entryBrowserActions(player(1, 1).get(), 2, shared)[6]);
    EntryBrowserHome low = home;
    low.level = 2;
    EXPECT_FALSE(entryBrowserActions(player(1, 1).get(), 2, low)[6]);
    low.configValue = [](int32_t id) { return id == 6 ? 1 : 0; };
    EXPECT_TRUE(entryBrowserActions(player(1, 1).get(), 2, low)[6]);
}

TEST_F(EntryBrowserPopupTest, SelectingACardOpensTheMenuAndKeepsACopyOfThePlayer) {
    auto popup = browser(2, 1, openHome());
    ASSERT_EQ(popup->cards().size(), 1u);
    EXPECT_EQ(popup->selectedEntry(), nullptr);
    popup->onButtonPressed(*popup->cards()[0]->button);
    EXPECT_TRUE(popup->actionMenu().isOpen());
    ASSERT_NE(popup->selectedEntry(), nullptr);
    EXPECT_EQ(popup->selectedEntry()->id, LongId(7, 40));
    EXPECT_NE(popup->selectedEntry(), popup->cards()[0]->listEntry.get());
    EXPECT_FALSE(popup->actionMenu().getPanel(eb::kConfirmBPanel)->isVisible());

    // A rebuild while the menu is open keeps the player (a fresh copy); once it is closed, it goes.
    popup->rebuild();
    ASSERT_NE(popup->selectedEntry(), nullptr);
    popup->actionMenu().closeNow();
    popup->rebuild();
    EXPECT_EQ(popup->selectedEntry(), nullptr);
}

TEST_F(EntryBrowserPopupTest, EachActionOpensOrSendsItsOwnAndClosesTheMenu) {
    {
        auto popup = browser(2, 1, openHome());
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kProfilePanel);
        press(*popup, eb::kSecondPopupPanel);
        press(*popup, eb::kStatusPanel);
        EXPECT_EQ(opened, (std::vector<int>{eb::kProfilePopupKind, eb::kSecondPopupKind, eb::kStatusPopupKind}));
        EXPECT_FALSE(popup->actionMenu().isOpen());
        press(*popup, eb::kConfirmAPanel);
        PlayerConfirmPopup* confirm = findPlayerConfirmPopup(player_requests::kSecondConfirmDialogType);
        ASSERT_NE(confirm, nullptr) << "the request waits behind confirmation 114";
        EXPECT_TRUE(confirm->holdsMessage());
        // Asked again while it waits: one confirmation of the type stands, the first.
        const int open = popups->getPopupCount();
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kConfirmAPanel);
        EXPECT_EQ(popups->getPopupCount(), open);
        EXPECT_EQ(findPlayerConfirmPopup(player_requests::kSecondConfirmDialogType), confirm);
    }
    popups->closeAll();
    opened.clear();
    {
        // Configuration value 15 at 3: a floating text and no popup.
        PopupManager::destroyInstance();
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        auto popup = browser(2, 1, openHome(3));
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kConfirmAPanel);
        EXPECT_EQ(findPlayerConfirmPopup(player_requests::kSecondConfirmDialogType), nullptr);
        EXPECT_EQ(popup->lastFloatingText(), String(eb::kConfirmClosedKey));
    }
    {
        // The profile closed by the model's value 111: a floating text instead of popup 80.
        EntryBrowserHome closed = openHome();
        closed.modelValue = [](int32_t id) { return id == 111 ? 1 : 0; };
        auto popup = browser(2, 2, closed);
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kProfilePanel);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(popup->lastFloatingText(), String(eb::kProfileClosedKey));
    }
}

TEST_F(EntryBrowserPopupTest, TheInviteOpensARoomWithThePlayerOrRefusesABusyRoom) {
    HomeUiContext& context = HomeUiContext::getInstance();
    {
        // No room: the room is asked for with the player, once the room action was let through.
        auto made = browser(2, 1, openHome());
        EntryBrowserPopup* popup = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made)));
        context.createRequestPending = true;
        context.pendingInvitees.push_back(LongId(1, 1));
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kInvitePanel);
        EXPECT_EQ(context.sentTypes, (std::vector<int32_t>{14350}));
        EXPECT_NE(std::string(context.lastSentFields.view()).find("inviteeId"), std::string::npos);
        EXPECT_FALSE(context.createRequestPending);
        EXPECT_TRUE(context.pendingInvitees.empty());
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    }
    context.sentTypes.clear();
    {
        // A relation of kind 6 never invites.
        auto popup = browser(2, 6, openHome());
        context.createRequestPending = true;
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kInvitePanel);
        EXPECT_TRUE(context.sentTypes.empty());
        EXPECT_TRUE(context.createRequestPending);
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
    }
    {
        // A room with a pending invitation: a floating text, the popup stays.
        TeamRoom room;
        room.members.resize(1);
        room.invites.resize(1);
        EntryBrowserHome home = openHome();
        home.room = &room;
        auto popup = browser(2, 1, home);
        EntryBrowserCard& card = *popup->cards()[0];
        popup->onEntrySelected(card);
        press(*popup, eb::kInvitePanel);
        EXPECT_EQ(popup->lastFloatingText(), String(eb::kRoomBusyKey));
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
    }
}

// A popup about a player, standing for the class a kind registers.
class PlayerProbePopup final : public Popup {
public:
    explicit PlayerProbePopup(int kind) : Popup(kind) {}
    bool takePlayer(const LongId& id, const String& name) override {
        player = id;
        shownName = name;
        return true;
    }
    LongId player;
    String shownName;
};

// With the opener the client installs, the player popups get the selected player's id and name, and the
// status popup is made from the selected entry; a kind whose popup shows no player, an unregistered kind or
// no opener at all opens nothing.
TEST_F(EntryBrowserPopupTest, ThePlayerPopupsOpenForTheSelectedPlayer) {
    PopupKindRegistry& kinds = PopupKindRegistry::instance();
    // The probe stands in for the kind's own class (the player action panel) for the time of the test.
    const bool held = kinds.isRegistered(eb::kSecondPopupKind);
    kinds.unregisterKind(eb::kSecondPopupKind);
    ASSERT_TRUE(kinds.registerKind<PlayerProbePopup>(eb::kSecondPopupKind, String("probe_player"),
                                                     [](int kind) { return std::make_unique<PlayerProbePopup>(kind); }));
    EntryBrowserPopup::setPlayerPopupOpener(openRegisteredPlayerPopup);
    auto popup = browser(2, 1, openHome());
    popup->onButtonPressed(*popup->cards()[0]->button);
    press(*popup, eb::kSecondPopupPanel);
    auto* shown = dynamic_cast<PlayerProbePopup*>(popups->findPopupByType(eb::kSecondPopupKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->player, LongId(7, 40));
    EXPECT_EQ(shown->shownName, String("friend"));
    press(*popup, eb::kStatusPanel);
    auto* status = dynamic_cast<EntryStatusPopup*>(popups->findPopupByType(eb::kStatusPopupKind));
    ASSERT_NE(status, nullptr) << "made from the entry";
    ASSERT_NE(popup->selectedEntry(), nullptr);
    EXPECT_EQ(status->role(), popup->selectedEntry()->value);
    popups->closeAll();
    popups->update(0.016f);
    kinds.unregisterName(String("probe_player"));
    ASSERT_TRUE(kinds.registerKind<Popup>(eb::kSecondPopupKind, String("probe_plain"),
                                          [](int kind) { return std::make_unique<Popup>(kind); }));
    press(*popup, eb::kSecondPopupPanel);
    EXPECT_EQ(popups->findPopupByType(eb::kSecondPopupKind), nullptr) << "its popup shows no player";
    EntryBrowserPopup::setPlayerPopupOpener(nullptr);
    press(*popup, eb::kStatusPanel);
    EXPECT_EQ(popups->findPopupByType(eb::kStatusPopupKind), nullptr) << "no opener installed";
    kinds.unregisterName(String("probe_plain"));
    if (held) {
        registerMessagePopupKinds();
    }
}

// The invitation closes the list only once the room request went out: no room context, or a context that
// refuses the request, leaves it open.
TEST_F(EntryBrowserPopupTest, TheInviteClosesTheListOnlyWhenTheRoomWasAskedFor) {
    {
        auto made = browser(2, 1, openHome());
        EntryBrowserPopup* popup = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made)));
        popup->onButtonPressed(*popup->cards()[0]->button);
        press(*popup, eb::kInvitePanel);
        EXPECT_FALSE(popup->isClosing() || popup->isClosed()) << "no room context";
    }
    HomeUiContext& context = HomeUiContext::getInstance();
    context.createRequestPending = false;
    auto popup = browser(2, 1, openHome());
    popup->onButtonPressed(*popup->cards()[0]->button);
    press(*popup, eb::kInvitePanel);
    EXPECT_TRUE(context.sentTypes.empty());
    EXPECT_FALSE(popup->isClosing() || popup->isClosed()) << "the room request was refused";
}

TEST_F(EntryBrowserPopupTest, TabsSpreadOverTheScreenAndCountTheCardsWaitingForThePlayer) {
    const std::vector<float> four = entryBrowserTabXs({true, true, true, true}, 430.0f);
    EXPECT_FLOAT_EQ(four[1] - four[0], 100.0f); // 430 / 4.3
    EXPECT_FLOAT_EQ(four[0], -150.0f);
    const std::vector<float> three = entryBrowserTabXs({true, false, true, true}, 400.0f);
    EXPECT_FLOAT_EQ(three[2] - three[0], 100.0f); // 400 / 4
    EXPECT_TRUE(std::isnan(three[1]));

    EntryBrowserHome home = openHome();
    home.locked = [](int32_t kind) { return kind == 9; };
    EntryBrowserPopup popup(nullptr, nullptr, nullptr, 1, false, false, 0, home, [](EntryBrowserPopup& p, int) {
        const int a = p.addPage();
        const int b = p.addPage();
        p.addCard(std::make_unique<GameButton>(), facts(4, 0, 2, 0), nullptr, a); // waiting
        p.addCard(std::make_unique<GameButton>(), facts(9, 0, 2, 0), nullptr, a); // locked
        p.addCard(std::make_unique<GameButton>(), facts(5, 1, 2, 0), nullptr, a); // a count left
        p.addCard(std::make_unique<GameButton>(), facts(6, 0, 1, 1), nullptr, b);
        p.addCard(std::make_unique<GameButton>(), facts(7, 0, 1, 2), nullptr, b); // past its steps
        p.addPage();                                                              // no content
    });
    popup.refreshTabBadges();
    EXPECT_EQ(popup.tabBadge(0), 1);
    EXPECT_EQ(popup.tabBadge(1), 1);
    EXPECT_EQ(popup.tabBadge(2), 0);
}

TEST_F(EntryBrowserPopupTest, APulseForType4AlsoPulsesType6) {
    EntryBrowserPopup popup(nullptr, nullptr, nullptr, 1, false, false, 0, openHome(), [](EntryBrowserPopup& p, int) {
        for (int32_t kind : {4, 6, 5}) {
            p.addCard(std::make_unique<GameButton>(), facts(kind, 1), nullptr, -1);
        }
    });
    popup.requestPulse(4);
    popup.update(0.016f);
    EXPECT_TRUE(popup.cards()[0]->button->isPulsing());
    EXPECT_TRUE(popup.cards()[1]->button->isPulsing());
    EXPECT_FALSE(popup.cards()[2]->button->isPulsing());
}

TEST_F(EntryBrowserPopupTest, OnlyTheOwnListIsFetchedAheadAndModeFollowsTheFlags) {
    const EntryBrowserHome home = openHome();
    EXPECT_TRUE(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, false, false, 2, home).shouldPrefetch());
    EXPECT_FALSE(EntryBrowserPopup(nullptr, nullptr, nullptr, 2, false, false, 2, home).shouldPrefetch());
    EXPECT_FALSE(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, false, false, 1, home).shouldPrefetch());
    EXPECT_FALSE(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome()).shouldPrefetch());
    // The list must be open to the player: the model's value 10023 at 1 and the level reaching value 10027.
    struct Case {
        int mode;
        int32_t listOpen, listShown, levelNeeded;
        bool prefetch;
    };
    const Case cases[] = {
        {2, 1, 0, 5, true},  {2, 0, 1, 0, false}, {2, 1, 1, 6, false},
        {0, 1, 1, 5, true},  {0, 1, 0, 0, false}, {3, 1, 1, 0, true}, {3, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        EntryBrowserHome gated = openHome();
        gated.modelValue = [c](int32_t id) {
            return id == 10023 ? c.listOpen : id == 10024 ? c.listShown : id == 10027 ? c.levelNeeded : 0;
        };
        EXPECT_EQ(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, false, false, c.mode, gated).shouldPrefetch(),
                  c.prefetch)
            << "mode " << c.mode << " open " << c.listOpen << " shown " << c.listShown << " level " << c.levelNeeded;
    }
    EXPECT_EQ(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, true, false, -1, home).mode(), 1);
    EXPECT_EQ(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, true, true, -1, home).mode(), 0);
    EXPECT_NE(EntryBrowserPopup(nullptr, nullptr, nullptr, 2, false, false, 0, home).listText(), nullptr);
    EXPECT_EQ(EntryBrowserPopup(nullptr, nullptr, nullptr, 1, false, false, 0, home).listText(), nullptr);
}

} // namespace
} // namespace ql
