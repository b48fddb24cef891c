#include <gtest/gtest.h>

#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/view/VisionShadow.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table20Data.h"

// The aim columns of the sample ability rows: what the aim of an attack reads from its row and its
// projectile, and the marker or circle it then puts where the attack lands.

namespace ql::test {
namespace {

class AimColumnsTest : public SampleDataTest {
protected:
    static const Table20Data* ability(const char* name) {
        return dynamic_cast<const Table20Data*>(DataTables::findInTable(String(name), 20, nullptr));
    }
    // The battle row of a sample character (its main attack and super as the battle reads them).
    static ObjectRow battleRow(const char* name) {
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
        EXPECT_NE(row, nullptr) << name;
        return row != nullptr ? objectRowFromData(*row) : ObjectRow{};
    }
};

TEST_F(AimColumnsTest, AnAbilityRowGivesItsSpreadAreaAndThrowSpeed) {
    const Table20Data* ward = ability("warden_ward");
    ASSERT_NE(ward, nullptr);
    AimRules rules;
    rules.spread = 5;
    rules.addAimColumns(ward);
    EXPECT_EQ(rules.spread, 35);
    EXPECT_EQ(rules.areaRadiusUnits, 250);
    EXPECT_EQ(rules.throwSpeed, 1500);
    EXPECT_EQ(rules.placementMode, 0);
    EXPECT_TRUE(rules.hasAimIndicator);
    EXPECT_FALSE(rules.groundMarker); // its spark marks nothing
    // A row without the columns keeps what the projectile gave; no row changes nothing.
    AimRules plain;
    plain.spread = 20;
    plain.flightKind = 4;
    plain.addAimColumns(ability("volley"));
    EXPECT_EQ(plain.spread, 20);
    EXPECT_EQ(plain.flightKind, 4);
    EXPECT_EQ(plain.areaRadiusUnits, 0);
    plain.addAimColumns(nullptr);
    EXPECT_EQ(plain.spread, 20);
    // The knight's charge runs along the ground (flight kind 1): its landing point is placed.
    AimRules dash{.kind = 2};
    dash.addAimColumns(ability("charge"));
    EXPECT_EQ(dash.flightKind, 1);
    EXPECT_EQ(aimPlacementMode(dash), 2);
}

// The mage's super (the recall) throws an ember that marks the ground: the battle's own rows, read as the
// manager reads them, put the target marker on the landing point; the archer's volley of
// straight arrows shows none.
TEST_F(AimColumnsTest, AShotThatMarksTheGroundAimsWithTheTargetMarker) {
    const ObjectRow mage = battleRow("mage");
    const AbilityRowInfo& recall = mage.abilities[0]; // its first ability row
    ASSERT_TRUE(recall.present());
    const AimRules rules = AimRules::fromRows(&recall, nullptr);
    EXPECT_TRUE(rules.groundMarker); // ember_back's GroundMarker, with its template's columns
    EXPECT_TRUE(AimIndicators::usesTargetMarker(rules));
    AimIndicators shown;
    shown.update(true, false, rules, 3000, 3000, {3900, 3300}, 0.016f);
    EXPECT_TRUE(shown.markerShown);
    EXPECT_FALSE(shown.circleShown);
    EXPECT_EQ(shown.landingPoint.x, 3900);
    EXPECT_EQ(shown.landingPoint.y, 3300);
    EXPECT_EQ(shown.markerFrames, 1);

    const ObjectRow archer = battleRow("archer");
    const AimRules shot = AimRules::fromRows(&archer.abilities[0], nullptr);
    EXPECT_FALSE(shot.groundMarker);
    EXPECT_FALSE(AimIndicators::usesTargetMarker(shot));
}

// An attack that leaves a zone or places a character sizes its aim circle by that row: the zone's size less
// one, a lone summon 2.3 range units. The rows are the characters' own attacks as the battle reads them; a
// lobbed throw shows the circle around the landing point.
TEST_F(AimColumnsTest, AZoneOrSummonRowSizesTheAimCircle) {
    const struct {
        const char* character;
        int32_t zoneSize, summonCount;
        float circle; // world-layer units (range units x 16)
    } cases[] = {
        {"tower", 4, -1, 3.0f * 16.0f},   // aimed_bolt leaves bolt_zone (Size 4)
        {"knight", -1, 1, 2.3f * 16.0f},  // knight_shot places one tower
        {"archer", -1, -1, -1.0f},        // the volley names neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const ObjectRow row = battleRow(c.character);
        ASSERT_TRUE(row.abilities[0].present());
        AimRules rules = AimRules::fromRows(&row.abilities[0], nullptr);
        EXPECT_EQ(rules.zoneSize, c.zoneSize);
        EXPECT_EQ(rules.summonCount, c.summonCount);
        if (c.circle < 0.0f) {
            continue;
        }
        rules.lobbed = true;
        ASSERT_TRUE(AimIndicators::usesTargetMarker(rules));
        AimIndicators shown;
        shown.update(true, false, rules, 3000, 3000, {3900, 3300}, 0.016f);
        EXPECT_TRUE(shown.circleShown);
        EXPECT_FALSE(shown.markerShown);
        EXPECT_NEAR(shown.circleRadius, c.circle, 0.001f);
    }
    // A second summon widens the circle to 8; a row naming no zone resets what an earlier row gave.
    const ObjectRow knight = battleRow("knight");
    AimRules pair = AimRules::fromRows(&knight.abilities[0], nullptr);
    pair.summonCount = 2;
    pair.lobbed = true;
    AimIndicators wide;
    wide.update(true, false, pair, 3000, 3000, {3900, 3300}, 0.016f);
    EXPECT_NEAR(wide.circleRadius, 8.0f * 16.0f, 0.001f);
    AimRules reused;
    reused.zoneSize = 7;
    reused.summonCount = 3;
    reused.addAimColumns(ability("volley"));
    EXPECT_EQ(reused.zoneSize, -1);
    EXPECT_EQ(reused.summonCount, -1);
}

// The archer's volley widens its circle by the spread from its projectile's minimum distance on, however
// near it lands; the flat snare bolt takes its snare's growth instead.
TEST_F(AimColumnsTest, TheShotsMinimumDistanceAndFlatFlightWidenTheAimCircle) {
    AimRules volley;
    volley.addAimColumns(ability("volley"));
    EXPECT_EQ(volley.minDistance, 900);
    EXPECT_FALSE(volley.flatFlight);
    volley.lobbed = true;
    volley.projectileAreaRow = true; // a throw shows its circle only with an area to land
    volley.spread = 40;
    ASSERT_TRUE(AimIndicators::usesTargetMarker(volley));
    AimIndicators near;
    near.update(true, false, volley, 3000, 3000, {3300, 3000}, 0.016f);
    EXPECT_NEAR(near.circleRadius, 900 * 40 * 0.000025f * 16.0f, 0.001f);
    AimIndicators far;
    far.update(true, false, volley, 3000, 3000, {3000, 5000}, 0.016f);
    EXPECT_NEAR(far.circleRadius, 2000 * 40 * 0.000025f * 16.0f, 0.001f);

    const auto* snare = dynamic_cast<const ProjectileData*>(DataTables::findInTable(String("snare_bolt"), 6, nullptr));
    ASSERT_NE(snare, nullptr);
    EXPECT_TRUE(snare->fliesFlat());
    ASSERT_NE(snare->getTable17Row1(), nullptr);
    EXPECT_EQ(snare->getTable17Row1()->getIntByColumnName(String("Growth")), 40);
}

// The sight of a character follows the shot its attack fires: the shot's own flags, the hiding test also
// from the row the shot is made from; a missing shot clears both.
TEST_F(AimColumnsTest, AShotGivesItsShootersSightFlags) {
    const struct {
        const char* shot;
        bool seeThrough, hidingTiles;
    } cases[] = {
        {"arrow", false, false},
        {"thorn", false, true},
        {"thorn_seer", true, true}, // see-through itself, the hiding test from its template
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot != nullptr ? c.shot : "no shot");
        const auto* shot =
            c.shot != nullptr ? dynamic_cast<const ProjectileData*>(DataTables::findInTable(String(c.shot), 6, nullptr))
                              : nullptr;
        if (c.shot != nullptr) {
            ASSERT_NE(shot, nullptr);
        }
        VisionSight sight;
        sight.seeThrough = sight.hidingTiles = true;
        visionSightFromShot(shot, sight);
        EXPECT_EQ(sight.seeThrough, c.seeThrough);
        EXPECT_EQ(sight.hidingTiles, c.hidingTiles);
    }
}

} // namespace
} // namespace ql::test
