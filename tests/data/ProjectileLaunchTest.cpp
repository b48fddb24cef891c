/*
 * Checks how a launch request and a projectile row are turned into the state of a projectile in
 * flight: start point, angle, height, end tick and the values carried along. Each test takes the
 * default request, changes the fields it is about, runs setUpProjectileLaunch and reads the state
 * it filled. Some tests reuse one state on purpose, because a launch keeps or copies part of what
 * the state held before. The last test feeds the resulting flight back into flightPosition.
 */
#include <gtest/gtest.h>

#include "BattleRowsTestSupport.h"
#include "core/BattleRandom.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/ProjectileLaunch.h"
#include "data/rows/Table17Data.h"

namespace ql::test {
namespace {

class ProjectileLaunchTest : public BattleRowsTest {
protected:
    // Table 6 gets rows written here, so that each differs from "plain" only in the cells a test
    // needs. References are resolved after all tables are in, since "fixed" names the table-17 row
    // "smoke".
    void SetUp() override {
        BattleRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        loadFixture(7, "table07.csv");
        loadFixture(16, "table16.csv");
        loadFixture(17, "table17.csv");
        loadFixture(18, "table18.csv");
        loadText(6,
                 csvText(ProjectileData::columns(),
                         {{"fixed", {{"Int47", "20"}, {"Int1", "30"}, {"KindCode", "11"}, {"DelayTicks", "10"},
                                     {"Int3", "120"}, {"Flag20", "TRUE"}, {"Table17Row3", "smoke"}}},
                          {"plain", {{"Int1", "30"}}},
                          {"grounded", {{"Int1", "30"}, {"Flag6", "TRUE"}}},
                          {"groundedCarrier", {{"Int1", "30"}, {"Flag6", "TRUE"}, {"Flag20", "TRUE"}}}}),
                 "table06.csv");
        DataTables::resolveReferences();
        fixed = find<ProjectileData>(6, "fixed");
        plain = find<ProjectileData>(6, "plain");
        archer = find<CharacterData>(16, "archer");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // dereference these three rows unchecked.
        ASSERT_NE(fixed, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(archer, nullptr);
    }

    // A character launcher at (1000, 1000), height 100, firing at (1000, 2000) on a 10 × 8 tile map.
    static ProjectileLaunchRequest request() {
        ProjectileLaunchRequest r;
        // In order: x, y, height, object type, player index and side value.
        r.launcher = LaunchObjectView{1000, 1000, 100, 0, 2, 1};
        r.targetX = 1000;
        r.targetY = 2000;
        r.startTick = 100;
        r.amount1 = 11;
        r.amount2 = 22;
        r.launchValue = 33;
        // 10 tiles of 300 units; the height is 8 tiles, 2400.
        r.mapWidthUnits = 3000;
        r.mapHeightUnits = 2400;
        return r;
    }

    const ProjectileData* fixed = nullptr;
    const ProjectileData* plain = nullptr;
    const CharacterData* archer = nullptr;
};

// The start moves from the launcher at y 1000 toward the target at y 2000: by 50 for the shooter
// itself, by 200 for another launcher, and not at all for a projectile, which continues from where
// it is.
TEST_F(ProjectileLaunchTest, StartIsOffsetTowardTheTargetByTheKindOfLauncher) {
    EXPECT_EQ(shooterLaunchOffset(), 50);
    struct Case {
        const char* name;
        bool shooterIsLauncher;
        int32_t launcherType;
        int32_t startY;
    };
    const Case cases[] = {
        {"the shooter itself", true, 0, 1050},
        {"another launcher", false, 0, 1200},
        {"a projectile launcher", false, kProjectileObjectType, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectileLaunchRequest r = request();
        r.shooterIsLauncher = c.shooterIsLauncher;
        // Also covers building the row from a null character, as a launcher other than the shooter
        // has none.
        r.shooterRow = LaunchShooterRow::of(c.shooterIsLauncher ? archer : nullptr);
        r.launcher.objectType = c.launcherType;
        ProjectileLaunchState state;
        setUpProjectileLaunch(*plain, r, state);
        EXPECT_EQ(state.startX, 1000);
        EXPECT_EQ(state.startY, c.startY);
        EXPECT_EQ(state.positionX, 1000);
        EXPECT_EQ(state.positionY, c.startY);
        EXPECT_EQ(state.flight.startX, 1000);
        EXPECT_EQ(state.flight.startY, c.startY);
        EXPECT_EQ(state.angle, 90); // toward +y
    }
}

TEST_F(ProjectileLaunchTest, StartIsClampedIntoTheMap) {
    ProjectileLaunchRequest r = request();
    r.launcher.x = 2990;
    r.launcher.y = 10;
    r.targetX = 5000;
    r.targetY = -100;
    ProjectileLaunchState state;
    setUpProjectileLaunch(*plain, r, state);
    // 200 units toward the target from (2990, 10) is (3189, 0): clamped to [1, 2998] x [1, 2398].
    EXPECT_EQ(state.startX, 2998);
    EXPECT_EQ(state.startY, 1);
    // A given from point is used as the start itself, without the offset: 200 units toward the
    // target would move x from -50 to about 39, but the clamped result is 1.
    r.fromX = -50;
    r.fromY = 9999;
    // The same state is passed again so that the start of the first launch can be seen moving into
    // previousStartX and previousStartY.
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.startX, 1);
    EXPECT_EQ(state.startY, 2398);
    EXPECT_EQ(state.previousStartX, 2998); // what the projectile held before
    EXPECT_EQ(state.previousStartY, 1);
    // A launcher on its target starts where it stands.
    r = request();
    // With no distance there is no direction to offset along, and the flight time 0 * 20 / 30 is
    // raised to one tick.
    r.targetX = r.launcher.x;
    r.targetY = r.launcher.y;
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.startX, 1000);
    EXPECT_EQ(state.startY, 1000);
    EXPECT_GE(state.flight.endTick - state.flight.startTick, 1);
}

TEST_F(ProjectileLaunchTest, FlightTimeEndTickAndProgress) {
    ProjectileLaunchRequest r = request();
    ProjectileLaunchState state;
    // int47 20 fixes the flight ticks; kind 11 adds its 10 delay ticks: end 130, 1000 / 30.
    setUpProjectileLaunch(*fixed, r, state);
    // The delay lengthens the flight at its end; the start tick stays that of the request: 100 +
    // 20 + 10 = 130.
    EXPECT_EQ(state.flight.startTick, 100);
    EXPECT_EQ(state.flight.endTick, 130);
    EXPECT_EQ(state.progressPerTick, 33);
    // Without int47: from the distance of the clamped start to the target at int1 - speedReduction:
    // (1000, 1200) to (1000, 2000) is 800; 800 × 20 / (30 - 10) = 800 ticks.
    r.speedReduction = 10;
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.flight.endTick, 100 + plain->flightDuration(800, 20));
    EXPECT_EQ(state.flight.endTick, 900);
    // 1000 / 800 truncated.
    EXPECT_EQ(state.progressPerTick, 1);
}

TEST_F(ProjectileLaunchTest, HeightDependsOnTheShooter) {
    // A shooter firing its own projectile: its height + int21, + 700 for a shooter of type 1 or 16
    // unless the shot is ground-targeted (Flag6). The carrier flag (Flag20) plays no part.
    struct Case {
        const char* name;
        const char* shot;
        int32_t typeCode;
        int32_t height;
    };
    const Case cases[] = {
        {"type 16, carrier flag, not grounded", "fixed", 16, 100 + 40 + 700},
        {"type 16, no flags", "plain", 16, 100 + 40 + 700},
        {"type 1, no flags", "plain", 1, 100 + 40 + 700},
        {"type 16, grounded", "grounded", 16, 140},
        {"type 16, grounded carrier", "groundedCarrier", 16, 140},
        {"type 2, no flags", "plain", 2, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectileData* shot = find<ProjectileData>(6, c.shot);
        // SetUp does not check the two grounded rows.
        ASSERT_NE(shot, nullptr);
        ProjectileLaunchRequest r = request();
        r.shooterIsLauncher = true;
        r.shooterRow = LaunchShooterRow::of(archer);
        // Overwritten after the row is built from the archer, so its int21 of 40 stays the same
        // while the type varies.
        r.shooterRow.typeCode = c.typeCode;
        ProjectileLaunchState state;
        setUpProjectileLaunch(*shot, r, state);
        EXPECT_EQ(state.flight.baseHeight, c.height);
        EXPECT_EQ(state.positionHeight, c.height);
    }
    ProjectileLaunchRequest r = request();
    ProjectileLaunchState state;
    EXPECT_EQ(LaunchShooterRow::of(archer).typeCode, 16);
    // Another launcher: + 300, unless it is a projectile.
    r.shooterIsLauncher = false;
    r.shooterRow = LaunchShooterRow{};
    setUpProjectileLaunch(*plain, r, state);
    // The launcher's height 100 + 300; int21 is not added, as there is no shooter row.
    EXPECT_EQ(state.flight.baseHeight, 400);
    r.launcher.objectType = kProjectileObjectType;
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.flight.baseHeight, 100);
    // A shooter that is no character firing its own projectile: the shooter offset, no row.
    r.launcher.objectType = 2;
    r.shooterIsLauncher = true;
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.startY, 1050);
    // The offset and the height are chosen separately: the start uses the shooter's 50 units, but
    // without a character row the height gets the 300 of another launcher.
    EXPECT_EQ(state.flight.baseHeight, 400);
}

