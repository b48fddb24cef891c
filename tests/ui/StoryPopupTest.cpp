/*
 * Drives the popups and the tabbed panel directly: touches and button presses go straight to their
 * handlers, and time passes only through update, so each wait is exact. The results are read from
 * the popup's own state, from the texts in its fields, or from lists and counters that the
 * callbacks fill. Those lists stand before the popups in each test because the callbacks hold
 * references to them and must not outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/Button.h"
#include "ui/CountPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/StoryPopup.h"
#include "ui/TabbedPanel.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TouchEvent storyTestTouch() {
    TouchEvent e;
    e.touchId = 1;
    return e;
}

TEST(StoryPopup, ATouchTurnsThePageOnlyAfterTheWaitAndTheLastClosesAtTheTurnEnd) {
    StoryPopup popup({String("Long ago"), String("A hero came"), String("The end")});
    ASSERT_NE(popup.textField(), nullptr);
    EXPECT_STREQ(popup.textField()->getText().c_str(), "Long ago");
    popup.onTouchEnd(storyTestTouch()); // within the wait of the first page: ignored
    EXPECT_EQ(popup.page(), 0);
    // The waited time adds up over updates, and an ignored touch does not start it again: 0.3 is
    // still too short, but with the 0.25 below 0.55 has passed and the same touch turns the page.
    popup.update(0.3f);
    popup.onTouchEnd(storyTestTouch());
    EXPECT_EQ(popup.page(), 0);
    popup.update(0.25f);
    popup.onTouchEnd(storyTestTouch());
    EXPECT_EQ(popup.page(), 1);
    EXPECT_STREQ(popup.textField()->getText().c_str(), "A hero came");
    EXPECT_FLOAT_EQ(popup.waitTime(), 0.5f);
    // The new page has a wait of its own, so the time spent on the page before does not count; 0.6
    // is more than the 0.5 just read.
    popup.update(0.6f);
    popup.onTouchEnd(storyTestTouch());
    EXPECT_EQ(popup.page(), 2);
    // Past the last text: a touch closes only while the clip stands at the end of its turn.
    popup.update(0.6f);
    // The wait is over at this point, so the clip's frame alone keeps the popup open. The update
    // of zero length runs a frame's work without adding time.
    popup.getClip()->gotoAndStop(0);
    popup.update(0.0f);
    popup.onTouchEnd(storyTestTouch());
    EXPECT_TRUE(popup.isOpenOrIdle());
    popup.getClip()->gotoAndStopAtLabel(story_popup::kTurnEnd);
    popup.update(0.0f);
    EXPECT_TRUE(popup.atTurnEnd());
    popup.onTouchEnd(storyTestTouch());
    EXPECT_FALSE(popup.isOpenOrIdle());
    EXPECT_FALSE(popup.animatesClose());
    EXPECT_FALSE(popup.closesOnOutsideTap());
}

TEST(StoryPopup, EachPageStandsFromTheFieldsOwnPlace) {
    StoryPopup popup({String("One"), String("Two")});
    ASSERT_NE(popup.textField(), nullptr);
    // Both texts are one line high and so need the same offset. If a page were placed from where
    // the page before left the field, the offset would be added twice and the two heights would
    // differ.
    const float first = popup.textField()->getY();
    popup.update(1.0f);
    popup.onTouchEnd(storyTestTouch());
    EXPECT_FLOAT_EQ(popup.textField()->getY(), first); // the same height of text: the same place
}

TEST(SimpleDialogPanel, OnlyItsCloseButtonClosesIt) {
    SimpleDialogPanel panel(String("Note"), String("Saved."));
    ASSERT_NE(panel.closeButton(), nullptr);
    EXPECT_FALSE(panel.closesOnOutsideTap());
    EXPECT_FALSE(panel.liftsHomeBar());
    // A button that does not belong to the panel: the press must be matched to the panel's own
    // button, not taken as a close whatever its source.
    Button other;
    panel.onButtonPressed(other);
    EXPECT_TRUE(panel.isOpenOrIdle());
    panel.onButtonPressed(*panel.closeButton());
    EXPECT_FALSE(panel.isOpenOrIdle());
}

TEST(CommandPopups, ConfirmAndCloseCommandsQueueTheirValueOnceUnlessOnlyShown) {
    for (bool showOnly : {false, true}) {
        std::vector<std::pair<int, int>> queued;
        int refreshed = 0;
        ConfirmCommandPopup confirm(String("Claim"), String("Claim it?"), 5, showOnly,
                                    [&](int target, int log) { queued.emplace_back(target, log); }, [&] { ++refreshed; });
        ASSERT_NE(confirm.okButton(), nullptr);
        confirm.onButtonPressed(*confirm.okButton());
        confirm.onButtonPressed(*confirm.okButton()); // closing: nothing more
        EXPECT_FALSE(confirm.isOpenOrIdle());
        // Showing only holds back the queued value, not the refresh: the count is 1 in both
        // passes.
        EXPECT_EQ(refreshed, 1);
        CloseCommandPopup closing(String("Gift"), String("A gift."), 9, showOnly,
                                  [&](int target, int log) { queued.emplace_back(target, log); });
        closing.closeFromOutside(); // any close, not only the close button
        closing.close();
        // The first number of a pair is the one given to the constructor. The second comes from
        // the popup itself: 14 for the confirm popup, 18 for the closing one. The order is that of
        // the two closes.
        const std::vector<std::pair<int, int>> expected =
            showOnly ? std::vector<std::pair<int, int>>{} : std::vector<std::pair<int, int>>{{5, 14}, {9, 18}};
        EXPECT_EQ(queued, expected) << showOnly;
    }
}

struct TabbedTestListener : ITabbedPanelListener {
    std::vector<std::pair<int, bool>> tabs;
    int extras = 0;
    void onTabButton(int index, bool wasSelected) override { tabs.emplace_back(index, wasSelected); }
    void onExtraButton() override { ++extras; }
};

TEST(TabbedPanel, ShowsOneTabAtATimeAndHandsItsButtonsOn) {
    TabbedTestListener listener;
    TabbedPanel panel(&listener);
    ASSERT_NE(panel.tabClip(4), nullptr);
    EXPECT_EQ(panel.selectedTab(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel.tabClip(i)->isVisible(), i == 0) << i;
        ASSERT_NE(panel.tabButton(i), nullptr) << i;
    }
    ASSERT_NE(panel.extraButton(), nullptr);
    const TextField* label = findButtonField(panel.tabButton(2), "ok_label");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText().c_str(), "Rewards");
    panel.onButtonPressed(*panel.tabButton(3));
    EXPECT_EQ(panel.selectedTab(), 3);
    EXPECT_FALSE(panel.tabClip(0)->isVisible());
    EXPECT_TRUE(panel.tabClip(3)->isVisible());
    panel.onButtonPressed(*panel.tabButton(3)); // the selected tab again: it stays shown
    EXPECT_TRUE(panel.tabClip(3)->isVisible());
    panel.onButtonPressed(*panel.extraButton());
    // The flag tells whether the tab was selected before the press: tab 0 was shown at the first
    // press of button 3, so it is false, and true at the second. A press of the selected tab is
    // still handed on.
    EXPECT_EQ(listener.tabs, (std::vector<std::pair<int, bool>>{{3, false}, {3, true}}));
    EXPECT_EQ(listener.extras, 1);
    panel.selectTab(5); // reported: nothing changes
    EXPECT_EQ(panel.selectedTab(), 3);
    // The tabs are 0 to 4, so 5 is the first index out of range and gets an empty name instead of
    // "tab_5".
    EXPECT_TRUE(TabbedPanel::tabName(5).isEmpty());
    EXPECT_STREQ(TabbedPanel::tabName(1).c_str(), "tab_1");
}

} // namespace
} // namespace ql::test
