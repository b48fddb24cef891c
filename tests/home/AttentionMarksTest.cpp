// The home's attention badges: notices not acted on and offers that can still be taken, per badge group.
#include <gtest/gtest.h>

#include <memory>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

struct OfferShape {
    int32_t offerType = 0;
    int32_t bundleKind = 0;
    int32_t state = 0;
    bool hidden = false;
};

class AttentionMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
    }
    HomeSettings& progress() { return *logic_.getProgress(); }
    HomeModel& model() { return *logic_.getHomeContext()->getModel(); }
    void addOffer(const OfferShape& shape) {
        auto offer = std::make_unique<RewardBundle>();
        offer->kind = shape.offerType;
        offer->m = shape.bundleKind;
        offer->d = shape.state;
        offer->f2 = shape.hidden;
        progress().bundles.push_back(std::move(offer));
    }

    PlayerState state_;
    HomeLogic logic_;
};

TEST_F(AttentionMarksTest, NoticesCountOnTheMainBadgeOnly) {
    const struct {
        bool noticeFlag;
        int32_t firstState;
        int32_t thirdState;
        int32_t ownedNeeded; // configuration value 10012 (the player owns no character here)
        int32_t expected;
    } cases[] = {
        {false, 0, 2, 2, 0}, // no notice flag, too few characters for the third notice
        {true, 0, 2, 2, 1},  {true, 1, 2, 2, 1},  {true, 2, 2, 2, 0},  // the first notice until its state reaches 2
        {false, 0, 0, 0, 1}, {false, 0, 1, 0, 1}, {false, 0, 2, 0, 0}, // the third once enough are owned
        {true, 0, 0, 0, 2},  {false, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        progress().secondFlag = c.noticeFlag;
        progress().lateValues[0] = c.firstState;
        progress().lateValues[2] = c.thirdState;
        model().configValues.clear();
        model().addConfigValue(10012, c.ownedNeeded);
        EXPECT_EQ(logic_.countAttentionMarks(0), c.expected)
            << c.noticeFlag << " " << c.firstState << " " << c.thirdState << " " << c.ownedNeeded;
        EXPECT_EQ(logic_.countAttentionMarks(1), 0);
    }
}

TEST_F(AttentionMarksTest, OpenOffersCountOnTheBadgeOfTheirGroup) {
    addOffer({4, 0, 0});       // group 0
    addOffer({4, 0, 1});       // group 0, seen but still open
    addOffer({5, 0, 0});       // group 1
    addOffer({3, 0, 1});       // group 0
    addOffer({4, 0, 2});       // closed
    addOffer({4, 0, 0, true}); // hidden
    addOffer({2, 0, 0});       // a type the home never marks
    addOffer({5, 0, 2});       // group 1, closed
    EXPECT_EQ(logic_.countAttentionMarks(0), 3);
    EXPECT_EQ(logic_.countAttentionMarks(1), 1);
    EXPECT_EQ(logic_.countAttentionMarks(2), 0);
    EXPECT_EQ(logic_.countAttentionMarks(-1), 0);

    // Value 13 leaves the type-3 offers unmarked; value 12 hands every offer to the offer screens.
    model().addConfigValue(13, 1);
    EXPECT_EQ(logic_.countAttentionMarks(0), 2);
    model().addConfigValue(12, 1);
    EXPECT_EQ(logic_.countAttentionMarks(0), 0);
    EXPECT_EQ(logic_.countAttentionMarks(1), 0);
}

TEST_F(AttentionMarksTest, TheFirstMainOfferCountsWhileOpenAndOnlyOnce) {
    addOffer({4, 1, 0}); // the first main offer
    addOffer({4, 2, 0}); // a later main offer: main offers never count as group offers
    EXPECT_EQ(logic_.countAttentionMarks(0), 1);
    EXPECT_EQ(logic_.countAttentionMarks(1), 0);
    progress().bundles.front()->d = 2;
    EXPECT_EQ(logic_.countAttentionMarks(0), 0);
}

// An offer is available while each of its item rewards is one the player can still be given: an item
// the progress already owns closes it, unless the offer's flagA lets it stand. An item that lists no rows
// never closes it.
TEST_F(AttentionMarksTest, OwnedItemRewardsCloseAnOfferUnlessItsFlagLetsThemStand) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    int32_t listing = -1;
    for (int i = 0; i < items->rowCount() && listing < 0; ++i) {
        if (itemCheck(items->rowAt(i))) {
            listing = i;
        }
    }
    ASSERT_GE(listing, 0) << "the sample data has an item that lists a row";
    const GameData* item = items->rowAt(listing);
    const struct {
        bool owned, flagA;
        int32_t expected;
    } cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}, {false, true, 1}};
    for (const auto& c : cases) {
        progress().bundles.clear();
        progress().rowLists[HomeSettings::kOwnedItems].clear();
        if (c.owned) {
            progress().rowLists[HomeSettings::kOwnedItems].push_back(item);
        }
        addOffer({4, 0, 0});
        RewardBundle& offer = *progress().bundles.back();
        offer.rewards.add(new RewardEntry(4, 1, nullptr, listing));
        offer.f4 = c.flagA;
        EXPECT_EQ(logic_.countAttentionMarks(0), c.expected) << c.owned << " " << c.flagA;
        EXPECT_EQ(progress().hasOpenOffer(false, logic_.getHomeContext()), c.expected == 1) << c.owned << " " << c.flagA;
        EXPECT_FALSE(progress().hasOpenOffer(true, logic_.getHomeContext()));
    }
}

TEST(AttentionMarksWithoutProgressTest, NothingIsCounted) {
    HomeLogic logic;
    EXPECT_EQ(logic.countAttentionMarks(0), 0);
    EXPECT_EQ(logic.countAttentionMarks(1), 0);
}

} // namespace
} // namespace ql
