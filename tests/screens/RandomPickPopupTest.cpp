// The random pick over the game's sample locations: the reel's rows, its steps and landing once the first
// delay has run out, a row without a card, the landed row's player count, the server's progress notices,
// the home's start that opens it, the shuffle's repeatable second pass and the mode player counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../home/HomeDataFixture.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "data/rows/Table15Data.h"
#include "home/HomeScreenModel.h"
#include "net/CatalogueMessage.h"
#include "screens/home/HomeLayoutScreen.h"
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
    void SetUp() override {
        // Each test: a game that ran to its end in an earlier test unloaded the tables.
        ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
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

// A row without a card leaves the window empty and claims nothing; the rows after it still show their
// cards in the window.
TEST_F(RandomPickPopupTest, ARowWithoutACardLeavesTheWindowEmptyAndLaterCardsStillShow) {
    const GameData* first = home_fixture::row(15, 0);
    const GameData* second = home_fixture::row(15, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    home_fixture::ScopedCell<bool> excludedA(first, "Flag2", false);
    home_fixture::ScopedCell<bool> pickedA(first, "Flag3", true);
    home_fixture::ScopedCell<bool> excludedB(second, "Flag2", false);
    home_fixture::ScopedCell<bool> pickedB(second, "Flag3", true);
    const auto noCardForFirst = [first](const Table15Data& row) -> std::unique_ptr<MovieClip> {
        return &row == first ? nullptr : plainCard(row);
    };
    RandomPickPopup popup(nullptr, nullptr, noCardForFirst, halfSecond);
    ASSERT_NE(popup.getClip(), nullptr);
    MovieClip* reel = popup.getClip()->findMovieClip(randomPickName(kPickReel));
    MovieClip* window = reel != nullptr ? reel->findMovieClip(randomPickName(kPickWindow)) : nullptr;
    ASSERT_NE(window, nullptr);
    int withoutCard = 0;
    int withCardAfterOne = 0;
    for (int frame = 0; frame < 20 && !popup.landed(); ++frame) {
        if (popup.shownRow() == first) {
            ++withoutCard;
            EXPECT_EQ(popup.shownCard(), nullptr);
        } else {
            ASSERT_NE(popup.shownCard(), nullptr);
            EXPECT_EQ(popup.shownCard()->getParent(), window) << "frame " << frame;
            withCardAfterOne += withoutCard > 0 ? 1 : 0;
        }
        popup.update(0.1f);
    }
    EXPECT_GT(withoutCard, 0);
    EXPECT_GT(withCardAfterOne, 0);
}

// The server's matchmaking progress notice reaches the open random pick through the session.
TEST_F(RandomPickPopupTest, TheServersProgressNoticeReachesTheOpenPick) {
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_TRUE(popups->showPopup(std::make_unique<RandomPickPopup>(nullptr, nullptr, plainCard, halfSecond), false,
                                  false, true));
    auto* pick = dynamic_cast<RandomPickPopup*>(popups->findPopupByType(RandomPickPopup::kKind));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->statusState(), 0);
    auto message = makeCatalogueMessage(random_pick::kStatusType);
    ASSERT_NE(message, nullptr);
    message->fields().setNumber("value1", 3);
    message->fields().setNumber("value2", 2);
    message->fields().setNumber("value3", 6);
    message->fields().setNumber("flag", 1);
    session.onMessage(MessagePtr(message.release()));
    EXPECT_EQ(pick->statusState(), 1);
    EXPECT_EQ(pick->playersFound(), 2);
    EXPECT_EQ(pick->playersNeeded(), 6);
    EXPECT_TRUE(pick->waiting());
}

// The home's start of mode 6 opens the pick, once: an open pick (or matchmaking popup) blocks another;
// other start modes open the matchmaking wait instead.
TEST_F(RandomPickPopupTest, TheHomesRandomStartOpensThePickOnce) {
    HomeLayoutScreen screen;
    PopupManager* popups = PopupManager::findInstance();
    HomeScreen::BattleStartRequest start;
    start.startMode = 1;
    screen.startBattle(start);
    EXPECT_EQ(popups->findPopupByType(RandomPickPopup::kKind), nullptr);
    ASSERT_NE(popups->findPopupByType(0), nullptr) << "the matchmaking wait";
    screen.startBattle(start);
    EXPECT_EQ(popups->getPopupCount(), 1) << "the open wait blocks the pick too";
    popups->closeAll();
    popups->update(0.016f);
    popups->update(0.016f);
    ASSERT_EQ(popups->getPopupCount(), 0);
    start.startMode = HomeLayoutScreen::kRandomPickStartMode;
    screen.startBattle(start);
    Popup* pick = popups->findPopupByType(RandomPickPopup::kKind);
    ASSERT_NE(pick, nullptr);
    screen.startBattle(start);
    EXPECT_EQ(popups->findPopupByType(RandomPickPopup::kKind), pick) << "the open pick blocks a second one";
    EXPECT_EQ(screen.battleStarts, 4);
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
