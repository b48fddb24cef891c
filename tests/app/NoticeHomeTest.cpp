// The running home as the notice downloads read it: the current model's values 16 and 10041, its time, and
// the home screen's cached badge value.
#include <gtest/gtest.h>

#include <memory>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/NoticeHome.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/DownloadManager.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeClock.h"
#include "home/HomeModel.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

class NoticeHomeTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    // The home game is started on the sample content, and the notices are installed last, once
    // there is a game for them to read.
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        startHomeGame();
        installNoticeHome(&runningHomeNotices());
    }
    // The installed pointer is taken out first, so that nothing asks it for the home while the
    // downloads and the game are being torn down.
    void TearDown() override {
        installNoticeHome(nullptr);
        DownloadManager::destroy();
        stopHomeGame();
    }
};

TEST_F(NoticeHomeTest, OutsideTheHomeThereIsNoModelAndNothingIsEnabled) {
    const RunningHomeNotices& home = runningHomeNotices();
    EXPECT_FALSE(home.hasHomeModel());
    EXPECT_FALSE(home.hasHomeMode());
    EXPECT_EQ(home.modelValueOrDefault(kThirdNoticeValueId), 1); // the built-in default
    NoticeSources sources;
    // Both addresses are filled in, so the two refusals below come from the missing home and not
    // from a missing address. The third notice stays off although its value reads 1.
    sources.baseUrls[1] = String("https://n.example/e/");
    sources.baseUrls[2] = String("https://n.example/o/");
    DownloadManager::create(sources);
    EXPECT_FALSE(isSecondNoticeEnabled());
    EXPECT_FALSE(isThirdNoticeEnabled());
    runningHomeNotices().resetScreenBadge(); // no home: nothing to reset
}

TEST_F(NoticeHomeTest, TheRunningHomesModelTimeAndScreenBadge) {
    HomeMode& mode = enterHomeAs(LongId(1, 100000));
    ASSERT_TRUE(mode.isReady());
    RunningHomeNotices& home = runningHomeNotices();
    ASSERT_TRUE(home.hasHomeModel());
    EXPECT_TRUE(home.hasHomeMode());
    EXPECT_EQ(home.timeValue(), currentAdjustedCount());

    NoticeSources sources;
    sources.baseUrls[1] = String("https://n.example/e/");
    sources.baseUrls[2] = String("https://n.example/o/");
    DownloadManager::create(sources);
    EXPECT_TRUE(isSecondNoticeEnabled()); // no value 16
    EXPECT_TRUE(isThirdNoticeEnabled());  // 10041 at its default 1
    // The two values work in opposite senses: 16 is absent at first and switches the second notice
    // off when set to 1, while 10041 defaults to 1 and switches the third off at 0.
    currentHomeModel()->addConfigValue(kSecondNoticeValueId, 1);
    currentHomeModel()->addConfigValue(kThirdNoticeValueId, 0);
    EXPECT_EQ(home.modelIntValue(kSecondNoticeValueId, 0), 1);
    EXPECT_FALSE(isSecondNoticeEnabled());
    EXPECT_FALSE(isThirdNoticeEnabled());

    // A notice count computed again resets the screen's cached badge value.
    HomeScreenHolder* holder = mode.controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    // Any value but 0 would do, since the reset writes 0.
    holder->homeScreen->cachedBadgeValue = 3;
    // The item is given no link to the home; its updateBadge reaches the screen through the
    // notices that SetUp installed.
    DownloadItem item(0, "notices.json", ".notice", "notices");
    item.updateBadge();
    EXPECT_EQ(holder->homeScreen->cachedBadgeValue, 0);
}

} // namespace
} // namespace ql
