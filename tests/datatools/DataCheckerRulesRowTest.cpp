// The table rules for ordered rows, value ranges and character links: tables 16, 58, 62, 63, 64, 70,
// 74, 75 and 76.

#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"
#include "datatools/DataCheckerRulesTexts.h"

namespace ql::test {
namespace {

using DataCheckerRowRulesTest = RulesTest;

TEST_F(DataCheckerRowRulesTest, RowFixtureIsCaughtRowByRow) {
    // The clip has card_a only, so card_mage, which asks for card_missing, is reported.
    writeClip("ui/cards.qc", {"card_a"});
    loadFixture("rows");
    DataChecker checker;
    for (int table : {16, 58, 62, 63, 64, 70, 74, 75, 76}) {
        runRules(checker, table);
    }
    // Ordinals count from 1 in table 58, where the third row should have 3, but from 0 in table
    // 62, where team_f is at index 5. In table 62 the range comes first: 13 and -1 are both
    // reported as not below 13, without a second finding about the index. The row "negative" of
    // table 75 is faulted only by the row rule.
    expectRows(checker, {
        {16, "archer", {}},
        {16, "mage", {"Text key TID_MAGE_DESC has no translation ('mage' (id 16000001)"}},
        {16, "tower", {"names a row of table 74, which only a playable character may"}},
        {16, "scout", {"a playable character must name a row of table 74"}},
        // Flag2 set: not checked at all (its description is missing too).
        {16, "ghost", {}},
        // Kind 2 makes it not playable: it needs no table-74 row.
        {16, "golem", {}},
        {74, "card_archer", {}},
        {74, "card_mage", {"Export 'card_missing' is missing from ui/cards.qc"}},
        // Only a building names it.
        {74, "card_tower", {"no playable character names this row"}},
        {74, "card_empty", {"no playable character names this row", "needs a clip file and an export"}},
        {58, "first", {}},
        {58, "second", {}},
        {58, "third", {"Ordinal is 4, the row's position is 3"}},
        {58, "fourth", {"Text key TID_ORDER_MISSING has no translation"}},
        {58, "fifth", {"the row needs a name and a text key", "has no translation"}},
        {64, "one", {}},
        {64, "two", {}},
        {64, "three", {}},
        {62, "team_a", {}},
        {62, "team_b", {}},
        {62, "team_c", {"Row 'team_c': its table-71 row 'flagged' has Flag1 set, so it must list no characters (it lists 1)"}},
        {62, "team_d", {"Row 'team_d': its table-71 row 'open' has Flag1 clear, so it must list characters"}},
        {62, "team_e", {"Row 'team_e': Ordinal 13 must be below 13", "Row 'team_e': names no row of table 71"}},
        {62, "team_f", {"Row 'team_f': Ordinal 7 differs from the row index 5"}},
        {62, "team_g", {"Row 'team_g': Ordinal -1 must be below 13"}},
        {63, "cached_122", {}},
        {63, "cached_123", {"Int1 18 of fixed row 'cached_123' is not its fixed value"}},
        {63, "positive", {}},
        {63, "not_positive", {"Int1 0 of row 'not_positive' must be above 0"}},
        {70, "sides_ok", {}},
        {70, "sides_bad", {"code 0 at 1 must be a known, positive code"}},
        {75, "low", {}},
        {75, "high", {"Int1 must be below 3"}},
        {75, "negative", {"Int2 and Int3 must not be negative"}},
        {76, "title_hero", {}},
        // Its text is the key in lower case: no translation.
        {76, "title_same", {"text key 'TID_TITLE_SAME' has no translation"}},
        {76, "title_bad", {"text key 'TID_BADGE_X' does not start with TID_TITLE_", "text key 'TID_BADGE_X' has no translation",
                           "names no row of table 46"}},
    });
    // Table 75's rows never repeat the Int1 of the row before them: no order finding.
    EXPECT_EQ(messagesOf(checker, 0), std::vector<std::string>{});
}

TEST_F(DataCheckerRowRulesTest, Table75OrderComparesOnlyRowsWithTheSameInt1) {
    struct Case {
        // Only the data rows; the loop puts the two header lines in front of them.
        const char* rows;
        bool ordered;
    };
    // Within one Int1, neither Int2 nor Int3 may fall. In the first case Int2 goes from 5 to 4,
    // which is a finding even though Int3 rises from 5 to 9. In the second Int1 changes from 1 to
    // 2, so the drop to 0 is allowed. Equal rows are in order.
    const Case cases[] = {
        {"a,1,5,5\nb,1,4,9\n", false},
        {"a,1,5,5\nb,2,0,0\n", true},
        {"a,1,5,5\nb,1,5,5\nc,1,6,7\n", true},
        // The first row is compared with (0, 0, 0).
        {"a,0,-1,0\n", false},
        {"a,0,0,0\nb,0,0,-1\nc,0,-5,-5\n", false},
    };
    for (const Case& c : cases) {
        // Every case builds table 75 again, so the tables of the case before are dropped first.
        DataTables::unloadAll();
        makeTable(75, std::string("Name,Int1,Int2,Int3\nString,Int,Int,Int\n") + c.rows);
        resolve();
        DataChecker checker;
        checkTable75Order(checker);
        // The comparison is exact, so a table gives the order text once at most: the last case
        // falls at b and again at c and still expects one message.
        EXPECT_EQ(messagesOf(checker, 0),
                  c.ordered ? std::vector<std::string>{} : std::vector<std::string>{rule_texts::kTable75OrderText})
            << c.rows;
    }
}

TEST_F(DataCheckerRowRulesTest, AFirstRowWithANegativeValueIsFoundByBothTable75Rules) {
    makeTable(75, "Name,Int1,Int2,Int3\nString,Int,Int,Int\na,0,-1,0\n");
    resolve();
    DataChecker checker;
    // Runs the row rule and the rule for the whole table. The same -1 is therefore found twice,
    // under the row and under 0.
    runRules(checker, 75);
    EXPECT_EQ(messagesOf(checker, 0), std::vector<std::string>{rule_texts::kTable75OrderText});
    expectRows(checker, {{75, "a", {"Int2 and Int3 must not be negative"}}});
}

TEST_F(DataCheckerRowRulesTest, RowsOfAnotherClassAreLeftAlone) {
    // Table 13 keeps plain rows: no rule, nothing found, nothing read.
    makeTable(13, "Name,Value\nString,Int\nrow,1\n");
    // The values -1 would break the row rule of table 75, so this row has no finding below only if
    // the table number passed in, and not the row itself, picks the rule.
    makeTable(75, "Name,Int1,Int2,Int3\nString,Int,Int,Int\nrow,5,-1,-1\n");
    resolve();
    DataChecker checker;
    // Table and row are crossed on purpose: the rule of table 75 gets a row of table 13. It has to
    // notice the other class before it reads Int2 or Int3, which that row does not have.
    runTableRule(checker, 75, *DataTables::getRow(13, 0), nullptr);
    runTableRule(checker, 13, *DataTables::getRow(75, 0), nullptr);
    // Table 13 has no rule for the whole table either, so this call must do nothing.
    runTableLevelRule(checker, 13);
    EXPECT_FALSE(checker.hasErrors());
}

} // namespace
} // namespace ql::test
