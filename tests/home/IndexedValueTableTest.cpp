/*
 * Checks the tier table's lookups against small hand-made tracks whose answers can be worked out
 * from the literals. The fixture turns short shape rows into TierRow values, keeps the rewards
 * they point to, and hands the rows to a new table that the test then queries. A track is named by
 * its kind and id together. Row order matters throughout, because several lookups answer with the
 * first or the last match in table order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/RewardEntry.h"
#include "home/IndexedValueTable.h"

namespace ql {
namespace {

// Tiers built by hand: (kind, track id, threshold, level, unlock key, reward).
struct TierShape {
    // Kind and id pick the track, so rows of different tracks may be mixed in one list.
    int32_t kind;
    int32_t id;
    int32_t threshold;
    int32_t level;
    // The members with defaults may be left off a braced row. Nearly all members are plain
    // integers, so a new one in the middle would silently shift the numbers of every table literal
    // below.
    int32_t key = 0;
    // A negative type means a tier without a reward; type 0 would still create one.
    int32_t rewardType = -1;
    int32_t rewardValue = 0;
    GameData* rewardRow = nullptr;
};

class IndexedValueTableTest : public ::testing::Test {
protected:
    // Keeps the order of the shapes. It can be called several times in one test, since rewards of
    // earlier tables stay in rewards_.
    std::unique_ptr<IndexedValueTable> build(const std::vector<TierShape>& shapes) {
        std::vector<TierRow> rows;
        for (const TierShape& s : shapes) {
            TierRow tier;
            tier.kind = s.kind;
            tier.trackId = s.id;
            tier.threshold = s.threshold;
            tier.level = s.level;
            tier.unlockKey = s.key;
            if (s.rewardType >= 0) {
                rewards_.push_back(std::make_unique<RewardEntry>(s.rewardType, s.rewardValue, s.rewardRow, 0));
                // Growing rewards_ moves the unique_ptrs but not the entries, so addresses given
                // to earlier tiers stay valid.
                tier.reward = rewards_.back().get();
            }
            rows.push_back(tier);
        }
        return std::make_unique<IndexedValueTable>(std::move(rows));
    }
    // Owns the entries behind the tiers' reward pointers. As a fixture member it outlives the
    // tables held in a test body.
    std::vector<std::unique_ptr<RewardEntry>> rewards_;
};

// Gives distinct non-null addresses without loading any data: 1 becomes 0x1010 and 2 becomes
// 0x1020.
GameData* indexedFakeRow(int n) {
    return reinterpret_cast<GameData*>(static_cast<uintptr_t>(0x1000 + 16 * n)); // compared, never read
}

TEST_F(IndexedValueTableTest, LevelsThresholdsAndUnlockKeys) {
    const auto table = build({{7, 0, 0, 0, 0},
                              {1, 0, 100, 0},
                              {7, 0, 100, 1, 2},
                              {7, 0, 250, 2, 3},
                              {7, 0, 400, 3, 2}, // same key later: this level wins
                              {1, 0, 300, 1},
                              {8, 0, 50, 0}});
    // Seven rows form three tracks: (7, 0), (1, 0) and (8, 0).
    ASSERT_EQ(table->tracks().size(), 3u);
    EXPECT_EQ(table->maxLevel(), 4);
    EXPECT_EQ(table->maxLevelPoints(), 400);
    struct Case {
        int32_t points;
        int32_t level7;
        int32_t track1;
        int32_t track8;
    };
    // The three queries count from different bases. For track 1 the result is the reached level
    // plus 2, so 99 points (no tier, -1) give 1 and 100 points (level 0) give 2. For track 8 it is
    // the level plus 101, so 100 changes to 101 once 50 points are reached.
    for (const Case c : {Case{-5, -1, 1, 100}, Case{0, 0, 1, 100}, Case{99, 0, 1, 101}, Case{100, 1, 2, 101},
                         Case{399, 2, 3, 101}, Case{5000, 3, 3, 101}}) {
        EXPECT_EQ(table->levelFor(7, 0, c.points), c.level7) << c.points;
        EXPECT_EQ(table->levelOfTrack1(c.points), c.track1) << c.points;
        EXPECT_EQ(table->levelOfTrack8(c.points), c.track8) << c.points;
    }
    EXPECT_EQ(table->levelFor(5, 0, 1000), -1);
    EXPECT_EQ(table->levelOfTrack5(1000), 1);
    EXPECT_EQ(table->getValue(7, 0, -1), nullptr);
    EXPECT_EQ(table->getValue(7, 0, 4), nullptr);
    EXPECT_EQ(table->getValue(7, 0, 3)->threshold, 400);
    EXPECT_EQ(table->lastRow(9, 9), nullptr);
    // With one of the two amounts at 0 the other decides, and the threshold must lie strictly
    // above it: 120 leads to 250, 260 leads to 400, and 400 itself has no next tier.
    EXPECT_EQ(table->nextTierAfter(7, 0, 120, 0)->level, 2);
    EXPECT_EQ(table->nextTierAfter(7, 0, 0, 260)->level, 3);
    EXPECT_EQ(table->nextTierAfter(7, 0, 400, 0), nullptr);
    EXPECT_TRUE(table->isAtLastTier(7, 0, 400));
    EXPECT_FALSE(table->isAtLastTier(7, 0, 399));
    EXPECT_TRUE(table->isAtLastTier(3, 3, 0)); // no track

    // The answer is the tier's level plus 1. A missing key gives 0 for items but 9999 for gear, so
    // the two results can't be handled alike.
    EXPECT_EQ(table->itemUnlockLevel(4), 4); // key 2: the later tier's level 3 + 1
    EXPECT_EQ(table->itemUnlockLevel(5), 0); // key 1 absent
    EXPECT_EQ(table->gearUnlockLevel(0), 3); // key 3
    EXPECT_EQ(table->gearUnlockLevel(1), 9999);
}

// At 300 points all three tiers are reached, and the last row, level 1, is the answer. Thresholds
// that don't ascend therefore change the result.
TEST_F(IndexedValueTableTest, LevelForKeepsTheLastReachedTierInTableOrder) {
    const auto table = build({{10, 4, 300, 2}, {10, 4, 100, 0}, {10, 4, 200, 1}});
    EXPECT_EQ(table->levelFor(10, 4, 300), 1); // the last reached in table order, not the highest
    EXPECT_EQ(table->levelFor(10, 4, 99), -1);
}

TEST_F(IndexedValueTableTest, UnlockRewardsOfTheUnlockTrack) {
    GameData* hero = indexedFakeRow(1);
    GameData* other = indexedFakeRow(2);
    const auto table = build({{6, 0, 10, 0, 0, 18, 0},
                              {6, 0, 20, 1, 0, 13, 4},
                              {6, 0, 30, 2, 0, 30, 1, hero},
                              {6, 0, 40, 5, 0, 13, 7},
                              {6, 0, 50, 6, 0, 44, 0},
                              {6, 0, 60, 8, 0, 18, 0},
                              {10, 3, 700, 0, 0, 3, 1, hero},
                              {9, 3, 650, 0, 0, 3, 1, hero}});
    // Type 18 occurs at 10 and again at 60.
    EXPECT_EQ(table->firstThresholdWithRewardType(18), 10);
    EXPECT_EQ(table->firstThresholdWithRewardType(29), 0);
    EXPECT_EQ(table->unlockThresholdForRow(hero), 30);
    EXPECT_EQ(table->unlockThresholdForRow(other), 0);
    EXPECT_EQ(table->featureUnlockThreshold(6), 20); // looked up as 4
    EXPECT_EQ(table->featureUnlockThreshold(7), 40);
    EXPECT_TRUE(table->hasLockedFeature(20, 0));  // 20 -> 4 at level 1
    EXPECT_FALSE(table->hasLockedFeature(20, 1));
    EXPECT_TRUE(table->hasLockedFeature(33, 4));  // 33 also matches 7
    EXPECT_FALSE(table->hasLockedFeature(33, 5));
    // The lower level is excluded and the upper included: type 13 sits at levels 1 and 5, so the
    // span 1 to 5 finds only the tier at 5.
    EXPECT_TRUE(table->hasRewardBetween(6, 0, 13, 1, 5));
    EXPECT_FALSE(table->hasRewardBetween(6, 0, 13, 1, 4));
    EXPECT_TRUE(table->isFeatureBlocked(5));  // type 18 at level 8, no type 44 reached
    EXPECT_FALSE(table->isFeatureBlocked(6)); // type 44 reached
    // The kind 10 row with 700 stands before the kind 9 row with 650. No match gives -1 here, but
    // 0 in unlockThresholdForRow.
    EXPECT_EQ(table->ladderThresholdForRow(hero, 3), 700); // the first of kind 9 or 10 in table order
    EXPECT_EQ(table->ladderThresholdForRow(hero, 4), -1);
    EXPECT_EQ(table->collectCharacterRewards(29), std::vector<const GameData*>{});
    EXPECT_EQ(table->collectCharacterRewards(30), std::vector<const GameData*>{hero});
}

TEST_F(IndexedValueTableTest, AnEmptyTableAnswersNothing) {
    const IndexedValueTable table;
    EXPECT_EQ(table.maxLevel(), 0);
    EXPECT_EQ(table.maxLevelPoints(), 0);
    EXPECT_EQ(table.levelFor(7, 0, 100), -1);
    EXPECT_FALSE(table.isFeatureBlocked(0));
    EXPECT_FALSE(table.hasLockedFeature(4, 0));
    EXPECT_EQ(table.gearUnlockLevel(1), 9999);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Amount 3 is met by adding 1, skipping the type-4 tier and adding 2, which gives threshold 30.
// Amount 2 falls between the sums 1 and 3, so the result is the sum 5 and not a threshold.
TEST_F(IndexedValueTableTest, TheStepValueIsTheThresholdOfTheTierWhereTheType37AmountsReachTheAmount) {
    // Track (6, 0): type-37 amounts 1, 2 (with a type-4 tier between them), 2; thresholds 10, 20, 30, 40.
    const std::unique_ptr<IndexedValueTable> table = build({{6, 0, 10, 1, 0, 37, 1},
                                                            {6, 0, 20, 2, 0, 4, 9},
                                                            {6, 0, 30, 3, 0, 37, 2},
                                                            {6, 1, 99, 1, 0, 37, 3}, // another track
                                                            {6, 0, 40, 4, 0, 37, 2}});
    struct Case {
        int32_t amount, value;
    };
    // Sums 1, 3, 5: amounts 1, 3 and 5 (and above, capped at 5) meet a tier; 0, 2 and 4 never do and give the
    // whole sum.
    const Case cases[] = {{1, 10}, {3, 30}, {5, 40}, {9, 40}, {0, 5}, {-3, 5}, {2, 5}, {4, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(table->amountStepValue(c.amount), c.value) << c.amount;
    }
    EXPECT_EQ(build({{7, 0, 10, 1, 0, 37, 1}})->amountStepValue(1), 0) << "no track (6, 0)";
    EXPECT_EQ(build({{6, 0, 10, 1, 0, 4, 1}})->amountStepValue(1), 0) << "no type-37 tier";
}

} // namespace
} // namespace ql
