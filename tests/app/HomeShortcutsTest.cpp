// What screens ask of the running home through the mode manager: its entry list, the player's id, the
// pending flags and negative values, the achievement report and the code entry prompt.
#include <gtest/gtest.h>

#include "CurrentPopups.h"
#include "app/HomeUiContext.h"

#include <memory>
#include <string>
#include <vector>

#include "AppTestModes.h"
#include "AppFixtures.h"
#include "CurrentHome.h"
#include "app/HomeScreenActions.h"
#include "TestSupport.h"
#include "app/ServerFloatingTexts.h"
#include "net/CatalogueMessage.h"
#include "ui/Popup.h"
#include "app/ClientSession.h"
#include "app/GameCenterFriends.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ListUpdateState.h"
#include "app/ListWaitPanel.h"
#include "app/LoadingState.h"
#include "app/HomeSharedQueries.h"
#include "app/LevelUpPopup.h"
#include "app/ModeManager.h"
#include "app/PendingLinkRequests.h"
#include "app/PlayerTagEntryPopup.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/social/GameCenter.h"
#include "ui/Button.h"
#include "ui/EntryPopups.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/PopupKinds.h"
#include "ui/PopupParts.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

const LongId kPlayer(1, 100000);

class HomeShortcutsTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        startHomeGame();
        registerPopupParts();
        registerStandardPopupKinds();
        registerListUpdatePromptKind();
    }
    void TearDown() override {
        stopHomeGame();
    }

    // The home mode made current in a mode manager of the test's own, over home data the session holds.
    HomeMode& enterHome() {
        EXPECT_TRUE(enterHomeAs(kPlayer).isReady());
        return *home;
    }
    static HomeContext& contextOf(HomeMode& home) { return const_cast<HomeContext&>(*home.context()); }
    static void addEntry(HomeMode& home, int32_t number) {
        std::unique_ptr<HomeEntry> entry = createHomeEntry(HomeEntry::kFirstType);
        entry->number = number;
        contextOf(home).insertEntry(std::move(entry)); // the new one first
    }

};

TEST_F(HomeShortcutsTest, OutsideTheHomeEveryQuestionAnswersNo) {
    bool pending = true;
    HomeEntryView view;
    EXPECT_EQ(runningHomeMode(), nullptr);
    EXPECT_EQ(currentHomeItemList(), nullptr);
    EXPECT_FALSE(isCurrentPlayerId(kPlayer));
    EXPECT_FALSE(isPlayerProgressBelowTwo());
    EXPECT_FALSE(consumePendingFlag(pending));
    EXPECT_TRUE(pending); // left for the home
    EXPECT_FALSE(isNegativeWhileHome(-1));
    EXPECT_EQ(firstOtherListItem(view), nullptr);
    EXPECT_EQ(firstSameListItem(view), nullptr);
}

// The home screen's highlight: started only in the home and only when none runs; it shows step 1, then
// step 2 for as long, then ends, after which it can be started again.
TEST_F(HomeShortcutsTest, TheHomeHighlightStartsWhenNoneRunsAndGoesThroughTwoSteps) {
    EXPECT_FALSE(startHomeHighlightIfIdle()) << "outside the home";
    HomeMode& home = enterHome();
    HomeScreenHolder* holder = home.controller();
    ASSERT_NE(holder, nullptr);
    if (holder->homeScreen == nullptr) {
        holder->enter();
    }
    ASSERT_NE(holder->homeScreen, nullptr);
    HomeScreen& screen = *holder->homeScreen;
    EXPECT_FALSE(screen.highlightRunning());
    ASSERT_TRUE(startHomeHighlightIfIdle());
    EXPECT_EQ(screen.highlightStep, 1);
    screen.update(0.25f);
    EXPECT_FALSE(startHomeHighlightIfIdle()) << "one runs";
    EXPECT_EQ(screen.highlightStarts, 1);
    const struct {
        float dt;
        int32_t step;
    } frames[] = {{0.0f, 1}, {0.2f, 2}, {0.3f, 2}, {0.2f, 0}, {1.0f, 0}};
    for (const auto& f : frames) {
        screen.update(f.dt);
        EXPECT_EQ(screen.highlightStep, f.step) << f.dt;
    }
    EXPECT_TRUE(startHomeHighlightIfIdle());
    EXPECT_EQ(screen.highlightStarts, 2);
    screen.update(5.0f); // a long frame runs both steps out
    EXPECT_FALSE(screen.highlightRunning());
}

