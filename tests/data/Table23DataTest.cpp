/*
 * Checks how table-23 rows turn CSV cells into members, which bad cells they report, and what the
 * look-ups over the whole table answer. The tests load CSV text for the tables they need, run the
 * reference pass and then read the rows by name. Tables 16, 20 and 50 are loaded as well, because
 * an entry's character and target are looked up there. Tests that need bad or changed cells build
 * their own file on the fixture's header and type lines. The error hook and the entry value
 * function are global settings, so a test that sets one puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryRowsTestSupport.h"
#include "core/Log.h"
#include "data/rows/Table23Data.h"

namespace ql::test {
namespace {

class Table23DataTest : public EntryRowsTest {
protected:
    // Looks the row up anew at each call, so after a reload it shows which row object the table
    // holds now; the reload test compares that with a pointer taken earlier.
    static Table23Data* entry(const char* name) { return row<Table23Data>(23, name); }
};

// A table-23 file with every column, one row per entry of (name, character, kind, param, keyword1,
// target, int4); the other cells stay empty.
struct EntryCells {
    const char* name;
    const char* character;
    const char* kind;
    const char* param;
    const char* keyword1;
    const char* target;
    const char* int4;
};

// Keeps the fixture's first two lines and appends one row, so the runs of commas must follow the
// fixture's column order. Both kept lines must end in a newline: with only one in the fixture, the
// outer find gives npos, npos + 1 wraps to 0 and the text comes out empty. The result ends in a
// newline, so callers can append further rows.
std::string entryFile(const EntryCells& e) {
    std::string text = readFile(entryFixture(23));
    text.resize(text.find('\n', text.find('\n') + 1) + 1); // header and type lines
    // The name is made a std::string first, since two const char pointers cannot be added.
    // LinkedEntry, the cell after the character, stays empty, so an entry built here never links
    // to another.
    text += std::string(e.name) + "," + e.character + ",," + e.kind + "," + e.param + "," + e.keyword1 + ",,,,,," +
            e.target + ",,,,,,,,,,,," + e.int4 + ",,,\n";
    return text;
}

TEST_F(Table23DataTest, FixtureEntriesGetTheirMembersWithoutReports) {
    ErrorCounter errors;
    loadAndResolve({16, 20, 50, 23});
    // This also covers knight_empty_target: its kind reads Target, yet an empty cell is no error.
    // Only a name that is not found is reported.
    EXPECT_EQ(errors.count(), 0);

    Table23Data* base = entry("knight_base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(nameOf(base->getReferencedRow().row()), "knight");
    EXPECT_EQ(base->getKind(), 0);
    EXPECT_EQ(base->getParam(), 1);
    EXPECT_EQ(base->getKeyword1Index(), 0);
    EXPECT_EQ(base->getInt1(), 7);
    EXPECT_EQ(base->getInt2(), 8);
    EXPECT_EQ(base->getInt3(), 9);
    EXPECT_EQ(base->getAmount(), 100);
    EXPECT_EQ(base->getAmount2(), 200);
    EXPECT_EQ(base->getAmount3(), 300);
    EXPECT_EQ(base->getText1(), "t1");
    EXPECT_EQ(base->getText6(), "t6");
    EXPECT_TRUE(base->getFlag1());
    EXPECT_FALSE(base->getFlag3());
    EXPECT_FALSE(base->isDisabled());
    EXPECT_EQ(base->getLinkedEntry(), nullptr);

    struct Case {
        const char* name;
        int kind;
        int keyword1;
        const char* target20;
        const char* target50;
    };
    // At most one target is set in each case: kind 30 finds slash in table 20, kind 81 finds stats
    // in table 50. "(none)" is what nameOf gives for a null row.
    const Case cases[] = {
        {"knight_attack", 30, 1, "slash", "(none)"},
        {"knight_values", 81, 3, "(none)", "stats"},
        {"knight_item", 5, 4, "(none)", "(none)"},
        {"knight_target_ignored", 5, 5, "(none)", "(none)"}, // Target is read for kinds 30 and 81 only
        {"knight_empty_target", 30, 0, "(none)", "(none)"},
        {"archer_base_2", 0, 0, "(none)", "(none)"}, // an empty Kind is the base kind
        {"mage_skill", 159, 0, "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table23Data* e = entry(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getKind(), c.kind);
        EXPECT_EQ(e->getKeyword1Index(), c.keyword1);
        EXPECT_EQ(nameOf(e->getTarget20().row()), c.target20);
        EXPECT_EQ(nameOf(e->getTarget50().row()), c.target50);
    }
    // The link leads to the row object itself, so pointers are compared and not names.
    EXPECT_EQ(entry("knight_attack")->getLinkedEntry(), base);
    EXPECT_EQ(findInTable23(String("mage_skill"), nullptr), entry("mage_skill"));
}

// The hook below is a lambda without captures and cannot hold a local list, so the reports go to a
// function-local static.
std::vector<std::string>& table23Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// The character check and the target look-up report before the Keyword1 word, then the Int4 check.
TEST_F(Table23DataTest, ReportsComeInTheOrderOfTheChecks) {
    registerEntryRowClasses();
    loadFixtures({16, 20, 50});
    // One row that fails four checks: ghost is no character, kind 30 finds no table-20 row
    // nowhere, rare is in the wrong case, and Param 4 comes with Int4 0.
    loadText(23, entryFile({"e", "ghost", "Kind030", "4", "rare", "nowhere", "0"}));
    // The static list outlives a test run, so reports of an earlier run in the same process must
    // go first.
    table23Reports().clear();
    const ErrorHook previous = errorHook();
    // A std::string must not be built from a null pointer, hence the empty text in that case.
    setErrorHook([](const char* text) { table23Reports().emplace_back(text != nullptr ? text : ""); });
    DataTables::resolveReferences();
    // The hook is restored before the first assertion, because a failing ASSERT leaves the test at
    // once and would keep it installed for later tests.
    setErrorHook(previous);
    const std::vector<std::string>& reports = table23Reports();
    // Fatal on purpose: the lines below index the list up to 3.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_NE(reports[0].find("names no character"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("nowhere"), std::string::npos) << reports[1];
    EXPECT_NE(reports[2].find("'rare'"), std::string::npos) << reports[2];
    // The last report must not mention the keyword, which tells the Int4 report from a second one
    // about Keyword1.
    EXPECT_EQ(reports[3].find("rare"), std::string::npos) << reports[3];
}

TEST_F(Table23DataTest, BrokenCellsAreReportedAndTheRowStaysUsable) {
    struct Case {
        const char* name;
        EntryCells row;
        int errors;
        int kind;
        int keyword1;
    };
    // Kind and Keyword1 words are matched with their case, but fail differently: kind005 silently
    // becomes kind 0, while rare is reported and gives index 0. Params 4 and 5 go with a non-zero
    // Int4 and the other Params here with 0, so Param 5 with 3 passes and Param 6 with 1 is
    // reported. The row slash exists in table 20 only, so kind 81, which looks in table 50,
    // reports it.
    const Case cases[] = {
        {"valid", {"e", "knight", "Kind005", "1", "Rare", "", "0"}, 0, 5, 1},
        {"unknown character", {"e", "ghost", "Kind005", "1", "Rare", "", "0"}, 1, 5, 1},
        {"empty character", {"e", "", "Kind005", "1", "Rare", "", "0"}, 1, 5, 1},
        {"unknown kind word", {"e", "knight", "kind005", "1", "Rare", "", "0"}, 0, 0, 1},
        {"Keyword1 of another case", {"e", "knight", "Base", "1", "rare", "", "0"}, 1, 0, 0},
        {"empty Keyword1", {"e", "knight", "Base", "1", "", "", "0"}, 1, 0, 0},
        {"Param 4 without Int4", {"e", "knight", "Base", "4", "Rare", "", "0"}, 1, 0, 1},
        {"Param 5 with Int4 3", {"e", "knight", "Base", "5", "Rare", "", "3"}, 0, 0, 1},
        {"Param 6 with Int4 1", {"e", "knight", "Base", "6", "Rare", "", "1"}, 1, 0, 1},
        {"kind 30 naming no table-20 row", {"e", "knight", "Kind030", "1", "Rare", "nowhere", "0"}, 1, 30, 1},
        {"kind 81 naming a table-20 row only", {"e", "knight", "Kind081", "1", "Rare", "slash", "0"}, 1, 81, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables, so the row "e" of the case before cannot lend its
        // members to this one.
        resetAll();
        registerEntryRowClasses();
        loadFixtures({16, 20, 50});
        loadText(23, entryFile(c.row));
        // Made after the loads, so only what the reference pass reports is counted.
        ErrorCounter errors;
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), c.errors);
        Table23Data* e = entry("e");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getKind(), c.kind);
        EXPECT_EQ(e->getKeyword1Index(), c.keyword1);
        // No case names a target that its kind can find, so both stay null, also after a reported
        // look-up.
        EXPECT_EQ(e->getTarget20().row(), nullptr);
        EXPECT_EQ(e->getTarget50().row(), nullptr);
    }
}

TEST_F(Table23DataTest, ReloadClearsWhatEmptiedCellsNoLongerGive) {
    loadAndResolve({16, 20, 50, 23});
    Table23Data* attack = entry("knight_attack");
    // The values must be set first, or the null checks after the reload would prove nothing.
    ASSERT_NE(attack->getTarget20().row(), nullptr);
    ASSERT_NE(attack->getLinkedEntry(), nullptr);

    // The same entries with the character, the linked entry, the target and the amounts emptied.
    loadText(23, entryFile({"knight_base", "knight", "Base", "1", "Common", "", "0"}) +
                     "knight_attack,,,Kind030,2,Rare,,,,,,,,,,,,,,,,,,,\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1); // knight_attack names no character
    ASSERT_EQ(entry("knight_attack"), attack); // rows are kept across reloads
    EXPECT_EQ(attack->getReferencedRow().row(), nullptr);
    EXPECT_EQ(attack->getLinkedEntry(), nullptr);
    EXPECT_EQ(attack->getTarget20().row(), nullptr);
    EXPECT_EQ(attack->getAmount(), 0);
    // The built row leaves the amount cells empty, so the 100 from the fixture has to fall to 0.
    EXPECT_EQ(entry("knight_base")->getAmount(), 0);
}

// Character pointers from table 16 are the keys here. They stay usable over the reload below
// because only table 23 is loaded again.
TEST_F(Table23DataTest, BaseEntriesAreTheFirstKindZeroEntriesOfTheirCharacters) {
    loadAndResolve({16, 20, 50, 23});
    GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    GameData* mage = DataTables::findInTable(String("mage"), 16, nullptr);
    EXPECT_EQ(findBaseTable23Row(knight), entry("knight_base"));
    // The archer has two kind-0 entries, archer_base and archer_base_2; the earlier one in the
    // file wins.
    EXPECT_EQ(findBaseTable23Row(archer), entry("archer_base"));
    // The mage's fixture entry mage_skill is of kind 159, so there is no base entry to find.
    EXPECT_EQ(findBaseTable23Row(mage), nullptr);
    EXPECT_EQ(findBaseTable23Row(nullptr), nullptr);

    // A reload that changes the kinds changes the answers.
    loadText(23, entryFile({"knight_base", "knight", "Kind005", "1", "Common", "", "0"}) +
                     "mage_base,mage,,Base,,Common,,,,,,,,,,,,,,,,,,,\n");
    DataTables::resolveReferences();
    EXPECT_EQ(findBaseTable23Row(knight), nullptr);
    EXPECT_EQ(findBaseTable23Row(mage), entry("mage_base"));
    DataTables::unloadAll();
    // With the tables unloaded there is no entry left, so an answer found earlier must not come
    // back.
    EXPECT_EQ(findBaseTable23Row(mage), nullptr);
}

TEST_F(Table23DataTest, TheRowByLinkIsTheFirstEntryLinkingToTheRow) {
    loadAndResolve({16, 20, 50, 23});
    std::string text = readFile(entryFixture(23));
    text.resize(text.find('\n', text.find('\n') + 1) + 1); // header and type lines
    // Columns: Name, Character, LinkedEntry, Kind, ...
    text += "base,knight,,Base,,Common\n"
            "first,knight,base,Kind030,,Common\n"
            "second,knight,base,Kind030,,Common\n"
            "self,knight,self,Kind030,,Common\n"
            "lonely,knight,,Kind030,,Common\n"
            "dangling,knight,no_such_entry,Kind030,,Common\n";
    loadText(23, text);
    DataTables::resolveReferences();
    struct Case {
        const char* row;
        const char* expected; // null: no entry links to it
    };
    // Both first and second link to base, and file order decides for first. An entry that links to
    // itself is its own answer, and lonely is null because no entry names it.
    for (const Case& c : {Case{"base", "first"}, Case{"first", nullptr}, Case{"self", "self"}, Case{"lonely", nullptr}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(findTable23RowByLink(entry(c.row)), c.expected != nullptr ? entry(c.expected) : nullptr);
    }
    // A null row never matches the entries whose link is empty or unresolved.
    EXPECT_EQ(findTable23RowByLink(nullptr), nullptr);
    // A row of another table is linked by no entry.
    EXPECT_EQ(findTable23RowByLink(DataTables::findInTable(String("knight"), 16, nullptr)), nullptr);
}

// Uses all three arguments, so that a wrong one shows in the result. With entry amount 100, type 2
// and step count 0 it gives 0 - 200 - 5 = -205; a step count of 1 would give 795. It reads the
// first amount for every type.
int32_t scaledStandIn(int32_t stepCount, const Table23Data& entry, int32_t valueType) {
    return stepCount * 1000 - entry.getAmount() * valueType - 5;
}

TEST_F(Table23DataTest, ScaledValuesDivideTheEntryValueAndHonourFlag2ForTheFirstTypes) {
    loadAndResolve({16, 20, 50, 23});
    const Table23Data* flagged = entry("knight_base"); // Flag2 set; amounts 100, 200, 300
    const Table23Data* plain = entry("knight_attack");  // amount 4
    EXPECT_TRUE(flagged->getFlag2ForType(0));
    EXPECT_TRUE(flagged->getFlag2ForType(1));
    EXPECT_FALSE(flagged->getFlag2ForType(2));
    EXPECT_FALSE(plain->getFlag2ForType(0));

    // Flag2 forces types 0 and 1 to 0. Types 2 and 3 take the second and third amount divided by
    // 20: 200 / 20 = 10 and 300 / 20 = 15.
    EXPECT_EQ(flagged->getScaledValue(0), 0);
    EXPECT_EQ(flagged->getScaledValue(2), 10);
    EXPECT_EQ(flagged->getScaledValue(3), 15);
    EXPECT_EQ(plain->getScaledValue(1), 0); // 4 / 20

    setEntryValueFunction(&scaledStandIn);
    EXPECT_EQ(flagged->getScaledValue(2), -10);  // (-200 - 5) / 20, toward zero
    EXPECT_EQ(plain->getScaledValue(1), 0);      // -9 / 20
    // Without the flag this would be (-100 - 5) / 20 = -5, so the 0 can only come from Flag2.
    EXPECT_EQ(flagged->getScaledValue(1), 0);    // Flag2
    // The function is shared by all entries, so it is taken out again; the next line shows that
    // the plain amounts are back in use.
    setEntryValueFunction(nullptr);
    EXPECT_EQ(flagged->getScaledValue(2), 10);
}

} // namespace
} // namespace ql::test
