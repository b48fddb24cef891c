// The home screen as the client shows it: installed as the holders' maker, made when the home is entered,
// its presses queue home commands on the running home, and the home bar rises over a popup that asks for it
// and comes back when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "SampleGameTest.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/HomeSharedQueries.h"
#include "app/SoundManager.h"
#include "home/HomeEventLists.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table01Data.h"
#include "files/VirtualFileSystem.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/SoloPanel.h"
#include "ui/ScreenAnchoredParts.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/NameBadge.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

const LongId kPlayer(1, 100000);

class LiftingPopup final : public Popup {
public:
    LiftingPopup(int kind, bool lifts, bool keepsDown) : Popup(kind), lifts_(lifts), keepsDown_(keepsDown) {}
    bool liftsHomeBar() const override { return lifts_; }
    bool keepsHomeBarInPlace() const override { return keepsDown_; }

private:
    bool lifts_;
    bool keepsDown_;
};

class HomeScreenInTheHomeTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        startHomeGame();
        popups = PopupManager::findInstance();
        installHomeLayoutScreen();
    }
    void TearDown() override {
        HomeScreen::setMaker(nullptr);
        stopHomeGame();
    }
    HomeLayoutScreen& enterHome() {
        HomeLayoutScreen* screen = test::enteredHomeScreen(enterHomeAs(kPlayer));
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    PopupManager* popups = nullptr;
};

TEST_F(HomeScreenInTheHomeTest, TheEnteredHomeShowsTheLayoutScreenAndItsPressesQueueCommands) {
    HomeLayoutScreen& screen = enterHome();
    ASSERT_NE(screen.getClip(), nullptr) << "the installed maker's screen";
    Button* groupAction = screen.findRoleButton(kHomeGroupActionButton);
    ASSERT_NE(groupAction, nullptr);
    EXPECT_TRUE(test::pendingCommandInts(*home, 549).empty());
    screen.onButtonPressed(*groupAction);
    ASSERT_EQ(test::pendingCommandInts(*home, 549).size(), 1u);
    EXPECT_EQ(test::pendingCommandInts(*home, 549)[0].first, 1) << "the group flow's flag";
    // Once the context's configuration value 24 is 1 the flag stands: the button adds nothing more.
    HomeSettings* settings = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_NE(settings, nullptr);
    settings->configValues.insert(settings->configValues.begin(), ConfigValue{24, 1});
    screen.onButtonPressed(*groupAction);
    EXPECT_EQ(test::pendingCommandInts(*home, 549).size(), 1u);
    settings->configValues.erase(settings->configValues.begin());
    // The refresh after a press runs through the home: the open side menu closes.
    screen.toggleSideMenu(false, false);
    ASSERT_TRUE(screen.sideMenuOpen());
    const int closes = screen.overlayCloses;
    screen.onButtonPressed(*screen.findRoleButton(kHomeCounterButton2));
    EXPECT_FALSE(screen.sideMenuOpen());
    EXPECT_EQ(screen.overlayCloses, closes + 1);
}

// While the beginner's solo panel shows, every layout part of the home screen stands hidden; a room view
// taking its place brings them back, and leaving the room (a new panel) hides them again. A panel made
// alone touches no screen.
TEST_F(HomeScreenInTheHomeTest, TheLayoutPartsStandHiddenWhileTheSoloPanelShows) {
    HomeLayoutScreen& screen = enterHome();
    // The parts the sample layout has (it need not fill every anchor).
    auto partsVisible = [&screen](bool visible) {
        int found = 0;
        for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
            if (const MovieClip* layoutPart = screen.part(kind)) {
                ++found;
                if (layoutPart->isVisible() != visible) {
                    return false;
                }
            }
        }
        return found > 0;
    };
    std::unique_ptr<SoloPanel> panel = SoloPanel::create(&screen);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(partsVisible(false)) << "hidden as the panel shows";
    panel->setVisible(false);
    EXPECT_TRUE(partsVisible(true));
    panel->setVisible(true);
    EXPECT_TRUE(partsVisible(false));
    // Let go the way the screen lets a panel go: detached and hidden, deleted at the next update.
    screen.deferDelete(std::move(panel));
    EXPECT_TRUE(partsVisible(true));
    screen.update(0.016f);
    EXPECT_TRUE(partsVisible(true)) << "the deletion itself changes nothing";

    std::unique_ptr<SoloPanel> alone = SoloPanel::create(nullptr);
    alone->setVisible(true);
    EXPECT_TRUE(partsVisible(true)) << "a panel made alone touches no screen";
}

// Turning value 73 on while entry 14 is selected moves the stored choice to entry 1 and refreshes the home in
// the same frame.
TEST_F(HomeScreenInTheHomeTest, AnEntryTheModelTurnsOffFallsBackToEntryOneInTheSameFrame) {
    HomeLayoutScreen& screen = enterHome();
    HomeModel* model = currentHomeModelOfContext();
    ASSERT_NE(model, nullptr);
    if (model->findProfileEntry(14) == nullptr) {
        model->addProfileEntry(std::make_unique<ProfileEntry>(14));
    }
    ASSERT_FALSE(home->logic().isFeatureLocked(14)) << "the sample home offers entry 14";
    PlayerSettings::instance().setEntryChoice(14);
    screen.refreshSelectedEntry();
    ASSERT_NE(screen.selectedEntry(), nullptr);
    ASSERT_EQ(screen.selectedEntry()->getId(), 14);
    const int refreshes = screen.fullRefreshes;
    model->configValues.insert(model->configValues.begin(), ConfigValue{73, 1});
    screen.update(0.016f);
    EXPECT_EQ(PlayerSettings::instance().entryChoice(), 1);
    EXPECT_EQ(screen.fullRefreshes, refreshes + 1);
    EXPECT_TRUE(screen.selectedEntry() == nullptr || screen.selectedEntry()->getId() == 1);
    PlayerSettings::instance().setEntryChoice(0);
}

