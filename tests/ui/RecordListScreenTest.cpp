/*
 * Builds a record list screen from its settings and reads back the tabs, header, icon and rows.
 * The kind in the settings picks the mode button's frame and the selected tab, and pressing a tab
 * reports a kind in return. The screen is made with a real font installed, and the tests are
 * skipped where that font is absent.
 */
#include <gtest/gtest.h>

#include "UiTestFont.h"

#include <memory>
#include <string>
#include <vector>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/RecordListScreen.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class RecordListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        ready = true;
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp. The flag limits the destroy calls to tests
        // whose font was really installed.
        if (ready) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }
    static std::string text(MovieClip* clip, const char* name) {
        DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
        return child != nullptr && child->isTextField() ? static_cast<TextField*>(child)->getText().c_str() : "<none>";
    }
    bool ready = false;
};

TEST_F(RecordListScreenTest, TheKindChoosesTheModeButtonsLookAndTheSelectedTab) {
    struct Case {
        int kind;
        bool inRange;
        int buttonFrame;
        int tab;
    };
    // Kinds 30 to 32 select the tab at kind minus 30, so 31 gives tab 1. Kinds just outside the
    // range fall back to tab 0 and are told apart from kind 30 by the button's frame 1.
    const Case cases[] = {{30, true, 0, 0}, {31, true, 0, 1}, {32, true, 0, 2}, {29, false, 1, 0}, {33, false, 1, 0}};
    for (const Case& c : cases) {
        RecordListScreen screen(RecordListSettings{c.kind, {}}, 360.0f, 300.0f);
        EXPECT_EQ(screen.kindInRange(), c.inRange) << "kind " << c.kind;
        ASSERT_NE(screen.modeButton(), nullptr);
        EXPECT_EQ(screen.modeButton()->getOwnerClip()->getCurrentFrame(), c.buttonFrame) << "kind " << c.kind;
        EXPECT_EQ(screen.tabs().getSelectedIndex(), c.tab) << "kind " << c.kind;
        ASSERT_EQ(screen.tabs().size(), 3);
        EXPECT_TRUE(screen.tabs().at(c.tab)->isChecked());
    }
}

TEST_F(RecordListScreenTest, TheHeaderShowsItsTextsAndTheIconTakesThePlaceholdersPlaceAndHeight) {
    RecordListScreen screen(RecordListSettings{31, {}}, 360.0f, 300.0f);
    MovieClip* header = screen.header()->getClip();
    // No texts loaded: the keys stand for the texts.
    EXPECT_EQ(text(header, "header_title"), "TID_RECORD_LIST_TITLE");
    EXPECT_EQ(text(screen.modeButton()->getOwnerClip(), "note"), "TID_RECORD_LIST_MODE_NOTE");
    EXPECT_EQ(text(screen.tabRow()->getClip(), "tabs_hint"), "TID_RECORD_LIST_TABS_HINT");
    EXPECT_STREQ(screen.tabs().at(2)->caption().c_str(), "TID_RECORD_LIST_TAB_3");
    DisplayObject* placeholder = header->getChildByName("icon_slot");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isVisible());
    ASSERT_NE(screen.icon(), nullptr);
    EXPECT_EQ(screen.icon()->getParent(), header);
    EXPECT_FLOAT_EQ(screen.icon()->getX(), placeholder->getX());
    EXPECT_FLOAT_EQ(screen.icon()->getMatrix().d, 2.0f); // a 20-high icon in a 40-high place
    EXPECT_FLOAT_EQ(screen.icon()->getHeight(), placeholder->getHeight());
}

TEST_F(RecordListScreenTest, RowsStackDownTheCentreOfTheListOverlappingByFive) {
    RecordListScreen screen(RecordListSettings{30, {String("one"), String("two"), String("three")}}, 360.0f, 300.0f);
    ASSERT_EQ(screen.rowCount(), 3);
    EXPECT_EQ(screen.list().content().getNumChildren(), 3);
    // Each row begins 50 - 5 = 45 below the one before it. The x of 180 checked below is half the
    // screen's width of 360.
    const float tops[3] = {0.0f, 45.0f, 90.0f}; // rows 50 high
    const char* texts[3] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(screen.row(i)->getX(), 180.0f);
        EXPECT_FLOAT_EQ(screen.row(i)->getY(), tops[i]);
        EXPECT_EQ(text(screen.row(i)->getClip(), "text"), texts[i]);
    }
    // This is 3 * 45, the top a fourth row would get, and not the bottom edge of the last row,
    // which is at 90 + 50 = 140.
    EXPECT_FLOAT_EQ(screen.runningHeight(), 135.0f);
}

TEST_F(RecordListScreenTest, PickingATabTellsTheScreenItsKind) {
    RecordListScreen screen(RecordListSettings{30, {}}, 360.0f, 300.0f);
    std::vector<int> kinds;
    // Set after construction, so the list holds only the presses: index 2 reports 32, then index 1
    // reports 31 and stays selected.
    screen.setOnTab([&kinds](int kind) { kinds.push_back(kind); });
    screen.tabs().at(2)->press();
    screen.tabs().at(1)->press();
    EXPECT_EQ(kinds, (std::vector<int>{32, 31}));
    EXPECT_EQ(screen.tabs().getSelectedIndex(), 1);
}

} // namespace
} // namespace ql::test