TEST_F(HomeShortcutsTest, InTheHomeTheShortcutsReadItsContextAndPlayer) {
    HomeMode& home = enterHome();
    EXPECT_EQ(runningHomeMode(), &home);
    ASSERT_NE(currentHomeItemList(), nullptr);
    EXPECT_EQ(currentHomeItemList(), &home.context()->getEntries());
    EXPECT_TRUE(isCurrentPlayerId(kPlayer));
    EXPECT_FALSE(isCurrentPlayerId(LongId(1, 100001)));
    EXPECT_FALSE(isPlayerProgressBelowTwo()); // the home's screens are reachable once the player is there
    // The player state's own stage decides, whatever the home's controller holds.
    auto* player = const_cast<PlayerState*>(home.player());
    const int32_t kept = player->countersEtoJ[1];
    for (const int32_t stage : {0, 1, 2, 7}) {
        player->countersEtoJ[1] = stage;
        EXPECT_EQ(isPlayerProgressBelowTwo(), stage < 2) << stage;
    }
    player->countersEtoJ[1] = kept;

    bool pending = true;
    EXPECT_TRUE(consumePendingFlag(pending));
    EXPECT_FALSE(pending);
    EXPECT_FALSE(consumePendingFlag(pending)); // once only

    const struct {
        int32_t value;
        bool negative;
    } values[] = {{-1, true}, {INT32_MIN, true}, {0, false}, {5, false}};
    for (const auto& v : values) {
        EXPECT_EQ(isNegativeWhileHome(v.value), v.negative) << v.value;
    }
}

// A view with answers of its own for when the list has none.
class OwnAnswers final : public HomeEntryView {
public:
    const HomeEntry* own = nullptr;
    const HomeEntry* ownOtherEntry() const override { return own; }
    const HomeEntry* ownSameEntry() const override { return own; }
};

TEST_F(HomeShortcutsTest, TheListsFirstEntryAnswersByNumberElseTheViewDoes) {
    HomeMode& home = enterHome();
    std::unique_ptr<HomeEntry> fallback = createHomeEntry(HomeEntry::kFirstType);
    OwnAnswers view;
    view.own = fallback.get();
    view.entryNumber = 7;
    EXPECT_EQ(firstOtherListItem(view), fallback.get()); // an empty list
    EXPECT_EQ(firstSameListItem(view), fallback.get());
    addEntry(home, 3);
    addEntry(home, 7); // first
    const HomeEntry* first = home.context()->getEntries().front().get();
    EXPECT_EQ(firstSameListItem(view), first);
    EXPECT_EQ(firstOtherListItem(view), fallback.get());
    view.entryNumber = 3; // the second entry's number does not count
    EXPECT_EQ(firstOtherListItem(view), first);
    EXPECT_EQ(firstSameListItem(view), fallback.get());
}

TEST_F(HomeShortcutsTest, TheHomeScreenCountsANewFirstEntryButNotTheFirstOneSeen) {
    HomeMode& home = enterHome();
    HomeScreenHolder* holder = home.controller();
    ASSERT_NE(holder, nullptr);
    addEntry(home, 4);
    holder->update(0.016f, 0.016f);
    EXPECT_EQ(holder->headEntry.entryNumber, 4);
    EXPECT_EQ(holder->headEntryChanges, 0);
    holder->update(0.016f, 0.016f);
    EXPECT_EQ(holder->headEntryChanges, 0);
    addEntry(home, 9);
    holder->update(0.016f, 0.016f);
    EXPECT_EQ(holder->headEntryChanges, 1);
    // A change of the entry shown refreshes it; a change of another entry does not.
    holder->onEntryChanged(nullptr, home.context()->getEntries()[1].get());
    EXPECT_EQ(holder->headEntryRefreshes, 0);
    holder->onEntryChanged(nullptr, home.context()->getEntries()[0].get());
    EXPECT_EQ(holder->headEntryRefreshes, 1);
}

