/*
 * Checks two refreshes of row views against the sample content: a check button that follows a
 * player's value for the row, and a variant switch with a companion that depend on the row's
 * variants and a config value. The fixture reloads the global data tables around each test, so
 * rows are looked up inside a test and not kept beyond it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "app/RowViews.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "ui/CheckButton.h"
#include "ui/DisplayObject.h"

namespace ql::test {
namespace {

class RowViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataTables::unloadAll();
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((sourceDir() + "/content").c_str()), 0).ok());
    }
    void TearDown() override { DataTables::unloadAll(); }
    static const GameData* character(const char* name) {
        return DataTables::findInTableView(name, 16, nullptr);
    }
};

TEST_F(RowViewsTest, TheCheckFollowsThePlayersStateFlagOfTheRow) {
    const GameData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    struct Case {
        int32_t packed; // list 7 of the row; -1: not in the list
        bool checked;
    };
    // 0x10 and 0x13 both check the button, so the low bits do not matter here; 0x20, 0x00 and a
    // row missing from the list uncheck it.
    const Case cases[] = {{0x10, true}, {0x13, true}, {0x20, false}, {0x00, false}, {-1, false}};
    for (const Case& c : cases) {
        PlayerState player;
        if (c.packed >= 0) {
            player.setListValue(7, archer, c.packed, 0);
        }
        CheckButton check;
        // Starting from the opposite state means a refresh that does nothing fails in each case.
        check.setChecked(!c.checked);
        RowCheckView view{archer, &check};
        refreshRowCheck(view, &player);
        EXPECT_EQ(check.isChecked(), c.checked) << c.packed;
    }
    RowCheckView empty{archer, nullptr};
    refreshRowCheck(empty, nullptr); // no check button: nothing
}

TEST_F(RowViewsTest, TheSwitchShowsForSeveralVariantsAndTheCompanionOnlyBesideItUnlessTheContextSaysNo) {
    // The sample's characters: archer has 5 table-23 entries, knight 2, mage 1, tower none.
    struct Case {
        const char* row;
        int32_t config22; // -1: not set
        bool switchShown, companionShown;
    };
    // The switch needs more than one variant: knight with 2 shows it, mage with 1 does not. The
    // companion needs the switch and a config value 22 other than 1, so knight shows it at 0 and
    // hides it at 1; an unset value, as for archer, lets it show.
    const Case cases[] = {{"archer", -1, true, true}, {"knight", 0, true, true}, {"knight", 1, true, false},
                          {"mage", -1, false, false}, {"tower", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.config22));
        HomeContext context;
        auto settings = std::make_unique<HomeSettings>();
        if (c.config22 >= 0) {
            settings->addConfigValue(22, c.config22);
        }
        context.setSettings(std::move(settings));
        Sprite switchWidget;
        Sprite companion;
        RowVariantView view{character(c.row), &switchWidget, &companion};
        refreshVariantSwitch(view, -1, &context);
        EXPECT_EQ(switchWidget.isVisible(), c.switchShown);
        EXPECT_EQ(companion.isVisible(), c.companionShown);
    }
    EXPECT_EQ(countRowVariants(nullptr), 0);
    Sprite companion;
    RowVariantView noSwitch{character("archer"), nullptr, &companion};
    // Archer has variants enough, so it is the null switch that hides the companion; the null
    // context must be tolerated too.
    refreshVariantSwitch(noSwitch, 1, nullptr);
    EXPECT_FALSE(companion.isVisible()) << "no switch to stand beside";
}

} // namespace
} // namespace ql::test
