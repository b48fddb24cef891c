#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/rows/BattleRowClasses.h"
#include "data/rows/CharacterData.h"
#include "data/CsvTable.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table44Data.h"

namespace ql::test {
namespace {

using namespace table44_texts;

class Table44DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        loadFixture(7, "table07.csv");
        loadNames(6, {"arrow"});
        loadNames(16, {"knight"});
        loadNames(17, {"smoke"});
        loadNames(18, {"gate"});
        loadFixture(44, "table44.csv");
        ErrorCounter errors;
        DataTables::resolveReferences();
        // Two errors of table 7 (Table07DataTest), and odd's unknown effect "nosuch".
        EXPECT_EQ(errors.count(), 3);
    }
    static Table44Data* row(const char* name) { return find<Table44Data>(44, name); }
};

TEST_F(Table44DataTest, ReferencesFlagsAndKeyword) {
    const Table44Data* gold = row("knight_gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(nameOf(gold->character.row()), "knight");
    EXPECT_EQ(nameOf(gold->projectile1.row()), "arrow");
    EXPECT_EQ(nameOf(gold->refTable17Row1.row()), "smoke");
    EXPECT_EQ(nameOf(gold->refTable18Row2.row()), "gate");
    EXPECT_EQ(gold->refTable18Row1.row(), nullptr);
    EXPECT_EQ(gold->getTable04Row8(), find<Table04Data>(4, "click"));
    EXPECT_EQ(gold->getTable04Row7(), nullptr);
    EXPECT_EQ(gold->getTable07Row16(), find<Table07Data>(7, "burst"));
    EXPECT_EQ(gold->refTable07Row30.get(), find<Table07Data>(7, "glow"));
    EXPECT_EQ(row("odd")->refTable07Row1.row(), nullptr);

    EXPECT_TRUE(gold->flag1);
    EXPECT_FALSE(gold->flag2);
    EXPECT_TRUE(gold->flag3);
    EXPECT_TRUE(gold->flag6);
    EXPECT_EQ(gold->getInt1(), 42);
    EXPECT_EQ(gold->getText1(), "gold"); // Text2 is loaded but never read
    EXPECT_EQ(gold->getText48(), "forty-eight");
    EXPECT_EQ(gold->getText60(), "sixty");

    struct Case {
        const char* row;
        int32_t code;
    };
    const Case cases[] = {{"knight_gold", 2}, {"knight_plain", 1}, {"odd", 0}}; // "primary": case matters
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(row(c.row)->getKeywordCode(), c.code);
    }
    EXPECT_EQ(findInTable44(String("odd"), nullptr), row("odd"));
}

TEST_F(Table44DataTest, SettersWriteTheCellAndLeaveTheMembers) {
    Table44Data* gold = row("knight_gold");
    const int lines = gold->getCsvTable()->getLineCount();
    gold->setText7(String("changed"));
    gold->setFlag3(false);
    EXPECT_EQ(gold->getText7(), "changed");
    EXPECT_EQ(gold->getText1(), "gold");
    EXPECT_EQ(row("knight_plain")->getText7(), "plain");
    EXPECT_EQ(gold->getCsvTable()->getLineCount(), lines);
    EXPECT_TRUE(gold->flag3); // the member waits for the next resolution
    EXPECT_EQ(gold->getKeywordCode(), 2);
    DataTables::resolveReferences();
    EXPECT_FALSE(gold->flag3);
    EXPECT_EQ(gold->getText7(), "changed");
}

TEST_F(Table44DataTest, ASetterOfAMissingColumnDoesNothing) {
    ErrorCounter errors;
    loadFixture(44, "table44_no_text9.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 4); // the missing column, odd's "nosuch" and the two of table 7
    Table44Data* plain = row("knight_plain");
    plain->setText9(String("nine"));
    EXPECT_EQ(plain->getText9(), "");
    EXPECT_EQ(plain->getText7(), "plain");
    EXPECT_EQ(errors.count(), 4);
}

TEST_F(Table44DataTest, AReloadWithEmptyCellsClearsEveryMemberButTheKeywordCode) {
    Table44Data* gold = row("knight_gold");
    loadText(44, csvOf(Table44Data::sColumns, {{"knight_gold", {}}, {"knight_plain", {}}, {"odd", {}}}),
             "table44.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(row("knight_gold"), gold);
    EXPECT_EQ(gold->getKeywordCode(), 2); // an empty cell leaves the code of the first load
    EXPECT_EQ(gold->character.row(), nullptr);
    EXPECT_EQ(gold->getTable04Row8(), nullptr);
    EXPECT_FALSE(gold->flag1);
    EXPECT_EQ(gold->getText1(), "");
}

TEST_F(Table44DataTest, TheSecondGroupOfReferencesIsReportedAgainForEachRow) {
    const std::vector<SparseRow> rows = {{"knight_gold", {}}, {"knight_plain", {}}, {"odd", {}}};
    const std::string text = csvOf(Table44Data::sColumns, rows);
    struct Case {
        const char* column;
        int more;
    };
    const Case cases[] = {
        {"Table04Row1", 1 + 3}, // once per load, then for each of the three rows
        {"Table07Row30", 1 + 3},
        {"Table07Row1", 1}, // the first group: once per load
    };
    for (const Case& c : cases) {
        ErrorCounter base;
        loadText(44, text, "table44.csv");
        DataTables::resolveReferences();
        const int baseErrors = base.count();
        ErrorCounter errors;
        loadText(44, withoutColumns(text, {c.column}), "table44.csv");
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), baseErrors + c.more) << c.column;
    }
}

TEST_F(Table44DataTest, BattleReferencesAreTypedOnceTheirClassesAreRegistered) {
    resetAll();
    registerEffectRowClasses();
    registerBattleRowClasses();
    loadText(6, csvOf(ProjectileData::columns(), {{"arrow", {}}}), "table06.csv");
    loadText(16, csvOf(CharacterData::columns(), {{"knight", {}}}), "table16.csv");
    loadText(17, csvOf(Table17Data::columns(), {{"smoke", {{table17_texts::kTypeKeyword, table17_texts::kTypeWords[0].word}}}}),
             "table17.csv");
    loadText(18, csvOf(Table18Data::columns(), {{"gate", {}}}), "table18.csv");
    loadText(44, csvOf(Table44Data::sColumns, {{"v", {{kCharacter, "knight"}, {kProjectile1, "arrow"},
                                                      {kProjectile3, "arrow"}, {kTable17Row1, "smoke"}}}}),
             "table44.csv");
    DataTables::resolveReferences();
    const Table44Data* v = row("v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getProjectile1(), find<ProjectileData>(6, "arrow"));
    EXPECT_EQ(v->getProjectile2(), nullptr);
    EXPECT_EQ(v->getProjectile3(), find<ProjectileData>(6, "arrow"));
    EXPECT_EQ(v->getTable17Row1(), find<Table17Data>(17, "smoke"));
    EXPECT_EQ(v->character.get(), find<CharacterData>(16, "knight"));
}

} // namespace
} // namespace ql::test
