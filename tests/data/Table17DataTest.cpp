/*
 * Checks table-17 rows built from the battle fixtures: keyword and layer codes, values inherited
 * from a template row, and what is reported when a cell can't be matched. Each test begins with
 * loadFixtures. The tests that change the table then call loadText and resolveReferences, in that
 * order, because type codes and references are set in the second step.
 */
#include <gtest/gtest.h>

#include "BattleRowsTestSupport.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql::test {
namespace {

class Table17DataTest : public BattleRowsTest {
protected:
    // Looks the row up by name at each call, so it can also be used after a reload.
    static Table17Data* row(const char* name) { return find<Table17Data>(17, name); }
};

TEST_F(Table17DataTest, TypeKeywordsGiveTheirCodesInListOrder) {
    using table17_texts::kTypes;
    using table17_texts::kTypeWords;
    // Position 8 gives 9, position 9 gives 7, position 30 gives 32.
    EXPECT_EQ(kTypeWords[7].code, 9);
    // The index is the position less one: position 9 is kTypeWords[8]. The codes at positions 8
    // and 9 are out of step with their places, so a code can't be worked out from the index.
    EXPECT_EQ(kTypeWords[8].code, 7);
    EXPECT_EQ(kTypeWords[29].code, 32);
    // Every code 0 to 36 exactly once.
    bool seen[37] = {};
    for (const KeywordEntry& entry : kTypeWords) {
        // These two checks must end the test at once, because the code is the index into seen: 37
        // would already lie outside the array.
        ASSERT_GE(entry.code, 0);
        ASSERT_LT(entry.code, 37);
        EXPECT_FALSE(seen[entry.code]) << entry.code;
        seen[entry.code] = true;
    }

    loadFixtures();
    EXPECT_EQ(row("smoke")->getTypeCode(), 9);  // Aura, position 8
    EXPECT_EQ(row("wall")->getTypeCode(), 7);   // Shield, position 9
    EXPECT_EQ(row("storm")->getTypeCode(), 32); // Storm, position 30
}

TEST_F(Table17DataTest, LayersIgnoreCaseAndUnknownOnesGiveZero) {
    loadFixtures();
    EXPECT_EQ(row("smoke")->getLayer(), 4);     // "sky"
    EXPECT_EQ(row("smoke_big")->getLayer(), 0); // "Ground"
    EXPECT_EQ(row("storm")->getLayer(), 0);     // "nowhere": debug log only
    EXPECT_EQ(row("wall")->getLayer(), 0);      // empty
    const GameData& any = *row("wall");
    const struct {
        const char* text;
        int32_t layer;
    } cases[] = {{"Ground", 0}, {"UNDER", 1}, {"over", 3}, {"Sky", 4}, {"screen", 5}, {"Middle", 0}, {"", 0},
                 {"Sky ", 0}};
    ErrorCounter errors;
    // A layer of 0 doesn't tell "Ground" from a text that matches nothing. "Sky " gives 0 and not
    // 4, so a trailing space is not trimmed; unknown texts add no error.
    for (const auto& c : cases) {
        EXPECT_EQ(parseEffectLayer(String(c.text), any), c.layer) << c.text;
    }
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(Table17DataTest, TemplateSuppliesIntsFlagsTypeAndTable18Row) {
    loadFixtures();
    const Table17Data* smoke = row("smoke");
    const Table17Data* big = row("smoke_big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getTemplateRow(), smoke);
    EXPECT_EQ(big->getInt2(), 5);         // own 77 ignored
    EXPECT_EQ(big->getInt3(), 60);
    EXPECT_EQ(big->getInt17(), 17);
    EXPECT_TRUE(big->getFlag5());         // own FALSE ignored
    EXPECT_TRUE(big->getFlag9());
    EXPECT_EQ(big->getTypeCode(), 9);     // own "Bomb" ignored
    EXPECT_EQ(nameOf(big->getTable18Row()), "Gate"); // own "Tower" ignored
    // From the row itself.
    EXPECT_EQ(big->getText1(), "Big smoke");
    EXPECT_EQ(big->getInt1(), 12);
    EXPECT_EQ(big->getInt10(), 3);
    EXPECT_TRUE(big->getFlag2());
    EXPECT_EQ(big->getLayer(), 0);
    EXPECT_EQ(nameOf(big->getTable07RowA().row()), "glow");
    EXPECT_EQ(big->getProjectile(), find<ProjectileData>(6, "fireball"));
    EXPECT_EQ(nameOf(big->getTable18Row2()), "Tower");
    // Table17Row is looked up silently: "nowhere" gives none and is not counted as a missing reference.
    EXPECT_EQ(big->getTable17Row(), nullptr);
    EXPECT_EQ(DataTables::getTable(17)->getReferencesMissing(), 0);
    EXPECT_EQ(row("storm")->getTable17Row(), smoke);
    // The results differ by 7, just as the arguments do, and neither is the inherited Int3 of 60.
    EXPECT_EQ(big->getInt3ForObject(0), 10);
    EXPECT_EQ(big->getInt3ForObject(7), 17);
}

TEST_F(Table17DataTest, TheTypeIsReportedAfterTheTable18Row) {
    loadFixtures();
    ReportedErrorTexts errors;
    // One row carries both bad cells, so a single resolve reports both and their order can be
    // compared.
    loadText(17, csvText(Table17Data::columns(), {{"odd", {{"TypeKeyword", "Sponge"}, {"Table18Row", "nosuch"}}}}),
             "table17.csv");
    DataTables::resolveReferences();
    const int reference = errors.indexOf("'nosuch' in table18");
    const int type = errors.indexOf("Sponge");
    // A text that was not reported has a negative index, which would pass the comparison below;
    // both must be found first.
    ASSERT_GE(reference, 0);
    ASSERT_GE(type, 0);
    EXPECT_LT(reference, type);
}

TEST_F(Table17DataTest, UnknownTypeIsReportedAndKeepsTheCodeOnReload) {
    loadFixtures();
    Table17Data* wall = row("wall");
    ASSERT_EQ(wall->getTypeCode(), 7);
    std::string text = battleFixture("table17.csv");
    const size_t at = text.find("Shield");
    // Without this check a missing word would make replace throw std::out_of_range.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "Sponge");
    loadText(17, text, "table17.csv");
    ErrorCounter errors;
    DataTables::resolveReferences();
    // The counter starts after loadText, so it sees the resolve alone: the errors the fixtures
    // give anyway, plus one for "Sponge".
    EXPECT_EQ(errors.count(), kFixtureErrors + 1);
    // The reload fills the same row object again, which is why the old pointer stays usable and
    // the earlier code 7 is still there to be kept.
    EXPECT_EQ(row("wall"), wall);
    EXPECT_EQ(wall->getTypeCode(), 7);
}

} // namespace
} // namespace ql::test