// While the player's member of the room is ready only the play and room buttons work: any other press
// shows a floating text and does nothing else. A member of the room that is not the player does not lock.
TEST_F(HomeScreenInTheHomeTest, TheReadyFlagOfThePlayersRoomMemberLocksTheOtherButtons) {
    HomeLayoutScreen& screen = enterHome();
    Button* groupAction = screen.findRoleButton(kHomeGroupActionButton);
    ASSERT_NE(groupAction, nullptr);
    const struct {
        LongId member;
        bool ready;
        bool locked;
    } cases[] = {{kPlayer, true, true}, {kPlayer, false, false}, {LongId(5, 6), true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member.getLow() << " ready " << c.ready);
        auto room = std::make_unique<TeamRoom>();
        TeamRoom::Member member;
        member.id = c.member;
        member.isReady = c.ready;
        room->members.push_back(member);
        HomeUiContext::getInstance().teamRoom = std::move(room);
        EXPECT_EQ(screen.readyLocked(), c.locked);
        // The next frame dims what the lock locks (alpha 0.7), and undims it once the lock goes.
        screen.update(0.016f);
        EXPECT_NEAR(screen.findRoleButton(kHomeCounterButton1)->getAlpha(), c.locked ? 0.7f : 1.0f, 0.01f);
        EXPECT_NEAR(screen.part(7)->getAlpha(), c.locked ? 0.7f : 1.0f, 0.01f);
        EXPECT_NEAR(screen.part(kHomeRoomPart)->getAlpha(), 1.0f, 0.01f) << "the room's part stays lit";
        const size_t before = test::pendingCommandInts(*home, 549).size();
        screen.onButtonPressed(*groupAction);
        EXPECT_EQ(test::pendingCommandInts(*home, 549).size(), before + (c.locked ? 0u : 1u));
    }
    HomeUiContext::getInstance().teamRoom.reset();
    EXPECT_FALSE(screen.readyLocked()) << "no room, no lock";
}

// The room code shows (label and text) while the player has one, the side menu can be used and the
// configuration does not hide it; the message button shows only while the player is in a room.
TEST_F(HomeScreenInTheHomeTest, TheRoomCodeAndTheMessageButtonShowWithTheRoom) {
    HomeLayoutScreen& screen = enterHome();
    MovieClip* codes = screen.part(kHomeRoomCodePart);
    ASSERT_NE(codes, nullptr);
    TextField* label = codes->findTextField(homeName(kHomeRoomCodeLabel));
    TextField* text = codes->findTextField(homeName(kHomeRoomCodeText));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(text, nullptr);
    Button* message = screen.findRoleButton(kHomeMessageButton);
    ASSERT_NE(message, nullptr);
    HomeUiContext& rooms = HomeUiContext::getInstance();
    HomeSettings* settings = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_NE(settings, nullptr);
    screen.update(0.016f);
    EXPECT_FALSE(label->isVisible()) << "no code";
    EXPECT_FALSE(message->isVisible()) << "no room";
    rooms.roomCode = String("K7Q2");
    rooms.teamRoom = std::make_unique<TeamRoom>();
    screen.update(0.016f);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->getText(), String("K7Q2"));
    EXPECT_TRUE(message->isVisible());
    // An open side menu cannot be used: the code hides with it, and so does the message button.
    screen.toggleSideMenu(false, false);
    screen.update(0.016f);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(message->isVisible());
    screen.toggleSideMenu(true, true);
    settings->addConfigValue(kRoomCodeConfigId, 1);
    screen.update(0.016f);
    EXPECT_FALSE(text->isVisible()) << "configuration value 7 hides it";
    settings->removeConfigValue(kRoomCodeConfigId);
    rooms.roomCode = String();
    rooms.teamRoom.reset();
}

// The name badge shows the player's name at once and switches its badge between "none" and "some" as the
// player's count of the tracked resource crosses 1; its sample icon is hidden.
TEST_F(HomeScreenInTheHomeTest, TheNameBadgeFollowsThePlayersTrackedResource) {
    HomeLayoutScreen& screen = enterHome();
    NameBadge* badge = screen.nameBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->button(), screen.findRoleButton(kHomeProfileButton));
    MovieClip* bar = screen.findPartChild(homeName(kHomeBar));
    ASSERT_NE(bar, nullptr);
    TextField* name = bar->findTextField(homeName(kHomeProfileName));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->getText().isEmpty());
    MovieClip* clip = bar->findMovieClipByString(String(homeName(kHomeProfileBadge)));
    ASSERT_NE(clip, nullptr);
    PlayerState* player = home->logic().getPlayerState();
    const GameData* row = trackedResourceRow();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(row, nullptr);
    for (int32_t count : {0, 3, 0}) {
        SCOPED_TRACE(count);
        player->setListValue(0, row, count, 0);
        screen.update(0.016f);
        EXPECT_EQ(badge->shownCount(), count);
        EXPECT_EQ(clip->getCurrentFrame(), clip->getFrameIndexByLabel(count < 1 ? NameBadge::kNoneLabel : NameBadge::kSomeLabel));
        DisplayObject* icon = clip->getChildByName(homeName(kHomeProfileBadgeIcon));
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->isVisible());
    }
}

class EntryListProbe final : public Popup {
public:
    EntryListProbe() : Popup(HomeLayoutScreen::kEntryListKind) {}
};

