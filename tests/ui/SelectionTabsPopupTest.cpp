/*
 * Drives a SelectionTabsPopup through its buttons, tabs and item list, with lambdas standing in
 * for the home that supplies items, picks and defaults. Button presses go straight to the popup,
 * and an applied choice comes back as a request in the fake home's queue. The scroll hint is
 * tested twice: over time, with a real stage, renderer and touch dispatcher, and for its geometry,
 * by scrolling the list directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/SelectionTabsPopup.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// Items 10 t + 1 .. 10 t + 8 in tab t (item 0, "none", first); subject 7 picked the second item of each
// tab, the defaults are the first.
struct Home {
    // Filled by the queue hook, which writes through a captured this: a Home must outlive the
    // popup built from its source and must not be moved meanwhile.
    std::vector<SelectionRequest> queued;
    SelectionSource source() {
        SelectionSource s;
        s.items = [](int tab) {
            std::vector<int> items{0};
            for (int i = 1; i <= 8; ++i) {
                items.push_back(10 * tab + i);
            }
            return items;
        };
        // For tab 2, subject 7 gives 22 and another subject gives 21. The latter equals the
        // default, so a popup showing subject 0 has nothing to apply.
        s.current = [](int subject, int tab) { return subject == 7 ? 10 * tab + 2 : 10 * tab + 1; };
        s.defaultItem = [](int tab) { return 10 * tab + 1; };
        s.displayName = [](int subject) { return String::format("hero %d", subject); };
        s.queue = [this](const SelectionRequest& c) { queued.push_back(c); };
        return s;
    }
};

TEST(SelectionTabsPopup, ApplyQueuesTheSlotCodeOfTheSelectedTab) {
    for (int tab = 0; tab < SelectionTabsPopup::kTabCount; ++tab) {
        // A fresh home and popup for each tab keep the queue at exactly one request and carry no
        // earlier selection over.
        Home home;
        SelectionTabsPopup popup(7, false, home.source());
        EXPECT_EQ(popup.getPopupKind(), 166);
        ASSERT_NE(popup.tabButton(tab), nullptr);
        popup.onButtonPressed(*popup.tabButton(tab));
        EXPECT_EQ(popup.selectedTab(), tab);
        ASSERT_TRUE(popup.applyShown()); // the subject's pick differs from the default
        popup.onButtonPressed(*popup.applyButton());
        ASSERT_EQ(home.queued.size(), 1u);
        EXPECT_EQ(home.queued[0].subject, 7);
        EXPECT_EQ(home.queued[0].second, 0);
        EXPECT_EQ(home.queued[0].slotCode, SelectionTabsPopup::kSlotCodes[tab]);
        // Literal codes pin the values themselves, since comparing with kSlotCodes alone would
        // still pass if that table changed. Tab 2 must give 5.
        const int expected[] = {0, 1, 5, 10};
        EXPECT_EQ(popup.slotCode(), expected[tab]);
    }
    Home home;
    SelectionTabsPopup popup(7, false, home.source());
    // An index past the last tab is refused with false and exactly one logged error, and the
    // selected tab stays at 0.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(popup.selectTab(4)); }), 1);
    EXPECT_EQ(popup.selectedTab(), 0);
}

TEST(SelectionTabsPopup, NoneAndRestoreSwitchBetweenTheDefaultsAndTheSubject) {
    Home home;
    SelectionTabsPopup popup(7, false, home.source());
    // "None" plus eight items. In tab 0 the entry index equals the item number, so entry 2 is the
    // subject's pick and entry 1 the default.
    ASSERT_EQ(popup.entryCount(), 9);
    // Marks: "none" for item 0, the subject's pick current, the default says so.
    EXPECT_EQ(popup.entryMark(0), 2);
    EXPECT_EQ(popup.entryMark(2), 0);
    EXPECT_EQ(popup.entryMark(1), 1);
    EXPECT_EQ(popup.selectedEntry(), 2);
    EXPECT_STREQ(popup.entryStatus(1).c_str(), SelectionTabsPopup::kDefaultKey);
    EXPECT_STREQ(popup.entryStatus(2).c_str(), "");

    // "None" switches to subject 0, whose current item is 10 * 0 + 1 = 1. That is also the
    // default, so the apply button goes away.
    popup.onButtonPressed(*popup.noneButton());
    EXPECT_EQ(popup.subject(), 0);
    EXPECT_EQ(popup.selectedEntry(), 1); // the defaults
    EXPECT_FALSE(popup.applyShown());
    EXPECT_EQ(popup.noneButton()->getOwnerClip()->getCurrentFrame(), 1);
    popup.onButtonPressed(*popup.restoreButton());
    EXPECT_EQ(popup.subject(), 7);
    EXPECT_EQ(popup.initialSubject(), 7);
    EXPECT_EQ(popup.selectedEntry(), 2);
    EXPECT_EQ(popup.restoreButton()->getOwnerClip()->getCurrentFrame(), 0);

    // Opened on the defaults: restore still brings back the row.
    SelectionTabsPopup onDefaults(7, true, home.source());
    // The subject passed in is 7 but the defaults are shown as subject 0; the popup has to keep 7
    // aside for restore to find it.
    EXPECT_EQ(onDefaults.subject(), 0);
    onDefaults.onButtonPressed(*onDefaults.restoreButton());
    EXPECT_EQ(onDefaults.subject(), 7);
}

TEST(SelectionTabsPopup, TheScrollHintShowsWhileDraggedAndHidesTwoSecondsAfter) {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    Home home;
    SelectionTabsPopup popup(7, false, home.source());
    popup.setAnimatesOpen(false);
    stage.root().addChild(&popup);
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // One frame updates the popup before drawing the stage, both with the same time step.
    auto frame = [&](float dt) {
        popup.update(dt);
        renderer.beginFrame(static_cast<int>(width), static_cast<int>(height));
        stage.drawFrame(renderer, static_cast<int>(width), static_cast<int>(height), dt);
        renderer.endFrame();
    };
    frame(0.0f);
    EXPECT_TRUE(popup.hintShown());
    // 25 steps of 0.1 make 2.5 seconds, clear of the two-second limit even with float rounding.
    for (int i = 0; i < 25; ++i) {
        frame(0.1f);
    }
    EXPECT_FALSE(popup.hintShown());
    // A drag down the list (centre of the usable screen, the list's middle).
    const float x = width * 0.5f, y = height * 0.5f;
    touches.touchBegan(1, x, y);
    touches.touchMoved(1, x, y - 30.0f);
    touches.touchMoved(1, x, y - 60.0f);
    ASSERT_TRUE(popup.itemList()->getScroller().isDragging());
    frame(0.1f);
    EXPECT_TRUE(popup.hintShown());
    // The frame just advanced 0.1 seconds, yet the time reads zero: a drag holds the countdown at
    // its start.
    EXPECT_EQ(popup.hintTime(), 0.0f);
    touches.touchEnded(1, x, y - 60.0f);
    // The popup is a local declared after the stage, so it is destroyed first and has to leave the
    // stage's tree before that.
    stage.root().removeChild(&popup);
}

TEST(SelectionTabsPopup, TheScrollHintSpansThePartOfTheListInView) {
    Home home;
    SelectionTabsPopup popup(7, false, home.source());
    ScrollView* list = popup.itemList();
    ASSERT_NE(list, nullptr);
    // The arrow stands in the list's part.
    const auto* part = dynamic_cast<const MovieClip*>(list->getParent());
    ASSERT_NE(part, nullptr);
    const MovieClip* hint = part->findMovieClip(SelectionTabsPopup::kHintArrow);
    ASSERT_NE(hint, nullptr);
    // Nine entries of 44 in a view of 200: the arrow spans 200 x 200 / 396 of the view.
    const float content = 9 * SelectionTabsPopup::kEntryHeight;
    // 200 * 200 / 396 is about 101, so the arrow covers the same share of the view as the view
    // does of the content.
    const float span = SelectionTabsPopup::kListHeight * SelectionTabsPopup::kListHeight / content;
    const struct {
        float top;      // where the list is scrolled to
        float spanTop;  // where the arrow's span starts below the list's top
    } cases[] = {
        {0.0f, 0.0f},
        {98.0f, 98.0f / content * SelectionTabsPopup::kListHeight},
        {content - SelectionTabsPopup::kListHeight, SelectionTabsPopup::kListHeight - span}, // the end
    };
    // Scrolled to 98, half of the 196 available, the span starts at 98 / 396 * 200 = 49.5. Adding
    // half the span, 50.5, puts the arrow's centre at 100, the middle of the view.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        list->scrollTo(0.0f, c.top);
        // A zero step places the arrow for the new scroll position without letting time pass.
        popup.update(0.0f);
        EXPECT_NEAR(hint->getY(), list->getY() + c.spanTop + span * 0.5f, 0.01f);
        EXPECT_NEAR(hint->getScaleY() * SelectionTabsPopup::kHintArrowHeight, span, 0.01f);
    }
}

} // namespace
} // namespace ql::test