TEST_F(HomeShortcutsTest, AchievementsAreReportedOnlyWithBothSettingsAndTheConfirmedPlayer) {
    const GameData* row = DataTables::getTable(41)->findByNameSilent(String("scene_a"));
    ASSERT_NE(row, nullptr);
    // The sample data turns both settings on.
    const AchievementSettings sample = AchievementSettings::fromTable9();
    EXPECT_TRUE(sample.enabled);
    EXPECT_TRUE(sample.reportProgress);

    LocalGameCenter service;
    service.signIn("G:1", "one", {});
    service.authenticateLocalPlayer();
    GameCenterFriends player(&service);
    player.pendingId = String("G:1");
    player.commit(); // the server confirmed the platform's player
    EXPECT_FALSE(reportAchievementProgress(player, row, sample)); // not in the home
    enterHome();

    struct Case {
        const char* what;
        bool enabled, progress;
        const char* current;
        const char* pending;
        bool confirmed;
        bool reported;
    } cases[] = {
        {"all set", true, true, "G:1", "G:1", true, true},
        {"reporting off", false, true, "G:1", "G:1", true, false},
        {"progress off", true, false, "G:1", "G:1", true, false},
        {"another player", true, true, "G:1", "G:2", true, false},
        {"no player", true, true, "", "", true, false},
        {"not confirmed", true, true, "G:1", "G:1", false, false},
    };
    for (const Case& c : cases) {
        player.currentId = String(c.current);
        player.pendingId = String(c.pending);
        player.confirmed = c.confirmed;
        const size_t before = service.reportedAchievements().size();
        EXPECT_EQ(reportAchievementProgress(player, row, {c.enabled, c.progress}), c.reported) << c.what;
        ASSERT_EQ(service.reportedAchievements().size(), before + (c.reported ? 1 : 0)) << c.what;
        if (c.reported) {
            EXPECT_EQ(service.reportedAchievements().back().identifier, "scene_a");
            EXPECT_EQ(service.reportedAchievements().back().percentComplete, 0.0);
        }
    }
    EXPECT_FALSE(reportAchievementProgress(player, nullptr, sample));
}

TEST(GameCenterAchievements, TheStandInKeepsOnlyValidReportsOfAnAuthenticatedPlayer) {
    LocalGameCenter service;
    bool failed = false;
    auto note = [&failed](bool f) { failed = f; };
    service.reportAchievements({{"first", 0.0}}, note);
    EXPECT_TRUE(failed); // nobody signed in
    service.signIn("G:1", "one", {});
    service.authenticateLocalPlayer();
    const struct {
        GameCenterAchievement achievement;
        bool failed;
    } cases[] = {{{"first", 0.0}, false}, {{"done", 100.0}, false}, {{"", 10.0}, true},
                 {{"over", 100.5}, true}, {{"under", -1.0}, true}};
    for (const auto& c : cases) {
        service.reportAchievements({c.achievement}, note);
        EXPECT_EQ(failed, c.failed) << c.achievement.identifier;
    }
    ASSERT_EQ(service.reportedAchievements().size(), 2u);
    EXPECT_EQ(service.reportedAchievements()[1].identifier, "done");
}

TEST(GameCenterAchievements, OneAchievementThatCannotBeMadeIsSkippedAndTheOthersAreReported) {
    LocalGameCenter service;
    service.signIn("G:1", "one", {});
    service.authenticateLocalPlayer();
    bool failed = true;
    service.reportAchievements({{"", 40.0}, {"kept", 40.0}, {"too_far", 140.0}}, [&failed](bool f) { failed = f; });
    EXPECT_FALSE(failed);
    ASSERT_EQ(service.reportedAchievements().size(), 1u);
    EXPECT_EQ(service.reportedAchievements()[0].identifier, "kept");
    EXPECT_EQ(service.reportedAchievements()[0].percentComplete, 40.0);

    service.reportAchievements({{"", 1.0}, {"below", -0.5}}, [&failed](bool f) { failed = f; });
    EXPECT_TRUE(failed); // none could be made: nothing kept
    EXPECT_EQ(service.reportedAchievements().size(), 1u);
}