// The side bar's entry list opens only while the list is switched on, the player's progress reaches the
// model's threshold and the player is alone and not ready in a room (if any) still gathering (state 0);
// otherwise a floating text and no popup (and the press leaves the side menu as it was). The text: the
// progress needed; else for a room in state 1 whether the player leads it; else for a gathering room the
// others in it; else whether the player is ready.
TEST_F(HomeScreenInTheHomeTest, TheEntryListOpensOnlyWhenItsSwitchProgressAndRoomAllowIt) {
    if (!PopupKindRegistry::instance().isRegistered(HomeLayoutScreen::kEntryListKind)) {
        PopupKindRegistry::instance().registerKind<EntryListProbe>(HomeLayoutScreen::kEntryListKind, String("home_entry_list_probe"),
                                                                   [](int) { return std::make_unique<EntryListProbe>(); });
    }
    HomeLayoutScreen& screen = enterHome();
    HomeSettings* progress = home->logic().getHomeContext()->getLinkedContext();
    HomeModel* model = currentHomeModel();
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(model, nullptr);
    const int32_t needed = model->getValueOrDefault(10027);
    const char* const kClosed = "The list is closed";
    const char* const kReady = "You are ready";
    const char* const kCrowded = "Not while others are in the room";
    const char* const kStartingLeader = "Your room is starting";
    const char* const kStartingMember = "Your room's leader picks the entry";
    const struct {
        int32_t listSwitch;
        int32_t progressValue;
        int members; // 0: no room
        bool ready;
        int32_t state; // the room's state
        bool leads;
        const char* refusal; // null: it opens; "": the progress text
    } cases[] = {{1, needed, 0, false, 0, false, nullptr},     {0, needed, 0, false, 0, false, kClosed},
                 {1, needed - 1, 0, false, 0, false, ""},      {1, needed, 1, false, 0, true, nullptr},
                 {1, needed, 2, false, 0, true, kCrowded},     {1, needed, 1, true, 0, false, kReady},
                 {1, needed, 1, false, 1, true, kStartingLeader}, {1, needed, 1, false, 1, false, kStartingMember},
                 {1, needed, 2, true, 1, false, kStartingMember}, {1, needed, 1, false, 2, false, kClosed},
                 {1, needed, 1, true, 2, false, kReady}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listSwitch << " " << c.progressValue << " " << c.members << " " << c.ready
                                        << " state " << c.state << " leads " << c.leads);
        model->configValues.insert(model->configValues.begin(), ConfigValue{10023, c.listSwitch});
        progress->headValues[HomeSettings::kScoreTotal] = c.progressValue;
        if (c.members > 0) {
            auto room = std::make_unique<TeamRoom>();
            room->kind = c.state;
            for (int i = 0; i < c.members; ++i) {
                TeamRoom::Member member;
                member.id = i == 0 ? kPlayer : LongId(8, i);
                member.isReady = i == 0 && c.ready;
                member.isLeader = i == 0 && c.leads;
                room->members.push_back(member);
            }
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        popups->updateFloatingTexts(100.0f); // the texts of the case before are gone
        ASSERT_EQ(popups->liveFloatingTexts(), 0);
        const bool opens = c.refusal == nullptr;
        EXPECT_EQ(screen.openEntryList(), opens);
        EXPECT_EQ(popups->findPopupByType(HomeLayoutScreen::kEntryListKind) != nullptr, opens);
        EXPECT_EQ(popups->liveFloatingTexts(), opens ? 0 : 1);
        if (c.refusal != nullptr && *c.refusal != 0) {
            const FloatingTextSlot* shown = popups->findFloatingTextSlot(String(c.refusal));
            ASSERT_NE(shown, nullptr);
            ASSERT_NE(shown->clip, nullptr) << "shown: " << c.refusal;
            EXPECT_EQ(shown->clip->getText(), String(c.refusal));
            EXPECT_TRUE(shown->clip->isPlaying());
        }
        EXPECT_FALSE(screen.openEntryList()) << "never twice";
        popups->closeAll();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
        model->configValues.erase(model->configValues.begin());
        HomeUiContext::getInstance().teamRoom.reset();
    }
}

// The play button against the test peer on 127.0.0.1: outside a room the battle start request; in a room
// the player's member toggles its ready flag while alone in it or one a side, and a team room of mode 14
// with others in it only gets a floating text.
class HomePlayButtonPeerTest : public HomeScreenInTheHomeTest, protected test::PeerSession {
protected:
    void SetUp() override {
        HomeScreenInTheHomeTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        HomeUiContext::getInstance().teamRoom.reset();
        closePeerSession();
        HomeScreenInTheHomeTest::TearDown();
    }
};

TEST_F(HomePlayButtonPeerTest, PlayStartsABattleOutsideARoomAndTogglesReadyInOne) {
    HomeLayoutScreen& screen = enterHome();
    MessageManager::setGlobal(&manager);
    Button* play = screen.findRoleButton(kHomePlayButton);
    ASSERT_NE(play, nullptr);
    screen.onButtonPressed(*play);
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.battleStartRequests.empty(); }, 3000));
    // The server's answer ends the wait the start opened.
    popups->closeAll();
    popups->update(0.016f);
    popups->update(0.016f);
    const struct {
        int members;
        bool ready;
        int32_t mode;
        int sent; // the ready flag asked for; -1: none, a floating text
    } cases[] = {{1, false, 14, 1}, {1, true, 14, 0}, {2, true, 3, 0}, {2, false, 14, -1}};
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " ready " << c.ready << " mode " << c.mode);
        auto room = std::make_unique<TeamRoom>();
        room->modeValue = c.mode;
        for (int i = 0; i < c.members; ++i) {
            TeamRoom::Member member;
            member.id = i == 0 ? kPlayer : LongId(8, i);
            member.isReady = i == 0 && c.ready;
            room->members.push_back(member);
        }
        HomeUiContext::getInstance().teamRoom = std::move(room);
        popups->updateFloatingTexts(100.0f);
        screen.onButtonPressed(*play);
        EXPECT_EQ(popups->liveFloatingTexts(), c.sent < 0 ? 1 : 0);
        if (c.sent >= 0) {
            ++expected;
            ASSERT_TRUE(peer.waitFor([expected](const PeerStats& s) { return s.startRequests.size() >= expected; }, 3000));
            EXPECT_EQ(peer.stats().startRequests.back(), c.sent);
        }
    }
    EXPECT_EQ(peer.stats().startRequests.size(), expected);
    EXPECT_EQ(peer.stats().battleStartRequests.size(), 1u) << "a room never starts a battle from the button";
    MessageManager::setGlobal(nullptr);
}

// Play sends the first selected character as the battle's row of the selected entry; a character the model blocks (its row's value
// is 1) refuses the start with a floating text and sends nothing.
TEST_F(HomePlayButtonPeerTest, PlaySendsTheSelectedCharacterAndRefusesABlockedOne) {
    HomeLayoutScreen& screen = enterHome();
    MessageManager::setGlobal(&manager);
    HomeModel* model = currentHomeModel();
    HomeSettings* settings = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(DataTables::getTable(44), nullptr);
    const GameData* character = DataTables::getTable(44)->rowAt(0);
    ASSERT_NE(character, nullptr);
    settings->rows.insert(settings->rows.begin(), character);
    if (model->findProfileEntry(14) == nullptr) {
        model->addProfileEntry(std::make_unique<ProfileEntry>(14));
    }
    const int32_t choice = PlayerSettings::instance().entryChoice();
    PlayerSettings::instance().setEntryChoice(14);
    screen.refreshSelectedEntry();
    ASSERT_NE(screen.selectedEntry(), nullptr);
    const std::vector<const GameData*>& team = screen.characterArea().selectedCharacters();
    ASSERT_FALSE(team.empty());
    ASSERT_EQ(team[0], character);
    const int32_t row = character->getGlobalId();
    Button* play = screen.findRoleButton(kHomePlayButton);
    ASSERT_NE(play, nullptr);
    model->configValues.insert(model->configValues.begin(), ConfigValue{row, 1});
    popups->updateFloatingTexts(100.0f);
    screen.onButtonPressed(*play);
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    model->configValues.erase(model->configValues.begin());
    screen.onButtonPressed(*play);
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.battleStartRequests.empty(); }, 3000));
    EXPECT_EQ(peer.stats().battleStartRequests.size(), 1u) << "the blocked press sent nothing";
    EXPECT_EQ(peer.stats().battleStartRequests[0].rfind("14103 row " + std::to_string(row) + " extra rows 0", 0), 0u)
        << peer.stats().battleStartRequests[0];
    settings->rows.erase(settings->rows.begin());
    PlayerSettings::instance().setEntryChoice(choice);
    MessageManager::setGlobal(nullptr);
}

