// The home screen through the stage: taps at the stage-bounds centre of its children reach its button
// dispatch, which opens popups by kind, toggles the side menu and closes the overlays; its update keeps the
// fade, the corner clip, the side bar and the deferred deletes.
#include <gtest/gtest.h>

#include <algorithm>

#include <limits>
#include <memory>
#include <vector>

#include "StageTaps.h"
#include "AppFixtures.h"
#include "TestPopupManager.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "app/CodedBreadcrumbs.h"
#include "app/QLIDManager.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/cards/SeasonRankingPage.h"
#include "screens/home/FadingWidget.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/MapInfoOpener.h"
#include "screens/home/RoomView.h"
#include "screens/home/SelectedEntryPanel.h"
#include "app/SoundManager.h"
#include "home/HomeModel.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// A popup that stands for whichever class the game registers for a kind.
class KindProbePopup final : public Popup {
public:
    explicit KindProbePopup(int kind) : Popup(kind) {}
};

// The kinds the taps below open: a probe for each the process has not registered, taken away again after
// the test so that later tests of the program find the registry as the game leaves it.
std::vector<int> registerProbeKinds() {
    std::vector<int> probes;
    for (int kind : {3, 5, 6, 8, 25, 26, 32, 37, 38, 39, 41, 47, 62, 63, 65, 66, 68, 75, 89, 95, 104, 128, 142}) {
        if (!PopupKindRegistry::instance().isRegistered(kind)) {
            PopupKindRegistry::instance().registerKind<KindProbePopup>(
                kind, String::format("home_probe_%d", kind), [](int k) { return std::make_unique<KindProbePopup>(k); });
            probes.push_back(kind);
        }
    }
    return probes;
}

class HomeLayoutScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
        probeKinds = registerProbeKinds();
        // The map information popup is the battle view's; here a probe stands for it and keeps what it was made for.
        previousMapInfoMaker = setMapInfoPopupMaker([this](const MapInfoRequest& request) -> std::unique_ptr<Popup> {
            mapInfoRequests.push_back(request);
            return std::make_unique<KindProbePopup>(41);
        });
        touches.addReceiver(&stage);
        screen = std::make_unique<HomeLayoutScreen>();
        stage.root().addChildAt(screen.get(), 0);
        frame();
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        popups->closeAll();
        popups->update(0.016f);
        screen.reset();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        for (int kind : probeKinds) {
            PopupKindRegistry::instance().unregisterName(String::format("home_probe_%d", kind));
        }
        setMapInfoPopupMaker(std::move(previousMapInfoMaker));
    }
    void frame(float dt = 0.016f) {
        popups->update(dt);
        screen->update(dt);
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    void tapCentre(DisplayObject& object) { test::tapStageCentre(touches, object); }
    Button& button(int role) {
        Button* found = screen->findRoleButton(role);
        EXPECT_NE(found, nullptr) << homeName(role);
        return found != nullptr ? *found : *screen->buttonList().front();
    }
    void closePopups() {
        popups->closeAll();
        frame();
        frame();
    }

    Stage stage;
    PopupManager* popups = nullptr;
    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    std::unique_ptr<HomeLayoutScreen> screen;
    std::vector<int> probeKinds; // the probe kinds this test registered
    MapInfoPopupMaker previousMapInfoMaker;
    std::vector<MapInfoRequest> mapInfoRequests;
};

