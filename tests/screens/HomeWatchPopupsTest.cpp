/*
 * Drives two home popups by hand inside a ready home: one that keeps testing a value of the home
 * model and closes when it finds it set, and one that shows a second tab of content when the
 * player has cached rows. Both are handed to the popup manager, which takes ownership, while the
 * tests keep a raw pointer or reference to call update, button and back handlers directly. The
 * home is built first in each loop pass, because the popups are given its mode, and closeAll ends
 * the pass while that home still lives. Effects are read from tab frames, visibility, live
 * floating texts and the controller's refresh counter.
 */
#include "screens/HomeWatchPopups.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "ReadyHome.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::AppSampleDataTest;
using test::ReadyHome;

class HomeWatchPopupsTest : public AppSampleDataTest {
protected:
    // The manager exists before the test body runs and goes after it, so the showPopup calls and
    // liveTexts can use findInstance() without a null check.
    void SetUp() override { PopupManager::createInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
    // A popup that has begun to close already counts as not open, so the tests need not run its
    // closing to the end.
    static bool isOpen(const Popup& popup) { return !popup.isClosing() && !popup.isClosed(); }
    static int liveTexts() { return PopupManager::findInstance()->liveFloatingTexts(); }
};

TEST_F(HomeWatchPopupsTest, TheWatchPopupTestsTheHomeValueOnceASecond) {
    struct Case {
        // Of the three values tried, just 1 closes the popup. The value 2 shows that being
        // non-zero is not enough, and 0 stands for a model to which no entry was added.
        int32_t value; // the home model's value 103 (0: absent)
        bool closes;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        ReadyHome home([&c](HomeSettings&, HomeModel& model) {
            if (c.value != 0) {
                model.addConfigValue(WatchPopup::kWatchedKey, c.value);
            }
        });
        ASSERT_TRUE(home.mode->isReady());
        auto owned = std::make_unique<WatchPopup>(home.mode.get());
        // The raw pointer is taken before the move, since owned is empty once the manager has the
        // popup.
        WatchPopup* popup = owned.get();
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned), true, true));
        // Counted after the popup is shown, so a text that showing might raise is not mistaken for
        // the one that closing raises.
        const int textsBefore = liveTexts();
        // At a quarter of a second a frame the first test comes with the fourth frame, the next a second
        // later (four frames bring the countdown to 0, the fifth below it).
        for (int frame = 1; frame <= 3; ++frame) {
            // A quarter is exact in binary floating point, so the countdown gathers no rounding
            // error and the frame on which a test falls is certain. A step such as 0.1 could move
            // it by a frame.
            popup->update(0.25f);
        }
        EXPECT_EQ(popup->tests(), 0) << c.value;
        popup->update(0.25f);
        EXPECT_EQ(popup->tests(), 1) << c.value;
        EXPECT_EQ(isOpen(*popup), !c.closes) << c.value;
        EXPECT_EQ(liveTexts() - textsBefore, c.closes ? 1 : 0) << c.value;
        if (!c.closes) {
            // Counted from the start, the first test falls on frame 4, frames 5 to 8 leave the
            // count at 1, and frame 9 makes it 2.
            for (int frame = 1; frame <= 4; ++frame) {
                popup->update(0.25f);
            }
            EXPECT_EQ(popup->tests(), 1);
            popup->update(0.25f);
            EXPECT_EQ(popup->tests(), 2);
            EXPECT_TRUE(isOpen(*popup));
        }
        PopupManager::findInstance()->closeAll();
    }
    EXPECT_FALSE(isHomeModelValueSet(nullptr, WatchPopup::kWatchedKey)); // no running home
}