// A notice request made before the home is taken by the next screen: its first update adds the notice
// command once, with bit 11 added to configuration value 28.
TEST_F(HomeScreenInTheHomeTest, ANoticeRequestedBeforeTheHomeIsAddedOnceByTheFirstUpdate) {
    requestNoticeOnNextHome();
    HomeLayoutScreen& screen = enterHome();
    EXPECT_FALSE(takeNoticeOnNextHome()) << "the screen took it";
    screen.update(0.016f);
    screen.update(0.016f);
    const auto sent = test::pendingCommandInts(*home, 567);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 0x800);
}

TEST(HomeNoticeValue, BitElevenIsAddedUnlessBitTenOrElevenIsSet) {
    const struct {
        int32_t config;
        int32_t value;
    } cases[] = {{0, 0x800}, {5, 0x805}, {0x800, -1}, {0x400, -1}, {0xC00, -1}, {-1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(openNoticeValue(c.config), c.value) << c.config;
    }
}

// The presses of a player are sampled when the low half of the id is a multiple of 100000 / rate.
TEST(HomePressSample, TheLowHalfOfThePlayersIdIsAMultipleOfTheRatesStep) {
    const struct {
        int rate; // 0: no entry
        int32_t low;
        bool sampled;
    } cases[] = {{0, 0, false},      {-5, 0, false},      {100, 1000, true},    {100, 1001, false},
                 {100000, 7, true},  {200000, 0, true},   {200000, 1, false},   {3, 33333 * 2, true},
                 {1, -100000, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " low " << c.low);
        HomeModel model;
        if (c.rate != 0) {
            model.configValues.push_back(ConfigValue{kPressSampleRateId, c.rate});
        }
        EXPECT_EQ(isPressSampled(&model, LongId(9, c.low)), c.sampled);
    }
    EXPECT_FALSE(isPressSampled(nullptr, LongId(0, 0)));
}

// A popup that lifts the bar holds it over the popups until it closes; one that keeps it in place (an
// overlay over the bar) never moves it, and neither does a plain one.
TEST_F(HomeScreenInTheHomeTest, APopupThatLiftsTheHomeBarHoldsItOverThePopupsUntilItCloses) {
    HomeLayoutScreen& screen = enterHome();
    DisplayObject& bar = screen.homeBar();
    Sprite* place = bar.getParent();
    ASSERT_NE(place, nullptr);
    EXPECT_NE(place, &popups->layer(2));
    const int index = bar.getIndexInParent();
    const struct {
        bool lifts, keepsDown, lifted;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lifts " << c.lifts << " keeps down " << c.keepsDown);
        ASSERT_TRUE(popups->showPopup(std::make_unique<LiftingPopup>(301, c.lifts, c.keepsDown), false, false, false));
        Popup* shown = popups->findPopupByType(301);
        ASSERT_NE(shown, nullptr);
        if (c.lifted) {
            EXPECT_EQ(bar.getParent(), &popups->layer(2));
            EXPECT_GT(bar.getIndexInParent(), shown->getIndexInParent()) << "drawn over the popup";
        } else {
            EXPECT_EQ(bar.getParent(), place);
        }
        shown->close();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
        EXPECT_EQ(popups->findPopupByType(301), nullptr);
        EXPECT_EQ(bar.getParent(), place);
        EXPECT_EQ(bar.getIndexInParent(), index);
    }
}


// A popup of a kind that a change of the whole model closes when it is on top.
class RowDetailProbe final : public Popup {
public:
    RowDetailProbe() : Popup(41) {}
};

// The screen is registered on the running home's fifteen lists from its construction to its teardown: the
// lists the commands raise reach the refreshes of the table, and a later raise reaches no deleted screen.
TEST_F(HomeScreenInTheHomeTest, TheScreenListensToTheHomesListsUntilItGoes) {
    HomeLayoutScreen& screen = enterHome();
    HomeEventLists& lists = home->events();
    EXPECT_EQ(lists.countOwned(&screen), HomeEventLists::kListCount);
    using L = HomeEventLists;
    using H = HomeLayoutScreen;
    const struct {
        L::List list;
        std::vector<H::Hook> hooks; // each once
    } cases[] = {
        {L::kTeamChanged, {H::kTeamHook, H::kCharacterCardHook}}, // the card with the team
        {L::kLinkedItems, {H::kCharacterButtonsHook}},
        {L::kCharacterState, {H::kCharacterButtonsHook}},
        {L::kProgressMarked, {H::kCharacterButtonsHook}},
        {L::kOffersReplaced, {H::kCharacterButtonsHook}},
        {L::kSlotItemChanged, {H::kCharacterItemHook}},
        {L::kCombinedList, {H::kTimedRewardHook}},
        {L::kProgressFlag, {H::kTimedRewardHook}},
        {L::kCombinedEntry, {H::kTimedRewardHook}},
        {L::kTierClaimed, {H::kTrackProgressHook}},
        {L::kCostTargets, {H::kTrackProgressHook}},
        {L::kValueChanged, {H::kCharacterCardHook}},
        {L::kCollectionReward, {H::kCharacterCardHook}},
        // The whole model: the full refresh (the team and its card among it), then the character and timed
        // reward buttons.
        {L::kModelReplaced, {H::kTeamHook, H::kCharacterCardHook, H::kCharacterButtonsHook, H::kTimedRewardHook}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.list));
        std::array<int, H::kHookCount> before{};
        for (int hook = 0; hook < H::kHookCount; ++hook) {
            before[static_cast<size_t>(hook)] = screen.hookCalls(static_cast<H::Hook>(hook));
        }
        lists.raise(c.list);
        for (int hook = 0; hook < H::kHookCount; ++hook) {
            const bool expected = std::find(c.hooks.begin(), c.hooks.end(), hook) != c.hooks.end();
            EXPECT_EQ(screen.hookCalls(static_cast<H::Hook>(hook)) - before[static_cast<size_t>(hook)], expected ? 1 : 0)
                << "hook " << hook;
        }
    }
    // Outside a room the slot's choice is not told to anyone.
    lists.raise(L::kSlotRowChosen, {2, nullptr});
    EXPECT_EQ(screen.hookCalls(H::kRoomChoiceHook), 0);
    // A row detail on top closes when the model is replaced; below another popup it stays.
    ASSERT_TRUE(popups->showPopup(std::make_unique<RowDetailProbe>()));
    lists.raise(L::kModelReplaced);
    EXPECT_EQ(popups->findPopupByType(41), nullptr);
    popups->update(0.016f);
    const void* owner = &screen;
    home->controller()->leave();
    EXPECT_EQ(lists.countOwned(owner), HomeEventLists::kListCount) << "the screen stays until its holder goes";
    home->controller()->homeScreen.reset(); // what the holder's destruction does with it
    EXPECT_EQ(lists.countOwned(owner), 0);
    lists.raise(L::kTeamChanged); // reaches nothing
}