// (The room button stands only past the player's first stages, which a screen outside a home never is.)
TEST_F(HomeLayoutScreenTest, ATapOnAButtonOpensThePopupOfItsKind) {
    HomeModel entries;
    for (int32_t id : {1, 3, 9, 14, 20}) {
        entries.addProfileEntry(std::make_unique<ProfileEntry>(id));
    }
    const struct {
        int role;
        int kind;
    } cases[] = {{kHomePulsingButton, 25},   {kHomeMapButton, 62},           {kHomeEntryIndexButton, 75},
                 {kHomeTrackButton, 142},     {kHomeCounterButton1, 38},
                 {kHomeCounterButton2, 8},   {kHomeCounterButton3, 6},       {kHomeCharactersButton, 39},
                 {kHomeEntryInfoButton, 41}, {kHomeConnectionButton, kConnectionPopupKind}, {kHomePlayerListButton, 37},
                 {kHomeRoomButton3, 32},     {kHomeEntrySwitchButton, 68},
                 {kHomeEntryButton, 75},     {kHomeCharacterChoiceButton, 75}, {kHomeButton95, 95},
                 {kHomeEntrySelectorButton, 26},
                 {kHomeProfileButton, PopupManager::kPagedPopupKind},
                 {kHomeSeasonRankingButton, PopupManager::kPagedPopupKind},
                 {kHomeRankingButton, PopupManager::kPagedPopupKind}};
    for (const auto& c : cases) {
        SCOPED_TRACE(homeName(c.role));
        const int before = screen->pressesSeen();
        ASSERT_EQ(popups->getPopupCount(), 0) << "left open: " << (popups->getTopPopup() ? popups->getTopPopup()->getKind() : -1);
        // The entry's own buttons show only while an entry that offers them is selected: the map button
        // for a map entry, the season ranking for entry 9, the progress button for entry 14, the entry
        // button for any entry.
        const int32_t offering = c.role == kHomeMapButton ? 20
                                 : c.role == kHomeSeasonRankingButton ? 9
                                 : c.role == kHomeButton95 ? 14
                                 : c.role == kHomeEntryButton ? 3
                                 : c.role == kHomeEntryInfoButton ? 14 : 0;
        if (offering != 0) {
            PlayerSettings::instance().setEntryChoice(offering);
            SelectedEntrySource source;
            source.model = &entries;
            screen->selectedEntryPanel().refresh(source);
            frame();
        }
        if (c.role == kHomeRoomButton3) {
            // The room buttons stand only with the home's stage open, which a screen without a home lacks.
            EXPECT_FALSE(button(c.role).isVisible());
            button(c.role).setVisible(true);
            frame();
        }
        if (c.role == kHomeCharacterChoiceButton) {
            // It shows only while a selected entry has a first character, which a screen without a home lacks.
            EXPECT_FALSE(button(c.role).isVisible());
            button(c.role).setVisible(true);
            frame();
        }
        tapCentre(button(c.role));
        // The side bar's buttons answer to their entries; every other one to the screen's dispatch.
        bool onSideBar = false;
        for (const SideBarEntry& entry : screen->sideBar()) {
            onSideBar = onSideBar || entry.button == &button(c.role);
        }
        EXPECT_EQ(screen->pressesSeen(), before + (onSideBar ? 0 : 1)) << "side bar " << onSideBar;
        EXPECT_EQ(screen->lastOpenedKind(), c.kind);
        ASSERT_NE(popups->getTopPopup(), nullptr);
        EXPECT_EQ(popups->getTopPopup()->getKind(), c.kind);
        closePopups();
    }
    PlayerSettings::instance().setEntryChoice(0);
}

// The entry info button opens the map information popup for the selected entry, its row and the room's
// settings: never for entry 12, and without a row or settings only for the team entries 14, 15, 17, 18.
TEST_F(HomeLayoutScreenTest, TheEntryInfoButtonOpensTheMapInformationForTheSelectedEntry) {
    HomeModel entries;
    for (int32_t id : {3, 12, 14, 15, 16, 17, 18}) {
        entries.addProfileEntry(std::make_unique<ProfileEntry>(id));
    }
    const struct {
        int32_t entry;
        bool roomSettings;
        bool opens;
    } cases[] = {{12, false, false}, {12, true, false}, {3, false, false}, {16, false, false}, {14, false, true},
                 {15, false, true},  {17, false, true}, {18, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " settings " << c.roomSettings);
        ASSERT_EQ(popups->getPopupCount(), 0);
        mapInfoRequests.clear();
        if (c.roomSettings) {
            auto room = std::make_unique<TeamRoom>();
            room->settings = std::make_unique<RoomSettings>();
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        PlayerSettings::instance().setEntryChoice(c.entry);
        SelectedEntrySource source;
        source.model = &entries;
        screen->selectedEntryPanel().refresh(source);
        frame();
        button(kHomeEntryInfoButton).setVisible(true);
        frame();
        tapCentre(button(kHomeEntryInfoButton));
        if (c.opens) {
            ASSERT_EQ(mapInfoRequests.size(), 1u);
            ASSERT_NE(mapInfoRequests[0].entry, nullptr);
            EXPECT_EQ(mapInfoRequests[0].entry->getId(), c.entry);
            const TeamRoom* room = HomeUiContext::getInstance().teamRoom.get();
            EXPECT_EQ(mapInfoRequests[0].settings, room != nullptr ? room->settings.get() : nullptr);
            ASSERT_NE(popups->getTopPopup(), nullptr);
            EXPECT_EQ(popups->getTopPopup()->getKind(), 41);
            EXPECT_EQ(screen->lastOpenedKind(), 41);
        } else {
            EXPECT_TRUE(mapInfoRequests.empty());
            EXPECT_EQ(popups->getPopupCount(), 0);
        }
        HomeUiContext::getInstance().teamRoom.reset();
        closePopups();
    }
    PlayerSettings::instance().setEntryChoice(0);
}

// The season ranking button's popup carries the season ranking page.
TEST_F(HomeLayoutScreenTest, TheSeasonRankingButtonOpensThePagedPopupOnTheSeasonPage) {
    // The button shows while entry 9, which offers it, is selected.
    HomeModel entries;
    entries.addProfileEntry(std::make_unique<ProfileEntry>(9));
    PlayerSettings::instance().setEntryChoice(9);
    SelectedEntrySource source;
    source.model = &entries;
    screen->selectedEntryPanel().refresh(source);
    frame();
    tapCentre(button(kHomeSeasonRankingButton));
    PlayerSettings::instance().setEntryChoice(0);
    PagedPopup* popup = findPagedPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->pageCount(), 1);
    EXPECT_NE(dynamic_cast<SeasonRankingPage*>(popup->topPage()), nullptr);
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
    }
    EXPECT_EQ(findPagedPopup(), popup) << "the page keeps the popup open";
}