// The list-update prompt's action starts the watch in mode 0 and shows its waiting panel (kind 46) over
// the home, in place of every popup that was open.
TEST_F(HomeShortcutsTest, TheListPromptsActionStartsTheWatchAndShowsItsWaitingPanel) {
    test::CurrentPopups popups; // found anew at each use: a home that ends deletes the manager
    ListUpdateState& watch = ListUpdateState::instance();
    watch.reset();
    watch.mode = 3;
    EXPECT_FALSE(ListUpdatePromptPopup::runAction()); // no home: the watch starts all the same
    EXPECT_EQ(watch.mode, 0);
    EXPECT_TRUE(watch.isActive());
    watch.reset();

    HomeMode& home = enterHome();
    HomeScreenHolder* holder = home.controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(showPopupOfKind(ListUpdatePromptPopup::kKind));
    auto* prompt = static_cast<ListUpdatePromptPopup*>(popups->getTopPopup());
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(prompt->getKind(), ListUpdatePromptPopup::kKind);
    ASSERT_NE(prompt->actionButton(), nullptr);
    holder->screenFlags[1] = 1;
    watch.mode = 3;
    prompt->onButtonPressed(*prompt->actionButton());
    popups->update(0.5f);
    EXPECT_EQ(watch.mode, 0);
    EXPECT_TRUE(watch.isActive());
    EXPECT_EQ(holder->listWaitPanelsOpened, 1);
    EXPECT_EQ(holder->screenFlags[1], 0);
    Popup* panel = popups->findPopupByType(ListWaitPanel::kKind);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(popupCast<ListWaitPanel>(panel), nullptr);
    EXPECT_EQ(popups->findPopupByType(ListUpdatePromptPopup::kKind), nullptr); // closed with the others
    watch.reset();
}

TEST_F(HomeShortcutsTest, TheSharedQueriesAnswerNothingOutsideTheHomeAndReadItsContextInside) {
    EXPECT_FALSE(homeContextsReady());
    EXPECT_EQ(currentHomeModelOfContext(), nullptr);
    EXPECT_EQ(currentHomeContext(), nullptr);
    EXPECT_EQ(currentLinkedContext(), nullptr);
    HomeMode& home = enterHome();
    EXPECT_TRUE(homeContextsReady());
    EXPECT_EQ(currentHomeModelOfContext(), home.context()->getModel());
    // The home context is the home logic's own; the linked context is the settings record it holds.
    ASSERT_NE(currentHomeContext(), nullptr);
    EXPECT_EQ(currentHomeContext(), home.logic().getHomeContext());
    EXPECT_EQ(currentLinkedContext(), home.context()->getLinkedContext());
    EXPECT_NE(static_cast<const void*>(currentHomeContext()), static_cast<const void*>(currentLinkedContext()));
    EXPECT_NE(findThemeRow(String(HomeScreenHolder::kDefaultThemeRow)), nullptr);
    EXPECT_EQ(findThemeRow(String("no_such_theme")), nullptr);
    EXPECT_EQ(findTable15Row(String("no_such_row")), nullptr);
    EXPECT_EQ(findTable56Row(String("no_such_row")), nullptr);
}