TEST_F(ProjectileLaunchTest, CarriedValuesEventTickAndSecondaryRow) {
    ProjectileLaunchRequest r = request();
    ProjectileLaunchState state;
    // A marker value, to tell an untouched field from one written with 0.
    state.eventTick = 77;
    setUpProjectileLaunch(*plain, r, state);
    EXPECT_EQ(state.eventTick, 77); // int3 0 leaves it
    EXPECT_EQ(state.secondaryRow, nullptr);
    EXPECT_EQ(state.amount1, 11);
    EXPECT_EQ(state.amount2, 22);
    EXPECT_EQ(state.launchValue, 33);
    EXPECT_EQ(state.playerIndex, 2);
    EXPECT_EQ(state.sideValue, 1);
    EXPECT_EQ(state.flight.targetX, 1000);
    EXPECT_EQ(state.flight.targetY, 2000);
    EXPECT_EQ(state.aimX, 1000);
    EXPECT_EQ(state.aimY, 2000);

    // Runs on the state of the launch above, so the event tick 77 must now be replaced.
    setUpProjectileLaunch(*fixed, r, state);
    EXPECT_EQ(state.eventTick, 102); // 100 + 120 ms / 50
    EXPECT_EQ(state.secondaryRow, find<Table17Data>(17, "smoke"));
    // The secondary row gets the request's amounts and launch value as its own copies, with its
    // counter at 0.
    EXPECT_EQ(state.secondaryAmount1, 11);
    EXPECT_EQ(state.secondaryAmount2, 22);
    EXPECT_EQ(state.secondaryValue, 33);
    EXPECT_EQ(state.secondaryCounter, 0);
}

TEST_F(ProjectileLaunchTest, TheFlightStartsAtTheLaunchAndEndsOnTheTarget) {
    ProjectileLaunchRequest r = request();
    ProjectileLaunchState state;
    setUpProjectileLaunch(*plain, r, state);
    IntPoint at;
    plain->flightPosition(state.flight, state.flight.startTick, at);
    EXPECT_EQ(at, (IntPoint{state.startX, state.startY}));
    // The start is (1000, 1200), so the flight takes 800 * 20 / 30 = 533 ticks and ends at 633.
    // One tick later the position must be exactly the target, with no rounding left over.
    plain->flightPosition(state.flight, state.flight.endTick + 1, at);
    EXPECT_EQ(at, (IntPoint{1000, 2000}));
    // Measured from the offset start, 2000 - 1200 = 800. The x difference comes first, unlike in
    // std::atan2, so this is 90 degrees.
    EXPECT_EQ(state.angle, fixedAtan2(0, 800));
}

} // namespace
} // namespace ql::test
