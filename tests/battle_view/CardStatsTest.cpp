#include <gtest/gtest.h>

#include <limits>

#include "SampleDataTest.h"
#include "battle_view/hud/CardStats.h"
#include "data/rows/Table23Data.h"
#include "home/PlayerState.h"

namespace ql::test {
namespace {

class CardStatsTest : public SampleDataTest {
protected:
    static const GameData* archer() { return DataTables::findInTable(String("archer"), 16, nullptr); }
};

TEST_F(CardStatsTest, CardValuesGrowWithThePlayersLevel) {
    ASSERT_NE(archer(), nullptr);
    PlayerState player;
    const struct {
        int32_t level, index, type, value, growth;
    } cases[] = {
        {1, 2, 0, 400, 0},  // level 1: the base value alone
        {3, 2, 0, 440, 40}, // 400 + 2 x 20
        {3, 2, 2, 2, 0},    // the second stat has no growth
        {5, 3, 1, 1080, 180},
        {5, 3, 4, 6, 0},    // type 4: the fourth base, never grows
        {5, 9, 0, 0, 0},    // no card of that index
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " card " << c.index << " type " << c.type);
        player.setLevel(archer(), c.level);
        EXPECT_EQ(cardStatValue(&player, archer(), c.index, c.type), c.value);
        EXPECT_EQ(cardStatGrowthValue(&player, archer(), c.index, c.type, 0, nullptr), c.growth);
    }
    EXPECT_EQ(cardStatGrowthValue(&player, archer(), 2, 0, 1, nullptr), 100); // one level further: 5 x 20
    EXPECT_EQ(cardStatGrowthAtLevel(4, archer(), 2, 0), 60);
    EXPECT_EQ(cardStatGrowthAtLevel(0, archer(), 2, 0), 0); // a level below 1 counts as 1
    EXPECT_EQ(cardStatAtHomeLevel(archer(), 2, 0), 0);      // no running home: its level counts as 1
    EXPECT_EQ(cardStatValue(nullptr, archer(), 2, 0), 400); // no player: level 1
}

TEST_F(CardStatsTest, UpgradeStepsGrowByATwentiethOfTheCardsValue) {
    ASSERT_NE(archer(), nullptr);
    const struct {
        int32_t level, valueIndex, count, value;
    } cases[] = {
        {2, 0, 3, 40},   // the attack card's 400 / 20, two steps
        {2, 0, 1, 0},    // one count: no step
        {2, 2, 5, 0},    // its second value 2 / 20 is 0
        {3, 0, 4, 135},  // the super card's 900 / 20, three steps
        {3, 3, 9, 0},    // it has no third value
        {9, 0, 3, 0},    // no card of that level
        {6, 0, 3, 0},    // a disabled card is not looked up
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgradeStepValue(archer(), c.level, c.valueIndex, c.count), c.value)
            << "card " << c.level << " value " << c.valueIndex << " count " << c.count;
    }
    EXPECT_EQ(upgradeStepValue(nullptr, 2, 0, 3), 0);
    // Huge counts are held to the int32 range.
    EXPECT_EQ(upgradeStepValue(archer(), 2, 0, std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

TEST_F(CardStatsTest, ACardLinkingAPiercingAttackAddsItsShareDividedLast) {
    // The sample's retired card links the piercing volley (pattern kind 11, 25 %, with a second row): the
    // share is v x 25 x 2 / 100, divided once at the end.
    const auto* card = dynamic_cast<const Table23Data*>(DataTables::findInTable(String("archer_piercing_card"), 23, nullptr));
    ASSERT_NE(card, nullptr);
    const struct {
        int32_t level, value;
    } cases[] = {{0, 4}, {1, 6}, {7, 15}}; // v = 3 + level: 3 + 1, 4 + 2, 10 + 5
    for (const auto& c : cases) {
        EXPECT_EQ(cardStatBase(c.level, *card, 0), c.value) << "level " << c.level;
    }
    EXPECT_EQ(findTable23Row(archer(), 6), nullptr) << "a disabled card is never looked up";
}

TEST_F(CardStatsTest, LookupFindsTheOwnersCardByIndex) {
    const Table23Data* card = findTable23Row(archer(), 2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(String("archer_attack_card"), card->getName()); // not the disabled archer_attack_card_old before it
    EXPECT_EQ(findTable23Row(nullptr, 2), nullptr);
    EXPECT_EQ(findTable23Row(card, 2), nullptr); // an entry is no owner
    EXPECT_EQ(findTable23Row(archer(), 7), nullptr);
}

TEST_F(CardStatsTest, PercentAndDescriptionTexts) {
    EXPECT_EQ(String("35%"), formatPercentValue(35));
    EXPECT_EQ(String("TID_X_DESC"), rowDescriptionKey(String("TID_X")));
    EXPECT_TRUE(rowDescriptionKey(String()).isEmpty());
}

TEST_F(CardStatsTest, TooltipRowsHideZeroBasesAndShowGrowthInPreview) {
    const Table23Data* card = findTable23Row(archer(), 2);
    ASSERT_NE(card, nullptr);
    const struct {
        int32_t stat, level;
        bool preview, visible, showValue, showGrowth;
        const char* value;
    } cases[] = {
        {0, 3, false, true, true, false, "440"},
        {0, 3, true, true, false, true, "440 +20"},
        {2, 1, true, true, false, true, "2 +0"},
        {3, 4, false, false, false, false, ""}, // base 0: hidden
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stat);
        const CardStatRow row = cardTooltipRow(card, c.stat, c.level, c.preview);
        EXPECT_EQ(row.visible, c.visible);
        EXPECT_EQ(row.showValue, c.showValue);
        EXPECT_EQ(row.showGrowth, c.showGrowth);
        EXPECT_EQ(String(c.value), row.value);
    }
    EXPECT_FALSE(cardTooltipRow(nullptr, 0, 1, false).visible);
}

TEST_F(CardStatsTest, ACardWithoutThePlayersStateShowsTheStatAtTheHomesLevel) {
    const Table23Data* card = findTable23Row(archer(), 2);
    ASSERT_NE(card, nullptr);
    // The given growth replaces the level's: the base 400 and the home's growth, whatever the level.
    const struct {
        int32_t level, growth;
        const char* value;
    } cases[] = {{1, 60, "460"}, {3, 0, "400"}, {9, 20, "420"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(String(c.value), cardTooltipRow(card, 0, c.level, false, &c.growth).value);
    }
    // Without a running home the home's level counts as 1: the card shows its base.
    const int32_t home = cardStatAtHomeLevel(archer(), 2, 0);
    EXPECT_EQ(String("400"), cardTooltipRow(card, 0, 5, false, &home).value);
    EXPECT_EQ(String("480"), cardTooltipRow(card, 0, 5, false).value); // the player's level 5: 4 x 20
}

} // namespace
} // namespace ql::test
