#include <gtest/gtest.h>

#include "BattleRowsTestSupport.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql::test {
namespace {

class ProjectileDataTest : public BattleRowsTest {
protected:
    static ProjectileData* projectile(const char* name) { return find<ProjectileData>(6, name); }
};

TEST_F(ProjectileDataTest, OwnRowValues) {
    loadFixtures();
    const ProjectileData* arrow = projectile("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getInt1(), 300);
    EXPECT_EQ(arrow->getInt2(), 7);
    EXPECT_EQ(arrow->getInt18Ticks(), 1); // 99 ms
    EXPECT_EQ(arrow->getInt19Ticks(), 2); // 125 ms
    EXPECT_EQ(arrow->getInt21Ticks(), -2);
    EXPECT_EQ(arrow->getKeywordCode(), 1);
    EXPECT_EQ(arrow->getRepeatCount(), 2);
    EXPECT_EQ(arrow->getInt24(), 4);
    EXPECT_EQ(arrow->getInt5(), 55);
    EXPECT_TRUE(arrow->getFlag2());
    EXPECT_TRUE(arrow->getFlag17());
    EXPECT_TRUE(arrow->getFlag17Copy());
    EXPECT_EQ(arrow->getText1(), "Arrow");
    EXPECT_EQ(arrow->getText12(), "trail");
    EXPECT_EQ(arrow->getText13(), "puff");
    EXPECT_TRUE(arrow->isInt12Equal2());
    EXPECT_FALSE(arrow->hasInt16());
    EXPECT_TRUE(arrow->hasPercentModifier()); // percent1 150
    // The OrDefault readers give 100 for an empty cell and the value otherwise (negative included).
    EXPECT_EQ(arrow->getInt22OrDefault(), 100);
    EXPECT_EQ(arrow->getInt23OrDefault(), -3);
    EXPECT_EQ(arrow->getPercent1OrDefault(), 150);
    EXPECT_EQ(arrow->getPercent2OrDefault(), 100);
    const ProjectileData* fireball = projectile("fireball");
    EXPECT_EQ(fireball->getPercent2OrDefault(), -5);
    EXPECT_TRUE(fireball->hasPercentModifier());
    EXPECT_TRUE(fireball->isInt12Equal3());
    EXPECT_TRUE(fireball->hasInt16());
    // Keywords compare exactly: "pierce" is no keyword (silently 0).
    EXPECT_EQ(projectile("dud")->getKeywordCode(), 0);
}

TEST_F(ProjectileDataTest, TemplateSuppliesTheWholeValueOfInheritedColumns) {
    loadFixtures();
    const ProjectileData* arrow = projectile("arrow");
    const ProjectileData* heavy = projectile("heavy_arrow");
    ASSERT_NE(heavy, nullptr);
    EXPECT_EQ(heavy->getTemplateRow(), arrow);
    // Inherited: the template's value even where the row has a cell of its own, and 0 where the template's
    // cell is empty.
    EXPECT_EQ(heavy->getInt2(), 7);      // own 99 ignored
    EXPECT_EQ(heavy->getInt1(), 300);    // own 10 ignored
    EXPECT_EQ(heavy->getInt18Ticks(), 1); // own 500 ms ignored
    EXPECT_TRUE(heavy->getFlag17());      // own FALSE ignored
    EXPECT_EQ(heavy->getPercent1(), 150); // own 100 ignored
    EXPECT_EQ(heavy->getInt22OrDefault(), 100); // own 80 ignored: the template's cell is empty
    // Every int and flag column comes from the template: the row's own Arc 40, Int42 5, Int43 6, Int5 66
    // and Flags 11, 12, 16 are ignored, and its empty Flag2 gives the template's TRUE.
    EXPECT_EQ(heavy->getArc(), 0);
    EXPECT_EQ(heavy->getInt42(), 0);
    EXPECT_EQ(heavy->getInt43(), 0);
    EXPECT_FALSE(heavy->getFlag11());
    EXPECT_FALSE(heavy->getFlag12());
    EXPECT_FALSE(heavy->getFlag12Cell());
    EXPECT_FALSE(heavy->getFlag16());
    EXPECT_EQ(heavy->getInt5(), 55);
    EXPECT_TRUE(heavy->getFlag2());
    // Own values: the flight's acceleration, the keyword, the texts and the references.
    EXPECT_EQ(heavy->getFlightParam(), 3);
    EXPECT_EQ(heavy->getKeywordCode(), 2);
    EXPECT_EQ(heavy->getText1(), "Heavy arrow");
    EXPECT_EQ(nameOf(heavy->getTable07Row1().row()), "blast");
    EXPECT_EQ(heavy->getCharacter(), nullptr); // references are never inherited
    // A template that is not found is reported (see the fixture's report count); the own cells are read.
    const ProjectileData* dud = projectile("dud");
    EXPECT_EQ(dud->getTemplateRow(), nullptr);
    EXPECT_EQ(dud->getInt2(), 8);
    // The inherited readers of the class read through the template as well.
    EXPECT_EQ(heavy->getInheritedInt(ProjectileData::columns()[projectile_texts::kInt2]), 7);
}

TEST_F(ProjectileDataTest, ReferencesResolve) {
    loadFixtures();
    const ProjectileData* arrow = projectile("arrow");
    EXPECT_EQ(arrow->getCharacter(), find<CharacterData>(16, "archer"));
    EXPECT_EQ(nameOf(arrow->getTable17Row3()), "smoke");
    EXPECT_EQ(nameOf(arrow->getTable18Row()), "Gate");
    EXPECT_EQ(nameOf(arrow->getTable07Row1().row()), "spark");
    const ProjectileData* fireball = projectile("fireball");
    EXPECT_EQ(fireball->getOtherProjectile(), arrow);
    EXPECT_EQ(nameOf(fireball->getTable17Row1()), "smoke_big");
    EXPECT_EQ(nameOf(fireball->getTable07Row2().row()), "blast");
}

TEST_F(ProjectileDataTest, FlightValuesComeFromTheRow) {
    loadFixtures();
    const ProjectileData* fireball = projectile("fireball");
    const ProjectileFlightValues& v = fireball->getFlightValues();
    EXPECT_EQ(v.flightParam, 20);
    EXPECT_EQ(v.arc, 30);
    EXPECT_TRUE(v.arcFlag);
    EXPECT_EQ(v.speed, 120);
    EXPECT_EQ(v.kindCode, 11);
    EXPECT_EQ(v.delayTicks, 5);
    EXPECT_EQ(v.int3, 120);
    EXPECT_EQ(v.int40, 900);
    EXPECT_TRUE(v.flag20);
    EXPECT_EQ(fireball->flightDuration(1000, 30), 600); // fixed range: 18000 / 30, whatever the distance
    EXPECT_EQ(fireball->flightDuration(9999, 30), 600);
    EXPECT_EQ(fireball->scaledArc(), 15);
    EXPECT_EQ(fireball->scaleByDistance(-50, 600), 150);
    // The member function is the same computation as the free one.
    const ProjectileFlight flight{0, 40, 600, 600, 3600, 4600, 300};
    for (int32_t tick = -1; tick <= 42; tick += 7) {
        IntPoint a;
        IntPoint b;
        EXPECT_EQ(fireball->flightPosition(flight, tick, a), flightPosition(v, flight, tick, b));
        EXPECT_EQ(a, b);
    }
    // A heavy arrow flies with its own FlightParam but the template's Arc (none) and speed.
    const ProjectileFlightValues& heavy = projectile("heavy_arrow")->getFlightValues();
    EXPECT_EQ(heavy.flightParam, 3);
    EXPECT_EQ(heavy.arc, 0);
    EXPECT_EQ(heavy.speed, 300);
}

TEST_F(ProjectileDataTest, ReferencesAreReportedInTheirOwnOrderAfterTheValues) {
    loadFixtures();
    ReportedErrorTexts reports;
    // The references' order is not the columns' order: the fifth effect row and the other projectile come
    // before the table-17 rows, and the inherited Int4 sits between the second and third of them.
    loadText(6,
             csvText(ProjectileData::columns(),
                     {{"stray", {{"Table17Row1", "no_17"}, {"Table07Row5", "no_fx5"}, {"OtherProjectile", "no_other"},
                                 {"Table18Row", "no_18"}, {"Table07Row1", "no_fx1"}}}}),
             "table06.csv");
    DataTables::resolveReferences();
    const int fx1 = reports.indexOf("no_fx1");
    const int fx5 = reports.indexOf("no_fx5");
    const int other = reports.indexOf("no_other");
    const int row17 = reports.indexOf("no_17");
    const int row18 = reports.indexOf("no_18");
    ASSERT_GE(fx1, 0);
    EXPECT_LT(fx1, fx5);
    EXPECT_LT(fx5, other);
    EXPECT_LT(other, row17);
    EXPECT_LT(row17, row18);
}

TEST_F(ProjectileDataTest, ReloadRewritesEveryMemberButAnUnmatchedKeyword) {
    loadFixtures();
    ProjectileData* arrow = projectile("arrow");
    ASSERT_EQ(arrow->getKeywordCode(), 1);
    std::string text = battleFixture("table06.csv");
    const size_t at = text.find("Pierce");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "Unknown");
    loadText(6, text, "table06.csv");
    DataTables::resolveReferences();
    ASSERT_EQ(projectile("arrow"), arrow);
    EXPECT_EQ(arrow->getKeywordCode(), 1); // the code of the first load: "Unknown" gives none
    EXPECT_EQ(arrow->getInt2(), 7);
}

} // namespace
} // namespace ql::test