// Entering a room as its leader sends the room's settings (12110 naming them) once per screen; a member
// who does not lead sends nothing. Each entry refreshes the selected entry and the team.
TEST_F(HomePlayButtonPeerTest, EnteringARoomAsItsLeaderAsksForItsSettingsOncePerScreen) {
    HomeLayoutScreen& screen = enterHome();
    MessageManager::setGlobal(&manager);
    const size_t before = peer.stats().statusRequests.size();
    auto roomLedBy = [](const LongId& leader) {
        auto room = std::make_unique<TeamRoom>();
        room->settings = std::make_unique<RoomSettings>();
        room->settings->id = LongId(3, 7);
        for (const LongId& id : {kPlayer, LongId(8, 1)}) {
            TeamRoom::Member member;
            member.id = id;
            member.isLeader = id == leader;
            room->members.push_back(member);
        }
        return room;
    };
    const auto led = roomLedBy(LongId(8, 1));
    const int teams = screen.hookCalls(HomeLayoutScreen::kTeamHook);
    screen.enterRoom(*led, 0);
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kTeamHook), teams + 1);
    const auto leading = roomLedBy(kPlayer);
    screen.enterRoom(*leading, 0);
    screen.enterRoom(*leading, 0);
    ASSERT_TRUE(peer.waitFor([before](const PeerStats& s) { return s.statusRequests.size() > before; }, 3000));
    EXPECT_FALSE(peer.waitFor([before](const PeerStats& s) { return s.statusRequests.size() > before + 1; }, 300));
    EXPECT_EQ(peer.stats().statusRequests.back(), "3:7");
    screen.leaveRoom();
    screen.flushDeferredDeletes();
    MessageManager::setGlobal(nullptr);
}

// The counters refresh every half second and in the frame the ready lock changes; the entry timer runs on
// a half-second timer of its own that fires once it is below 0.
TEST_F(HomeScreenInTheHomeTest, TheCountersRefreshEveryHalfSecondAndAtOnceWhenTheReadyLockChanges) {
    HomeLayoutScreen& screen = enterHome();
    screen.update(0.125f);
    const int counters = screen.hookCalls(HomeLayoutScreen::kCountersHook);
    const int timers = screen.hookCalls(HomeLayoutScreen::kEntryTimerHook);
    for (int i = 0; i < 20; ++i) { // 2.5 s
        screen.update(0.125f);
    }
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kCountersHook) - counters, 5);
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kEntryTimerHook) - timers, 4) << "every 0.625 s at this frame time";
    auto room = std::make_unique<TeamRoom>();
    TeamRoom::Member member;
    member.id = kPlayer;
    member.isReady = true;
    room->members.push_back(member);
    HomeUiContext::getInstance().teamRoom = std::move(room);
    const int beforeLock = screen.hookCalls(HomeLayoutScreen::kCountersHook);
    screen.update(0.125f);
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kCountersHook), beforeLock + 1) << "in the frame the lock came";
    EXPECT_FALSE(screen.badgesAllowed()) << "never under the ready lock";
    for (int i = 0; i < 3; ++i) {
        screen.update(0.125f);
    }
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kCountersHook), beforeLock + 1);
    screen.update(0.125f);
    EXPECT_EQ(screen.hookCalls(HomeLayoutScreen::kCountersHook), beforeLock + 2);
    HomeUiContext::getInstance().teamRoom.reset();
}

// A popup answering for the home: past the first stages the top popup says whether the side menu, the
// badges and the room buttons show; a blocking popup hides the screen.
class AnsweringPopup final : public Popup {
public:
    AnsweringPopup(bool menu, bool groupArea, bool modal) : Popup(170), menu_(menu), groupArea_(groupArea), modal_(modal) {}
    bool homeShowsMenu() const override { return menu_; }
    bool homeShowsGroupArea() const override { return groupArea_; }
    bool isModal() const override { return modal_; }

private:
    bool menu_;
    bool groupArea_;
    bool modal_;
};

TEST_F(HomeScreenInTheHomeTest, TheTopPopupDecidesTheMenuAndRoomButtonsPastTheFirstStages) {
    HomeLayoutScreen& screen = enterHome();
    Button* room = screen.findRoleButton(kHomeRoomButton);
    Button* menu = screen.findRoleButton(kHomeSideMenuButton);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(menu, nullptr);
    const struct {
        bool popup;
        bool menu;
        bool groupArea;
        bool modal;
    } cases[] = {{false, true, true, false}, {true, false, true, true}, {true, true, false, false}, {true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "popup " << c.popup << " menu " << c.menu << " group area " << c.groupArea);
        if (c.popup) {
            ASSERT_TRUE(popups->showPopup(std::make_unique<AnsweringPopup>(c.menu, c.groupArea, c.modal)));
        }
        screen.update(0.016f);
        const HomeLayoutScreen::TopAnswers answers = screen.topPopupAnswers();
        EXPECT_EQ(answers.menu, c.menu);
        EXPECT_EQ(answers.groupArea, c.groupArea);
        EXPECT_EQ(menu->isVisible(), c.menu);
        EXPECT_EQ(room->isVisible(), c.groupArea) << "the room button for an entry outside the groups";
        EXPECT_EQ(HomeLayoutScreen::isAnyPopupBlocking(false), c.modal);
        EXPECT_EQ(screen.isScreenShown(), !(c.modal && HomeLayoutScreen::isAnyPopupBlocking(true)));
        popups->closeAll();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
    }
}

