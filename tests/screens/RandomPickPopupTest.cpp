// The random pick over the game's sample locations: the reel's rows, its steps and landing once the first
// delay has run out, the landed row's player count, the shuffle's repeatable second pass and the mode
// player counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../home/HomeDataFixture.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "data/rows/Table15Data.h"
#include "home/HomeScreenModel.h"
#include "screens/home/RandomPickPopup.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

int32_t halfSecond(int32_t) { return 500; }

// A card without a state clip: the reel steps on every frame.
std::unique_ptr<MovieClip> plainCard(const Table15Data&) {
    return loadClipInitNamed(String(random_pick::kClipFile), String(random_pick::kExport));
}

class RandomPickPopupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        game.start(nullptr);
        PopupManager::createInstance();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
    GameInstance game;
};

TEST_F(RandomPickPopupTest, TheReelStepsThenLandsOnceTheFirstDelayHasRunOut) {
    const GameData* first = home_fixture::row(15, 0);
    const GameData* second = home_fixture::row(15, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    home_fixture::ScopedCell<bool> excludedA(first, "Flag2", false);
    home_fixture::ScopedCell<bool> pickedA(first, "Flag3", true);
    home_fixture::ScopedCell<bool> excludedB(second, "Flag2", false);
    home_fixture::ScopedCell<bool> pickedB(second, "Flag3", true);
    RandomPickPopup popup(nullptr, nullptr, plainCard, halfSecond);
    std::vector<const Table15Data*> expected = collectHomeLocationRows();
    ASSERT_GT(expected.size(), 1u) << "the sample data offers locations";
    std::vector<const Table15Data*> rows = popup.candidates();
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    ASSERT_NE(popup.shownRow(), nullptr);
    EXPECT_FALSE(popup.landed());

    // The first delay is 2.5 s: the reel steps each frame until the landing is armed.
    for (int i = 0; i < 2; ++i) {
        popup.update(1.0f);
        EXPECT_FALSE(popup.landed());
        EXPECT_FALSE(popup.landingArmed());
    }
    EXPECT_EQ(popup.steps(), 2);
    popup.update(1.0f); // the delay runs out: armed, and this frame's step lands
    EXPECT_TRUE(popup.landingArmed());
    EXPECT_TRUE(popup.landed());
    const int32_t capacity = modeCapacity(popup.shownRow()->getReferencedGameMode());
    EXPECT_EQ(popup.statusState(), 1);
    EXPECT_EQ(popup.playersNeeded(), capacity);
    EXPECT_EQ(popup.playersFound(), capacity);
    EXPECT_EQ(popup.candidates()[static_cast<size_t>(popup.index())], popup.shownRow());

    const Table15Data* landedOn = popup.shownRow();
    popup.update(1.0f);
    EXPECT_EQ(popup.steps(), 3) << "a landed reel stops";
    EXPECT_EQ(popup.shownRow(), landedOn);
    EXPECT_FALSE(popup.countText().isEmpty());
}

TEST_F(RandomPickPopupTest, ARaisedStatusStateIsNeverLowered) {
    RandomPickPopup popup(nullptr, nullptr, plainCard, halfSecond);
    EXPECT_TRUE(popup.setStatusState(2));
    EXPECT_FALSE(popup.setStatusState(1));
    EXPECT_EQ(popup.statusState(), 2);
    popup.applyStatus(PickStatus{-1, 1, 3, 0, 0, true});
    EXPECT_FALSE(popup.waiting()) << "a negative state clears the flag";
    EXPECT_EQ(popup.statusState(), 2);
    popup.applyStatus(PickStatus{0, 1, 3, 0, 0, true});
    EXPECT_TRUE(popup.waiting());
}

TEST(RandomPickShuffleTest, TheSecondPassIsTheSameForTheSameListAndOneRowStays) {
    std::vector<const Table15Data*> rows;
    for (uintptr_t i = 1; i <= 7; ++i) {
        rows.push_back(reinterpret_cast<const Table15Data*>(i * 16));
    }
    std::vector<const Table15Data*> a = rows;
    std::vector<const Table15Data*> b = rows;
    int32_t stateA = 0;
    int32_t stateB = 0;
    shufflePickRows(a, stateA);
    shufflePickRows(b, stateB);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, rows);
    std::vector<const Table15Data*> one = {rows[0]};
    int32_t state = 0;
    shufflePickRows(one, state);
    EXPECT_EQ(one, (std::vector<const Table15Data*>{rows[0]}));
    EXPECT_EQ(state, 0) << "a single row draws nothing";
}

TEST(RandomPickShuffleTest, ModePlayerCounts) {
    EXPECT_EQ(modeCapacity(13), 1);
    EXPECT_EQ(modeCapacity(7), 6);
    EXPECT_EQ(modeCapacity(31), 6);
    for (int32_t mode : {6, 8, 9, 10, 14, 15, 18, 24, 28, 29, 30}) {
        EXPECT_GT(modeCapacity(mode), 0) << mode;
    }
}

} // namespace
} // namespace ql
