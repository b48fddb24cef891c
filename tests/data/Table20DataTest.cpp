/*
 * Checks table-20 rows in two settings. The first fixture class reads the fixture file, with
 * name-only rows in several of the tables it refers to, and covers references, kinds, reset and
 * reload. The second registers the battle row classes and builds small tables in memory, so that
 * the computed values can follow a row to its projectile and on to table-17 and table-18 rows. In
 * both, tables are loaded first and resolveReferences then fills the members; reading them earlier
 * gives the values of a fresh row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "EffectRowsTestSupport.h"
#include "data/rows/BattleRowClasses.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"

namespace ql::test {
namespace {

using namespace table20_texts;

// ---- the fixture file, with plain rows in the tables it names ----

class Table20DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        loadFixture(7, "table07.csv");
        // These four tables get rows with nothing but a name, enough for a reference to find its
        // row. Their classes are not registered, so a typed getter such as getProjectile gives
        // null even though the reference holds a row.
        loadNames(6, {"arrow"});
        loadNames(16, {"knight"});
        loadNames(17, {"smoke"});
        loadNames(18, {"gate"});
        loadFixture(20, "table20.csv");
        // Started after the loads, so the four errors below all come from resolving. Only the
        // unknown row counts as a missing reference; the unknown kind is an error but no
        // reference, hence 1 and not 2 in the check of table 20.
        ErrorCounter errors;
        DataTables::resolveReferences();
        // Two errors of table 7 (Table07DataTest), and two of table 20: rain names the unknown row
        // "nowhere"; storm's kind "kind0" is no keyword.
        EXPECT_EQ(DataTables::getTable(20)->getReferencesMissing(), 1);
        EXPECT_EQ(errors.count(), 4);
    }
    static Table20Data* row(const char* name) { return find<Table20Data>(20, name); }
};

TEST_F(Table20DataTest, ReferencesAndMembers) {
    const Table20Data* volley = row("volley");
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(nameOf(volley->projectile.row()), "arrow");
    EXPECT_EQ(nameOf(volley->character.row()), "knight");
    EXPECT_EQ(nameOf(volley->refTable17Row1.row()), "smoke");
    EXPECT_EQ(nameOf(volley->refTable17Row2.row()), "smoke");
    EXPECT_EQ(nameOf(volley->refTable18Row.row()), "gate");
    EXPECT_EQ(nameOf(volley->projectile2.row()), "arrow");
    EXPECT_EQ(nameOf(volley->projectile3.row()), "arrow");
    // Rows of classes not registered here are found but untyped.
    EXPECT_EQ(volley->getProjectile(), nullptr);
    EXPECT_EQ(volley->getCharacter(), nullptr);
    EXPECT_EQ(volley->getEffect1(), find<Table07Data>(7, "burst"));
    EXPECT_EQ(volley->getEffect2(), nullptr);
    EXPECT_EQ(volley->getEffect5(), find<Table07Data>(7, "glow"));
    EXPECT_EQ(volley->getSound(), find<Table04Data>(4, "click"));
    EXPECT_EQ(volley->getTable20Row1(), row("rain"));
    // A row may name itself: the reference leads back to volley.
    EXPECT_EQ(volley->refTable20Row4.get(), volley);
    EXPECT_EQ(row("rain")->getTable20Row1(), nullptr);

    EXPECT_EQ(volley->int19, 19);
    EXPECT_EQ(volley->getInt19(), 19);
    EXPECT_EQ(volley->getInt21(), 21);
    // With no object given there is no bonus, and the plain Int21 comes back.
    EXPECT_EQ(volley->getInt21WithBonus(nullptr), 21);
    EXPECT_EQ(volley->getInt24(), 24);
    EXPECT_EQ(volley->getInt25(), 25);
    EXPECT_EQ(volley->int27, 27);
    EXPECT_EQ(volley->int29, 29);
    EXPECT_TRUE(volley->flag11);
    EXPECT_TRUE(volley->flag13);
    EXPECT_EQ(volley->text3, "three");
    EXPECT_EQ(volley->text4, "four");
    EXPECT_EQ(volley->getText1(), "one");
    EXPECT_TRUE(volley->isInt28Two());
    EXPECT_FALSE(volley->isInt28One());
    // An empty Int27 and Int29 read 0 once resolved; -1 only before.
    EXPECT_EQ(row("rain")->int27, 0);
    EXPECT_EQ(row("rain")->int29, 0);
    // Built directly and never resolved, so it still shows the values set at construction.
    Table20Data fresh(DataTables::getTable(20));
    EXPECT_EQ(fresh.int27, -1);
    EXPECT_EQ(fresh.int29, -1);
}

TEST_F(Table20DataTest, ResetClearsTheMembersButLeavesTheTwoTexts) {
    Table20Data* volley = row("volley");
    ASSERT_NE(volley, nullptr);
    // Puts the members back to their state before resolving: references empty, Int19 at 0, Int27
    // and Int29 at -1 and not at the 0 an empty cell gives. Code that resets a row must not expect
    // text3 and text4 to be cleared with them.
    volley->reset();
    EXPECT_EQ(volley->projectile.row(), nullptr);
    EXPECT_EQ(volley->getEffect1(), nullptr);
    EXPECT_EQ(volley->int19, 0);
    EXPECT_FALSE(volley->flag11);
    EXPECT_EQ(volley->int27, -1);
    EXPECT_EQ(volley->int29, -1);
    EXPECT_EQ(volley->text3, "three");
    EXPECT_EQ(volley->text4, "four");
    // A fresh row has both texts empty, so the "three" and "four" above are left over from the
    // load and are not defaults.
    Table20Data fresh(DataTables::getTable(20));
    EXPECT_TRUE(fresh.text3.isEmpty());
    EXPECT_TRUE(fresh.text4.isEmpty());
}

TEST_F(Table20DataTest, KindsAndTheFirstKindsInt15) {
    struct Case {
        const char* row;
        int32_t kind;
        bool hasInt15;
        int32_t int15IfSet;
    };
    const Case cases[] = {
        {"volley", 0, true, 5},
        {"rain", 3, false, 0},  // Int15 5, but not the first kind
        {"storm", 0, true, 2},  // "kind0" is no keyword (case matters): reported, kind 0
        {"calm", 8, false, 0},
    };
    // Int15 counts only for kind 0. Storm gets it through the fallback: its unknown keyword leaves
    // kind 0, so hasInt15 is true and its 2 is returned, while rain's 5 is hidden behind kind 3
    // and reads 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(row(c.row)->kind, c.kind);
        EXPECT_EQ(row(c.row)->hasInt15, c.hasInt15);
        EXPECT_EQ(row(c.row)->getInt15IfSet(), c.int15IfSet);
    }
}

TEST_F(Table20DataTest, ValuesWithoutALaunchedProjectile) {
    struct Case {
        const char* row;
        int32_t int2OrOne;
        int32_t valueB;
        int32_t projectileValue;
    };
    const Case cases[] = {
        {"volley", 1, 3, 0},   // Int2 0 reads 1; 1 / Int9 1 times Int12 3
        {"rain", 12, 15, 0},   // 12 / 4 times 5
        {"storm", -1, 4, 0},   // a negative Int2: quotient 1, times 4
        {"calm", 1, 6, 300},   // Int9 0: quotient 1 (no division); kind 8 with Int16 4
        {"gust", 1, 1, 0},     // Int11 11 with Int25 set; kind 2 with Int16 5
    };
    // The projectile rows here are untyped, so getProjectile is null and the values come from the
    // row's own cells. Value B is Int2, with 0 read as 1, divided by Int9 and multiplied by Int12;
    // the quotient is 1 when Int9 is 0 or Int2 is negative. Rain gives 12 / 4 = 3, then 3 x 5 =
    // 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(row(c.row)->getInt2OrOne(), c.int2OrOne);
        EXPECT_EQ(row(c.row)->computeValueB(), c.valueB);
        EXPECT_EQ(row(c.row)->projectileValue(), c.projectileValue);
    }
}

TEST_F(Table20DataTest, TheKindIsReadAfterTheReferences) {
    ReportedErrorTexts errors;
    // The reload leaves "calm" as the only row, with a bad reference and a bad kind, so both
    // reports come from the same row.
    loadText(20, csvOf(Table20Data::sColumns, {{"calm", {{kKind, "Bogus"}, {kTable20Row4, "nosuch"}}}}), "table20.csv");
    DataTables::resolveReferences();
    const int reference = errors.indexOf("'nosuch' in table20");
    const int kind = errors.indexOf("Bogus");
    ASSERT_GE(reference, 0);
    ASSERT_GE(kind, 0);
    EXPECT_LT(reference, kind);
}

TEST_F(Table20DataTest, AReloadWithAnUnknownKindKeepsTheLastKind) {
    Table20Data* calm = row("calm");
    ASSERT_EQ(calm->kind, 8);
    // The same rows in the same order, every cell empty but calm's Int15.
    auto reload = [](const char* kindOfCalm) {
        SparseRow calmRow{"calm", {{kInt15, "4"}}};
        // An empty argument leaves the cell out, which gives calm an empty kind.
        if (*kindOfCalm != 0) {
            calmRow.cells.push_back({kKind, kindOfCalm});
        }
        // Rows and order match the fixture so that each row object is filled again; the test
        // relies on this when it goes on using calm.
        loadText(20, csvOf(Table20Data::sColumns, {{"volley", {}}, {"rain", {}}, {"storm", {}}, calmRow, {"gust", {}}}),
                 "table20.csv");
        DataTables::resolveReferences();
    };
    // The index into kKindWords is also the code expected back, here 3. Int15 is 4 in each reload,
    // so hasInt15 changes with the kind alone.
    reload(kKindWords[3].word);
    EXPECT_EQ(row("calm"), calm);
    EXPECT_EQ(calm->kind, 3);
    EXPECT_FALSE(calm->hasInt15);
    ErrorCounter errors;
    reload("");
    // At least one and not exactly one, because the other four rows have empty kind cells too.
    EXPECT_GE(errors.count(), 1);
    EXPECT_EQ(calm->kind, 3); // reported, the kind of the last load
    // hasInt15 follows the kept kind: it stays false after kind 3 and, further down, stays true
    // after kind 0.
    EXPECT_FALSE(calm->hasInt15);
    reload(kKindWords[0].word);
    EXPECT_EQ(calm->kind, 0);
    EXPECT_TRUE(calm->hasInt15);
    reload("NoSuchKind");
    EXPECT_EQ(calm->kind, 0);
    EXPECT_TRUE(calm->hasInt15);
    // Only the kind outlives a failed match. The empty cells of the same load still overwrite the
    // other members, and Int29 becomes 0, not the -1 of a fresh row.
    EXPECT_EQ(calm->projectile.row(), nullptr);
    EXPECT_EQ(calm->text3, "");
    EXPECT_EQ(calm->int29, 0);
}

// ---- computed values over typed battle rows ----

class Table20ComputedTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        // Must come before the loads: rows made without their class would be found but untyped,
        // and the computed values could not follow them.
        registerBattleRowClasses();
        namespace p = projectile_texts;
        namespace t17 = table17_texts;
        namespace t18 = table18_texts;
        // Keywords are picked by their code, so the rows below don't depend on how the words are
        // spelled.
        const std::string trap = keywordWord(t17::kTypeWords, 5);
        const std::string plainType = keywordWord(t17::kTypeWords, 0);
        loadText(18, csvOf(Table18Data::columns(), {{"gate", {{t18::kInt1, "70"}}}}), "table18.csv");
        // xproj names p900 of table 6, which is loaded only afterwards. That works because names
        // are looked up in resolveReferences, after all five tables are in place.
        loadText(17, csvOf(Table17Data::columns(),
                           {{"xproj", {{t17::kTypeKeyword, trap}, {t17::kProjectile, "p900"}, {t17::kInt11, "3"},
                                       {t17::kInt8, "8"}}},
                            {"xplain", {{t17::kTypeKeyword, plainType}, {t17::kInt3, "40"}}},
                            {"yplain", {{t17::kTypeKeyword, plainType}, {t17::kInt3, "60"}}},
                            {"ylaunch", {{t17::kTypeKeyword, plainType}, {t17::kTable18Row2, "gate"},
                                         {t17::kInt11, "5"}, {t17::kInt8, "12"}}}}),
                 "table17.csv");
        loadText(6, csvOf(ProjectileData::columns(),
                          {{"p900", {{p::kInt2, "900"}}},
                           {"p450", {{p::kInt2, "900"}, {p::kInt23, "50"}}},
                           {"flagged", {{p::kFlag20, "TRUE"}, {p::kFlag10, "TRUE"}}},
                           {"kind6", {{p::kKindCode, "6"}}},
                           {"withX", {{p::kTable17Row1, "xproj"}, {p::kInt2, "7"}}},
                           {"withXplain", {{p::kTable17Row1, "xplain"}, {p::kTable17Row2, "yplain"}}},
                           {"withY", {{p::kTable17Row1, "xplain"}, {p::kTable17Row2, "ylaunch"}}},
                           {"withLaunch", {{p::kTable17Row1, "ylaunch"}}},
                           {"withOther", {{p::kOtherProjectile, "withXplain"}, {p::kInt12, "1"}, {p::kInt11, "2"}}},
                           {"withOther3", {{p::kOtherProjectile, "withXplain"}, {p::kInt12, "3"}, {p::kInt2, "9"}}}}),
                 "table06.csv");
        loadText(16, csvOf(CharacterData::columns(), {{"knight", {}}}), "table16.csv");

        std::vector<SparseRow> rows;
        for (const Launch& launch : launches()) {
            SparseRow r{launch.name, {{kKind, kKindWords[launch.kind].word}, {kInt16, std::to_string(launch.int16)}}};
            // An empty name leaves the cell out, so the row has no reference at all instead of one
            // that can't be found.
            if (*launch.projectile != 0) {
                r.cells.push_back({kProjectile, launch.projectile});
            }
            if (*launch.table17 != 0) {
                r.cells.push_back({kTable17Row1, launch.table17});
            }
            r.cells.push_back({kInt2, std::to_string(launch.int2)});
            // With the argument 1 used by the test, Int4 2 gives the base of value A: (1 + 2) x
            // 100 = 300. Changing any of these three cells changes expected values throughout
            // launches().
            r.cells.push_back({kInt4, "2"});
            r.cells.push_back({kInt9, "1"});
            r.cells.push_back({kInt12, "5"});
            rows.push_back(r);
        }
        loadText(20, csvOf(Table20Data::sColumns, rows), "table20.csv");
        DataTables::resolveReferences();
    }

    // The array length is deduced, so keyword lists of different sizes can be passed. The first
    // entry with the code wins, and a code that isn't in the list gives an empty word.
    template <int N>
    static std::string keywordWord(const KeywordEntry (&words)[N], int32_t code) {
        for (const KeywordEntry& entry : words) {
            if (entry.code == code) {
                return entry.word;
            }
        }
        return "";
    }

    // Every table-20 row has Int4 2, Int9 1 and Int12 5.
    struct Launch {
        // Name of the table-20 row, used both to build it and to find it again.
        const char* name;
        const char* projectile;
        const char* table17;
        // Used as an index into kKindWords, where the entry's place is its code.
        int kind;
        int int16;
        // 0 is read as 1, so a row with 0 here starts value B from 1 / 1 x 5 = 5.
        int int2;
        int32_t valueA; // computeValueA(1)
        int32_t valueB;
        int32_t projectileValue;
        bool special;
    };
    // SetUp builds the rows from this list and the test reads its expected values from it, so a
    // new case needs only one line here. For "other", value A is 300 + 2 x 100 + 40 = 540. For
    // "p450", value A adds the whole Int2 of 900, while projectileValue takes 50 percent of it,
    // 450. "launch" reaches ylaunch through Table17Row1 and gets its Int8 12 as value B; "y"
    // reaches the same row through Table17Row2 and keeps 5.
    static std::vector<Launch> launches() {
        return {
            // (1 + 2) x 100 = 300 plus what the projectile adds.
            {"none", "", "", 0, 1, 8, 300, 40, 0, false},           // (8 / 1) x 5
            {"x", "withX", "", 0, 0, 0, 600, 5, 7, false},            // X launches: X's Int11 x 100
            {"xy", "withXplain", "", 0, 0, 0, 360, 5, 0, false},    // neither launches: the larger Int3
            {"y", "withY", "", 0, 0, 0, 800, 5, 0, false},          // Y launches: Y's Int11 x 100
            {"other", "withOther", "", 0, 0, 0, 540, 5, 0, false},  // Int11 x 100 + the other's X Int3
            {"other3", "withOther3", "", 0, 0, 0, 309, 5, 9, false}, // Int12 3: the projectile's Int2
            {"p900", "p900", "", 0, 0, 0, 1200, 5, 900, false},
            {"p450", "p450", "", 0, 0, 0, 1200, 5, 450, false},
            {"launch", "withLaunch", "", 0, 0, 0, 800, 12, 0, false}, // its table-17 row names a table-18 row
            {"typed", "", "xproj", 0, 0, 0, 300, 8, 0, false},       // a type-5 table-17 row with Int8 8
            {"flagged", "flagged", "", 2, 15, 8, 300, 8, 0, false},  // Flag10: no Int12; Int16 15
            {"flag20", "flagged", "", 0, 1, 0, 300, 1, 0, true},     // Flag20 with Int16 1
            {"kind6", "kind6", "", 0, 0, 0, 300, 5, 0, true},
            {"k2", "", "", 2, 3, 0, 300, 5, 0, true},
            {"k2b", "", "", 2, 4, 0, 300, 5, 300, false},
            {"k8", "", "", 8, 4, 0, 300, 5, 300, false},
            {"k8b", "", "", 8, 5, 0, 300, 5, 0, false},
            {"k2c", "", "", 2, 7, 0, 300, 5, 300, false},
        };
    }
};

TEST_F(Table20ComputedTest, ValuesFollowTheProjectileAndItsRows) {
    for (const Launch& launch : launches()) {
        SCOPED_TRACE(launch.name);
        const Table20Data* r = find<Table20Data>(20, launch.name);
        ASSERT_NE(r, nullptr);
        // nameOf gives "-" for a null row, the expected result where no projectile is named.
        EXPECT_EQ(nameOf(r->getProjectile()), *launch.projectile != 0 ? launch.projectile : "-");
        EXPECT_EQ(r->computeValueA(1), launch.valueA);
        EXPECT_EQ(r->computeValueB(), launch.valueB);
        EXPECT_EQ(r->projectileValue(), launch.projectileValue);
        EXPECT_EQ(r->isSpecialInt16(), launch.special);
    }
}

TEST_F(Table20ComputedTest, LargeValuesStayInsideTheIntRange) {
    // (INT32_MAX itself is the stored empty value of an Int cell.)
    loadText(20, csvOf(Table20Data::sColumns, {{"huge", {{kKind, kKindWords[0].word}, {kInt4, "2147483646"},
                                                         {kInt2, "2147483646"}, {kInt9, "1"}, {kInt12, "3"}}}}),
             "table20.csv");
    DataTables::resolveReferences();
    const Table20Data* huge = find<Table20Data>(20, "huge");
    // 1 + 2147483646 still fits an int, but times 100 it doesn't, so the result stops at the
    // maximum.
    EXPECT_EQ(huge->computeValueA(1), INT32_MAX);
    // 2147483646 / 1 x 3 would be 6442450938 and is held at the maximum in the same way.
    EXPECT_EQ(huge->computeValueB(), INT32_MAX);
}

// An ability's value with the bonus of its bonus row: only a bonus row of kind 1 adds its ValueBonus.
TEST_F(Table20ComputedTest, AnAbilityValueTakesTheBonusOfABonusRowOfKindOne) {
    // The bonus is added once, from the row named directly: "own" gives 30 + 7 = 37 although it
    // names itself. A row's own bonus doesn't count without such a reference, so "booster" stays
    // at 0. "saturated" would pass the int range with 2147483646 + 2000 and stops at INT32_MAX.
    const struct {
        const char* name;
        int kind;
        const char* value;
        const char* bonusRow;
        const char* bonus;
        int32_t expected;
    } cases[] = {
        {"plain", 2, "200", "", "", 200},          // no bonus row
        {"boosted", 2, "200", "booster", "", 250},  // the kind-1 row's bonus
        {"otherKind", 2, "200", "kindTwo", "", 200}, // a bonus row of another kind adds nothing
        {"lost", 2, "200", "nowhere", "", 200},     // a bonus row that names no row adds nothing
        {"own", 1, "30", "own", "7", 37},          // a kind-1 row may name itself
        {"empty", 2, "", "booster", "", 50},       // an empty value is 0
        {"booster", 1, "", "", "50", 0},
        {"kindTwo", 2, "", "", "40", 0},
        {"saturated", 2, "2147483646", "big", "", INT32_MAX},
        {"big", 1, "", "", "2000", 0},
    };
    std::vector<SparseRow> rows;
    for (const auto& c : cases) {
        SparseRow r{c.name, {{kKind, kKindWords[c.kind].word}}};
        // The value goes into Int19; an empty one leaves the cell out.
        if (*c.value != 0) {
            r.cells.push_back({kInt19, c.value});
        }
        rows.push_back(r);
    }
    // The bonus columns are read by name: appended to each line of the table.
    std::istringstream lines(csvOf(Table20Data::sColumns, rows));
    std::string text, line;
    for (int i = 0; std::getline(lines, line); ++i) {
        const std::string extra = i == 0   ? ",BonusRow,ValueBonus"
                                  : i == 1 ? ",String,Int"
                                           : std::string(",") + cases[i - 2].bonusRow + "," + cases[i - 2].bonus;
        text += line + extra + "\n";
    }
    ErrorCounter errors;
    loadText(20, text, "table20.csv");
    DataTables::resolveReferences();
    for (const auto& c : cases) {
        EXPECT_EQ(abilityValueWithBonus(find<Table20Data>(20, c.name)), c.expected) << c.name;
    }
    EXPECT_EQ(abilityValueWithBonus(nullptr), 0);
    EXPECT_GE(errors.count(), 1) << "the bonus row that names no row is reported";
}

} // namespace
} // namespace ql::test