// The room action button: outside a room the creation request (14350); alone in a room the settings'
// request (12110 about the player) or the room row's (14363 with the row); with others a floating text and
// nothing sent.
TEST_F(HomePlayButtonPeerTest, TheRoomActionAsksForARoomOrForTheRoomsSettingsAndRowWhenAlone) {
    HomeLayoutScreen& screen = enterHome();
    MessageManager::setGlobal(&manager);
    HomeUiContext& rooms = HomeUiContext::getInstance();
    Button* action = screen.findRoleButton(kHomeRoomActionButton);
    ASSERT_NE(action, nullptr);
    rooms.sentTypes.clear();
    EXPECT_TRUE(screen.pressRoomAction());
    EXPECT_EQ(rooms.sentTypes, (std::vector<int32_t>{14350}));
    const GameData* modeRow = DataTables::getRow(15, 0);
    ASSERT_NE(modeRow, nullptr);
    auto roomOf = [&](int members, bool settings) {
        auto room = std::make_unique<TeamRoom>();
        for (int i = 0; i < members; ++i) {
            TeamRoom::Member member;
            member.id = i == 0 ? kPlayer : LongId(8, i);
            room->members.push_back(member);
        }
        room->modeRow = modeRow;
        if (settings) {
            room->settings = std::make_unique<RoomSettings>();
            room->settings->id = LongId(3, 7);
        }
        rooms.teamRoom = std::move(room);
    };
    const size_t status = peer.stats().statusRequests.size();
    roomOf(1, true);
    EXPECT_TRUE(screen.pressRoomAction());
    ASSERT_TRUE(peer.waitFor([status](const PeerStats& s) { return s.statusRequests.size() > status; }, 3000));
    EXPECT_EQ(peer.stats().statusRequests.back(), "3:7");
    roomOf(1, false);
    EXPECT_TRUE(screen.pressRoomAction());
    const std::string rowLine = "14363 row " + std::to_string(modeRow->getGlobalId()) + " no values";
    ASSERT_TRUE(peer.waitFor([&](const PeerStats& s) {
        return std::find(s.accountRequests.begin(), s.accountRequests.end(), rowLine) != s.accountRequests.end();
    }, 3000));
    roomOf(2, true);
    popups->updateFloatingTexts(100.0f);
    const size_t requests = peer.stats().accountRequests.size();
    EXPECT_FALSE(screen.pressRoomAction());
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    screen.onButtonPressed(*screen.findRoleButton(kHomeMessageButton)); // the fence: 14353 comes after anything sent
    ASSERT_TRUE(peer.waitFor([requests](const PeerStats& s) { return s.accountRequests.size() > requests; }, 3000));
    EXPECT_EQ(peer.stats().accountRequests.back(), "14353");
    EXPECT_EQ(rooms.sentTypes, (std::vector<int32_t>{14350}));
    rooms.teamRoom.reset();
    MessageManager::setGlobal(nullptr);
}

