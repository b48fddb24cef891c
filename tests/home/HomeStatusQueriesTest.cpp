/*
 * Checks the numeric answers HomeLogic gives to status questions about tracks, missions, choice
 * rows, offers and characters. Sample tables are loaded once for the suite, while each test gets a
 * new context, settings, model and player state. The tests change that state directly through
 * borrowed pointers and then compare the returned code or count with a literal. Changes add up
 * within a test, so many checks depend on what the lines above them left behind, and reordering
 * them changes the expected values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

namespace ql {
namespace {

class HomeStatusQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        // The context moves into the logic here, so settings_ and model_ can only be fetched from
        // logic_ afterwards. The player state is passed by address, which lets a test change
        // state_ later and have the next query see it.
        logic_.init(std::move(context), &state_, 0);
        settings_ = logic_.getProgress();
        model_ = logic_.getHomeContext()->getModel();
        // Track 5: free ladder thresholds 100, 200, 300 (levels 1 to 3), premium ladder up to 500.
        std::vector<TierRow> tiers;
        for (int32_t i = 0; i < 3; ++i) {
            TierRow tier;
            tier.kind = 10;
            tier.trackId = 5;
            tier.threshold = 100 * (i + 1);
            tier.level = i + 1;
            tiers.push_back(tier);
        }
        // Kind 9 marks the premium ladder and kind 10 the free one. Both carry track id 5, so the
        // kind alone separates the 500 row from the 300 row.
        TierRow premium;
        premium.kind = 9;
        premium.trackId = 5;
        premium.threshold = 500;
        tiers.push_back(premium);
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        auto track = std::make_unique<ProgressItem>();
        track->number = 5;
        // 150 points lie between the first two free thresholds. The remaining-points checks count
        // from this value: 300 - 150 = 150 and 500 - 150 = 350.
        track->value = 150;
        // The raw pointer is taken before the move, because track is null once addTrack has
        // received it.
        track_ = track.get();
        settings_->addTrack(std::move(track));
        // Two different rows stand for the archer: the table 23 row and the row it references. The
        // player's list is filled with archerBase_, while choices, missions and cost entries name
        // archer_. Swapping them changes the results.
        archerBase_ = DataTables::getRowAs<Table23Data>(23, 0);
        archer_ = archerBase_->getReferencedRow().get();
        choice_ = static_cast<const Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null choice_ or one that names another character.
        ASSERT_NE(choice_, nullptr);
        ASSERT_EQ(choice_->character.get(), archer_);
    }
    void TearDown() override { logic_.destroy(); }

    void setConfig(int32_t id, int32_t value) {
        // Older entries with the id are dropped first, so a second call replaces the value instead
        // of leaving two entries for one id.
        std::erase_if(model_->configValues, [id](const ConfigValue& c) { return c.id == id; });
        model_->configValues.push_back({id, value});
    }
    void holdArcher() { state_.setListValue(0, archerBase_, 1, 0); }

    // state_ is declared before logic_, so it is destroyed after it and outlives the pointer
    // handed over in SetUp.
    PlayerState state_;
    HomeLogic logic_;
    HomeSettings* settings_ = nullptr;
    HomeModel* model_ = nullptr;
    ProgressItem* track_ = nullptr;
    const Table23Data* archerBase_ = nullptr;
    const GameData* archer_ = nullptr;
    const Table52Data* choice_ = nullptr;
};

TEST_F(HomeStatusQueriesTest, CountsAndThresholdsOfTheModel) {
    // The first three numbers of a quad are the key and the fourth is the count. The last quad is
    // keyed by the archer's global id, which ties its count of 2 to that one row.
    model_->quads = {{1, 2, 3, 7}, {1, 1, 1, -4}, {4, 5, 0, 3}, {10, 5, archer_->getGlobalId(), 2}};
    struct Cycle {
        int32_t period;
        int32_t a, b, c;
        int32_t want;
    };
    const Cycle cycles[] = {
        {0, 1, 2, 3, 7},  // the plain count
        {-1, 1, 2, 3, 0}, // no cycle
        {5, 1, 2, 3, 2},  // the count within the cycle
        {5, 9, 9, 9, 0},  // no such count
        {0, 1, 1, 1, 0},  // a negative count counts as 0
    };
    for (const Cycle& c : cycles) {
        // Config value 39 is the cycle length. With a count of 7, a length of 5 gives 7 mod 5 = 2,
        // 0 returns the 7 unchanged and -1 gives 0.
        setConfig(39, c.period);
        EXPECT_EQ(logic_.valueModuloCycle(c.a, c.b, c.c), c.want) << "period " << c.period << " count " << c.a;
    }

    // Entry 5's level against the count for (4, 5).
    EXPECT_EQ(logic_.entryReached(4, 5), 0);
    track_->level = 3;
    EXPECT_EQ(logic_.entryReached(4, 5), 2);
    EXPECT_EQ(logic_.entryReached(4, 6), 1) << "no entry 6";
    // The archer's count in the newest entry's ladder picks that ladder's third tier (level 3).
    EXPECT_EQ(logic_.levelOfRowInCurrentEntry(archer_), 3);
    EXPECT_EQ(logic_.levelOfRowInCurrentEntry(archerBase_), 0) << "no count for the row";

    // Profile entries with a level.
    EXPECT_EQ(logic_.entryProgressCheck(8, 2), 2) << "no profile entry";
    auto profile = std::make_unique<ProfileEntry>(8);
    profile->setLevel(1);
    model_->addProfileEntry(std::move(profile));
    EXPECT_EQ(logic_.entryProgressCheck(8, 2), 0);
    EXPECT_EQ(logic_.entryProgressCheck(8, 1), 2) << "already at the level";

    // The price ladder against the balance, and the threshold list.
    model_->priceLadder = {50, 200};
    state_.balance = 100;
    // Tier 0 costs 50, which a balance of 100 covers, so the code is 0. Tier 1 costs 200 and gives
    // 2. Indexes 2 and -1 fall outside the two-step ladder and give 1.
    const int32_t tierCases[][2] = {{0, 0}, {1, 2}, {2, 1}, {-1, 1}};
    for (const auto& c : tierCases) {
        EXPECT_EQ(logic_.balanceBelowTier(c[0]), c[1]) << "tier " << c[0];
    }
    EXPECT_EQ(logic_.minThreshold(), 300) << "the configured default without thresholds";
    // The list is unsorted, so the minimum is not simply its first entry. The bound in countAtMost
    // is inclusive: 10 and 25 both count for 25.
    model_->intList5 = {40, 10, 25};
    EXPECT_EQ(logic_.minThreshold(), 10);
    EXPECT_EQ(logic_.countAtMost(25), 2);
    EXPECT_EQ(logic_.countAtMost(9), 0);
}

TEST_F(HomeStatusQueriesTest, TheNewestTrackAndItsMissions) {
    EXPECT_EQ(logic_.tierRemaining(), 150) << "free ladder ends at 300";
    track_->done = true;
    EXPECT_EQ(logic_.tierRemaining(), 350) << "a premium track runs to 500";
    track_->value = 900;
    EXPECT_EQ(logic_.tierRemaining(), 0) << "never below 0";
    EXPECT_EQ(logic_.progressStatus(4), 1) << "4 is not listed";
    // Once 4 is listed, the answer follows the track's points: 900, beyond the ladder's end, gives
    // 2, and 100 gives 0.
    settings_->intList = {4};
    EXPECT_EQ(logic_.progressStatus(4), 2);
    track_->value = 100;
    EXPECT_EQ(logic_.progressStatus(4), 0);

    // A track may start with points, not completed, while it is the newest and affordable.
    setConfig(38, 0);
    // done is still true from the ladder checks and has to be cleared before the start checks. The
    // track keeps 100 points until they are set to 0 further down. Track 6 was never added.
    track_->done = false;
    EXPECT_TRUE(logic_.canStartTrack(5));
    track_->secondFlag = true;
    EXPECT_FALSE(logic_.canStartTrack(5));
    track_->secondFlag = false;
    track_->value = 0;
    EXPECT_FALSE(logic_.canStartTrack(5));
    EXPECT_FALSE(logic_.canStartTrack(6));

    // Missions as claimable records: value a is the number, the premium-only marker skips.
    settings_->slotBlock = std::make_unique<SettingsSlotBlock>();
    auto mission = [&](int32_t number, const GameData* row, bool premiumOnly) {
        auto slot = std::make_unique<SettingsRewardSlot>();
        slot->a = number;
        // The cast is needed because the rows are held as const pointers while RewardEntry takes a
        // mutable one.
        slot->reward = std::make_unique<RewardEntry>(3, 1, const_cast<GameData*>(row), 0);
        slot->t2 = premiumOnly;
        settings_->slotBlock->rewardSlots.push_back(std::move(slot));
    };
    mission(1, archer_, false);
    mission(2, archer_, true);
    struct Record {
        bool all;
        int32_t number;
        bool hasNumber;
        int32_t archerCount;
    };
    // Without the all flag only mission 1 is seen, so number 2 is not found and the archer counts
    // once. With it both missions are seen and the archer counts twice. Number -1 matches neither.
    const Record records[] = {{false, 1, true, 1}, {false, 2, false, 1}, {true, 2, true, 2}, {true, -1, false, 2}};
    for (const Record& r : records) {
        EXPECT_EQ(logic_.hasRecordNumber(r.all, r.number), r.hasNumber) << r.all << " " << r.number;
        EXPECT_EQ(logic_.countRecordRow(r.all, archer_), r.archerCount);
        EXPECT_TRUE(logic_.hasRecordRow(r.all, archer_));
    }
    EXPECT_FALSE(logic_.hasRecordRow(true, archerBase_));
}

TEST_F(HomeStatusQueriesTest, ChoiceRowsToBuyAndToShow) {
    struct Buy {
        const char* what;
        bool hold;
        bool held;
        int32_t n;
        int32_t want;
    };
    const Buy buys[] = {
        {"the character is not held", false, false, 1, 1},
        {"n outside 1..3", true, false, 4, 3},
        {"n of 0", true, false, 0, 3},
        {"not granted yet", true, false, 2, 1},
        {"granted once", true, true, 2, 0},
    };
    for (const Buy& b : buys) {
        SCOPED_TRACE(b.what);
        // The player state and the held rows survive from one case to the next. Writing a count of
        // 0 and clearing the list keep each case independent of the one before.
        state_.setListValue(0, archerBase_, b.hold ? 1 : 0, 0);
        settings_->heldRows.clear();
        if (b.held) {
            settings_->markHeld(choice_);
        }
        EXPECT_EQ(logic_.rowBuyStatus(choice_, b.n), b.want);
    }
    // The row stored at slot 0 of the archer's selection group is choice 1.
    RowGroup* group = logic_.getHomeContext()->findRowGroup(archer_, true);
    group->second = choice_;
    EXPECT_EQ(logic_.rowBuyStatus(choice_, 1), 4);

    // The second flag of a choice row is its Flag5 (set in the sample's row).
    struct Show {
        const char* what;
        bool withRow;
        bool flag;
        int32_t type;
        bool hold;
        bool held;
        bool secondFlag;
        int32_t want;
    };
    // The type 5 and type 2 cases show an order: a character that is not held is reported first (7
    // or 4), a missing grant after it (8 or 5). For type 2 the grant matters only while the second
    // flag is set.
    const Show shows[] = {
        {"a type above 10", true, false, 11, true, false, true, 1},
        {"the caller's flag", true, true, 3, true, false, true, 9},
        {"type 10", true, false, 10, true, false, true, 0},
        {"types 6 to 9", true, false, 7, true, false, true, 1},
        {"type 5, character not held", true, false, 5, false, false, true, 7},
        {"type 5, a group not granted", true, false, 5, true, false, true, 8},
        {"type 5, granted", true, false, 5, true, true, true, 0},
        {"type 2, character not held", true, false, 2, false, false, true, 4},
        {"type 2, held and shown", true, false, 2, true, false, false, 0},
        {"type 2, second flag and not granted", true, false, 2, true, false, true, 5},
        {"type 2, second flag and granted", true, false, 2, true, true, true, 0},
        {"without a row", false, false, 2, true, false, true, 0},
    };
    for (const Show& s : shows) {
        SCOPED_TRACE(s.what);
        // The table rows are shared by the whole suite, so the cell is changed through an object
        // that lives for one iteration. It needs a name: an unnamed temporary would be gone before
        // the query runs.
        const home_fixture::ScopedBoolCell second(choice_, "Flag5", s.secondFlag);
        state_.setListValue(0, archerBase_, s.hold ? 1 : 0, 0);
        settings_->heldRows.clear();
        if (s.held) {
            settings_->markHeld(choice_);
        }
        EXPECT_EQ(logic_.rowShowStatus(s.withRow ? choice_ : nullptr, s.flag, s.type), s.want);
    }
    // Value 6 takes precedence over both the caller's flag and a type above 10, which gave 9 and 1
    // in the cases above.
    setConfig(6, 1);
    EXPECT_EQ(logic_.rowShowStatus(choice_, true, 11), 0) << "value 6 shows everything";
    EXPECT_EQ(logic_.progressGate(choice_), 0);
    setConfig(6, 0);
    EXPECT_EQ(logic_.progressGate(nullptr), 5);
    EXPECT_EQ(logic_.progressGate(choice_), 0) << "table 52 asks no minimum";
}

TEST_F(HomeStatusQueriesTest, CharactersOffersAndResources) {
    EXPECT_EQ(logic_.offerSlotStatus(archer_), 2) << "no cost list";
    logic_.getHomeContext()->selections = std::make_unique<HomeSelections>();
    HomeSelections& list = *logic_.getHomeContext()->selections;
    EXPECT_EQ(logic_.offerSlotStatus(archer_), 3) << "no target";
    list.choicesA = std::make_unique<HomeSelections::Entries>();
    auto target = std::make_unique<SelectionChoice>();
    target->row = archer_;
    target->value2 = 100; // the price
    target->value5 = 40;  // the progress
    target->value6 = 2;   // the group
    // The pointer stays valid after the move because only ownership passes to the list, and the
    // entry itself does not change place.
    SelectionChoice* stored = target.get();
    list.choicesA->push_back(std::move(target));
    EXPECT_EQ(logic_.offerSlotStatus(archer_), 4) << "still needs points";
    // Progress equal to the price is enough: 40 of 100 gives 4, while 100 of 100 gives 0.
    stored->value5 = 100;
    EXPECT_EQ(logic_.offerSlotStatus(archer_), 0);
    EXPECT_EQ(logic_.offerSlotStatus(archerBase_), 5);

    // The cost list's groups decide which entry a tier belongs to.
    SelectionChoice same;
    same.row = archer_;
    same.value6 = 2;
    SelectionChoice other;
    other.value6 = 2;
    SelectionChoice elsewhere;
    elsewhere.value6 = 7;
    EXPECT_TRUE(logic_.tierEntryMatches(same));
    EXPECT_FALSE(logic_.tierEntryMatches(other)) << "the group's selected entry names another row";
    EXPECT_FALSE(logic_.tierEntryMatches(elsewhere));
    list.choicesB = std::make_unique<HomeSelections::Entries>();
    auto waiting = std::make_unique<SelectionChoice>();
    waiting->value6 = 7;
    waiting->value1 = 3;
    list.choicesB->push_back(std::move(waiting));
    // Group 7 has no entry in choicesA, so this tier failed above. It matches now through the
    // entry in choicesB, which shares both group 7 and value1 of 3.
    elsewhere.value1 = 3;
    EXPECT_TRUE(logic_.tierEntryMatches(elsewhere)) << "an other entry of the group with the same class";

    // Counts bounded by the offer for the row.
    state_.setListValue(0, archerBase_, 9, 0);
    EXPECT_EQ(logic_.boundedCount(archerBase_), 9);
    auto offer = std::make_unique<RewardBundle>();
    offer->rewards.add(new RewardEntry(3, 1, const_cast<Table23Data*>(archerBase_), 0));
    offer->f7 = true;
    offer->h = 4;
    settings_->bundles.push_back(std::move(offer));
    // The result is the smaller of the held count and the offer's limit, here 4 instead of 9.
    EXPECT_EQ(logic_.boundedCount(archerBase_), 4);
    EXPECT_EQ(logic_.offerRowStatus(archer_), 0) << "an offer has stock";
    EXPECT_EQ(logic_.offerRowStatus(nullptr), 0);

    // Resource row B.
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    ASSERT_NE(rowB, nullptr);
    EXPECT_EQ(logic_.resourceRowStatus(archer_), 2);
    settings_->headValues[HomeSettings::kBestScoreTotal] = 0;
    EXPECT_EQ(logic_.resourceRowStatus(rowB), 4) << "the best score is not reached";
    settings_->headValues[HomeSettings::kBestScoreTotal] = 5000;
    // The expected code is worked out from offlineStartAmount(0), so this check follows that
    // function instead of assuming its result.
    EXPECT_EQ(logic_.resourceRowStatus(rowB), offlineStartAmount(0) > 0 ? 3 : 1);
    EXPECT_TRUE(logic_.isUnlockedByResource(2));
    EXPECT_FALSE(logic_.isUnlockedByResource(3));
    // Holding one of row B is what turns the answer for 3 from false to true.
    state_.setListValue(0, rowB, 1, 0);
    EXPECT_TRUE(logic_.isUnlockedByResource(3));

    // Owned characters the model has not marked, and the model's key 29 among rows.
    EXPECT_EQ(logic_.countRowsNotReady(), 1) << "the archer is held";
    // The model keeps row marks among its config values, with the row's global id as the key.
    model_->configValues.push_back({archer_->getGlobalId(), 1});
    EXPECT_EQ(logic_.countRowsNotReady(), 0);
    EXPECT_FALSE(logic_.listHasMatchingRow({archer_})) << "key 29 is 0, the archer's value 1";
    model_->configValues.push_back({29, 1});
    // The archer's value now equals key 29's value of 1. The null entry in the list is passed over
    // without ending the search.
    EXPECT_TRUE(logic_.listHasMatchingRow({nullptr, archer_}));
    settings_->markHeld(archer_);
    EXPECT_FALSE(logic_.listHasMatchingRow({archer_})) << "excluded";
}

TEST_F(HomeStatusQueriesTest, CharacterStatusFollowsTheSaleAndTheCostList) {
    EXPECT_EQ(logic_.characterStatus(archerBase_), 1) << "not a character";
    EXPECT_EQ(logic_.characterStatus(archer_), 3) << "not for sale";
    // Marking the character row itself as held excludes it. The code is then 1, the same as for a
    // row that is not a character.
    settings_->markHeld(archer_);
    EXPECT_EQ(logic_.characterStatus(archer_), 1) << "excluded";
}

TEST_F(HomeStatusQueriesTest, ItemsOfTheSameCharacter) {
    const GameData* knight = DataTables::getRowAs<Table23Data>(23, 1);
    // Both rows sit in the slot list, so a result of one item shows that the knight is filtered
    // out by its base.
    settings_->rowLists[HomeSettings::kSlotRows] = {archerBase_, knight};
    std::vector<const GameData*> out;
    EXPECT_EQ(logic_.collectItemsForBase(archerBase_, out), 1);
    EXPECT_EQ(out, std::vector<const GameData*>{archerBase_});
    EXPECT_EQ(logic_.collectItemsForBase(nullptr, out), 0);
}

TEST_F(HomeStatusQueriesTest, ChoiceRowsNameTheirCharacters) {
    const GameData* plain = DataTables::findInTable(String("category_plain"), 52, nullptr);
    // This knight comes from table 16, unlike the table 23 row used in the previous test.
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_NE(plain, nullptr);
    const std::vector<const GameData*> both{archer_, knight};
    // The vectors compare row pointers in order, so the list must yield the archer first and the
    // very same row object that archerBase_ references.
    EXPECT_EQ(rowsFromNameList(plain), both);
    EXPECT_TRUE(rowsFromNameList(choice_).empty()) << "an empty list";
    EXPECT_TRUE(rowsFromNameList(archer_).empty()) << "a table without the column";
    EXPECT_TRUE(rowsFromNameList(nullptr).empty());
}

} // namespace
} // namespace ql
