// The table rules for reward rows (table 39, row by row and as a whole) and level rows (table 73), and the
// level rewards they ask for.

#include <memory>
#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"
#include "data/rows/CharacterData.h"
#include "data/RewardEntry.h"
#include "data/rows/Table28Data.h"
#include "datatools/DataCheckerRulesTexts.h"

namespace ql::test {
namespace {

using DataCheckerRewardRulesTest = RulesTest;

TEST_F(DataCheckerRewardRulesTest, RewardFixtureIsCaughtRowByRow) {
    loadFixture("rewards");
    DataChecker checker;
    // Only the rules of these two tables run, so the findings expected below on rows of tables 16,
    // 23, 29 and 52 come from following the rewards, not from the rules of those tables.
    for (int table : {39, 73}) {
        runRules(checker, table);
    }
    // A row id joins the table number and the row index: 39000008 is row 8 of table 39. Two rows
    // that reward the same thing at the same level give one finding, kept with the first: ev_dup1
    // names rows 100 and 200, and ev_dup2 stays without one.
    expectRows(checker, {
        {39, "ev_ok", {}},
        {39, "ev_top", {}},
        {39, "ev_zero", {"kind 9 with level 0"}},
        // Level 0 of kind 9 needs OptionalText and one of the two name prefixes.
        {39, "bonus_ok", {}},
        {39, "bonus_plain", {"kind 10 with level 0"}},
        {39, "k11_zero", {"kind 11 with level 0"}},
        {39, "k3_level", {"kind 3 with level 4, expected 0"}},
        {39, "k3_int9", {"kind 3 must have Int9 -1, has 5"}},
        {39, "ev_high", {"Level 14 is above 13 for 'ev_high' (id 39000008) of data/table39.csv (reward type 0)"}},
        // The rewarded rows carry the findings about them.
        {39, "ev_char", {}},
        {16, "knight", {"a rewarded character must have Flag1 clear"}},
        {23, "knight_base", {"'knight' (id 16000001) of data/table16.csv: its base entry unlocks at level 3, its reward at 5"}},
        {39, "ev_archer", {}},
        {16, "archer", {}},
        {23, "archer_base", {}},
        {39, "ev_item", {}},
        {29, "sword", {"a rewarded item must list reward_item first", "a rewarded item must be of kind 7 or come late"}},
        {29, "gem_kind7", {}},
        {52, "emote_small", {"rewarded this late, the row needs Flag2"}},
        {52, "emote_giant", {"a row of size code 4 must not have Flag2"}},
        {52, "emote_dup", {}},
        {39, "k11_type", {"kind 11 does not give rewards of type 2"}},
        // Two rewards: one finding for the second.
        {39, "k6_two", {"kind 6 gives one reward only"}},
        {39, "k6_type", {"kind 6 does not give rewards of type 3"}},
        {39, "k5_ok", {}},
        {39, "k5_bad", {"kind 5 gives only type 11 with value 0, not type 11 value 2"}},
        {39, "ev_dup1", {"Level 7: rows 100 and 200 both reward 'emote_dup' (id 52000002)"}},
        {39, "ev_dup2", {}},
        {39, "ev10_dup", {}},
        {73, "lvl1", {}},
        {73, "lvl2", {}},
        {73, "lvl3", {}},
        // archer's reward column 0 gives items of kind 5 from its table-74 row's table-28 list.
        {73, "lvl4", {"level 4 gives table-28 row 'skin_off' with Flag1 clear to character 'archer' (archer_card)"}},
        {73, "lvl5", {"level 5 gives character 'archer' (archer_card) no reward"}},
        {73, "lvl6", {}},
        {73, "lvl7", {}},
    });
}

TEST_F(DataCheckerRewardRulesTest, TheStandInGivesTheRewardOfTheCharactersColumn) {
    loadFixture("rewards");
    // The cast is right only because rows of table 16 are CharacterData; row() does not return
    // that type itself.
    const auto* archer = static_cast<const CharacterData*>(row(16, "archer"));
    struct Case {
        int32_t level;
        int32_t type;    // -1: none
        int32_t value;
        const char* row; // the table-28 row of a type-25 reward
        int32_t index = 0; // the entry's row index of its element
    };
    // Archer is asked for each level. Three different reasons give no entry: level 1 is the first
    // level, level 5 has no reward for this character, and level 8 has no row. Levels 3 and 4 both
    // give type 25 with value 1 and differ only in the index, 0 for skin_on and 1 for skin_off.
    const Case cases[] = {
        {1, -1, 0, nullptr}, {2, 38, 10, nullptr}, {3, 25, 1, "skin_on"}, {4, 25, 1, "skin_off", 1},
        {5, -1, 0, nullptr}, {8, -1, 0, nullptr}, // no level row
        // Boost and Title levels name the character's table-52 and table-76 elements by row index.
        {6, 19, 1, nullptr, 2}, {7, 43, 1, nullptr, 1},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<RewardEntry> reward = levelRewardStandIn(*archer, c.level);
        // An entry must exist exactly when the case names a type. The assertion stops the test on
        // a mismatch, so the checks below never read through a null pointer.
        ASSERT_EQ(reward != nullptr, c.type != -1) << c.level;
        if (!reward) {
            continue;
        }
        EXPECT_EQ(reward->type, c.type) << c.level;
        EXPECT_EQ(reward->value, c.value) << c.level;
        EXPECT_EQ(reward->extra, c.index) << c.level;
        if (c.row != nullptr) {
            // Asserted first because the next line reads the name through this pointer.
            ASSERT_NE(rewardTable28Row(*reward), nullptr);
            EXPECT_EQ(std::string(rewardTable28Row(*reward)->getName().view()), c.row);
        }
    }
    // No base entry: no reward column.
    EXPECT_EQ(levelRewardStandIn(*static_cast<const CharacterData*>(row(16, "tower")), 2), nullptr);
}

TEST_F(DataCheckerRewardRulesTest, AnInstalledLevelRewardReplacesTheStandIn) {
    loadFixture("rewards");
    // Gives the same entry for every character and level. Its last argument, 99, matches no row of
    // table 28, so a level that asks for a reward must report a missing row.
    setLevelRewardFunction([](const CharacterData&, int32_t) {
        return std::make_unique<RewardEntry>(25, 1, nullptr, 99);
    });
    DataChecker checker;
    runRules(checker, 73);
    // Level 5 shows the switch: with levelRewardStandIn it was reported as giving no reward, now
    // as giving a missing row. Level 2, which had no finding before, is reported as well. Level 1
    // stays without one although the function would return an entry for it too.
    expectRows(checker, {
        {73, "lvl1", {}},
        {73, "lvl2", {"level 2 gives character 'archer' (archer_card) a missing table-28 row"}},
        {73, "lvl5", {"level 5 gives character 'archer' (archer_card) a missing table-28 row"}},
    });
}

// One table-73 row: level, threshold, seven (value, kind) slots, Int2.
struct Level {
    const char* name;
    int level;
    int threshold;
    // May hold fewer than seven values, as may kinds; levelTable leaves the remaining cells empty.
    std::vector<int> values;
    std::vector<const char*> kinds;
    int int2;
};

// Writes all seven values first and then all seven kinds, as the header has them. Slot s of a
// level is therefore the pair Value(s+1) and Kind(s+1), while the findings count slots from 0.
std::string levelTable(const std::vector<Level>& levels) {
    std::string csv =
        "Name,Int1,Threshold,Value1,Value2,Value3,Value4,Value5,Value6,Value7,Kind1,Kind2,Kind3,Kind4,Kind5,Kind6,"
        "Kind7,Int2\nString,Int,Int,Int,Int,Int,Int,Int,Int,Int,String,String,String,String,String,String,String,Int\n";
    for (const Level& l : levels) {
        csv.append(l.name).append(",").append(std::to_string(l.level)).append(",").append(std::to_string(l.threshold));
        // Runs over the columns and not over the list, so a short list still gives a full row and
        // Int2 stays in the last column.
        for (size_t s = 0; s < 7; ++s) {
            csv.append(",");
            if (s < l.values.size()) {
                csv.append(std::to_string(l.values[s]));
            }
        }
        for (size_t s = 0; s < 7; ++s) {
            // An empty kind is read as -1, not as 0, which is the number of Gold. The row "gaps"
            // relies on this for its finding about slot 3.
            csv.append(",").append(s < l.kinds.size() ? l.kinds[s] : "");
        }
        csv.append(",").append(std::to_string(l.int2)).append("\n");
    }
    return csv;
}

TEST_F(DataCheckerRewardRulesTest, LevelRowsAreCheckedAgainstThePreviousRowAndTheirSlots) {
    const char* gold = "Gold";
    const char* gems = "Gems";
    // The level number is compared with the row's position: "broken" is the fourth row and has 5,
    // so 4 is expected, while "items" is the fifth row and passes with the same 5. The threshold
    // is compared with the row before, so 20 after 20 is a finding. A lower value counts only
    // after a slot of the same kind: 5 then 3 is reported for Gold and Gold, but not for Gold and
    // Gems.
    makeTable(73, levelTable({
                      {"first", 1, 0, {}, {}, 0},
                      {"same_kind_drop", 2, 10, {5, 3, 3, 3, 3, 3, 3}, {gold, gold, gems, gems, gems, gems, gems}, 0},
                      {"kinds_differ", 3, 20, {5, 3, 3, 3, 3, 3, 3}, {gold, gems, gems, gems, gems, gems, gems}, 0},
                      {"broken", 5, 20, {1, 0, 1, 1, 1, 1, 1}, {gold, gold, gold, gold, gold, gold, gold}, 0},
                      {"items", 5, 30, {1, 1, 1, 1, 1, 1, 1}, {"Item", "Item", "Item", "Item", "Item", "Item", "Item"}, 2},
                      {"boost_no_int2", 6, 40, {1, 1, 1, 1, 1, 1, 1}, {"Boost", "Boost", "Boost", "Boost", "Boost", "Boost", "Boost"}, 0},
                      {"gaps", 7, 50, {1, 1, 1, 1, 1, 1, 1}, {gold, gold, gold, "", gold, gold, gold}, -1},
                  }));
    resolve();
    DataChecker checker;
    runRules(checker, 73);
    // An expected text may be just the beginning of a message, as for "gaps". Its Int2 of -1
    // counts as set although no slot gives an item, a boost or a title, so it breaks two rules at
    // once.
    expectRows(checker, {
        {73, "first", {}},
        {73, "same_kind_drop", {"value 3 in slot 1 is below 5 in slot 0 of the same kind"}},
        {73, "kinds_differ", {}},
        {73, "broken", {"level number 5, expected 4", "Threshold 20 is not above the previous level's 20",
                        "value 0 in slot 1 does not suit a later level", "value 0 in slot 1 is below 1 in slot 0 of the same kind"}},
        {73, "items", {}},
        {73, "boost_no_int2", {"Int2 must be set exactly when a slot gives an item, a boost or a title"}},
        {73, "gaps", {"Int2 must not be negative", "kind -1 in slot 3 does not suit a later level", "Int2 must be set exactly when"}},
    });
}

TEST_F(DataCheckerRewardRulesTest, TheFirstLevelRowGivesNothing) {
    // Slot 0, with value 0 and no kind, is what the first level may have; slot 1 breaks both
    // halves of that. Int2 1 is found twice, once by the rule for the first level and once by the
    // rule that ties Int2 to the slots.
    makeTable(73, levelTable({{"first", 1, 5, {0, 3}, {"", "Gold"}, 1}}));
    resolve();
    DataChecker checker;
    runRules(checker, 73);
    expectRows(checker, {{73, "first", {"the first level must have Threshold 0, has 5", "the first level must have Int2 0",
                                         "value 3 in slot 1 does not suit the first level",
                                         "kind 0 in slot 1 does not suit the first level", "Int2 must be set exactly when"}}});
}

// Each pair is a kind and a level, written to Int1 and Int7. The remaining cells stay at -1, and
// the running number gives each row its own name, even when pairs repeat.
std::string rewardTable(const std::vector<std::pair<int, int>>& kindsAndLevels) {
    std::string csv = "Name,Int1,Int7,Int9,Reward1Type,Reward2Type\nString,Int,Int,Int,Int,Int\n";
    int n = 0;
    for (const auto& [kind, level] : kindsAndLevels) {
        csv += "row" + std::to_string(n++) + "," + std::to_string(kind) + "," + std::to_string(level) + ",-1,-1,-1\n";
    }
    return csv;
}

TEST_F(DataCheckerRewardRulesTest, LevelsAboveThirteenNeedThreeRowsOfKind11) {
    // Level 14 has its three rows of kind 11 and is not reported, level 15 has one, and level 16
    // has none. Counting goes on to 16, the highest level of the three kinds, although kind 11
    // ends at 15. The row of kind 3 plays no part.
    makeTable(39, rewardTable({{9, 16}, {10, 16}, {11, 14}, {11, 14}, {11, 14}, {11, 15}, {3, 0}}));
    resolve();
    DataChecker checker;
    checkTable39Levels(checker);
    // Findings about a whole table are kept under 0 and not under a row. The vectors are compared
    // as a whole, so the order of the messages matters too.
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{
                                          "Table 39: the highest levels of kinds 9, 10 and 11 differ (16, 16, 15)",
                                          "Table 39: level 15 has 1 rows of kind 11, expected 3",
                                          "Table 39: level 16 has no rows of kind 11",
                                      }));
}

TEST_F(DataCheckerRewardRulesTest, AHugeHighestLevelIsCountedOnlySoFar) {
    // All three kinds share the same highest level, so there is no message about a difference.
    // Without a limit the check would go through about two billion levels and add a message for
    // almost every one.
    makeTable(39, rewardTable({{9, 2000000000}, {10, 2000000000}, {11, 2000000000}}));
    resolve();
    DataChecker checker;
    checkTable39Levels(checker);
    const std::vector<std::string> messages = messagesOf(checker, 0);
    // Levels 14 to 10014 are 10001 levels with one message each, and the message about the limit
    // makes 10002, which is the span of 10000 plus 2. The assertion also guards the reads of the
    // first and last message below.
    ASSERT_EQ(messages.size(), static_cast<size_t>(rule_texts::kMaxCountedLevelSpan39) + 2);
    EXPECT_EQ(messages[0], "Table 39: the highest level 2000000000 is too high; levels above 10014 are not counted");
    EXPECT_EQ(messages.back(), "Table 39: level 10014 has no rows of kind 11");
}

} // namespace
} // namespace ql::test
