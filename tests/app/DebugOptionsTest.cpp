// The developer options of this build: off for the whole run, their notices dropped, the purchase
// notifications still acting.
#include "app/DebugOptions.h"

#include <gtest/gtest.h>

#include "app/GameInstance.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// The popup manager is made on first use and lives until the game goes: code run without a game (other
// tests) may have left one; this test starts without it.
class DebugOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { PopupManager::destroyInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
};

TEST_F(DebugOptionsTest, TheGameHasThemOffForTheWholeRunAndNoticesLeaveOnlyTheConfirmedPurchase) {
    {
        GameInstance game;
        game.start(nullptr);
        DebugOptions* options = getDebugOptions();
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->enabled());
        struct Case {
            int32_t entries;
            bool confirm;
            int32_t purchases;
        };
        const Case cases[] = {{3, false, 0}, {0, true, 1}, {2, true, 2}};
        for (const Case& c : cases) {
            EXPECT_EQ(options->handleNoticeList(c.entries, c.confirm), c.entries);
            EXPECT_EQ(options->purchasesCompleted, c.purchases);
        }
        options->processNoticeQueue();
        EXPECT_FALSE(options->enabled());
        // A failed purchase floats a text (with the popup manager up) even without a server for its event.
        options->onPurchaseFailed(901204);
        EXPECT_EQ(PopupManager::findInstance(), nullptr); // not made for it
        getPopupManager();
        options->onPurchaseFailed(901204);
        ASSERT_NE(PopupManager::findInstance(), nullptr);
        EXPECT_EQ(PopupManager::findInstance()->liveFloatingTexts(), 1);
    }
    EXPECT_EQ(getDebugOptions(), nullptr); // gone with the game
}

} // namespace
} // namespace ql
