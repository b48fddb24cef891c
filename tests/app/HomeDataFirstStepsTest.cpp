#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/LoadingMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "app/TeamRoom.h"
#include "core/Time.h"
#include "data/DataClasses.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSelection.h"
#include "data/rows/Table01Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

std::vector<int>& breadcrumbCodes() {
    static std::vector<int> codes;
    return codes;
}

MessagePtr homeData(int32_t firstBattle, int32_t stage) {
    auto message = makeMessage<Message24101>();
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    message->body().setContext(std::move(context));
    auto player = std::make_unique<PlayerState>();
    player->playerId = LongId(1, 77);
    player->countersEtoJ[0] = firstBattle;
    player->countersEtoJ[1] = stage;
    message->body().setPlayerState(std::move(player));
    return message;
}

// What follows the home data: a running list watch goes on; else a watch asked for at launch starts; else
// a player who has not played the first battle plays it on the device (the home comes after its end), and
// the home follows only when that battle does not start. The battle starts as the home data arrives, also
// while the loading mode is still loading (it does not wait for the hand-over to the home).
TEST(HomeDataFirstSteps, TheWatchThePendingWatchModeOrTheFirstBattleDecideWhatFollows) {
    struct Case {
        const char* name;
        bool watchRunning;
        int32_t pendingMode;
        int32_t firstBattle;
        bool starterStarts;
        // expected
        bool starterCalled;
        bool homeFollows;
        int32_t watchMode; // -1: no watch
        int32_t pendingAfter;
        bool loadingUp = false; // a loading mode that is not ready yet is the current mode
    };
    const Case cases[] = {
        {"watch running", true, 2, 0, true, false, true, 0, 2},
        {"pending watch", false, 1, 0, true, false, true, 1, -1},
        {"first battle", false, -1, 0, true, true, false, -1, -1},
        {"played before", false, -1, 3, true, false, true, -1, -1},
        {"battle fails", false, -1, 0, false, true, true, -1, -1},
        {"first battle while loading", false, -1, 0, true, true, false, -1, -1, true},
    };
    GameInstance game;
    game.start(nullptr);
    setCodedBreadcrumbSink([](int code) { breadcrumbCodes().push_back(code); });
    ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });
    ModeManager::setModeFactory(ModeKind::kLoading,
                                [](ModeManager&) -> std::unique_ptr<Mode> { return std::make_unique<LoadingMode>(nullptr); });
    for (const Case& c : cases) {
        ListUpdateState& watch = ListUpdateState::instance();
        watch.reset();
        if (c.watchRunning) {
            watch.startWatch(0);
        }
        game.setPendingListUpdateMode(c.pendingMode);
        breadcrumbCodes().clear();
        ModeManager modes;
        ModeManager* before = getModeManager();
        setModeManager(&modes);
        if (c.loadingUp) {
            modes.setPendingKind(ModeKind::kLoading);
            modes.switchMode();
            ASSERT_NE(modes.getCurrentMode(), nullptr);
            ASSERT_FALSE(modes.getCurrentMode()->isReady()) << "its base loads go on";
        }
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        int calls = 0;
        session.setFirstBattleStarter([&] {
            ++calls;
            return c.starterStarts;
        });
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(homeData(c.firstBattle, 2));
        EXPECT_EQ(calls, c.starterCalled ? 1 : 0) << c.name;
        EXPECT_EQ(modes.pendingKind() == ModeKind::kHome, c.homeFollows) << c.name;
        EXPECT_TRUE(session.hasHomeData()) << c.name; // kept for the home, also behind the battle
        EXPECT_EQ(watch.active, c.watchMode >= 0) << c.name;
        if (c.watchMode >= 0) {
            EXPECT_EQ(watch.mode, c.watchMode) << c.name;
        }
        EXPECT_EQ(game.pendingListUpdateMode(), c.pendingAfter) << c.name;
        const bool started = c.starterCalled && c.starterStarts;
        EXPECT_EQ(std::count(breadcrumbCodes().begin(), breadcrumbCodes().end(), 3), started ? 1 : 0) << c.name;
        EXPECT_EQ(session.firstBattlesStarted(), started ? 1 : 0) << c.name;
        setModeManager(before);
    }
    ListUpdateState::instance().reset();
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
    setCodedBreadcrumbSink(nullptr);
}