// The tag entry's submit: what each typed text leads to, with the home's reset switch (value 6) and a
// request in flight or not. Without a connection nothing can be sent, so a valid tag is never counted as in
// flight; the script test against the peer shows the request going out.
TEST_F(HomeShortcutsTest, TheTagEntryAnswersEachSubmitAndSendsOnlyAValidTagWhileNothingIsInFlight) {
    struct Case {
        const char* typed;
        int32_t resetSwitch;
        int32_t inFlight;
        PlayerTagSubmit expected;
        bool closed;
    };
    const Case cases[] = {
        {"", 0, 0, PlayerTagSubmit::kEmpty, false},
        {"   ", 0, 0, PlayerTagSubmit::kEmpty, false},
        {"#ABCDEFGHIJKLMN", 0, 0, PlayerTagSubmit::kInvalid, false},
        {"#pyx", 0, 0, PlayerTagSubmit::kInvalid, false},
        {"#py28", 0, 1, PlayerTagSubmit::kNotSent, false},   // lower case is taken upper-cased
        {"#PY28", 0, 0, PlayerTagSubmit::kNotSent, false},   // no connection: not sent, not in flight
        {"#resetaccount", 0, 0, PlayerTagSubmit::kInvalid, false}, // the reset code is a tag without the switch
        {"#resetaccount", 1, 0, PlayerTagSubmit::kAccountReset, false},
    };
    test::CurrentPopups popups; // found anew at each use: a home that ends deletes the manager
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modes.reset();
        setModeManager(game.modeManager());
        HomeMode& home = enterHome();
        if (c.resetSwitch != 0) {
            contextOf(home).getLinkedContext()->addConfigValue(6, c.resetSwitch);
        }
        HomeUiContext::getInstance().homeRequestCounter = c.inFlight;
        auto made = std::make_unique<PlayerTagEntryPopup>();
        PlayerTagEntryPopup* entry = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made)));
        ASSERT_NE(entry->input(), nullptr);
        entry->onInputEvent(PlayerTagEntryPopup::kEditingStartsEvent);
        EXPECT_TRUE(entry->input()->isShown());
        entry->typeText(String(c.typed));
        entry->onInputEvent(PlayerTagEntryPopup::kSubmitEvent);
        EXPECT_EQ(entry->submits(), 1);
        EXPECT_EQ(entry->lastSubmit(), c.expected);
        EXPECT_EQ(entry->isClosed(), c.closed);
        EXPECT_EQ(HomeUiContext::getInstance().homeRequestCounter, c.inFlight);
        EXPECT_EQ(game.isRestartRequested(), c.expected == PlayerTagSubmit::kAccountReset);
        // A text decoded as a tag, even an invalid one, closes the input; an empty text and the reset code
        // leave it open. (An invalid tag used to leave the input open for another try.)
        const bool tried = c.expected == PlayerTagSubmit::kNotSent || c.expected == PlayerTagSubmit::kInvalid;
        EXPECT_EQ(entry->input()->isShown(), !tried);
        popups->closeAll();
        popups->update(0.1f);
    }
    HomeUiContext::getInstance().homeRequestCounter = 0;
}

TEST_F(HomeShortcutsTest, ALevelTheServerReportedShowsOnceWithACopyOfThePendingRewards) {
    EXPECT_FALSE(openLevelUpPopup()); // no home
    HomeMode& home = enterHome();
    EXPECT_FALSE(openLevelUpPopup()); // no level reached
    HomeSettings& settings = *contextOf(home).getLinkedContext();
    settings.addConfigValue(30, 4);
    settings.addConfigValue(31, 5);
    settings.rewards = std::make_unique<RewardEntryList>();
    settings.rewards->add(new RewardEntry(1, 250, nullptr, 0));
    settings.rewards->add(new RewardEntry(3, 2, nullptr, 7));
    ASSERT_TRUE(openLevelUpPopup());
    test::CurrentPopups popups; // found anew at each use: a home that ends deletes the manager
    auto* shown = dynamic_cast<LevelUpPopup*>(popups->findPopupByType(LevelUpPopup::kKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->level(), 4);
    EXPECT_EQ(shown->nextLevel(), 5);
    ASSERT_EQ(shown->rewards().count(), 2);
    EXPECT_EQ(shown->rewards().at(1)->value, 2);
    EXPECT_EQ(shown->rewards().at(1)->extra, 7);
    ASSERT_EQ(shown->rewardViews().size(), 2u);
    EXPECT_EQ(shown->rewardViews()[1].reward, shown->rewards().at(1));
    EXPECT_EQ(shown->rewardViews()[1].slot, 1);
    // The record and the level are taken: the popup shows once.
    EXPECT_EQ(settings.rewards, nullptr);
    EXPECT_EQ(settings.getConfigValue(30, 0), 0);
    EXPECT_EQ(settings.getConfigValue(31, 0), 5);
    EXPECT_FALSE(openLevelUpPopup());
    shown->update(0.25f);
    EXPECT_FLOAT_EQ(shown->runningTime(), 0.25f);
    shown->onOutsideTap();
    EXPECT_TRUE(shown->isClosed());
}

// 24177 and 24178 in the running home: a result of 0 gives the settings record's midValueA the amount, any
// other result leaves it; a row result names the row the server sent.
TEST_F(HomeShortcutsTest, ServerResultsSetMidValueAOnlyForResultZero) {
    HomeMode& home = enterHome();
    HomeSettings& settings = *contextOf(home).getLinkedContext();
    settings.midValues[0] = 5;
    const struct {
        int32_t result;
        int32_t amount;
        int32_t want;
    } cases[] = {{1, 40, 5}, {0, 40, 40}, {2, 7, 40}, {0, 0, 0}};
    for (const auto& c : cases) {
        auto message = makeCatalogueMessage(24177);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("result", c.result);
        message->fields().setNumber("amount", c.amount);
        session.onMessage(MessagePtr(message.release()));
        EXPECT_EQ(settings.midValues[0], c.want) << c.result << "/" << c.amount;
    }
    const GameData* row = DataTables::getRowByGlobalId(DataTables::getTable(41)->rowAt(0)->getGlobalId());
    ASSERT_NE(row, nullptr);
    auto message = makeCatalogueMessage(kServerRowResultType);
    ASSERT_NE(message, nullptr);
    message->fields().setNumber("result", 7);
    message->fields().setNumber("row", row->getGlobalId());
    session.onMessage(MessagePtr(message.release()));
    const std::string want = std::string("Result 7: ") + row->getName().c_str();
    bool shown = false;
    for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = ql::test::testPopupManager()->floatingSlot(i);
        shown = shown || (slot.clip != nullptr && slot.clip->getText().view() == std::string_view(want));
    }
    EXPECT_TRUE(shown) << want;
}