// The message button clicks with the ordinary button sound; the other layout buttons keep the game's.
TEST_F(HomeLayoutScreenTest, TheMessageButtonClicksAsAnOrdinaryButton) {
    EXPECT_EQ(static_cast<GameButton&>(button(kHomeMessageButton)).getSound(), Panel::buttonSound());
    EXPECT_EQ(static_cast<GameButton&>(button(kHomePlayButton)).getSound(), getGameButtonSound());
}

// The three slot buttons share one name; each is found under its own slot and knows its index.
TEST_F(HomeLayoutScreenTest, TheSlotButtonsAreToldApartByTheirSlot) {
    for (int i = 0; i < 3; ++i) {
        MovieClip* slot = screen->findPartChild(homeName(kHomeSlot1 + i));
        ASSERT_NE(slot, nullptr);
        Button* slotButton = screen->findButtonIn(homeName(kHomeSlotButton), slot);
        ASSERT_NE(slotButton, nullptr);
        EXPECT_EQ(screen->slotIndexOf(slotButton), i);
        EXPECT_EQ(static_cast<GameButton*>(slotButton)->getIntTag(), i);
        // The sample's first slot reaches past the stage's left edge: the tap lands on the part on the stage.
        const QuadRect box = slotButton->getStageBounds();
        const float x = (std::max(box.left, 0.0f) + box.right) * 0.5f;
        const float y = (box.top + box.bottom) * 0.5f;
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
        EXPECT_EQ(screen->lastOpenedKind(), 104);
        closePopups();
    }
    EXPECT_EQ(screen->slotIndexOf(&button(kHomePlayButton)), -1);
}

// A popup of a kind that allows one is not opened twice; the room button brings a buried room popup up.
TEST_F(HomeLayoutScreenTest, APopupAlreadyOpenIsNotOpenedAgainAndABuriedRoomPopupIsReplaced) {
    tapCentre(button(kHomeCounterButton3));
    ASSERT_EQ(screen->lastOpenedKind(), 6);
    // Shown over the first popup: the taps below go to the screen's buttons directly.
    screen->onButtonPressed(button(kHomeCounterButton3));
    EXPECT_EQ(screen->lastOpenedKind(), -1);
    closePopups();
    screen->onButtonPressed(button(kHomeRoomButton));
    Popup* room = popups->findPopupByType(HomeLayoutScreen::kRoomPopupKind);
    ASSERT_NE(room, nullptr);
    screen->onButtonPressed(button(kHomeRoomButton));
    EXPECT_EQ(screen->lastOpenedKind(), -1) << "on top: nothing";
    ASSERT_TRUE(popups->showPopup(std::make_unique<KindProbePopup>(500)));
    screen->onButtonPressed(button(kHomeRoomButton));
    EXPECT_EQ(screen->lastOpenedKind(), HomeLayoutScreen::kRoomPopupKind) << "buried: closed and opened again";
    EXPECT_EQ(popups->getTopPopup()->getKind(), HomeLayoutScreen::kRoomPopupKind);
    closePopups();
    // The group banner leaves a buried room popup where it is.
    ASSERT_NE(screen->bannerButton(), nullptr);
    screen->onButtonPressed(button(kHomeRoomButton));
    Popup* buried = popups->findPopupByType(HomeLayoutScreen::kRoomPopupKind);
    ASSERT_NE(buried, nullptr);
    ASSERT_TRUE(popups->showPopup(std::make_unique<KindProbePopup>(500)));
    screen->onButtonPressed(*screen->bannerButton());
    EXPECT_EQ(screen->lastOpenedKind(), -1);
    EXPECT_EQ(popups->findPopupByType(HomeLayoutScreen::kRoomPopupKind), buried);
    EXPECT_EQ(popups->getTopPopup()->getKind(), 500);
    closePopups();
    // Without one it opens the room popup.
    tapCentre(*screen->bannerButton());
    EXPECT_EQ(screen->lastOpenedKind(), HomeLayoutScreen::kRoomPopupKind);
    EXPECT_FALSE(screen->getBannerAnchor(false)->isVisible());
    EXPECT_NE(screen->getBannerAnchor(false), screen->getBannerAnchor(true));
    closePopups();
    // Room button 2 goes to its taken label and stops taking touches once it opened the room popup.
    Button& second = button(kHomeRoomButton2);
    second.setVisible(true); // it stands only with the home's stage open
    frame();
    tapCentre(second);
    EXPECT_EQ(screen->lastOpenedKind(), HomeLayoutScreen::kRoomPopupKind);
    EXPECT_FALSE(second.isInteractive());
}