// Once the first battle has started, the entry of kind 2 chosen in the held room is kept in the keychain;
// a room choosing another kind or nothing deletes what was kept; without a room, or when no battle started,
// the kept entry stays as it was.
TEST(HomeDataFirstSteps, TheFirstBattleKeepsTheRoomsEntryOfKindTwo) {
    struct Case {
        const char* name;
        bool room;
        int32_t entryKind;
        int32_t entryId;
        int32_t firstBattle;
        const char* expected; // the entry afterwards ("" when deleted)
    };
    const Case cases[] = {
        {"kind 2 kept", true, 2, 41, 0, "41"},
        {"other kind deletes", true, 5, 41, 0, ""},
        {"no chosen entry deletes", true, -1, -1, 0, ""},
        {"no room leaves it", false, 2, 41, 0, "old"},
        {"no battle leaves it", true, 2, 41, 3, "old"},
    };
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    game.start(nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });
    for (const Case& c : cases) {
        ListUpdateState::instance().reset();
        game.setPendingListUpdateMode(-1);
        ASSERT_TRUE(writeKeychainEntry(String(ClientSession::kFirstBattleEntryKey), String("old")));
        HomeUiContext::deleteInstance();
        if (c.room) {
            auto room = std::make_unique<TeamRoom>();
            room->chosenEntryKind = c.entryKind;
            room->chosenEntryId = c.entryId;
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        ModeManager modes;
        ModeManager* before = getModeManager();
        setModeManager(&modes);
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        session.setFirstBattleStarter([] { return true; });
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(homeData(c.firstBattle, 2));
        EXPECT_EQ(readKeychainEntry(String(ClientSession::kFirstBattleEntryKey)), String(c.expected)) << c.name;
        setModeManager(before);
    }
    HomeUiContext::deleteInstance();
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    setKeychain(nullptr);
}

// The home data is taken over as it is handled: its arrival (the offers' time limits count from it) is the
// moment of the handling, whenever it was decoded.
TEST(HomeDataFirstSteps, TheHomeDataArrivesWhenItIsHandled) {
    GameInstance game;
    game.start(nullptr);
    ModeManager modes;
    ModeManager* before = getModeManager();
    setModeManager(&modes);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    session.loading().state = LoadingState::kLoggedIn;
    MessagePtr message = homeData(3, 2);
    static_cast<Message24101&>(*message).body().getContext()->stampArrival(5); // decoded long ago
    const int64_t handled = getTimeTicks();
    session.onMessage(std::move(message));
    std::unique_ptr<HomeContext> context = modes.takeHomeContext();
    ASSERT_NE(context, nullptr);
    EXPECT_GE(context->getArrivalTicks(), handled);
    EXPECT_LE(context->getArrivalTicks(), getTimeTicks());
    setModeManager(before);
}

// The progress stage of the home data marks a new player (below 2) for the account service when it is on.
TEST(HomeDataFirstSteps, TheAccountServiceHearsWhetherThePlayerIsNew) {
    LocalQLIDManager account;
    setQLIDManager(&account);
    QLIDManager* service = &account;
    const struct {
        bool enabled;
        int32_t stage;
        bool before, after;
    } cases[] = {{true, 0, false, true}, {true, 1, false, true}, {true, 2, true, false}, {false, 0, false, false}};
    for (const auto& c : cases) {
        service->enabled = c.enabled;
        service->newPlayer = c.before;
        ModeManager modes; // holds the home data
        setModeManager(&modes);
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(homeData(1, c.stage));
        EXPECT_EQ(service->newPlayer, c.after) << c.enabled << " " << c.stage;
    }
    setQLIDManager(nullptr);
}

// The hand-over to the home takes the language row again: a row made current in between gives way to the
// start-up one.
TEST(HomeDataFirstSteps, TheHandOverTakesTheLanguageRowAgain) {
    registerAllDataClasses();
    DataTables::unloadAll();
    ASSERT_TRUE(test::useSampleContent(1));
    Table01Data* startup = getStartupLanguageRow();
    ASSERT_NE(startup, nullptr);
    Table01Data* other = nullptr;
    const DataTable* languages = DataTables::getTable(1);
    for (int i = 0; i < languages->rowCount() && other == nullptr; ++i) {
        auto* row = static_cast<Table01Data*>(languages->rowAt(i));
        if (row != startup && row->isEnabled()) {
            other = row;
        }
    }
    ASSERT_NE(other, nullptr);
    setCurrentLanguage(other);
    ModeManager modes; // holds the home data
    setModeManager(&modes);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(homeData(1, 2));
    EXPECT_EQ(getCurrentLanguage(), startup);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
