// The home's screen report on entering: the home's screen name reaches the event tracker once, only while
// the settings row enables screen reports and a tracker exists, and only for the running home.
#include <gtest/gtest.h>

#include <memory>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/EventTracker.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// Each test enters a home through the fixture and compares two counts: the reports the home's
// controller says it sent and the events the tracker received. The switch is a field of a loaded
// table row, which the tests write directly. The row and the tracker must therefore be set before
// the home is entered, since entering is what triggers the report.
const LongId kReportPlayer(1, 100000);

class HomeScreenReportTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        // Tables stay loaded between the tests of this suite, so normally only the first one pays
        // for the load.
        if (DataTables::getTable(41) == nullptr || DataTable09::getRegistered() == nullptr) {
            ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        }
        startHomeGame();
        setting = DataTable09::getRegistered()->findSetting(String(event_tracker::kScreenReportsSetting), false);
        ASSERT_NE(setting, nullptr);
        // The row is shared by later tests, so its loaded value is kept for TearDown to put back.
        settingBefore = setting->boolValue;
    }
    void TearDown() override {
        // Null when SetUp stopped at a failed assertion; TearDown still runs then.
        if (setting != nullptr) {
            setting->boolValue = settingBefore;
        }
        stopHomeGame();
    }

    Table03Data* setting = nullptr;
    bool settingBefore = false;
};

TEST_F(HomeScreenReportTest, EnteringTheHomeReportsItsScreenOnceWhileReportsAreOnAndATrackerExists) {
    struct Case {
        bool reportsOn;
        bool tracker;
        int reports;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        setting->boolValue = c.reportsOn;
        // A tracker left from the previous pass would keep its count of 1 and break the second
        // case, which expects 0.
        destroyEventTracker();
        if (c.tracker) {
            createEventTracker(true);
        }
        HomeMode& home = enterHomeAs(kReportPlayer);
        ASSERT_TRUE(home.isReady());
        ASSERT_NE(home.controller(), nullptr);
        EXPECT_EQ(home.controller()->screenReportsSent, c.reports) << c.reportsOn << c.tracker;
        if (c.tracker) {
            EXPECT_EQ(getEventTracker()->eventsReported(), c.reports);
            if (c.reports > 0) {
                EXPECT_STREQ(getEventTracker()->lastEvent().c_str(), event_tracker::kHomeScreenName);
            }
        }
        // Ends this pass's home, so that the next one starts with a fresh controller, and makes
        // the game's own manager current again.
        modes.reset();
        setModeManager(game.modeManager());
    }
}

TEST_F(HomeScreenReportTest, AHomeThatIsNotTheRunningOneReportsNothing) {
    setting->boolValue = true;
    destroyEventTracker();
    createEventTracker(true);
    HomeMode& home = enterHomeAs(kReportPlayer);
    ASSERT_NE(home.controller(), nullptr);
    // Entering has already sent one report, so the counts below must stay at 1, not 0.
    ASSERT_EQ(home.controller()->screenReportsSent, 1);
    setModeManager(nullptr); // the home is no longer the running one
    // The setting is still on and the tracker still exists, which leaves the missing running home
    // as the reason for the refusal.
    EXPECT_FALSE(home.controller()->reportHomeScreen());
    EXPECT_EQ(home.controller()->screenReportsSent, 1);
    EXPECT_EQ(getEventTracker()->eventsReported(), 1);
}

} // namespace
} // namespace ql