// The side menu opens and closes with its button; its buttons take touches only while it is open; a touch
// on the home itself closes it and the panel set.
TEST_F(HomeLayoutScreenTest, TheSideMenuButtonTogglesTheMenuAndATouchOnTheHomeClosesItAndThePanelSet) {
    Button& five = button(kHomeButton5);
    MovieClip* menu = screen->findPartChild(homeName(kHomeSideMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(five.getParent(), menu);
    EXPECT_FALSE(menu->isInteractive());
    tapCentre(five);
    EXPECT_EQ(screen->lastOpenedKind(), -1) << "the closed menu's buttons take no touches";
    tapCentre(button(kHomeSideMenuButton));
    EXPECT_TRUE(screen->sideMenuOpen());
    EXPECT_TRUE(screen->hasOpenSubPanel());
    frame();
    tapCentre(five);
    EXPECT_EQ(screen->lastOpenedKind(), 5);
    EXPECT_FALSE(screen->sideMenuOpen()) << "the refresh after a press closes the menu";
    closePopups();
    tapCentre(button(kHomeSideMenuButton));
    ASSERT_TRUE(screen->sideMenuOpen());
    screen->panelSet().openAt(LongId(7, 8), button(kHomePlayButton), true);
    frame();
    EXPECT_TRUE(screen->panelSet().isOpen());
    // An empty spot of the home: the middle of the left edge's lower half.
    touches.touchBegan(1, 4.0f, 540.0f);
    touches.touchEnded(1, 4.0f, 540.0f);
    EXPECT_FALSE(screen->sideMenuOpen());
    EXPECT_FALSE(screen->panelSet().isOpen());
    EXPECT_GE(screen->overlayCloses, 1);
}

// A touch that a button of the home takes first still closes the open panel set and side menu before the
// button's press, even for a press that does not refresh the home; a touch on the open panel set or side
// menu keeps it for its own press.
TEST_F(HomeLayoutScreenTest, ATouchOnAButtonClosesTheOverlaysUnlessItIsOnThem) {
    Button& level = button(kHomeLevelButton);
    level.setVisible(true); // the selected entry's refresh hides it; shown here for its press
    tapCentre(button(kHomeSideMenuButton));
    ASSERT_TRUE(screen->sideMenuOpen());
    ASSERT_TRUE(screen->panelSet().openAt(LongId(3, 4), button(kHomePlayButton), true));
    frame();
    ASSERT_TRUE(screen->panelSet().isOpen());
    const int before = screen->pressesSeen();
    const QuadRect box = level.getStageBounds();
    touches.touchBegan(1, (box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
    EXPECT_FALSE(screen->panelSet().isOpen()) << "closed at the touch's begin";
    EXPECT_FALSE(screen->sideMenuOpen());
    touches.touchEnded(1, (box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
    EXPECT_EQ(screen->pressesSeen(), before + 1) << "and the button got its press";
    // On the open side menu: its button's press runs, then the refresh closes the menu.
    tapCentre(button(kHomeSideMenuButton));
    ASSERT_TRUE(screen->sideMenuOpen());
    frame();
    tapCentre(button(kHomeButton5));
    EXPECT_EQ(screen->lastOpenedKind(), 5);
    EXPECT_FALSE(screen->sideMenuOpen());
}

// The entry index button fades with the home: out under the entry list (taking no touches once gone), in
// again when the list closes.
TEST_F(HomeLayoutScreenTest, TheFadingWidgetFollowsTheFadeValue) {
    FadingWidget* fading = screen->fadingWidget();
    ASSERT_NE(fading, nullptr);
    ASSERT_EQ(fading->button(), &button(kHomeEntryIndexButton));
    screen->onButtonPressed(button(kHomeEntrySelectorButton));
    ASSERT_EQ(screen->lastOpenedKind(), HomeLayoutScreen::kEntryListKind);
    for (int i = 0; i < 30; ++i) {
        frame(0.05f);
    }
    EXPECT_EQ(fading->button()->getAlpha(), 0.0f);
    EXPECT_FALSE(fading->button()->isInteractive());
    closePopups();
    EXPECT_EQ(fading->button()->getAlpha(), 1.0f);
    EXPECT_TRUE(fading->button()->isInteractive());
    // Whatever it is handed, the value stays in 0..1.
    for (float value : {-3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        fading->setValue(value);
        EXPECT_GE(fading->value(), 0.0f);
        EXPECT_LE(fading->value(), 1.0f);
    }
}

// Under a popup that covers the home (a modal one, or one of kinds 62, 67, 68 open) the fade value falls;
// under a popup that does not, it rises again.
class NonModalPopup final : public Popup {
public:
    NonModalPopup() : Popup(25) {}
    bool isModal() const override { return false; }
};

TEST_F(HomeLayoutScreenTest, TheFadeFallsUnderACoveringPopupAndRisesUnderOneThatIsNot) {
    const struct {
        bool modal;
        bool kind62Below;
        bool falls;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "modal " << c.modal << " 62 below " << c.kind62Below);
        if (c.kind62Below) {
            ASSERT_TRUE(popups->showPopup(std::make_unique<KindProbePopup>(62)));
        }
        ASSERT_TRUE(popups->showPopup(c.modal ? std::unique_ptr<Popup>(std::make_unique<KindProbePopup>(25))
                                              : std::unique_ptr<Popup>(std::make_unique<NonModalPopup>())));
        screen->update(0.05f); // from the full value
        const float after = screen->fadeValue();
        EXPECT_EQ(after < 1.0f, c.falls) << after;
        closePopups();
        for (int i = 0; i < 10; ++i) {
            frame(0.05f);
        }
        ASSERT_EQ(screen->fadeValue(), 1.0f);
    }
}

// The level and info text buttons show one text bubble (id 1026) at the button and no popup; the press
// leaves the home as it was.
TEST_F(HomeLayoutScreenTest, TheLevelAndInfoTextButtonsShowATextBubble) {
    for (int role : {kHomeLevelButton, kHomeInfoTextButton}) {
        SCOPED_TRACE(homeName(role));
        popups->refreshTopPopupOnly(); // the bubble of the case before goes
        button(role).setVisible(true); // the selected entry's refresh may hide it; shown here for its press
        frame();
        tapCentre(button(role));
        ASSERT_NE(popups->transientPopup(), nullptr);
        EXPECT_EQ(popups->transientPopup()->getId(), 1026);
        EXPECT_EQ(popups->getPopupCount(), 0);
    }
}

// The account button shows while the account service may be shown and opens its window; the switch button
// also needs several remembered accounts and opens the window on the switch view. Without the service
// both stay hidden and their presses open nothing.
TEST_F(HomeLayoutScreenTest, TheAccountButtonsFollowTheAccountService) {
    const struct {
        bool service;
        int accounts;
        bool accountShown;
        bool switchShown;
    } cases[] = {{false, 2, false, false}, {true, 1, true, false}, {true, 2, true, true}};
    QLIDManager* const before = getQLIDManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.service << " " << c.accounts);
        LocalQLIDManager manager;
        manager.enabled = c.service;
        manager.severalAccountsEnabled = true;
        manager.accounts.resize(static_cast<size_t>(c.accounts));
        std::vector<String> views;
        manager.setWindowListener([&views](const String& view) { views.push_back(view); });
        setQLIDManager(&manager);
        stage.root().removeChild(screen.get());
        screen = std::make_unique<HomeLayoutScreen>();
        stage.root().addChildAt(screen.get(), 0);
        Button& account = button(kHomeAccountButton);
        Button& accountSwitch = button(kHomeAccountSwitchButton);
        EXPECT_EQ(account.isVisible(), c.accountShown);
        EXPECT_EQ(accountSwitch.isVisible(), c.switchShown);
        screen->onButtonPressed(account);
        screen->onButtonPressed(accountSwitch);
        std::vector<String> expected;
        if (c.accountShown) {
            expected.push_back(String());
        }
        if (c.switchShown) {
            expected.push_back(String("switch_account"));
        }
        EXPECT_EQ(views, expected);
        setQLIDManager(before);
    }
}

// The panels of the home's context menu: 8009 opens the member popup for the target, 8000 a paged popup for
// its profile; each press closes the set.
TEST_F(HomeLayoutScreenTest, TheContextMenuPanelsActOnTheTargetAndCloseTheSet) {
    HomePanelSet& set = screen->panelSet();
    for (int id : {8004, 8000, 8009, 8003, 8002}) {
        EXPECT_NE(set.getPanel(id), nullptr) << id;
    }
    EXPECT_EQ(set.getPanel(8001), nullptr);
    screen->onButtonPressed(*set.getPanel(8009));
    EXPECT_EQ(screen->lastOpenedKind(), -1) << "no target";
    ASSERT_TRUE(set.openAt(LongId(2, 9), button(kHomePlayButton), false));
    for (int i = 0; i < 4; ++i) {
        frame(0.1f);
    }
    tapCentre(*set.getPanel(8009));
    EXPECT_EQ(screen->lastOpenedKind(), 63);
    EXPECT_EQ(set.target(), nullptr);
    screen->onButtonPressed(*set.getPanel(8000));
    EXPECT_EQ(screen->lastOpenedKind(), -1) << "no target, no profile";
    closePopups();
    ASSERT_TRUE(set.openAt(LongId(2, 9), button(kHomePlayButton), false));
    for (int i = 0; i < 4; ++i) {
        frame(0.1f);
    }
    tapCentre(*set.getPanel(8000));
    EXPECT_EQ(screen->lastOpenedKind(), PopupManager::kPagedPopupKind);
    EXPECT_EQ(set.target(), nullptr);
}

// The toggle stands only for the group entries: mode 1 (the room option) without a shared room, mode 0 in a
// room shared with others that the player does not lead; it is hidden for every other entry.
TEST_F(HomeLayoutScreenTest, TheToggleStandsInItsModeForTheGroupEntriesOnly) {
    HomeModel entries;
    for (int32_t id : {3, 16}) {
        entries.addProfileEntry(std::make_unique<ProfileEntry>(id));
    }
    const struct {
        int32_t entry;
        int members;
        int mode;
    } cases[] = {{16, 0, 1}, {16, 2, 0}, {3, 0, 0}, {16, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << ", " << c.members << " member(s)");
        if (c.members > 0) {
            auto room = std::make_unique<TeamRoom>();
            for (int i = 0; i < c.members; ++i) {
                TeamRoom::Member member;
                member.id = LongId(8, i + 1);
                room->members.push_back(member);
            }
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        PlayerSettings::instance().setEntryChoice(c.entry);
        SelectedEntrySource source;
        source.model = &entries;
        screen->selectedEntryPanel().refresh(source);
        frame();
        EXPECT_EQ(screen->toggleMode(), c.mode);
        ASSERT_NE(screen->toggle(), nullptr);
        const DisplayObject* area = screen->toggle()->getParent();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->isVisible(), c.mode != 0);
        if (c.mode == 1) {
            EXPECT_EQ(screen->toggle()->getCurrentState(), 2) << "the room option is off";
        }
        HomeUiContext::getInstance().teamRoom.reset();
    }
}

// The context menu's request and message panels reach the test peer on 127.0.0.1 for the menu's target.
class HomeContextMenuPeerTest : public HomeLayoutScreenTest, protected PeerSession {
protected:
    void SetUp() override {
        HomeLayoutScreenTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        HomeUiContext::getInstance().teamRoom.reset();
        closePeerSession();
        HomeLayoutScreenTest::TearDown();
    }
    void pressOnTarget(int panel, bool withTarget = true) {
        HomePanelSet& set = screen->panelSet();
        if (withTarget) {
            ASSERT_TRUE(set.openAt(LongId(2, 9), button(kHomePlayButton), false));
            for (int i = 0; i < 4; ++i) {
                frame(0.1f);
            }
        }
        screen->onButtonPressed(*set.getPanel(panel));
        EXPECT_EQ(set.target(), nullptr) << "the set closes";
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
};

TEST_F(HomeContextMenuPeerTest, TheRequestAndMessagePanelsSendForTheTarget) {
    pressOnTarget(8004, false); // no target: nothing
    pressOnTarget(8002);
    pressOnTarget(8004);
    // A room held without the player's member: the request is refused with a floating text.
    auto room = std::make_unique<TeamRoom>();
    TeamRoom::Member other;
    other.id = LongId(5, 5);
    room->members.push_back(other);
    HomeUiContext::getInstance().teamRoom = std::move(room);
    popups->updateFloatingTexts(100.0f);
    pressOnTarget(8002);
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    pressOnTarget(8004); // the fence: the last message
    const std::vector<std::string> expected = {"14352 2-9", "10502 2-9 source 2 value 0", "10502 2-9 source 2 value 0"};
    EXPECT_EQ(requests(expected.size()), expected);
}

// Each side-bar button answers to its entry: its press runs its own action (here a popup) without the
// screen's dispatch and the home's refresh after it, which would close the open side menu.
TEST_F(HomeLayoutScreenTest, ASideBarPressGoesToItsEntryNotToTheScreensDispatch) {
    ASSERT_EQ(screen->sideBar().size(), 7u);
    for (const SideBarEntry& entry : screen->sideBar()) {
        EXPECT_EQ(static_cast<const void*>(entry.button->getListener()), static_cast<const void*>(&entry)) << entry.orderIndex;
    }
    screen->toggleSideMenu(false, false);
    ASSERT_TRUE(screen->sideMenuOpen());
    const int presses = screen->pressesSeen();
    button(kHomePlayerListButton).press();
    EXPECT_EQ(screen->lastOpenedKind(), 37);
    EXPECT_EQ(screen->pressesSeen(), presses);
    EXPECT_TRUE(screen->sideMenuOpen()) << "no home refresh after a side-bar press";
    closePopups();
    button(kHomeCounterButton2).press();
    EXPECT_EQ(screen->pressesSeen(), presses + 1);
    EXPECT_FALSE(screen->sideMenuOpen()) << "the dispatch's refresh closes it";
}

// The room view stands in the top centre part while the player is in a room.
TEST_F(HomeLayoutScreenTest, TheRoomViewStandsInTheTopCentrePart) {
    TeamRoom room;
    room.kind = 1;
    room.modeValue = 3;
    screen->enterRoom(room, 0);
    ASSERT_NE(screen->shownRoomView(), nullptr);
    EXPECT_EQ(screen->shownRoomView()->getParent(), screen->part(kHomeRoomPart));
    screen->leaveRoom();
    EXPECT_EQ(screen->shownRoomView(), nullptr);
    frame();
}

// The side bar: entries placed from the start x one step apart in order of their keys; a hidden entry
// takes no place and the ones after it move up.
TEST_F(HomeLayoutScreenTest, TheSideBarClosesTheGapOfAHiddenEntry) {
    const std::vector<const SideBarEntry*>& sorted = screen->sortedSideBar();
    ASSERT_EQ(sorted.size(), 7u);
    std::vector<float> xs;
    for (const SideBarEntry* entry : sorted) {
        xs.push_back(entry->place->getX());
    }
    sorted[2]->place->setVisible(false);
    frame();
    EXPECT_FLOAT_EQ(sorted[1]->place->getX(), xs[1]);
    for (size_t i = 3; i < sorted.size(); ++i) {
        EXPECT_FLOAT_EQ(sorted[i]->place->getX(), xs[i - 1]) << i;
    }
}

// With the entry list on top the corner clip is drawn above the popups and the fade goes out; closing the
// list puts the clip back at its index, at the part's origin, and the fade back to 1. The fade never leaves
// 0..1.
TEST_F(HomeLayoutScreenTest, TheCornerClipRisesOverTheEntryListAndReturnsToItsPlace) {
    MovieClip* corner = screen->findPartChild(homeName(kHomeCornerClip));
    ASSERT_NE(corner, nullptr);
    corner->setPosition(30.0f, 40.0f);
    Sprite* place = corner->getParent();
    const int index = corner->getIndexInParent();
    const QuadRect before = corner->getStageBounds();
    screen->onButtonPressed(button(kHomeEntrySelectorButton));
    ASSERT_EQ(screen->lastOpenedKind(), HomeLayoutScreen::kEntryListKind);
    for (float dt : {0.016f, 10.0f, 0.5f}) {
        frame(dt);
        EXPECT_GE(screen->fadeValue(), 0.0f);
        EXPECT_LE(screen->fadeValue(), 1.0f);
    }
    EXPECT_EQ(corner->getParent(), &popups->layer(2));
    EXPECT_TRUE(screen->cornerLifted());
    const QuadRect lifted = corner->getStageBounds();
    EXPECT_FLOAT_EQ(lifted.left, before.left);
    EXPECT_FLOAT_EQ(lifted.top, before.top);
    EXPECT_EQ(screen->fadeValue(), 0.0f);
    closePopups();
    EXPECT_EQ(corner->getParent(), place);
    EXPECT_EQ(corner->getIndexInParent(), index);
    EXPECT_EQ(corner->getX(), 0.0f);
    EXPECT_EQ(corner->getY(), 0.0f);
    EXPECT_EQ(screen->fadeValue(), 1.0f);
}

// The home bar lifted above the popups keeps its place on the screen and goes back to its index.
TEST_F(HomeLayoutScreenTest, TheHomeBarIsLiftedAboveThePopupsAndReturnedToItsIndex) {
    DisplayObject& bar = screen->homeBar();
    Sprite* place = bar.getParent();
    ASSERT_NE(place, nullptr);
    const int index = bar.getIndexInParent();
    const QuadRect before = bar.getStageBounds();
    ASSERT_TRUE(screen->liftHomeBar(true));
    EXPECT_EQ(bar.getParent(), &popups->layer(2));
    EXPECT_FLOAT_EQ(bar.getStageBounds().left, before.left);
    EXPECT_FLOAT_EQ(bar.getStageBounds().top, before.top);
    ASSERT_TRUE(screen->liftHomeBar(true)) << "lifted again: it stays where it was lifted from";
    ASSERT_TRUE(screen->liftHomeBar(false));
    EXPECT_EQ(bar.getParent(), place);
    EXPECT_EQ(bar.getIndexInParent(), index);
    EXPECT_FLOAT_EQ(bar.getStageBounds().left, before.left);
    EXPECT_TRUE(screen->liftHomeBar(false)) << "in its place already";
    EXPECT_EQ(bar.getParent(), place);
}

// Under a popup the items flying to the home's counters (kinds 3 and 4, and 2 unless the entry list is on
// top) are dropped; without a popup they fly on.
TEST_F(HomeLayoutScreenTest, APopupOnTopDropsTheFlightsToTheHomeCountersButTheEntryListKeepsItsOwn) {
    Button& from = button(kHomePlayButton);
    Button& to = button(kHomeProfileButton);
    auto launch = [&] {
        for (int kind : {2, 3, 4}) {
            ASSERT_NE(popups->addFlyingItem(&from, kind, 5, false, &to), nullptr) << kind;
        }
    };
    launch();
    screen->update(0.016f);
    EXPECT_EQ(popups->flyingItemCount(), 3) << "no popup: they fly on";
    const struct {
        int topKind;
        int left;
        int kindTwoLeft;
    } cases[] = {{HomeLayoutScreen::kEntryListKind, 1, 5}, {25, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topKind);
        popups->removeFlyingItems(-1);
        launch();
        ASSERT_TRUE(popups->showPopup(std::make_unique<KindProbePopup>(c.topKind)));
        screen->update(0.016f);
        EXPECT_EQ(popups->flyingItemCount(), c.left);
        EXPECT_EQ(popups->getFlyingCount(2), c.kindTwoLeft);
        closePopups();
    }
}

// The screen's teardown leaves a crash-report breadcrumb of code 0.
std::vector<int>& breadcrumbCodes() {
    static std::vector<int> codes;
    return codes;
}

TEST_F(HomeLayoutScreenTest, TheTeardownLeavesBreadcrumbZero) {
    const CodedBreadcrumbSink before = codedBreadcrumbSink();
    breadcrumbCodes().clear();
    setCodedBreadcrumbSink([](int code) { breadcrumbCodes().push_back(code); });
    stage.root().removeChild(screen.get());
    screen.reset();
    setCodedBreadcrumbSink(before);
    EXPECT_EQ(breadcrumbCodes(), std::vector<int>{0});
    screen = std::make_unique<HomeLayoutScreen>();
}

// Objects handed to the deferred-delete list leave their parent at once and are deleted at the next update.
TEST_F(HomeLayoutScreenTest, DeferredDeletesWaitForTheNextUpdate) {
    struct Counted final : Sprite {
        explicit Counted(int& deletes) : deletes_(deletes) {}
        ~Counted() override { ++deletes_; }
        int& deletes_;
    };
    int deletes = 0;
    for (int i = 0; i < 2; ++i) {
        auto object = std::make_unique<Counted>(deletes);
        screen->addChild(object.get());
        screen->deferDelete(std::move(object));
    }
    screen->deferDelete(nullptr);
    EXPECT_EQ(screen->deferredCount(), 2u);
    EXPECT_EQ(deletes, 0);
    screen->update(0.016f);
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(screen->deferredCount(), 0u);
}

} // namespace
} // namespace ql::test