// The indexed popup opens at the context's largest entry number, with a backdrop and no home refresh after
// it (only the one of its showing); from the entry button its page is told the selected entry's kind.
TEST_F(HomeScreenInTheHomeTest, TheIndexedPopupOpensAtTheLargestEntryNumber) {
    HomeLayoutScreen& screen = enterHome();
    const int32_t largest = home->context()->getMaxEntryNumber();
    for (int role : {kHomeEntryIndexButton, kHomeEntryButton}) {
        SCOPED_TRACE(homeName(role));
        const int closes = screen.overlayCloses;
        screen.onButtonPressed(*screen.findRoleButton(role));
        auto* shown = dynamic_cast<IndexedPopup*>(popups->getTopPopup());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->index(), largest);
        const ProfileEntry* entry = screen.selectedEntry();
        EXPECT_EQ(shown->selection(), role == kHomeEntryButton && entry != nullptr ? entry->getKind() : -1);
        EXPECT_EQ(screen.overlayCloses, closes + 1) << "no home refresh after it";
        popups->closeAll();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Leaving the room builds an entry browser on top of the home again (its list follows the player's room);
// one under another popup is left alone.
TEST_F(HomeScreenInTheHomeTest, LeavingTheRoomRebuildsTheEntryBrowserOnTop) {
    // Kind 26 as the home screen registers it (a probe of another test may hold it).
    PopupKindRegistry::instance().unregisterKind(EntryBrowserPopup::kKind);
    registerEntryBrowserPopupKind();
    HomeLayoutScreen& screen = enterHome();
    int builds = 0;
    auto made = std::make_unique<EntryBrowserPopup>(nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome(),
                                                    [&builds](EntryBrowserPopup&, int) { ++builds; });
    ASSERT_EQ(builds, 1);
    EntryBrowserPopup* shown = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    ASSERT_EQ(popups->getTopPopup(), shown);
    ASSERT_TRUE(PopupKindRegistry::instance().holdsClass<EntryBrowserPopup>(EntryBrowserPopup::kKind));
    screen.leaveRoom();
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(popups->showPopup(std::make_unique<LiftingPopup>(140, false, false)));
    screen.leaveRoom();
    EXPECT_EQ(builds, 2);
}

// The home's own lookups of the entry browser (on top when the room is left, by kind when the views refresh)
// pass over another class of its kind, whatever the kind registry holds, and take the browser itself.
TEST_F(HomeScreenInTheHomeTest, TheEntryBrowserLookupsTakeOnlyTheBrowserOfItsKind) {
    HomeLayoutScreen& screen = enterHome();
    auto other = std::make_unique<EntryListProbe>();
    Popup* shownOther = other.get();
    ASSERT_TRUE(popups->showPopup(std::move(other)));
    ASSERT_EQ(popups->getTopPopup(), shownOther);
    screen.leaveRoom();
    screen.refreshAllViews();
    EXPECT_EQ(popups->getTopPopup(), shownOther);
    popups->closeAll();
    for (int i = 0; i < 3; ++i) {
        popups->update(0.016f);
    }
    ASSERT_EQ(popups->getPopupCount(), 0);

    int builds = 0;
    ASSERT_TRUE(popups->showPopup(std::make_unique<EntryBrowserPopup>(
        nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome(), [&builds](EntryBrowserPopup&, int) { ++builds; })));
    ASSERT_EQ(builds, 1);
    screen.leaveRoom();
    EXPECT_EQ(builds, 2);
    screen.refreshAllViews();
    EXPECT_EQ(builds, 3);
}

// The web page is offered while the language has a page, home-model value 10042 is 1 (its default: a model
// that sends 1 keeps no entry for it) and configuration value 18 is 1.
TEST_F(HomeScreenInTheHomeTest, TheWebPageIsOfferedWhileValue10042IsOneEvenAtItsDefault) {
    enterHome();
    HomeModel* model = currentHomeModel();
    HomeSettings* settings = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(settings, nullptr);
    Table01Data* before = getCurrentLanguage();
    Table01Data language(nullptr);
    language.linkUrl1 = String("https://news.example/home");
    setCurrentLanguage(&language);
    const struct {
        int32_t value10042; // -1: the model keeps no entry
        int32_t config18;
        bool offered;
    } cases[] = {{-1, 1, true}, {1, 1, true}, {0, 1, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "10042 " << c.value10042 << ", 18 " << c.config18);
        const std::vector<ConfigValue> kept = model->configValues;
        std::erase_if(model->configValues, [](const ConfigValue& v) { return v.id == 10042; });
        if (c.value10042 >= 0) {
            model->addConfigValue(10042, c.value10042);
        }
        settings->configValues.insert(settings->configValues.begin(), ConfigValue{18, c.config18});
        EXPECT_EQ(isWebPageOffered(model, &home->logic()), c.offered);
        settings->configValues.erase(settings->configValues.begin());
        model->configValues = kept;
    }
    setCurrentLanguage(before);
}

// The entry list opens with what the room gives it: from the side bar the room's row and settings, the plain
// source, whether a room exists, the leader flag and mode 2; at a mode the selected entry (the room's row only
// without one), source 2 with an entry and the given mode.
TEST_F(HomeScreenInTheHomeTest, TheEntryListOpensWithTheRoomsRowSettingsFlagsAndMode) {
    HomeLayoutScreen& screen = enterHome();
    HomeModel* model = currentHomeModel();
    HomeSettings* progress = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(progress, nullptr);
    model->configValues.insert(model->configValues.begin(), ConfigValue{10023, 1});
    progress->headValues[HomeSettings::kScoreTotal] = model->getValueOrDefault(10027);
    ASSERT_NE(DataTables::getTable(44), nullptr);
    const GameData* modeRow = DataTables::getTable(44)->rowAt(0); // any row stands for the mode's
    ASSERT_NE(modeRow, nullptr);
    const ProfileEntry* entry = screen.selectedEntry();
    const struct {
        bool room;
        bool leads;
        int mode; // -2: the side bar's list
        const GameData* row;
        bool settings;
        int source;
        bool flagA;
        bool flagB;
        int shownMode;
    } cases[] = {
        {false, false, -2, nullptr, false, 1, false, false, 2},
        {true, true, -2, modeRow, true, 1, true, true, 2},
        {true, false, -2, modeRow, true, 1, true, false, 2},
        {false, false, 5, nullptr, false, 2, false, false, 5},
        {true, true, 4, entry == nullptr ? modeRow : nullptr, true, entry != nullptr ? 2 : 1, true, true, 4},
        {true, true, -1, entry == nullptr ? modeRow : nullptr, true, entry != nullptr ? 2 : 1, true, true, 0}, // -1: the leader's list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << " leads " << c.leads << " mode " << c.mode);
        if (c.room) {
            auto room = std::make_unique<TeamRoom>();
            room->modeRow = modeRow;
            room->settings = std::make_unique<RoomSettings>();
            TeamRoom::Member member;
            member.id = kPlayer;
            member.isLeader = c.leads;
            room->members.push_back(member);
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        const TeamRoom* room = HomeUiContext::getInstance().teamRoom.get();
        ASSERT_TRUE(c.mode == -2 ? screen.openEntryList() : screen.openEntryListAt(c.mode));
        auto* list = dynamic_cast<EntryBrowserPopup*>(popups->findPopupByType(EntryBrowserPopup::kKind));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->openedForRow(), c.row);
        EXPECT_EQ(list->openedForEntry(), c.mode == -2 ? nullptr : entry);
        EXPECT_EQ(list->openedForRef(), c.settings ? room->settings.get() : nullptr);
        EXPECT_EQ(list->listSource(), c.source);
        EXPECT_EQ(list->flagA(), c.flagA);
        EXPECT_EQ(list->flagB(), c.flagB);
        EXPECT_EQ(list->mode(), c.shownMode);
        EXPECT_EQ(screen.fadeValue(), 0.0f);
        popups->closeAll();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
        HomeUiContext::getInstance().teamRoom.reset();
    }
    model->configValues.erase(model->configValues.begin());
}

// The entry list a claimed track reward opens: outside a room the selected entry's own list, pulsing the
// reward's entry kind; a member who does not lead gets the entry's list with the room's settings; the leader
// the list that may change the room's entry while not ready, and none once ready.
TEST_F(HomeScreenInTheHomeTest, TheEntryListOfATrackRewardFollowsTheRoomAndPulsesOutsideOne) {
    HomeLayoutScreen& screen = enterHome();
    ASSERT_NE(DataTables::getTable(44), nullptr);
    const GameData* modeRow = DataTables::getTable(44)->rowAt(0);
    const ProfileEntry* entry = screen.selectedEntry();
    const struct {
        bool room;
        bool leads;
        bool ready;
        bool opens;
        const GameData* row;
        int source;
        bool flagA;
        bool flagB;
        int32_t pulse;
    } cases[] = {
        {false, false, false, true, nullptr, 2, false, false, 6},
        {true, false, false, true, nullptr, 2, true, false, -1},
        {true, true, false, true, entry == nullptr ? modeRow : nullptr, entry != nullptr ? 2 : 1, true, true, -1},
        {true, true, true, false, nullptr, 0, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << " leads " << c.leads << " ready " << c.ready);
        if (c.room) {
            auto room = std::make_unique<TeamRoom>();
            room->modeRow = modeRow;
            room->settings = std::make_unique<RoomSettings>();
            TeamRoom::Member member;
            member.id = kPlayer;
            member.isLeader = c.leads;
            member.isReady = c.ready;
            room->members.push_back(member);
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        const TeamRoom* room = HomeUiContext::getInstance().teamRoom.get();
        EXPECT_EQ(screen.openEntryListForReward(6), c.opens);
        auto* list = dynamic_cast<EntryBrowserPopup*>(popups->findPopupByType(EntryBrowserPopup::kKind));
        if (!c.opens) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->openedForRow(), c.row);
            EXPECT_EQ(list->openedForEntry(), entry);
            EXPECT_EQ(list->openedForRef(), room != nullptr ? room->settings.get() : nullptr);
            EXPECT_EQ(list->listSource(), c.source);
            EXPECT_EQ(list->flagA(), c.flagA);
            EXPECT_EQ(list->flagB(), c.flagB);
            EXPECT_EQ(list->requestedPulse(), c.pulse);
        }
        popups->closeAll();
        for (int i = 0; i < 3; ++i) {
            popups->update(0.016f);
        }
        HomeUiContext::getInstance().teamRoom.reset();
    }
}

// A card clip of three frames, the last one labelled as the reward frame.
std::unique_ptr<MovieClip> rewardCardClip() {
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-20, -20, 20, 20, 200, 200, 200, 255}});
        std::vector<ClipFileFrame> frames(3);
        for (ClipFileFrame& frame : frames) {
            frame.placements = {{0, 0xFFFF, 0xFFFF}};
        }
        frames[2].label = String(EntryBrowserPopup::kRewardLabel);
        w.addTimelineFrames(2, {{1, "face"}}, frames, 15);
        w.addExport("reward_card", 2);
        const std::vector<uint8_t> bytes = w.write();
        std::shared_ptr<ClipFile> made(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/reward_card_test.qc")));
        registerBuiltInClipFile(String("builtin/reward_card_test.qc"), made);
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String("builtin/reward_card_test.qc"), String("reward_card"));
}

