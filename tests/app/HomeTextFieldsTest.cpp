/*
 * Checks two functions that write a home text field from current game state and return whether
 * they wrote. The first test calls setProgressRowText directly on a bare model, the second sees
 * its result through a fully built home, and the third gives setOwnedCountText a loaded data row
 * and a home context. Where a call must return false, the field is filled beforehand, so a refusal
 * that still touched it would show. The current model and the data tables are shared state, so the
 * tests put them back when done.
 */
#include "app/HomeTextFields.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/HomeScreenHolder.h"
#include "app/ProgressTrackViews.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class HomeTextFieldsTest : public ::testing::Test {
protected:
    // The current model points at this fixture's own member, so it is cleared before that member
    // is destroyed.
    void TearDown() override { setCurrentHomeModel(nullptr); }
    HomeModel model;
};

TEST_F(HomeTextFieldsTest, OnlyEntryNineFillsTheProgressRow) {
    TextField field;
    field.setText(String("before"));
    field.setVisible(false);
    EXPECT_FALSE(setProgressRowText(field, 9)); // no current model
    setCurrentHomeModel(&model);
    EXPECT_FALSE(setProgressRowText(field, 9)); // no entry 9
    auto other = std::make_unique<ProfileEntry>(8);
    other->countA = 1;
    model.addProfileEntry(std::move(other));
    auto entry = std::make_unique<ProfileEntry>(9);
    // The model takes ownership below; this pointer lets the test change the counts afterwards.
    ProfileEntry* nine = entry.get();
    model.addProfileEntry(std::move(entry));
    nine->countA = 12;
    nine->countB = 5;
    // 8 has an entry with a count and is still refused; the other ids have no entry at all.
    for (int32_t id : {8, 0, -9, 10}) {
        EXPECT_FALSE(setProgressRowText(field, id)) << id;
    }
    EXPECT_EQ(field.getText(), String("before"));
    EXPECT_FALSE(field.isVisible());
    EXPECT_TRUE(setProgressRowText(field, 9));
    EXPECT_STREQ(field.getText().c_str(), "5 of 12 done, 7 to go");
    EXPECT_TRUE(field.isVisible());
    nine->countA = INT32_MIN;
    // -2147483648 - 2147483647 = -4294967295, which needs more than 32 bits.
    nine->countB = INT32_MAX; // the difference does not wrap
    EXPECT_TRUE(setProgressRowText(field, 9));
    EXPECT_STREQ(field.getText().c_str(), "2147483647 of -2147483648 done, -4294967295 to go");
}

TEST_F(HomeTextFieldsTest, TheHomeScreenShowsTheProgressRowOnceTheModelHasIt) {
    ReadyHome home([](HomeSettings&, HomeModel& m) {
        auto entry = std::make_unique<ProfileEntry>(9);
        entry->countA = 3;
        entry->countB = 1;
        m.addProfileEntry(std::move(entry));
    });
    ASSERT_TRUE(home.mode->isReady());
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->progressRow, nullptr);
    EXPECT_TRUE(holder->progressRow->isVisible());
    EXPECT_STREQ(holder->progressRow->getText().c_str(), "1 of 3 done, 2 to go");
}

TEST_F(HomeTextFieldsTest, TheOwnedCountIsTheContextsValueForTheRowsId) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    GameData* row = DataTables::getRow(16, 0);
    ASSERT_NE(row, nullptr);
    // The value 4 is stored under the global id of the same row the reward carries, so the lookup
    // has to go through that id.
    ReadyHome home([row](HomeSettings& settings, HomeModel&) { settings.addConfigValue(row->getGlobalId(), 4); });
    RewardEntry reward(1, 1, row, 0), empty;
    TextField field;
    EXPECT_TRUE(setOwnedCountText(RewardViewRecord(&reward, 0), field, home.mode->context()));
    EXPECT_STREQ(field.getText().c_str(), "Owned: 4");
    field.setText(String("kept"));
    // The empty reward has no row to look up, and the next call has no context; both leave "kept"
    // in place.
    EXPECT_FALSE(setOwnedCountText(RewardViewRecord(&empty, 0), field, home.mode->context()));
    EXPECT_FALSE(setOwnedCountText(RewardViewRecord(&reward, 0), field, nullptr));
    EXPECT_STREQ(field.getText().c_str(), "kept");
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test