TEST_F(HomeWatchPopupsTest, TheTwoTabRowPopupShowsItsTabsOnlyWithACachedRow) {
    const GameData* row = DataTables::getRow(16, 0);
    ASSERT_NE(row, nullptr);
    // One pass without cached rows and one with three. The visibility checks and the branch below
    // depend on whether the count is above 0.
    for (int32_t cached : {0, 3}) {
        ReadyHome home(nullptr);
        ASSERT_TRUE(home.mode->isReady());
        PlayerState* player = home.mode->logic().getPlayerState();
        // Both ways of reaching the player must give the same object, or a count set through the
        // logic would not be seen by code that reads it through the mode.
        ASSERT_EQ(player, home.mode->player());
        // Set before the popup is built and shown, so the count is in place whichever of these
        // steps reads it.
        player->setCachedRowCount(cached, 0);
        auto owned = std::make_unique<TwoTabRowPopup>(row, 5, home.mode.get());
        TwoTabRowPopup& popup = *owned;
        // Shown as the popup manager shows it (which shows every child of the popup).
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned), true, true));
        EXPECT_EQ(popup.getPopupKind(), 76);
        EXPECT_EQ(popup.value(), 5);
        EXPECT_EQ(popup.hasCachedRows(), cached > 0);
        ASSERT_NE(popup.tabBar(), nullptr);
        // Showing the popup made its children visible, so with no cached rows the tab bar has to
        // be hidden again after that.
        EXPECT_EQ(popup.tabBar()->isVisible(), cached > 0) << cached;
        const TextField* title = findPopupField(popup, "title");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(popup.contentOf(0), nullptr);
        EXPECT_TRUE(popup.contentOf(0)->isVisible());
        if (cached == 0) {
            EXPECT_EQ(popup.firstTab(), nullptr);
            EXPECT_EQ(title->getText(), String("Row details"));
            EXPECT_FALSE(popup.getClip()->getChildByName("second_content")->isVisible());
        } else {
            ASSERT_NE(popup.secondTab(), nullptr);
            // Frame 0 is the look of the chosen tab and frame 1 that of the other, so the two
            // clips swap frames when the choice changes.
            EXPECT_EQ(popup.firstTab()->getOwnerClip()->getCurrentFrame(), 0);
            EXPECT_EQ(popup.secondTab()->getOwnerClip()->getCurrentFrame(), 1);
            EXPECT_EQ(findButtonField(popup.secondTab(), "tab_label")->getText(), String("Stock"));
            EXPECT_FALSE(popup.tabBar()->getChildByName("tab_first_mark")->isVisible());
            EXPECT_FALSE(popup.contentOf(1)->isVisible());
            popup.onButtonPressed(*popup.secondTab());
            EXPECT_EQ(popup.shownTab(), 1);
            EXPECT_TRUE(popup.contentOf(1)->isVisible());
            EXPECT_FALSE(popup.contentOf(0)->isVisible());
            EXPECT_EQ(popup.firstTab()->getOwnerClip()->getCurrentFrame(), 1);
            EXPECT_EQ(popup.secondTab()->getOwnerClip()->getCurrentFrame(), 0);
            // A frame puts the tabs and contents back in step with the choice after they were moved.
            popup.firstTab()->getOwnerClip()->gotoAndStop(0);
            popup.contentOf(0)->setVisible(true);
            popup.update(0.1f);
            EXPECT_EQ(popup.firstTab()->getOwnerClip()->getCurrentFrame(), 1);
            EXPECT_FALSE(popup.contentOf(0)->isVisible());
            popup.onButtonPressed(*popup.firstTab());
            EXPECT_EQ(popup.shownTab(), 0);
            EXPECT_EQ(popup.firstTab()->getOwnerClip()->getCurrentFrame(), 0);
        }
        popup.setVisible(true);
        EXPECT_EQ(popup.tabBar()->isVisible(), cached > 0) << cached;
        // Back closes it; a button other than the tabs (its close button on a second one) refreshes the
        // home screen once more than closing alone does, then goes its usual way.
        ASSERT_NE(home.mode->controller(), nullptr);
        // A reference to the live counter, so later reads see new refreshes; beforeBack and
        // beforeButton are copies that freeze it at one moment.
        const int32_t& refreshes = home.mode->controller()->screenRefreshes;
        const int32_t beforeBack = refreshes;
        popup.onBackButton(*popup.closeButton());
        EXPECT_FALSE(isOpen(popup));
        // What closing costs by itself, measured and not assumed. If back adds n refreshes, the
        // button press on the second popup must add n + 1.
        const int32_t byClosing = refreshes - beforeBack;
        auto again = std::make_unique<TwoTabRowPopup>(row, 5, home.mode.get());
        TwoTabRowPopup& second = *again;
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(again), true, true));
        const int32_t beforeButton = refreshes;
        second.onButtonPressed(*second.closeButton());
        EXPECT_FALSE(isOpen(second));
        EXPECT_EQ(refreshes - beforeButton, byClosing + 1) << cached;
        PopupManager::findInstance()->closeAll();
    }
}

} // namespace
} // namespace ql
