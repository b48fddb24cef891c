#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ListUpdateState.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "data/DataClasses.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "data/rows/Table01Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"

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
// the home follows only when that battle does not start.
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
    };
    const Case cases[] = {
        {"watch running", true, 2, 0, true, false, true, 0, 2},
        {"pending watch", false, 1, 0, true, false, true, 1, -1},
        {"first battle", false, -1, 0, true, true, false, -1, -1},
        {"played before", false, -1, 3, true, false, true, -1, -1},
        {"battle fails", false, -1, 0, false, true, true, -1, -1},
    };
    GameInstance game;
    game.start(nullptr);
    setCodedBreadcrumbSink([](int code) { breadcrumbCodes().push_back(code); });
    ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });
    for (const Case& c : cases) {
        ListUpdateState& watch = ListUpdateState::instance();
        watch.clear();
        if (c.watchRunning) {
            watch.startWatch(0);
        }
        game.setPendingListUpdateMode(c.pendingMode);
        breadcrumbCodes().clear();
        ModeManager modes;
        ModeManager* before = getModeManager();
        setModeManager(&modes);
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
    ListUpdateState::instance().clear();
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    setCodedBreadcrumbSink(nullptr);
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
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(homeData(1, 2));
    EXPECT_EQ(getCurrentLanguage(), startup);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
