/*
 * Checks single grants, item checks, bundle lookup and reward clips on a home that is built afresh
 * for each test over the sample tables. A grant goes through applyGrantUnit into the settings or
 * the player state, and two recording listeners, one on the player state and one on the home
 * context, note what was told about it. A test can therefore compare the stored value and the
 * notifications for the same grant. The fixture gives the context and the listeners away and keeps
 * raw pointers into them, which may be used until destroy() runs in TearDown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "LogCapture.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table45Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"

namespace ql {
namespace {

// Notes what the player state tells its listener as plain numbers and row pointers, so that a
// whole sequence can be compared with one literal list, order and repeats included.
struct GrantsPlayerHeard final : PlayerStateListener {
    std::vector<std::vector<int32_t>> counters;
    std::vector<const GameData*> seen;
    void onSecondCounterAdded(int32_t amount, int32_t before, int32_t after, int reason) override {
        counters.push_back({amount, before, after, reason});
    }
    void onRowSeen(const GameData* row) override { seen.push_back(row); }
    std::vector<std::vector<int64_t>> variants; // global id, reason, caller value
    std::vector<std::vector<int32_t>> premium;  // amount, a, b, source (-2 for a paid grant)
    void onVariantGranted(const GameData* variant, int reason, int64_t callerValue) override {
        // The variant must not be null, as its global id is read here. The rows of this list are
        // 64 bits wide because the caller's value is.
        variants.push_back({variant->getGlobalId(), reason, callerValue});
    }
    void onPremiumEarned(int32_t amount, int32_t a, int32_t b, int32_t source) override {
        premium.push_back({amount, a, b, source});
    }
    // Paid grants join the same list as earned ones, which keeps the order between the two kinds.
    // This notification carries no source, so a fixed -2 fills the fourth place.
    void onPremiumAdded(int32_t amount, int32_t a, int32_t b) override { premium.push_back({amount, a, b, -2}); }
};

struct ContextHeard final : HomeContextListener {
    std::vector<std::vector<int32_t>> counters;
    std::vector<std::pair<const GameData*, bool>> held; // the row and its held state before
    void onFirstCounterAdded(int32_t amount, int32_t before, int32_t after, int reason) override {
        counters.push_back({amount, before, after, reason});
    }
    // A repeated grant arrives here too, so the state before is what tells the first grant (false)
    // from a later one (true), while the state after has to be true both times.
    void onRowHeld(const GameData* row, bool before, bool after, int) override {
        EXPECT_TRUE(after);
        held.emplace_back(row, before);
    }
    // What the home observer hears: (type, row, amount, caller value).
    std::vector<std::tuple<int, const GameData*, int32_t, int64_t>> observed;
    // The three notifications share one list, which keeps their order across kinds. The leading
    // number equals the grant type that causes the call, and a place for which the call has no
    // value holds 0 or null.
    void onGrantRowSeen(const GameData* row, int64_t e) override { observed.emplace_back(9, row, 0, e); }
    void onGrantRowHeld(const GameData* row, int64_t e) override { observed.emplace_back(11, row, 0, e); }
    void onGrantResourceAdded(int32_t amount, int64_t e) override { observed.emplace_back(24, nullptr, amount, e); }
};

class HomeGrantsAndChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    // The raw pointers are taken before std::move empties the unique_ptrs. The settings are
    // fetched after init, because they are reached through the logic that holds the context from
    // then on.
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto contextHeard = std::make_unique<ContextHeard>();
        contextHeard_ = contextHeard.get();
        context->setListener(std::move(contextHeard));
        auto heard = std::make_unique<GrantsPlayerHeard>();
        heard_ = heard.get();
        state_.setListener(std::move(heard));
        logic_.init(std::move(context), &state_, 0);
        settings_ = logic_.getProgress();
    }
    void TearDown() override { logic_.destroy(); }

    // Finds the row by name, then walks the table comparing pointers to get its position. An
    // unknown name or table skips the loop through its condition and gives -1.
    static int rowIndexOf(int table, const char* name) {
        const GameData* row = DataTables::findInTable(String(name), table, nullptr);
        const DataTable* t = DataTables::getTable(table);
        for (int i = 0; row != nullptr && t != nullptr && i < t->rowCount(); ++i) {
            if (t->rowAt(i) == row) {
                return i;
            }
        }
        return -1;
    }

    // Declared before the logic, so that it is destroyed after it: the logic is given a raw
    // pointer to this state in SetUp.
    PlayerState state_;
    HomeLogic logic_;
    HomeSettings* settings_ = nullptr;
    GrantsPlayerHeard* heard_ = nullptr;
    ContextHeard* contextHeard_ = nullptr;
};

TEST_F(HomeGrantsAndChecksTest, CounterAndRowGrantsAreKeptByTheSettingsAndTold) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* choice = DataTables::findInTable(String("category_archer"), 52, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(choice, nullptr);
    // Each call starts from a new unit, so no row or reason is carried over from the grant before.
    // Without a caller argument the default caller values apply.
    auto grant = [this](int32_t type, int32_t amount, const GameData* second, const GameData* third, int32_t reason) {
        GrantUnit unit;
        unit.type = type;
        unit.amount = amount;
        unit.secondRow = second;
        unit.thirdRow = third;
        unit.reason = reason;
        applyGrantUnit(logic_, unit, false);
    };
    grant(2, 5, nullptr, nullptr, 7);
    grant(2, INT32_MAX, nullptr, nullptr, 0); // saturates; a reason below 2 is told as 1
    EXPECT_EQ(settings_->firstCounter, INT32_MAX);
    // The amount told is the amount asked for, not the amount that fitted: the second grant moves
    // the counter from 5 to INT32_MAX, which is INT32_MAX - 5, yet INT32_MAX is told.
    const std::vector<std::vector<int32_t>> first = {{5, 0, 5, 7}, {INT32_MAX, 5, INT32_MAX, 1}};
    EXPECT_EQ(contextHeard_->counters, first);

    // Type 3 takes negative amounts: 4 and then -1 leave 3. The counter is kept in the settings
    // like the first one, but the player state's listener hears it, not the context's.
    grant(3, 4, nullptr, nullptr, 3);
    grant(3, -1, nullptr, nullptr, 3);
    EXPECT_EQ(settings_->secondCounter, 3);
    const std::vector<std::vector<int32_t>> second = {{4, 0, 4, 3}, {-1, 4, 3, 3}};
    EXPECT_EQ(heard_->counters, second);

    grant(9, 0, archer, nullptr, 2);
    grant(9, 0, nullptr, nullptr, 2); // nothing to see
    EXPECT_EQ(settings_->seenRows, std::vector<const GameData*>{archer});
    EXPECT_EQ(heard_->seen, std::vector<const GameData*>{archer});

    // A row granted once joins the held rows (once), and the choice rows no longer offer it.
    EXPECT_FALSE(logic_.getHomeContext()->isHeld(choice));
    // Type 11 takes its row from thirdRow, where type 9 above took secondRow. The repeat adds no
    // second entry to the held rows but is still told, hence one row and two notifications.
    grant(11, 1, nullptr, choice, 2);
    grant(11, 1, nullptr, choice, 2);
    EXPECT_EQ(settings_->heldRows, std::vector<const GameData*>{choice});
    ASSERT_EQ(contextHeard_->held.size(), 2u);
    EXPECT_FALSE(contextHeard_->held[0].second);
    EXPECT_TRUE(contextHeard_->held[1].second);
    EXPECT_TRUE(logic_.getHomeContext()->isHeld(choice));
    EXPECT_TRUE(settings_->isExcludedRow(choice));
    // A null row is refused with false instead of being added to the held rows.
    EXPECT_FALSE(settings_->markHeld(nullptr));
}

TEST_F(HomeGrantsAndChecksTest, ItemRewardsStandInAnOfferOnlyWhileTheItemIsToBeHad) {
    const GameData* bow = DataTables::findInTable(String("bow"), 29, nullptr);
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_NE(bow, nullptr);
    EXPECT_TRUE(itemCheck(bow)) << "the bow lists its level entries";
    EXPECT_FALSE(itemCheck(archer)) << "not an item";
    EXPECT_FALSE(itemCheck(nullptr));

    // An item entry names its item by position in table 29 and leaves the row pointer null, while
    // the character entry below carries its row pointer.
    const RewardEntry item(4, 1, nullptr, rowIndexOf(29, "bow"));
    const RewardEntry character(3, 1, const_cast<GameData*>(archer), 0);
    const RewardEntry outside(4, 1, nullptr, 999); // no item row: nothing to test
    const HomeContext* context = logic_.getHomeContext();
    ASSERT_FALSE(settings_->ownsItem(bow)) << "the bow has no owner whose default item it would be";
    EXPECT_TRUE(rewardCheckItemReward(item, context, false));
    EXPECT_TRUE(rewardCheckItemReward(item, context, true)) << "the caller's flag lets it stand";
    EXPECT_TRUE(rewardCheckItemReward(character, context, false));
    EXPECT_TRUE(rewardCheckItemReward(outside, context, false));
    // Without a context the ownership question cannot be answered, and the same entry that passed
    // above is refused.
    EXPECT_FALSE(rewardCheckItemReward(item, nullptr, false));
    // The item goes straight into the owned list, with no grant involved. The next call then
    // refuses the entry it accepted before, so ownership is looked up on each call.
    settings_->rowLists[HomeSettings::kOwnedItems].push_back(bow);
    EXPECT_FALSE(rewardCheckItemReward(item, context, false)) << "the home holds the item";
}

TEST_F(HomeGrantsAndChecksTest, TheBundleForARowMustCarryTheAskedStock) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    auto offer = std::make_unique<RewardBundle>();
    offer->rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer), 0));
    offer->f7 = true; // applies to rows
    offer->h = 4;
    // The settings take over the bundle, but the object does not move with its unique_ptr, so this
    // pointer still reaches it for the comparisons and for switching f7 off.
    RewardBundle* stored = offer.get();
    settings_->bundles.push_back(std::move(offer));
    // Three things have to agree: f7 is set, a reward carries this row, and h equals the number
    // asked for. Each of the next three lookups breaks one of them and gets null.
    EXPECT_EQ(findBundleForRow(*settings_, archer, 4), stored);
    EXPECT_EQ(findBundleForRow(*settings_, archer, 3), nullptr);
    EXPECT_EQ(findBundleForRow(*settings_, nullptr, 4), nullptr);
    stored->f7 = false;
    EXPECT_EQ(findBundleForRow(*settings_, archer, 4), nullptr) << "an offer that does not apply to rows";
}

TEST_F(HomeGrantsAndChecksTest, RewardClipsComeFromTheTypesTable45Row) {
    const int special = rowIndexOf(53, "main_archer");
    const int linked = rowIndexOf(53, "entry_plain");
    const int unlinked = rowIndexOf(53, "group_unlinked");
    ASSERT_GE(special, 0);
    ASSERT_GE(unlinked, 0);
    // typeId is the type whose table-45 row was taken, which differs from the entry's own type for
    // 24 (gives 4) and for 37 with amount 2 (gives 36).
    struct Case {
        const char* what;
        RewardEntry entry;
        int context;
        bool made;
        int32_t typeId;
        const char* exportName;
    };
    const Case cases[] = {
        {"a character", RewardEntry(3, 1, nullptr, 0), 3, true, 3, "reward_character"},
        {"an item of type 24 takes type 4's row", RewardEntry(24, 1, nullptr, 0), 3, true, 4, "reward_item"},
        {"type 37 with amount 2 takes 36's row", RewardEntry(37, 2, nullptr, 0), 3, true, 36, "reward_levels"},
        {"type 37 with another amount", RewardEntry(37, 1, nullptr, 0), 3, false, 37, ""},
        {"a context without a column", RewardEntry(3, 1, nullptr, 0), 0, false, 3, ""},
        {"a type table 45 does not list", RewardEntry(99, 1, nullptr, 0), 3, false, 99, ""},
        // The variant export goes with the table-53 row's own table-52 row, whatever its flag.
        {"a flagged table-53 reward with a table-52 row", RewardEntry(20, 1, nullptr, special), 3, true, 20,
         "reward_choices_special"},
        {"an unflagged table-53 reward with a table-52 row", RewardEntry(20, 1, nullptr, linked), 3, true, 20,
         "reward_choices_special"},
        {"a table-53 reward without one", RewardEntry(20, 1, nullptr, unlinked), 3, true, 20, "reward_choices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new clip for each case, so that values left by an earlier case cannot satisfy the
        // checks.
        RewardClip clip;
        bool made = false;
        const int errors = test::errorsDuring([&] { made = rewardCreateClip(c.entry, c.context, clip); });
        EXPECT_EQ(made, c.made);
        // The type is filled in even when no clip is made: type 99 fails with typeId 99 and an
        // empty export name.
        EXPECT_EQ(clip.typeId, c.typeId);
        EXPECT_STREQ(clip.exportName.c_str(), c.exportName);
        // Compares both ways: a failure has to log at least one error, and a clip that is made has
        // to log none.
        EXPECT_EQ(errors > 0, !c.made) << "a clip that is not made is reported";
    }
}

// The common currency row (A) and row E have a hard cap of 10 in this test.
RowCap capOfRowsAAndE(const GameData* row) {
    // The || binds tighter than the conditional, so either row gives 10 and a different row gives
    // 0.
    return {row == wellKnownRow(WellKnownRow::kA) || row == wellKnownRow(WellKnownRow::kE) ? 10 : 0, false};
}

TEST_F(HomeGrantsAndChecksTest, GrantUnitsPassTheCallersValuesOnToTheirNotifications) {
    const GameData* rowA = wellKnownRow(WellKnownRow::kA);
    const GameData* rowE = wellKnownRow(WellKnownRow::kE);
    ASSERT_NE(rowA, nullptr);
    ASSERT_NE(rowE, nullptr);
    const Table23Data* variant = nullptr;
    // Stops at the first table-23 row whose kind is not 0. A row of kind 0 sets variant back to
    // null, which keeps the loop going.
    for (int i = 0; variant == nullptr && i < DataTables::getTable(23)->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table23Data>(23, i);
        variant = row != nullptr && row->getKind() != 0 ? row : nullptr;
    }
    ASSERT_NE(variant, nullptr);
    const GameData* seen = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* held = DataTables::findInTable(String("category_archer"), 52, nullptr);

    // The count grants take noCap from bits 32 to 39 of the caller's value e.
    PlayerState::setRowCapLookup(&capOfRowsAAndE);
    // The 1 has to be 64 bits wide before the shift, since shifting a 32-bit int by 32 is
    // undefined.
    constexpr int64_t kNoCap = int64_t{1} << 32;
    struct CountCase {
        int32_t type;
        const GameData* row;
        int64_t e;
        int32_t after; // the count after adding 5 to 8
    };
    // 8 + 5 = 13 is cut to the cap of 10 unless a bit from 32 to 39 is set. The 77 in the low bits
    // does not lift the cap, and 1 and 0xFF in the upper field work alike.
    const CountCase counts[] = {
        {24, rowA, 77, 10},
        {24, rowA, kNoCap | 77, 13},
        {7, rowE, 0, 10},
        {7, rowE, int64_t{0xFF} << 32, 13},
    };
    for (const CountCase& c : counts) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", e " << c.e);
        // Puts the count back to 8, because both rows are used by two cases and the first would
        // otherwise change the start of the second.
        state_.setListValue(0, c.row, 8, 0);
        contextHeard_->observed.clear();
        GrantUnit unit;
        unit.type = c.type;
        unit.amount = 5;
        GrantCaller caller;
        caller.e = c.e;
        applyGrantUnit(logic_, unit, false, caller);
        EXPECT_EQ(state_.getCount(c.row), c.after);
        // Only the common currency tells the home observer, with the amount asked for and e.
        using Observed = std::vector<std::tuple<int, const GameData*, int32_t, int64_t>>;
        EXPECT_EQ(contextHeard_->observed, (c.type == 24 ? Observed{{24, nullptr, 5, c.e}} : Observed{}));
    }
    // The lookup is set on the class, not on one player state, so it would stay in force for later
    // tests if it were not taken away here.
    PlayerState::setRowCapLookup(nullptr);

    GrantCaller caller;
    caller.a = 11;
    caller.b = 12;
    caller.e = 99;
    caller.deliveryKind = 154;
    // A variant: owned, listed among the new variants, told with the reason and e.
    GrantUnit unit;
    unit.type = 4;
    unit.variantRow = variant;
    unit.reason = 6;
    applyGrantUnit(logic_, unit, false, caller);
    EXPECT_TRUE(state_.isItemOwnedState(variant));
    EXPECT_EQ(settings_->newVariants, std::vector<const GameData*>{variant});
    EXPECT_EQ(heard_->variants, (std::vector<std::vector<int64_t>>{{variant->getGlobalId(), 6, 99}}));

    // Balance: from a delivery it is a free grant naming the delivery, else a paid one; 0 tells nothing.
    state_.balance = 0;
    // Starts over from defaults, so that the variant row and reason of the grant above do not
    // travel with the balance grants.
    unit = GrantUnit{};
    unit.type = 8;
    unit.amount = 30;
    applyGrantUnit(logic_, unit, true, caller);
    applyGrantUnit(logic_, unit, false, caller);
    unit.amount = 0;
    applyGrantUnit(logic_, unit, true, caller);
    EXPECT_EQ(state_.balance, 60);
    EXPECT_EQ(state_.grantedTotal, 30);
    EXPECT_EQ(state_.paidBalance, 30);
    // The delivery's 30 raises balance and grantedTotal and names source 154; the paid 30 raises
    // balance and paidBalance and is noted with -2. That gives 60, 30 and 30, and two entries for
    // three grants.
    EXPECT_EQ(heard_->premium, (std::vector<std::vector<int32_t>>{{30, 11, 12, 154}, {30, 11, 12, -2}}));

    // A seen row and a held row: the home observer hears each row with e.
    contextHeard_->observed.clear();
    unit = GrantUnit{};
    unit.type = 9;
    unit.secondRow = seen;
    applyGrantUnit(logic_, unit, false, caller);
    // The unit still carries the secondRow of the grant before. Type 11 ignores it, as the row
    // observed is the one in thirdRow.
    unit.type = 11;
    unit.thirdRow = held;
    applyGrantUnit(logic_, unit, false, caller);
    using Observed = std::vector<std::tuple<int, const GameData*, int32_t, int64_t>>;
    EXPECT_EQ(contextHeard_->observed, (Observed{{9, seen, 0, 99}, {11, held, 0, 99}}));
}

} // namespace
} // namespace ql
