/*
 * Checks how reaching a character level unlocks an item and how bought premium is booked, with a
 * HomeLogic wired to a PlayerState. The fixture gives the state a recording listener, initialises
 * the logic with a fresh context, then installs a one-row tier table. Looking up an unlock only
 * returns a row, while unlocking also records it in the progress lists, which a repeated call
 * takes into account.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

// Keeps the arguments of each event in order, so a test can check how often it was sent as well as
// the amounts.
struct PremiumEvents final : PlayerStateListener {
    std::vector<std::vector<int32_t>> added;
    void onPremiumAdded(int32_t amount, int32_t a, int32_t b) override { added.push_back({amount, a, b}); }
};

// Items of param 4 unlock at level 3 (the unlock tier at level 2 of track (7, 0) with key 2).
class LevelUnlocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto events = std::make_unique<PremiumEvents>();
        // The plain pointer is taken before ownership moves into state_, which leaves the local
        // unique_ptr empty.
        events_ = events.get();
        state_.setListener(std::move(events));
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
        TierRow unlock;
        unlock.kind = 7;
        unlock.level = 2;
        unlock.unlockKey = 2;
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::vector<TierRow>{unlock}));
    }
    // Declared before logic_, so it is destroyed after it; logic_ is given the address of this
    // state.
    PlayerState state_;
    HomeLogic logic_;
    PremiumEvents* events_ = nullptr;
};

TEST_F(LevelUnlocksTest, TheItemOfTheKindUnlocksAtItsLevel) {
    const GameData* knight = home_fixture::named(16, "knight");
    const GameData* charge = home_fixture::named(23, "knight_charge"); // param 4, Flag1 clear
    ASSERT_NE(charge, nullptr);
    const struct {
        int32_t level;
        int32_t param;
        bool flag;
        const GameData* expected;
    } cases[] = {
        {2, 4, false, nullptr}, {3, 4, false, charge}, {5, 4, false, charge},
        {3, 4, true, nullptr},  // no flagged row
        {3, 5, false, nullptr}, // no item of kind 5 for the knight
    };
    for (const auto& c : cases) {
        state_.setLevel(knight, c.level);
        EXPECT_EQ(logic_.findUnlockForLevel(c.param, knight, c.flag), c.expected) << c.level << " " << c.param;
    }
    EXPECT_EQ(logic_.findUnlockForLevel(4, home_fixture::named(16, "archer"), false), nullptr);
    EXPECT_EQ(logic_.findUnlockForLevel(4, nullptr, false), nullptr);

    state_.setLevel(knight, 3);
    EXPECT_EQ(logic_.unlockRowsForLevel(4, knight), 1);
    EXPECT_EQ(logic_.getProgress()->rowLists[HomeSettings::kUnlockedRows], (std::vector<const GameData*>{charge}));
    EXPECT_EQ(logic_.unlockRowsForLevel(4, knight), 0) << "unlocked once";
    // The list of unlocked rows is emptied so that the holding set here is the only thing left to
    // explain the null result.
    state_.setListValue(0, charge, 1, 0);
    logic_.getProgress()->rowLists[HomeSettings::kUnlockedRows].clear();
    EXPECT_EQ(logic_.findUnlockForLevel(4, knight, false), nullptr) << "an item the player holds is not unlocked";
}

// The one recorded event shows that the call with 0 adds nothing and stays silent.
TEST_F(LevelUnlocksTest, PurchasedPremiumGoesToBothBalances) {
    logic_.addPurchasedPremium(40);
    logic_.addPurchasedPremium(0);
    EXPECT_EQ(state_.balance, 40);
    EXPECT_EQ(state_.paidBalance, 40);
    EXPECT_EQ(events_->added, (std::vector<std::vector<int32_t>>{{40, 4, 3}}));
    HomeLogic bare;
    bare.addPurchasedPremium(5); // without a player: nothing
}

} // namespace
} // namespace ql