// A reward pending for an entry while the entry list is on top flies from the list's card of that entry,
// whose clip stops at its reward frame.
TEST_F(HomeScreenInTheHomeTest, APendingRewardUnderTheEntryListFliesFromItsCard) {
    HomeLayoutScreen& screen = enterHome();
    MovieClip* rewardClip = nullptr;
    auto made = std::make_unique<EntryBrowserPopup>(
        nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome(), [&rewardClip](EntryBrowserPopup& list, int) {
            const int page = list.addPage();
            for (int32_t kind : {4, 7}) {
                EntryCardFacts facts;
                facts.present = true;
                facts.kind = kind;
                facts.id = kind;
                auto button = std::make_unique<GameButton>();
                if (kind == 7) {
                    button->attachClip(rewardCardClip());
                    rewardClip = button->clip();
                }
                list.addCard(std::move(button), facts, nullptr, page);
            }
        });
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    ASSERT_NE(rewardClip, nullptr);
    rewardClip->gotoAndStop(0);
    screen.setPendingReward(7, 30);
    screen.update(0.016f);
    EXPECT_EQ(popups->flyingItemCount(), 1);
    EXPECT_EQ(popups->getFlyingAmountOfKind(EntryBrowserPopup::kRewardFlyingKind, PopupManager::kAnyFlyingCategory), 30);
    EXPECT_EQ(rewardClip->getCurrentFrame(), 2) << "the card stops at its reward frame";
    screen.update(0.016f);
    EXPECT_EQ(popups->flyingItemCount(), 1) << "handed over once";
}

class RefreshCounter final : public Popup {
public:
    RefreshCounter() : Popup(140) {}
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// A touch on the home closes the side menu and refreshes the top popup, and nothing else of the home.
TEST_F(HomeScreenInTheHomeTest, ATouchClosesTheOverlaysAndRefreshesOnlyTheTopPopup) {
    HomeLayoutScreen& screen = enterHome();
    auto made = std::make_unique<RefreshCounter>();
    RefreshCounter* top = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    screen.toggleSideMenu(true, false);
    ASSERT_TRUE(screen.sideMenuOpen());
    const int32_t full = screen.fullRefreshes;
    const int refreshes = top->refreshes;
    TouchEvent touch;
    touch.touchId = 0;
    screen.onTouchBegin(touch);
    EXPECT_FALSE(screen.sideMenuOpen());
    EXPECT_EQ(top->refreshes, refreshes + 1);
    EXPECT_EQ(screen.fullRefreshes, full);
}

// When the model is replaced, an open entry browser builds its list again (even under another popup) and the
// group views refresh.
TEST_F(HomeScreenInTheHomeTest, AReplacedModelRebuildsTheOpenEntryBrowserAndTheGroupViews) {
    HomeLayoutScreen& screen = enterHome();
    int builds = 0;
    ASSERT_TRUE(popups->showPopup(std::make_unique<EntryBrowserPopup>(
        nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome(), [&builds](EntryBrowserPopup&, int) { ++builds; })));
    ASSERT_TRUE(popups->showPopup(std::make_unique<LiftingPopup>(140, false, false)));
    ASSERT_EQ(builds, 1);
    const int32_t revision = GroupState::getInstance().viewRevision();
    screen.refreshAllViews();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(GroupState::getInstance().viewRevision(), revision + 1);
}

// The group action button stands on an open stage only while the player has a group.
TEST_F(HomeScreenInTheHomeTest, TheGroupActionButtonShowsOnlyWithAGroup) {
    HomeLayoutScreen& screen = enterHome();
    home->logic().getHomeContext()->getLinkedContext()->headValues[HomeSettings::kScoreTotal] = 1; // stage open
    Button* groupAction = screen.findRoleButton(kHomeGroupActionButton);
    ASSERT_NE(groupAction, nullptr);
    ASSERT_FALSE(screen.sideMenuOpen());
    GroupState& group = GroupState::getInstance();
    ASSERT_FALSE(group.hasLiveObject());
    groupAction->setVisible(true);
    screen.update(0.016f);
    EXPECT_FALSE(groupAction->isVisible());
    group.setRecord(std::make_unique<GroupRecord>());
    screen.update(0.016f);
    EXPECT_TRUE(groupAction->isVisible());
    group.setRecord(nullptr);
}

} // namespace
} // namespace ql
