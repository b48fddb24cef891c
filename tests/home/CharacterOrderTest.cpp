/*
 * Checks how characters are classed and sorted, with the same sort modes applied to plain rows and
 * to cards built from them. The fixture splits table 16 by whether a character has a base row in
 * table 23, because class and order column are read from that base row. Scores and levels come
 * from a player state the tests fill in, and tier distances from a table of thresholds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

class CharacterOrderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        for (int i = 0; i < DataTables::getTable(16)->rowCount(); ++i) {
            const GameData* row = DataTables::getRow(16, i);
            // Table order is kept in both lists, so withBase_[0] and withBase_[1] are the same
            // characters in each test.
            if (findBaseTable23Row(row) != nullptr) {
                withBase_.push_back(row);
            } else {
                withoutBase_.push_back(row);
            }
        }
    }
    std::vector<const GameData*> withBase_;
    std::vector<const GameData*> withoutBase_;
    PlayerState state_;
    IndexedValueTable tiers_;
};

TEST_F(CharacterOrderTest, ClassesComeFromTheBaseEntry) {
    ASSERT_GE(withBase_.size(), 2u);
    for (const GameData* row : withBase_) {
        const Table23Data* base = findBaseTable23Row(row);
        // A nonzero Int3 overrides the keyword: the class is then 6, whatever Keyword1 holds.
        EXPECT_EQ(getItemClass(row), base->getInt3() != 0 ? 6 : base->getKeyword1Index());
        EXPECT_EQ(getOrderColumn(row), base->getInt2());
    }
    for (const GameData* row : withoutBase_) {
        EXPECT_EQ(getItemClass(row), -1);
        EXPECT_FALSE(isRowClass6(row));
    }
    EXPECT_EQ(getItemClass(nullptr), -1);
    // Sorting needs a strict order; a comparison that puts a row before itself breaks std::sort.
    EXPECT_FALSE(compareByRarity(withBase_[0], withBase_[0])) << "equal rows are not before each other";
    EXPECT_TRUE(hasRowOfClass(withBase_, getItemClass(withBase_[1])));
    EXPECT_FALSE(hasRowOfClass(withBase_, 99));
}

TEST_F(CharacterOrderTest, ModesOnRowsAndCards) {
    ASSERT_GE(withBase_.size(), 2u);
    const GameData* a = withBase_[0];
    const GameData* b = withBase_[1];
    // List 1 holds the score. The lower score goes to the character with the higher level, so the
    // score and level modes expect different winners.
    state_.setListValue(1, a, 10, 0);
    state_.setListValue(1, b, 30, 0);
    state_.setLevel(a, 5);
    state_.setLevel(b, 2);

    struct Case {
        CharacterSortMode mode;
        const GameData* first;
    };
    const GameData* newer = a->getGlobalId() > b->getGlobalId() ? a : b;
    // By score b leads downwards with 30 and a leads upwards with 10; by level a leads with 5
    // against 2. tiers_ has no rows here, and a, with the lower score, leads for the next tier.
    for (const Case c : {Case{CharacterSortMode::kScoreDown, b}, Case{CharacterSortMode::kScoreUp, a},
                         Case{CharacterSortMode::kLevelDown, a}, Case{CharacterSortMode::kNewest, newer},
                         Case{CharacterSortMode::kNextTier, a}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // b starts in front, so the modes that expect a pass only if the sort really moves it.
        std::vector<const GameData*> rows{b, a};
        sortRowsByMode(rows, c.mode, state_, tiers_);
        EXPECT_EQ(rows.front(), c.first);
        std::vector<CharacterCard> cards{makeCharacterCard(state_, tiers_, b, 0), makeCharacterCard(state_, tiers_, a, 0)};
        sortCardsByMode(cards, c.mode, false, state_);
        EXPECT_EQ(cards.front().character, c.first) << "the card form agrees with the row form";
    }
    std::vector<const GameData*> byClass{a, b};
    sortRowsByMode(byClass, CharacterSortMode::kClass, state_, tiers_);
    std::vector<const GameData*> byClassDown{a, b};
    sortRowsByMode(byClassDown, CharacterSortMode::kClassDown, state_, tiers_);
    // With equal classes the two directions may put the same row in front, so they are compared
    // only when the classes differ.
    if (getItemClass(a) != getItemClass(b)) {
        EXPECT_NE(byClass.front(), byClassDown.front());
    }
}

TEST_F(CharacterOrderTest, NextTierPointsAndNewCardsFirst) {
    const GameData* a = withBase_.at(0);
    std::vector<TierRow> rows;
    for (int32_t level = 0; level < 2; ++level) {
        TierRow tier;
        tier.kind = 1;
        // Gives thresholds of 100 for level 0 and 200 for level 1.
        tier.threshold = 100 * (level + 1);
        tier.level = level;
        rows.push_back(tier);
    }
    const IndexedValueTable tiers(std::move(rows));
    state_.setListValue(1, a, 120, 0);
    // A score of 120 has passed 100, so the next threshold is 200 and 200 - 120 = 80 points are
    // missing.
    EXPECT_EQ(pointsToNextTier(state_, tiers, a), 80);
    state_.setListValue(2, a, 250, 0); // the best score is past the last tier
    EXPECT_EQ(pointsToNextTier(state_, tiers, a), 120) << "past the last tier: the score itself";

    std::vector<CharacterCard> cards(4);
    for (int i = 0; i < 4; ++i) {
        // The modulo repeats characters when the sample has fewer than four with a base row.
        cards[static_cast<size_t>(i)].character = withBase_.at(static_cast<size_t>(i) % withBase_.size());
        cards[static_cast<size_t>(i)].score = i;
        cards[static_cast<size_t>(i)].newCount = i == 1 ? 2 : i == 2 ? 5 : 0;
    }
    // With new cards first, the new count outranks the mode. The cards with counts 5 and 2 have
    // scores 2 and 1 yet come before score 3; the cards without new items follow by falling score,
    // 3 and then 0.
    sortCardsByMode(cards, CharacterSortMode::kScoreDown, true, state_);
    EXPECT_EQ(cards[0].newCount, 5);
    EXPECT_EQ(cards[1].newCount, 2);
    EXPECT_EQ(cards[2].score, 3);
    EXPECT_EQ(cards[3].score, 0);
}

} // namespace
} // namespace ql