// 20205: only in the home with its player and with the waiting popup open, the popup gets the value with
// the text of value 1, value 2 or any other.
TEST_F(HomeShortcutsTest, TheWaitAnswerReachesTheWaitingPopupOnlyInTheHome) {
    struct WaitingPopup final : Popup {
        WaitingPopup() : Popup(kServerWaitPopupKind) {}
        void onServerValue(int64_t value, const String& text) override {
            answers.emplace_back(std::to_string(value) + ":" + text.c_str());
        }
        std::vector<std::string> answers;
    };
    auto owned = std::make_unique<WaitingPopup>();
    WaitingPopup* popup = owned.get();
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(owned), true));
    auto send = [&](int32_t value) {
        auto message = makeCatalogueMessage(kServerWaitAnswerType);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("value", value);
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(MessagePtr(message.release()));
    };
    send(1); // no home yet
    EXPECT_TRUE(popup->answers.empty());
    {
        // A battle with its own player state: no home, so the popup hears nothing.
        struct BattleWithPlayer final : test::RecordingMode {
            BattleWithPlayer(test::ModeLog& log, const PlayerState* player) : RecordingMode(log, "battle", 0), player_(player) {}
            const PlayerState* battlePlayerState() const override { return player_; }
            const PlayerState* player_;
        };
        test::ModeLog log;
        PlayerState battlePlayer;
        ModeManager::setModeFactory(ModeKind::kBattle, [&log, &battlePlayer](ModeManager&) {
            return std::make_unique<BattleWithPlayer>(log, &battlePlayer);
        });
        ModeManager battle;
        ModeManager* before = getModeManager();
        setModeManager(&battle);
        battle.setPendingKind(ModeKind::kBattle);
        battle.switchMode();
        ASSERT_EQ(currentPlayerState(), &battlePlayer);
        send(2);
        EXPECT_TRUE(popup->answers.empty()) << "in a battle";
        setModeManager(before);
        ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
    }
    enterHome();
    for (int32_t value : {1, 2, 0, 7}) {
        send(value);
    }
    const std::vector<std::string> want = {"1:" + std::string(serverWaitAnswerText(1).c_str()),
                                           "2:" + std::string(serverWaitAnswerText(2).c_str()),
                                           "0:" + std::string(serverWaitAnswerText(0).c_str()),
                                           "7:" + std::string(serverWaitAnswerText(0).c_str())};
    EXPECT_EQ(popup->answers, want);
    EXPECT_STRNE(serverWaitAnswerText(1).c_str(), serverWaitAnswerText(2).c_str());
}

} // namespace
} // namespace ql
