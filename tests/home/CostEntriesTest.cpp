/*
 * Exercises the cost list of HomeSelections, where the front entry of choicesA is the current
 * target, choicesB holds further candidates and value is a pool of progress for the target. The
 * first tests call the entries and the list directly to pin down prices, discounts, tiers and
 * changes of target. The later ones put the list in a HomeContext, hand that to HomeLogic::init
 * and run commands on it, checking the returned code, the list afterwards and what the PlayerState
 * listener heard. Because init takes over the context, these tests reach the list again through
 * the logic.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "data/RewardEntry.h"
#include "home/WellKnownRows.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

// A test starts with an empty list_ whose two entry lists are already allocated, so it can push
// entries at once. archer_ and knight_ point into the loaded tables and are not owned here.
class CostEntriesTest : public ::testing::Test {
protected:
    // Runs once, before the first SetUp, which needs rows 0 and 1 of table 23 to be present.
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        archer_ = DataTables::getRowAs<Table23Data>(23, 0)->getReferencedRow().get();
        knight_ = DataTables::getRowAs<Table23Data>(23, 1)->getReferencedRow().get();
        list_.choicesA = std::make_unique<HomeSelections::Entries>();
        list_.choicesB = std::make_unique<HomeSelections::Entries>();
    }
    // The entry belongs to no list yet: pushed first into choicesA it is the target, pushed into
    // choicesB a candidate. Progress counts towards the price, so a price of 1000 with progress
    // 250 leaves 750 to go. Tests that need extraRows or options set them afterwards.
    static std::unique_ptr<SelectionChoice> entry(const GameData* row, int32_t price, int32_t progress,
                                                  int32_t unitAmount = 0, int32_t group = 0) {
        auto e = std::make_unique<SelectionChoice>();
        e->row = row;
        e->value2 = price;
        e->value5 = progress;
        e->value3 = unitAmount;
        e->value6 = group;
        return e;
    }
    // A discount is a LongId with the key in its first half and the percent in its second. It is
    // appended and does not replace an earlier one for the same key, so a test that changes the
    // percent resets list_.ids first.
    void discount(int32_t key, int32_t percent) {
        if (list_.ids == nullptr) {
            list_.ids = std::make_unique<std::vector<LongId>>();
        }
        list_.ids->push_back(LongId(key, percent));
    }
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
    HomeSelections list_;
};

TEST_F(CostEntriesTest, PricesAndDiscounts) {
    list_.choicesA->push_back(entry(archer_, 1000, 250, 40));
    SelectionChoice& target = *list_.choicesA->front();
    // Remaining is price less progress, 1000 - 250 = 750. The premium price multiplies that by the
    // unit amount and divides by 1000, rounding up: 30'999 / 1000 gives 30. A row that has no
    // entry answers -1, which keeps it apart from a real price of 0.
    EXPECT_EQ(target.getRemaining(list_), 750);
    EXPECT_EQ(target.getPremiumPrice(list_), 30) << "(1000 + 750 x 40 - 1) / 1000";
    EXPECT_EQ(list_.getPremiumPriceForRow(archer_), 30);
    EXPECT_EQ(list_.getPremiumPriceForRow(knight_), -1);

    struct Case {
        int32_t percent, price, want;
    };
    // The percent is the share of the price still to pay. 100 leaves 999 as it is, 0 counts as no
    // discount and does not make the entry free, and 50 gives 499.5, which comes out as 500.
    for (const Case c : {Case{100, 999, 999}, Case{0, 999, 999}, Case{50, 999, 500}}) {
        SCOPED_TRACE(c.percent);
        list_.ids.reset();
        discount(target.getClass(), c.percent);
        target.value2 = c.price;
        EXPECT_EQ(target.getAdjustedPrice(list_), c.want);
    }
    target.value2 = 0;
    EXPECT_EQ(target.getPremiumPrice(list_), 0) << "a price of 0";
    target.value2 = 100;
    // Progress may exceed the price. The 50 percent of the last case is still in the list, so the
    // target costs 50 against a progress of 500; the remaining amount stops at 0 instead of going
    // negative, and the target counts as complete.
    target.value5 = 500;
    EXPECT_EQ(target.getRemaining(list_), 0);
    EXPECT_TRUE(list_.isTargetComplete());
}

// An offer of the progress that applies to the target's row caps its unit amount, and so its premium
// price; the premium price of a character bought outright is capped the same way.
TEST_F(CostEntriesTest, AnOfferForTheRowCapsWhatItCosts) {
    PlayerState player; // outlives the logic
    HomeLogic logic;
    auto owned = std::make_unique<HomeContext>();
    owned->setSettings(std::make_unique<HomeSettings>());
    owned->setModel(std::make_unique<HomeModel>());
    // Every step holds 90, so the uncapped price of the character is 90 whichever step is read.
    owned->getModel()->levelLadder = {90, 90, 90, 90, 90, 90, 90};
    logic.init(std::move(owned), &player, 0);
    HomeContext& context = *logic.getHomeContext();
    HomeSettings& progress = *logic.getProgress();
    auto offer = std::make_unique<RewardBundle>();
    offer->f7 = true; // applies to the rows it grants
    offer->rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    // Taken before the move below. Moving the unique_ptr leaves the bundle at its address, so the
    // loop can go on changing the offer through this reference.
    RewardBundle& archerOffer = *offer;
    progress.bundles.push_back(std::move(offer));

    list_.choicesA->push_back(entry(archer_, 1000, 250, 40));
    const SelectionChoice& target = *list_.choicesA->front();
    struct Case {
        const char* what;
        bool rowMatching;
        int32_t offerPrice;
        int32_t unitAmount, premium, rowPrice;
    };
    // The lower of the two amounts wins. An offer of 20 beats the unit amount 40 and the outright
    // price 90; an offer of 100 beats neither. An offer price of 0 means no price and must not
    // pull the cost down to 0, and without f7 the offer is ignored even though it grants the
    // archer.
    const Case cases[] = {
        {"a cheaper offer", true, 20, 20, 15, 20},       // (1000 + 750 x 20 - 1) / 1000
        {"a dearer offer", true, 100, 40, 30, 90},
        {"an offer without a price", true, 0, 40, 30, 90},
        {"an offer not for rows", false, 20, 40, 30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archerOffer.f7 = c.rowMatching;
        archerOffer.count = c.offerPrice;
        EXPECT_EQ(target.getUnitAmount(list_, &context), c.unitAmount);
        EXPECT_EQ(list_.getPremiumPriceForRow(archer_, &context), c.premium);
        EXPECT_EQ(logic.getPriceForRow(archer_), c.rowPrice);
    }
    // Offers are found through the context, so without one the entry's own unit amount stands.
    EXPECT_EQ(target.getUnitAmount(list_), 40) << "without a context";
}

// A tier pays when progress moves from below its threshold to the threshold or beyond. From 90,
// adding 20 reaches 110 and pays both 100 and 110. From 100, adding 10 pays only 110, because a
// tier the progress already stood on is not paid twice.
TEST_F(CostEntriesTest, ProgressPassesDiscountedTiers) {
    list_.choicesA->push_back(entry(archer_, 1000, 90));
    SelectionChoice& target = *list_.choicesA->front();
    target.options = std::make_unique<std::vector<std::unique_ptr<ChoiceOption>>>();
    for (int32_t threshold : {100, 110}) {
        auto tier = std::make_unique<ChoiceOption>();
        tier->value = threshold;
        // The reward carries its threshold as value, so the test can tell which tier paid it.
        tier->reward = std::make_unique<RewardEntry>(1, threshold, nullptr, 0);
        target.options->push_back(std::move(tier));
    }
    RewardEntryList out;
    // The return value is the progress before the call, not the new 110.
    EXPECT_EQ(target.addProgress(20, list_, &out), 90);
    EXPECT_EQ(out.count(), 2);
    target.value5 = 100;
    RewardEntryList second;
    target.addProgress(10, list_, &second);
    ASSERT_EQ(second.count(), 1);
    EXPECT_EQ(second.at(0)->value, 110);

    // A discount scales the thresholds as well: at 50 percent 100 becomes 50 and 110 becomes 55.
    // The scaled copy is kept, and a second call with the same percent hands back the same
    // pointer.
    discount(characterTrackValue(archer_, 0), 50);
    const auto* tiers = target.getDiscountedTiers(list_);
    ASSERT_NE(tiers, nullptr);
    EXPECT_EQ((*tiers)[0]->value, 50);
    EXPECT_EQ((*tiers)[1]->value, 55);
    EXPECT_EQ(target.getDiscountedTiers(list_), tiers) << "cached for the same percent";
}

TEST_F(CostEntriesTest, GroupsAndTheChoiceOfTarget) {
    // collectGroup gathers a run of neighbours and stops at the first other group, so the 5 behind
    // the 7 is not counted and the answer is 2.
    for (int32_t group : {5, 5, 7, 5}) {
        list_.choicesB->push_back(entry(nullptr, 10, 0, 0, group));
    }
    std::vector<SelectionChoice*> run;
    EXPECT_EQ(list_.collectGroup(5, run), 2);
    EXPECT_FALSE(list_.needsSelection()) << "no entry with a row";

    list_.choicesB->clear();
    // Two rows of the same item class (neither has a base entry).
    const GameData* x = DataTables::getRow(16, 2);
    const GameData* y = DataTables::getRow(5, 0);
    ASSERT_EQ(getItemClass(x), getItemClass(y));
    list_.choicesA->push_back(entry(x, 100, 40, 0, 1));
    list_.choicesA->front()->extraRows = {y, knight_};
    // This entry without a row sits in front so that y's place is index 1, which lets the checks
    // below show that the old target lands exactly there and not at the front or the end.
    list_.choicesB->push_back(entry(nullptr, 10, 0, 0, 3));
    list_.choicesB->push_back(entry(y, 100, 0, 0, 2));
    list_.choicesB->push_back(entry(archer_, 100, 0, 0, 2));
    EXPECT_FALSE(list_.selectEntry(x)) << "the current target";
    EXPECT_FALSE(list_.selectEntry(nullptr));
    EXPECT_FALSE(list_.selectEntry(archer_)) << "another item class";
    // Progress and group belong to the target's position, not to the row. y takes over progress 40
    // and group 1, while x moves to y's old slot with progress 0 and that slot's group 2. In the
    // extra rows y is dropped and x appended, so the player can switch back.
    EXPECT_TRUE(list_.selectEntry(y));
    EXPECT_EQ(list_.target()->row, y);
    EXPECT_EQ(list_.target()->value5, 40);
    EXPECT_EQ(list_.target()->value6, 1);
    EXPECT_EQ(list_.target()->extraRows, (std::vector<const GameData*>{knight_, x})) << "its own row out, x in";
    EXPECT_EQ((*list_.choicesB)[1]->row, x) << "the old target takes the new one's place";
    EXPECT_EQ((*list_.choicesB)[1]->value5, 0);
    EXPECT_EQ((*list_.choicesB)[1]->value6, 2);
    EXPECT_EQ(list_.focus, x);
    list_.value = 10;
    // Removing the target refunds its progress: 10 + 40 = 50. choicesA is then empty, so removing
    // archer_ fails although choicesB still has an entry for it.
    EXPECT_TRUE(list_.removeSelected(list_.target()->row));
    EXPECT_EQ(list_.value, 50) << "the target's progress returns to the pool";
    EXPECT_FALSE(list_.removeSelected(archer_)) << "nothing selected any more";
    EXPECT_FALSE(list_.removeSelected(knight_));
}

// Removal makes the next entry of choicesA the target and feeds it from the pool in the same step.
// The refused calls come first because they must leave the list untouched for the successful one.
TEST_F(CostEntriesTest, RemovingTheTargetPaysThePoolToTheNext) {
    PlayerState state;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    auto selections = std::make_unique<HomeSelections>();
    selections->choicesA = std::make_unique<HomeSelections::Entries>();
    selections->choicesA->push_back(entry(archer_, 100, 40));
    selections->choicesA->push_back(entry(knight_, 100, 75));
    selections->rowsB = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{archer_});
    selections->value = 10;
    context->selections = std::move(selections);
    logic.init(std::move(context), &state, 0);
    HomeSelections& list = *logic.getHomeContext()->selections;

    RemoveCostTargetCommand remove;
    EXPECT_EQ(remove.execute(logic, 3, 0), 1) << "no row";
    remove.setRow(0, knight_);
    EXPECT_EQ(remove.execute(logic, 3, 0), 3) << "not the target";
    remove.setRow(0, archer_);
    EXPECT_EQ(remove.execute(logic, 3, 0), 0);
    // The pool 10 + 40 = 50; the new target needs 25 of it.
    EXPECT_EQ(list.target()->row, knight_);
    EXPECT_EQ(list.target()->value5, 100);
    EXPECT_EQ(list.value, 25);

    SelectCostTargetCommand select;
    select.setRow(0, knight_);
    EXPECT_EQ(select.execute(logic, 3, 0), 4) << "already the target";
    select.setRow(0, archer_);
    // The archer's entry went with the removal and the knight's entry names no extra rows, so
    // there is nothing to switch to.
    EXPECT_EQ(select.execute(logic, 3, 0), 5) << "not linked to the target";
}

// Records events in two places: rows go to the caller's vector, numbers to spent. A spending is
// stored as progress, reward count and pool left; a conversion as -1, amount and pool, where -1
// marks it because it has no target. The vector is only referenced, so it must exist whenever an
// event arrives.
class CheckedRows : public PlayerStateListener {
public:
    explicit CheckedRows(std::vector<const GameData*>& out) : out_(out) {}
    void onItemChecked(const GameData* row) override { out_.push_back(row); }
    void onCostPoolSpent(const GameData* row, int32_t progress, const RewardEntryList& rewards,
                         int32_t pool) override {
        spent.push_back({progress, rewards.count(), pool});
        out_.push_back(row);
    }
    void onCostPoolConverted(int32_t pool, int32_t amount) override { spent.push_back({-1, amount, pool}); }
    std::vector<std::vector<int32_t>> spent;

private:
    std::vector<const GameData*>& out_;
};

TEST_F(CostEntriesTest, CheckItemAnswersByTheTargetState) {
    // This is the table 23 row that refers to the archer, not the archer's own row, so it matches
    // neither the target nor its extra rows.
    const GameData* other = DataTables::getRow(23, 0);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* name;
        bool context, selections, target;
        int32_t progress; // of a price of 100
        const GameData* row;
        int want;
    };
    // The conditions are tested from the outside in: context, selections, target, completion, then
    // the row. Each failure has its own code from 1 to 5. Complete means progress of at least the
    // price, so 99 of 100 is refused while 100 and 120 pass.
    const Case cases[] = {
        {"no context", false, false, false, 100, nullptr, 1},
        {"no selections", true, false, false, 100, nullptr, 2},
        {"no target", true, true, false, 100, nullptr, 3},
        {"target not finished", true, true, true, 99, nullptr, 4},
        {"the target's row", true, true, true, 100, archer_, 0},
        {"one of its rows", true, true, true, 120, knight_, 0},
        {"a foreign row", true, true, true, 100, other, 5},
        {"no row", true, true, true, 100, nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState state;
        std::vector<const GameData*> checked;
        state.setListener(std::make_unique<CheckedRows>(checked));
        HomeLogic logic;
        std::unique_ptr<HomeContext> context;
        if (c.context) {
            context = std::make_unique<HomeContext>();
            if (c.selections) {
                context->selections = std::make_unique<HomeSelections>();
                // The list is allocated even for the case without a target, so code 3 is reached
                // with an empty list as well as a present one being told apart from it.
                context->selections->choicesA = std::make_unique<HomeSelections::Entries>();
                if (c.target) {
                    context->selections->choicesA->push_back(entry(archer_, 100, c.progress));
                    context->selections->choicesA->front()->extraRows = {knight_};
                    context->selections->rowsB =
                        std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{archer_});
                }
            }
        }
        logic.init(std::move(context), &state, 0);
        CheckItemCommand check;
        check.setRow(0, c.row);
        EXPECT_EQ(check.execute(logic, 3, 0), c.want);
        // The listener hears the row exactly once on success and nothing on a refusal.
        EXPECT_EQ(checked, c.want == 0 ? std::vector<const GameData*>{c.row} : std::vector<const GameData*>{});
    }
}

TEST_F(CostEntriesTest, SpendingThePoolFeedsTheTargetUpToItsRemaining) {
    struct Case {
        const char* name;
        int32_t pool, price, progress;
        int want;
        int32_t progressAfter, poolAfter;
    };
    // The amount moved is the smaller of pool and remaining, here 100 - 40 = 60. A pool of 25 is
    // used up and gives 65; a pool of 90 gives 60 and keeps 30. An empty pool and a complete
    // target share code 3, and both leave pool and progress as they were.
    const Case cases[] = {
        {"an empty pool", 0, 100, 40, 3, 40, 0},
        {"the target complete", 20, 100, 100, 3, 100, 20},
        {"part of the remaining", 25, 100, 40, 0, 65, 0},
        {"more than the remaining", 90, 100, 40, 0, 100, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState state;
        std::vector<const GameData*> told;
        auto listener = std::make_unique<CheckedRows>(told);
        // The state owns the listener after the move, so this pointer is good only while the state
        // keeps it.
        CheckedRows* events = listener.get();
        state.setListener(std::move(listener));
        HomeLogic logic;
        auto context = std::make_unique<HomeContext>();
        context->selections = std::make_unique<HomeSelections>();
        context->selections->choicesA = std::make_unique<HomeSelections::Entries>();
        context->selections->choicesA->push_back(entry(archer_, c.price, c.progress));
        context->selections->value = c.pool;
        logic.init(std::move(context), &state, 0);
        HomeSelections& list = *logic.getHomeContext()->selections;

        SpendCostPoolCommand spend;
        EXPECT_EQ(spend.execute(logic, 3, 0), c.want);
        EXPECT_EQ(list.target()->value5, c.progressAfter);
        EXPECT_EQ(list.value, c.poolAfter);
        if (c.want == 0) {
            // The event carries the values after the spending. Its reward count is 0 because the
            // entry has no tiers to pass.
            EXPECT_EQ(events->spent, (std::vector<std::vector<int32_t>>{{c.progressAfter, 0, c.poolAfter}}));
            EXPECT_EQ(told, std::vector<const GameData*>{archer_});
        } else {
            EXPECT_TRUE(events->spent.empty());
        }
    }
    HomeLogic none;
    EXPECT_EQ(SpendCostPoolCommand().execute(none, 3, 0), 1);
}

// With no entry left to take it, the pool is converted by a configured percentage: 37 at 100
// percent gives 37 of the resource and empties the pool. The listener gets one conversion event
// and no spending event.
TEST_F(CostEntriesTest, APoolWithoutEntriesTurnsIntoTheTrackedResource) {
    const GameData* resource = trackedResourceRow();
    ASSERT_NE(resource, nullptr);
    PlayerState state;
    std::vector<const GameData*> told;
    auto listener = std::make_unique<CheckedRows>(told);
    CheckedRows* events = listener.get();
    state.setListener(std::move(listener));
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setModel(std::make_unique<HomeModel>()); // configuration 10054 at its default of 100 percent
    context->selections = std::make_unique<HomeSelections>();
    context->selections->value = 37;
    logic.init(std::move(context), &state, 0);
    HomeSelections& list = *logic.getHomeContext()->selections;
    EXPECT_EQ(SpendCostPoolCommand().execute(logic, 3, 0), 0) << "no entry needs choosing: the list is active";
    EXPECT_EQ(list.value, 0);
    EXPECT_EQ(state.getCount(resource), 37);
    EXPECT_EQ(events->spent, (std::vector<std::vector<int32_t>>{{-1, 37, 0}}));

    list.choicesB = std::make_unique<HomeSelections::Entries>();
    // A candidate in choicesB is enough to stop the conversion even though there is no target yet.
    list.choicesB->push_back(entry(knight_, 100, 0));
    list.value = 10;
    list.spendPool(logic);
    EXPECT_EQ(list.value, 10) << "another entry may still take the pool";
}

} // namespace
} // namespace ql
