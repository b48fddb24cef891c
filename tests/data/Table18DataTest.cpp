#include <gtest/gtest.h>

#include <set>

#include "BattleRowsTestSupport.h"
#include "LogCapture.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql::test {
namespace {

class Table18DataTest : public BattleRowsTest {
protected:
    static Table18Data* row(const char* name) { return find<Table18Data>(18, name); }
};

TEST(Table18NamesTest, TheNameListGivesEveryCodeItShould) {
    using table18_texts::kTypeNames;
    std::set<int> codes;
    std::set<std::string> names;
    int prefixes = 0;
    for (const auto& entry : kTypeNames) {
        codes.insert(entry.code);
        if (entry.name == nullptr) {
            ++prefixes;
            EXPECT_EQ(entry.code, 30);
        } else {
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        }
    }
    EXPECT_EQ(prefixes, 1);
    EXPECT_EQ(codes.size(), 51u); // 0 to 50
    EXPECT_EQ(*codes.rbegin(), 50);
    EXPECT_EQ(kTypeNames[7].code, 25);
    EXPECT_EQ(kTypeNames[46].code, 25);
    EXPECT_EQ(kTypeNames[38].name, nullptr);
}

TEST_F(Table18DataTest, TypeCodesComeFromNamesAndTemplateNames) {
    loadFixtures();
    const struct {
        const char* name;
        int32_t typeCode;
    } cases[] = {
        {"Gate", 1},          // its own name
        {"Tower", 2},
        {"my_gate", 1},       // its template's name
        {"Deco_tree", 30},    // the prefix of its own name
        {"SpawnerLarge", 2},  // test 47 by its own name, but its template Tower is tested earlier
        {"Barrier_x", 25},    // its template's name, the second name giving 25
        {"mystery", 0},       // no match: debug log only
    };
    for (const auto& c : cases) {
        ASSERT_NE(row(c.name), nullptr) << c.name;
        EXPECT_EQ(row(c.name)->getTypeCode(), c.typeCode) << c.name;
    }
    EXPECT_TRUE(row("my_gate")->matchesName("Gate"));
    EXPECT_TRUE(row("my_gate")->matchesName("my_gate"));
    EXPECT_FALSE(row("my_gate")->matchesName("gate"));
}

TEST_F(Table18DataTest, TemplateSuppliesInheritedValues) {
    loadFixtures();
    const Table18Data* gate = row("Gate");
    const Table18Data* mine = row("my_gate");
    EXPECT_EQ(mine->getTemplateRow(), gate);
    EXPECT_EQ(mine->getTemplateName(), "Gate");
    EXPECT_EQ(mine->getInt2(), 4); // own 40 ignored
    EXPECT_EQ(mine->getInt3(), 9);
    EXPECT_TRUE(mine->getFlag1());
    EXPECT_EQ(mine->getInt5(), 9); // not inherited
    EXPECT_EQ(mine->getText1(), "Mine");
    EXPECT_EQ(mine->getTable17Row(), nullptr); // by-name references are the row's own
    EXPECT_EQ(nameOf(gate->getTable17Row()), "smoke");
    EXPECT_EQ(nameOf(gate->getTable07RowA().row()), "spark");
}

TEST_F(Table18DataTest, KeywordsIgnoreCase) {
    loadFixtures();
    EXPECT_EQ(row("Gate")->getKeywordCode(), 3);    // "OVER"
    EXPECT_EQ(row("Tower")->getKeywordCode(), 4);   // "sky"
    EXPECT_EQ(row("my_gate")->getKeywordCode(), 4); // "Sky"
    EXPECT_EQ(row("Deco_tree")->getKeywordCode(), 0); // "middle": debug log only
}

TEST_F(Table18DataTest, MissingColumnsReadForEachRowAreReportedForEachRow) {
    // The errors of resolving the fixtures with table n made from `text`.
    const auto errorsWith = [](int n, const char* file, const std::string& text) {
        resetAll();
        registerBattleRowClasses();
        ErrorCounter errors;
        for (const auto& [table, name] : {std::pair{4, "table04.csv"}, {7, "table07.csv"}, {6, "table06.csv"},
                                          {16, "table16.csv"}, {17, "table17.csv"}, {18, "table18.csv"}}) {
            if (table == n) {
                loadText(n, text, file);
            } else {
                loadFixture(table, name);
            }
        }
        DataTables::resolveReferences();
        return errors.count();
    };
    struct Case {
        int table;
        const char* file;
        const char* column;
        int perLoad; // the loader's own report of a checked column
    };
    const Case cases[] = {
        {18, "table18.csv", "Table17Row", 0},
        {18, "table18.csv", "Table07RowC", 0},
        {17, "table17.csv", "Table07RowA", 0},
        {17, "table17.csv", "Table17Row", 0}, // looked up without a requester: the missing column is still reported
        // Inherited values (and the table-17 layer) are read through the checked column reads, which report
        // a missing column again for every row.
        {18, "table18.csv", "Int3", 1},
        {18, "table18.csv", "Flag4", 1},
        {17, "table17.csv", "Int8", 1},
        {17, "table17.csv", "Flag9", 1},
        {17, "table17.csv", "Table18Row", 1},
        {17, "table17.csv", "Layer", 1},
    };
    for (const Case& c : cases) {
        const std::string text = battleFixture(c.file);
        const int base = errorsWith(c.table, c.file, text);
        const int rows = DataTables::getTable(c.table)->rowCount();
        EXPECT_EQ(errorsWith(c.table, c.file, withoutColumns(text, {c.column})), base + c.perLoad + rows) << c.column;
    }
}

TEST_F(Table18DataTest, TheTypeCodeComesBeforeTheKeyword) {
    loadFixtures();
    LoggedLines log;
    loadText(18, csvText(Table18Data::columns(), {{"Unheard", {{"Keyword", "WAY"}}}, {"Quiet", {}}}), "table18.csv");
    DataTables::resolveReferences();
    const int name = log.indexOf("'Unheard' has no behaviour");
    const int keyword = log.indexOf("'WAY'");
    ASSERT_GE(name, 0);
    ASSERT_GE(keyword, 0);
    EXPECT_LT(name, keyword);
    EXPECT_GE(log.indexOf("'' in column 'Keyword' of row 'Quiet'"), 0); // an empty cell matches nothing too
}

TEST_F(Table18DataTest, ReloadKeepsTheCodesWhenNothingMatches) {
    loadFixtures();
    Table18Data* gate = row("Gate");
    ASSERT_EQ(gate->getTypeCode(), 1);
    std::string text = battleFixture("table18.csv");
    text.replace(text.find("Gate,Gate"), 9, "Gone,Gate");
    text.replace(text.find("OVER"), 4, "WAY");
    loadText(18, text, "table18.csv");
    DataTables::resolveReferences();
    ASSERT_EQ(row("Gone"), gate);
    EXPECT_EQ(gate->getTypeCode(), 1);
    EXPECT_EQ(gate->getKeywordCode(), 3);
}

} // namespace
} // namespace ql::test
