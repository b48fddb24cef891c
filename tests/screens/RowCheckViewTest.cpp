/*
 * Tests the views that show one data row's state in the home: a check mark, a variant switch with
 * its companion, and a panel titled with name and count. The tests write to the player's state or
 * the settings, call notify on the home's progress record, and then read what the view shows.
 * Views made without a row must stay empty rather than fail. The index stepping behind the
 * variants is tested alone, as it needs no home.
 */
#include "screens/RowCheckView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

using test::ReadyHome;

const GameData* sampleRow(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }

// The row views over a home of the sample data.
class RowCheckViewTest : public ::testing::Test {
protected:
    // The data classes are registered once, before the first test loads the sample content, and
    // the tables are unloaded once after the last test.
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent(28));
        game.start(nullptr);
        PopupManager::createInstance();
        texts = std::make_unique<test::MemoryTexts>();
    }
    void TearDown() override {
        texts.reset();
        PopupManager::destroyInstance();
    }

    GameInstance game;
    std::unique_ptr<test::MemoryTexts> texts;
};

TEST_F(RowCheckViewTest, ARowsCheckFollowsThePlayersStateFlagOnEveryChange) {
    ReadyHome home(nullptr);
    const GameData* row = sampleRow(16, "archer");
    ASSERT_NE(row, nullptr);
    auto& player = *home.mode->logic().getPlayerState();
    // The low four bits do not matter: 0x13 checks the row just as 0x10 does, while 0x20 does not.
    // The first case writes nothing, so the row has no value at all.
    const struct {
        int32_t value; // list 7; -1: absent
        bool checked;
    } cases[] = {{-1, false}, {0x10, true}, {0x13, true}, {0x20, false}, {0x00, false}};
    // One view lives through all the cases, so 0x20 after 0x13 also proves that a set check is
    // taken away again.
    RowCheckView view(row, *home.mode);
    for (const auto& c : cases) {
        if (c.value >= 0) {
            player.setListValue(7, row, c.value, 0);
        }
        home.mode->progressRecord().notify(ProgressChange::kChanged);
        EXPECT_EQ(view.check().isChecked(), c.checked) << "value " << c.value;
    }
    RowCheckView rowless(nullptr, *home.mode);
    EXPECT_FALSE(rowless.check().isChecked());
}

// Stepping through a row's variants: forward and backward wrap, any other direction keeps the index
// (brought inside the list), an empty list gives 0.
TEST(RowVariantStepTest, StepsWrapBothWaysAndOtherDirectionsKeepTheIndex) {
    // Direction 1 is forward and 0 is backward. An index outside the list wraps instead of
    // stopping at the end: with 3 variants, 4 becomes 1 and -1 becomes 2.
    const struct {
        int count, direction, index, expected;
    } cases[] = {{3, 1, 0, 1}, {3, 1, 2, 0}, {3, 0, 0, 2}, {3, 0, 2, 1}, {3, -1, 1, 1},
                 {3, 5, 4, 1}, {3, -1, -1, 2}, {1, 1, 0, 0}, {0, 1, 3, 0}, {0, -1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(stepVariantIndex(c.count, c.direction, c.index), c.expected)
            << c.count << " " << c.direction << " " << c.index;
    }
}

// A row without usable variants (the sample's rows) keeps its switch and the companion hidden, whatever
// the setting, on every change.
TEST_F(RowCheckViewTest, ARowWithoutVariantsHidesItsSwitchAndCompanion) {
    for (int32_t config22 : {0, 1, 2}) {
        ReadyHome home([config22](HomeSettings& settings, HomeModel&) {
            // For 0 no value is added, so that round covers a home where the setting is absent.
            if (config22 != 0) {
                settings.addConfigValue(RowVariantView::kCompanionConfig, config22);
            }
        });
        // The cast gives both list elements the same type, without which the braced list would not
        // compile.
        for (const GameData* row : {sampleRow(29, "bow"), static_cast<const GameData*>(nullptr)}) {
            RowVariantView view(row, *home.mode);
            // Both are shown by hand first, so finding them hidden afterwards proves that the
            // notification hid them.
            view.switchWidget().setVisible(true);
            view.companion().setVisible(true);
            home.mode->progressRecord().notify(ProgressChange::kChanged);
            EXPECT_FALSE(view.switchWidget().isVisible());
            EXPECT_FALSE(view.companion().isVisible());
            view.refreshVariantSwitch(1);
            EXPECT_EQ(view.shownVariant(), nullptr);
        }
    }
}

// The row panel's title shows the row's name and the count held, refreshed on every change.
TEST_F(RowCheckViewTest, ARowPanelShowsTheRowsNameAndCountAfterEveryChange) {
    texts->texts.emplace("TID_ARCHER", String("Archer"));
    ReadyHome home(nullptr);
    const GameData* archer = sampleRow(16, "archer");
    ASSERT_NE(archer, nullptr);
    auto& player = *home.mode->logic().getPlayerState();
    registerPopupParts();
    RowPanel panel(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport), archer, *home.mode);
    // The title is filled on construction, before any notification, and a count the player has
    // never been given reads as 0.
    EXPECT_STREQ(panel.rowDisplay().c_str(), "Archer x0");
    // The last count goes back to 0, so the title must drop to "Archer x0" and not keep the 12.
    for (int32_t count : {3, 12, 0}) {
        player.setListValue(0, archer, count, 0);
        home.mode->progressRecord().notify(ProgressChange::kChanged);
        EXPECT_STREQ(panel.rowDisplay().c_str(), ("Archer x" + std::to_string(count)).c_str());
    }
    // Without a row the title is empty, with no bare count left in it.
    RowPanel rowless(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport), nullptr, *home.mode);
    EXPECT_STREQ(rowless.rowDisplay().c_str(), "");
}

} // namespace
} // namespace ql
