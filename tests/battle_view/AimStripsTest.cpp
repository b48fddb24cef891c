/*
 * Checks how the client's battle manager turns an attack's rules into what the player sees while
 * aiming: strips, a sector, their tints, and the direction of a tapped attack. A hand-made shooter
 * stands in the battle, the fixture's helper feeds rules and a landing point to the manager, and
 * the tests read the result out of the manager's own indicators. Those indicators, the controls
 * and the shooter are shared state, so one request overwrites what the one before it left, and
 * tests that alter the manager or a player's entry put it back at the end. Later tests cover the
 * charge that builds up frame by frame, the frame handed to the view, and the stick or facing that
 * steers a tap.
 */
#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "battle/BattleInputMessage.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/BattleRandom.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/view/BattleViewLayers.h"
#include "data/DataTables.h"
#include "data/rows/Table20Data.h"

namespace ql::test {
namespace {

// The aim indicators of a device battle's manager, asked directly for an object that aims 1000 units to
// the right of (3000, 3000). Walls are passed unless a case says so, so that the paths depend on the
// attack alone.
class AimStripsTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so control still
        // arrives here. Without this check the set-up would carry on after a battle that failed to
        // start.
        if (HasFatalFailure()) {
            return;
        }
        // The shooter is filled in by hand and handed straight to the manager's calls, so its
        // position and state are whatever the test last wrote, not what a snapshot brought.
        shooter.id = 999;
        shooter.x = 3000;
        shooter.y = 3000;
        shooter.hitPoints = 100;
    }
    // Returns a reference to the manager's own indicators, not a copy: the next call changes what
    // an earlier result shows. It also clears the super flag, so a test of the gold super aim has
    // to call the manager directly. The landing point lies along +x, so the default distance aims
    // at (4000, 3000).
    const AimIndicators& aim(const AimRules& rules, int32_t distance = 1000, bool allowed = true, bool charged = true) {
        manager->aimIndicators.landingPoint = {shooter.x + distance, shooter.y};
        manager->controls.superActive = false;
        manager->updateAimIndicators(shooter, rules, allowed, charged, false);
        return manager->aimIndicators;
    }

    // Lives as long as one test, since googletest builds a new fixture for each. Changes made by
    // one case are still there for the next case of the same test.
    ClientCharacterObject shooter;
};

// Runs the same shooter through rules that differ in pattern, flight and projectile, and compares
// the first strip's width and the visibility of all three strips.
TEST_F(AimStripsTest, TheAttackChoosesTheStripsTheirWidthAndFlanks) {
    struct Case {
        const char* name;
        AimRules rules;
        int32_t distance;
        float width;
        bool visible[3];
    };
    // Widths have a floor that depends on the pattern: 30 is raised to 100 for a plain shot, 40 to
    // 50 for twins, while 140 stays as it is. Four shots of 30 add up to 120. The arc aimed at 190
    // units starts 150 out, which leaves 40, too short a strip to be shown.
    const Case cases[] = {
        {"a thin straight shot is drawn 100 wide", {.rangeUnits = 20, .passesWalls = true, .hasProjectile = true,
                                                     .projectileWidth = 30}, 1000, 100.0f, {true, false, false}},
        {"a wide shot keeps its own width", {.rangeUnits = 20, .passesWalls = true, .hasProjectile = true,
                                             .projectileWidth = 140}, 1000, 140.0f, {true, false, false}},
        {"twin shots: 50 wide, the second strip beside the first",
         {.rangeUnits = 20, .passesWalls = true, .patternKind = 7, .shotCount = 2, .hasProjectile = true,
          .projectileWidth = 40}, 1000, 50.0f, {true, true, false}},
        {"a row of four shots spans their widths", {.rangeUnits = 20, .passesWalls = true, .patternKind = 7,
                                                    .shotCount = 4, .hasProjectile = true, .projectileWidth = 30},
         1000, 120.0f, {true, false, false}},
        {"a curved shot with a wide spread: 20 wide, both flanks",
         {.rangeUnits = 20, .passesWalls = true, .flightKind = 6, .spread = 40, .hasProjectile = true,
          .projectileWidth = 30}, 1000, 20.0f, {true, true, true}},
        {"a curved shot with a spread below 26 is straight and 100 wide",
         {.rangeUnits = 20, .passesWalls = true, .flightKind = 6, .spread = 20, .hasProjectile = true,
          .projectileWidth = 30}, 1000, 100.0f,
         {true, false, false}},
        {"a placing attack without a shot: 300 wide", {.kind = 2, .rangeUnits = 20, .passesWalls = true,
                                                       .flightKind = 7}, 1000, 300.0f, {true, false, false}},
        {"an arc landing 40 units past its start shows no strip", {.kind = 2, .rangeUnits = 20, .passesWalls = true,
                                                                   .flightKind = 6}, 190, 50.0f,
         {false, false, false}},
        {"no aim indicator: every strip at the origin, 50 wide, hidden", {.hasAimIndicator = false}, 1000, 50.0f,
         {false, false, false}},
    };
    for (const Case& c : cases) {
        // The reference stays good for the whole pass, as the helper is not called again before
        // the next case.
        const AimIndicators& shown = aim(c.rules, c.distance);
        EXPECT_FLOAT_EQ(shown.strips[0].width, c.width) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown.strips[static_cast<size_t>(i)].visible, c.visible[i]) << c.name << " strip " << i;
        }
        // Without an indicator all three strips are looked at, not just the first, because
        // leftovers of the preceding case could sit in any of them. The size is asserted before
        // the second point is read.
        if (!c.rules.hasAimIndicator) {
            for (const AimStrip& strip : shown.strips) {
                ASSERT_EQ(strip.points.size(), 2u) << c.name;
                EXPECT_EQ(strip.points[1].x, 0.0f) << c.name;
                EXPECT_EQ(strip.width, 50.0f) << c.name;
            }
        }
    }
}

TEST_F(AimStripsTest, TwinShotsAndCurvedFlanksLeaveTheCentreLine) {
    // Twin shots aimed along +x move aside by the projectile's width: the first strip up, the second down.
    const AimIndicators& twin = aim({.rangeUnits = 20, .passesWalls = true, .patternKind = 7, .shotCount = 2,
                                     .hasProjectile = true, .projectileWidth = 40});
    // Both results in this test refer to the same indicators, so the twin strips must be checked
    // before the curved shot is requested. Moved below that call, these lines would read the
    // curved shot's points.
    EXPECT_NEAR(twin.strips[0].points.front().y, 3000.0f - 40.0f, 0.01f);
    EXPECT_NEAR(twin.strips[1].points.front().y, 3000.0f + 40.0f, 0.01f);
    // A curved shot's flanks bend out by half its spread and meet the centre's end again; the centre stops
    // 198 units short of the aimed distance.
    const AimIndicators& curved = aim({.rangeUnits = 20, .passesWalls = true, .flightKind = 6, .spread = 40,
                                       .hasProjectile = true, .projectileWidth = 30});
    const auto& centre = curved.strips[0].points;
    // The sizes are asserted, here and for the flanks, because the checks below index into the
    // vectors and would otherwise read past a shorter path.
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_NEAR(centre.back().x, 3000.0f + 1000.0f - 198.00002f, 0.05f);
    const auto& left = curved.strips[1].points;
    const auto& right = curved.strips[2].points;
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    // Half of the spread of 40 is 20 degrees, and the bend sits above the middle of the 1000 units
    // aimed. 500 / cos 20 is about 532, so the flank's third point lies at x 3500 and about 182
    // units aside: y 3182 on the left, 2818 on the right.
    const float bend = 500.0f / std::cos(20.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(left[2].x, 3000.0f + bend * std::cos(20.0f * 3.14159265f / 180.0f), 0.5f);
    EXPECT_NEAR(left[2].y, 3000.0f + bend * std::sin(20.0f * 3.14159265f / 180.0f), 0.5f);
    EXPECT_NEAR(right[2].y, 3000.0f - bend * std::sin(20.0f * 3.14159265f / 180.0f), 0.5f);
}

// Covers the tint from two inputs, allowed and charged, plus the continuous flag. Lack of charge
// changes the colour; being held back while charged changes the alpha.
TEST_F(AimStripsTest, TheTintTellsWhetherTheAttackIsReady) {
    struct Case {
        const char* name;
        bool allowed, charged, continuous;
        int32_t addRed, multiplyGreen;
        float stripAlpha, sectorAlpha, markerAlpha;
    };
    // Red comes from adding 160 to the red channel while green is multiplied by 70 instead of 255.
    // A continuous attack that is held back keeps its sector at 0.9, though its strips and marker
    // drop to 0.5.
    const Case cases[] = {
        {"ready", true, true, false, 0, 255, 1.0f, 0.9f, 0.9f},
        {"charged but held back", false, true, false, 0, 255, 0.5f, 0.5f, 0.5f},
        {"charged, held back, continuous", false, true, true, 0, 255, 0.5f, 0.9f, 0.5f},
        {"not charged: red", false, false, false, 160, 70, 1.0f, 0.9f, 0.9f},
    };
    for (const Case& c : cases) {
        const AimIndicators& shown =
            aim({.passesWalls = true, .continuous = c.continuous, .hasProjectile = true}, 1000, c.allowed, c.charged);
        EXPECT_EQ(shown.stripTint.add[0], c.addRed) << c.name;
        EXPECT_EQ(shown.stripTint.multiply[1], c.multiplyGreen) << c.name;
        EXPECT_EQ(shown.stripTint.multiply[0], 255) << c.name;
        EXPECT_FLOAT_EQ(shown.stripTint.alpha, c.stripAlpha) << c.name;
        EXPECT_FLOAT_EQ(shown.sectorTint.alpha, c.sectorAlpha) << c.name;
        EXPECT_FLOAT_EQ(shown.markerTint.alpha, c.markerAlpha) << c.name;
    }
    // The local player's super aim is gold, half see-through while allowed.
    manager->aimIndicators.landingPoint = {4000, 3000};
    // The manager is called directly because the fixture's helper would switch the super flag off
    // again. That is also why the landing point is set by hand just before.
    manager->controls.superActive = true;
    manager->updateAimIndicators(shooter, {.passesWalls = true, .hasProjectile = true}, true, true, false);
    EXPECT_EQ(manager->aimIndicators.stripTint.add[0], 255);
    EXPECT_EQ(manager->aimIndicators.stripTint.add[1], 255);
    EXPECT_FLOAT_EQ(manager->aimIndicators.stripTint.alpha, 0.5f);
    manager->controls.superActive = false;
}

TEST_F(AimStripsTest, AGuideThatWouldRefuseTheSuperAimTakesTheGoldOffTheSector) {
    // The attack stick is held 300 pixels to the right of its centre; the guide's point lies 880 units
    // along that aim, as far behind the shooter, or nowhere.
    manager->aimTouchId = -1;
    manager->controls.joystickOrigin[0] = 400.0f;
    manager->controls.joystickOrigin[1] = 400.0f;
    manager->controls.joystickPoint[0] = 700.0f;
    manager->controls.joystickPoint[1] = 400.0f;
    const AimRules super{.rangeUnits = 20, .passesWalls = true, .hasProjectile = true};
    // The manager turns the stick into a point in the battle, and the test takes the aim's
    // direction from that point instead of assuming that a drag to the right means +x.
    const IntPoint target = manager->aimTargetPoint(&shooter, super, 0, 0);
    const double dx = target.x - shooter.x, dy = target.y - shooter.y, d = std::hypot(dx, dy);
    // Guards the divisions by d below: a target on top of the shooter would give no direction to
    // place the guide's points along.
    ASSERT_GT(d, 100.0);
    // Walks the given number of units along the aim from the shooter, and backwards when they are
    // negative. If the aim ran straight along +x, 880 would give (3880, 3000) and -880 would give
    // (2120, 3000).
    const auto along = [&](double units) {
        return std::array<int32_t, 2>{static_cast<int32_t>(shooter.x + dx / d * units),
                                      static_cast<int32_t>(shooter.y + dy / d * units)};
    };
    struct Case {
        const char* name;
        std::array<int32_t, 2> point;
        int32_t sectorAdd;
    };
    // A coordinate pair of -1 stands for a step that has no point. The number is the amount added
    // to the sector's red and green: 255 for gold, 0 when the guide would refuse the aim.
    const Case cases[] = {{"the point is on the aim's line", along(880.0), 255},
                          {"the point lies behind the shooter", along(-880.0), 0},
                          {"a step without a point takes any aim", {-1, -1}, 255}};
    for (const Case& c : cases) {
        GuideStep step;
        step.aimPoint[0] = c.point[0];
        step.aimPoint[1] = c.point[1];
        // Each case gets a fresh guide with this single step, which also releases the guide of the
        // case before.
        manager->battleGuide = std::make_unique<BattleGuide>(std::vector<GuideStep>{step});
        manager->controls.superActive = true;
        manager->aimIndicators.landingPoint = target;
        manager->updateAimIndicators(shooter, super, true, true, false);
        EXPECT_EQ(manager->aimIndicators.sectorTint.add[0], c.sectorAdd) << c.name;
        EXPECT_EQ(manager->aimIndicators.sectorTint.add[1], c.sectorAdd) << c.name;
        // A refused aim changes the sector's tint alone, so the strips are checked in the refused
        // case as well.
        EXPECT_EQ(manager->aimIndicators.stripTint.add[0], 255) << c.name << ": the strips stay gold";
    }
    // The guide and the super flag belong to the manager and would go on colouring later aims.
    manager->battleGuide.reset();
    manager->controls.superActive = false;
}

TEST_F(AimStripsTest, AnAreaAttackShowsTheSectorTowardTheAim) {
    const AimIndicators& shown = aim({.kind = 0, .rangeUnits = 10, .spread = 90});
    EXPECT_TRUE(shown.sectorShown);
    EXPECT_FALSE(shown.strips[0].visible);
    EXPECT_FLOAT_EQ(shown.sector.innerRadius, 24.0f);
    const ClientBattleState* state = manager->state();
    const BattlePlayerEntry* entry = state->player(state->localPlayerIndex);
    // The bonus depends on the battle's own data, so it is read rather than written down. It
    // counts hundreds of units, and a negative bonus or a missing entry counts as none.
    const float bonus = entry != nullptr ? static_cast<float>(std::max(entry->rangeBonus, 0) * 100) : 0.0f;
    // Logic units become view units at 0.16: a range of 10 is 1000 units, hence a radius of 160
    // without a bonus and 192 with a bonus of 2.
    EXPECT_NEAR(shown.sector.radius, (bonus + 1000.0f) * 0.16f, 0.01f);
    // A spread of 90 opens the sector by 0.72. The rotation below is compared through
    // std::remainder, which gives the distance to the nearest whole turn, so 0 and a full turn
    // both pass.
    EXPECT_NEAR(shown.sector.opening, 90.0f * 0.008f, 1e-5f);
    // Aimed along +x the sector turns to angle 0 (a whole turn).
    EXPECT_NEAR(std::remainder(shown.sector.rotation, 2.0f * 3.14159265f), 0.0f, 1e-4f);
}

// The aim reaches past the aimed point by the row's extra length; the sector's opening shows the spread that a
// charge narrows, a volley cycle widens and the owner's overdrive replaces.
TEST_F(AimStripsTest, ARowThatAsksForItWidensTheStripByItsShootersWidth) {
    // The archer's row is 40 units wide; an 80-unit shot's strip is 120 wide only when its row asks for it.
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    // Pins the sample row's value, so that a change to the data fails here and not in the widths
    // worked out from it.
    ASSERT_EQ(archer->getIntByColumnName(String("AimWidth")), 40);
    struct Case {
        const char* name;
        bool widens;
        const GameData* shooterRow;
        float width;
    };
    // With the row's consent the widths add up, 80 + 40 = 120. In the other two cases the shot's
    // 80 stands alone and is raised to the floor of 100.
    const Case cases[] = {{"the row asks: shot and shooter", true, archer, 120.0f},
                          {"the row does not ask: the shot alone", false, archer, 100.0f},
                          {"a shooter without a row adds nothing", true, nullptr, 100.0f}};
    const GameData* saved = shooter.row;
    for (const Case& c : cases) {
        shooter.row = c.shooterRow;
        AimRules rules{.rangeUnits = 20, .passesWalls = true, .hasProjectile = true, .projectileWidth = 80};
        rules.widensByShooter = c.widens;
        EXPECT_FLOAT_EQ(aim(rules).strips[0].width, c.width) << c.name;
    }
    shooter.row = saved;
    // The sample volley is the row that asks for it.
    const auto* volley = dynamic_cast<const Table20Data*>(DataTables::findInTable(String("volley"), 20, nullptr));
    // The cast gives null both for a missing row and for one of another type, so this stops the
    // test before the row is used.
    ASSERT_NE(volley, nullptr);
    AimRules fromRow;
    fromRow.addAimColumns(volley);
    EXPECT_TRUE(fromRow.widensByShooter);
}

TEST_F(AimStripsTest, AThrowsArcStepsAtTheShotsSpeedUnderItsGravity) {
    // Aimed 1000 units to the right: the arc runs from 150 units out, 850 units.
    struct Case {
        const char* name;
        AimRules rules;
        size_t points;
        bool rises;
    };
    // Steps are distance x 20 / speed, and long arcs keep fewer points than steps. 850 units at
    // speed 1000 make 17 steps and 18 points; 170 steps come out as 35 points, which fits one in
    // five plus the start, and the 80 steps of 4000 units as 41, one in two. The placing throws
    // with a throw speed rise although they leave the projectile's gravity at the default that
    // keeps a lobbed shot on the ground.
    const Case cases[] = {
        {"a thrown shot: 850 x 20 / 100 steps under a tenth of its gravity",
         {.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileSpeed = 100, .projectileGravity = 300},
         35, true},
        {"without gravity it stays on the ground",
         {.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileSpeed = 100}, 35, false},
        {"a flat flight: 18000 / 100 steps",
         {.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileSpeed = 100, .flatFlight = true,
          .projectileGravity = 300},
         37, true},
        {"a shot of speed 0 counts as speed 1: the steps stop at their bound",
         {.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileGravity = 300}, 34, true},
        {"a placing throw of flight 9 counts 4000 units", {.kind = 2, .passesWalls = true, .flightKind = 9,
                                                            .throwSpeed = 1000}, 41, true},
        {"a placing throw of flight 3 counts its own 850", {.kind = 2, .passesWalls = true, .flightKind = 3,
                                                             .throwSpeed = 1000}, 18, true},
        {"a placing throw without a throw speed: one step", {.kind = 2, .passesWalls = true, .flightKind = 2}, 2,
         false},
    };
    for (const Case& c : cases) {
        const std::vector<AimPathPoint>& path = aim(c.rules).strips[0].points;
        ASSERT_EQ(path.size(), c.points) << c.name;
        EXPECT_FLOAT_EQ(path.back().x, 4000.0f) << c.name;
        float top = 0.0f;
        for (const AimPathPoint& p : path) {
            // Has to come before the maximum: std::max(top, p.z) keeps top when p.z is not a
            // number, so a broken height would go unnoticed.
            ASSERT_TRUE(std::isfinite(p.z)) << c.name;
            top = std::max(top, p.z);
        }
        EXPECT_EQ(top > 0.0f, c.rises) << c.name;
    }
    // A steep fall takes a fourteenth of the gravity a step instead of a tenth: a lower top.
    const auto top = [this](bool heavy) {
        AimRules thrown{.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileSpeed = 100,
                        .heavyFlight = heavy, .projectileGravity = 300};
        float best = 0.0f;
        for (const AimPathPoint& p : aim(thrown).strips[0].points) best = std::max(best, p.z);
        // The height goes back as a plain value, so the two calls compared below do not disturb
        // one another through the shared indicators.
        return best;
    };
    EXPECT_LT(top(true), top(false));
    // A heavy throw that lay flat on the ground would also be lower than the normal one, so its
    // rise is checked separately.
    EXPECT_GT(top(true), 0.0f);
    // The view's frame hands each strip its points with their heights: the thrown arc is not laid flat.
    ASSERT_NE(untilOwnCharacter(), nullptr);
    const AimRules thrown{.passesWalls = true, .lobbed = true, .hasProjectile = true, .projectileSpeed = 100,
                          .projectileGravity = 300};
    // A copy this time, so the comparison does not depend on what building the frame does to the
    // indicators.
    const std::vector<AimPathPoint> arc = aim(thrown).strips[0].points;
    // The helper computes the strips but does not go through the controls, so the flags that mark
    // an aim in progress are set by hand before the frame is built.
    manager->aimIndicators.stripsSet = true;
    manager->controls.aimingActive = true;
    manager->controls.aimValid = true;
    const BattleViewFrame f = manager->viewFrame();
    manager->controls.aimingActive = false;
    ASSERT_TRUE(f.aimStripsSet);
    // The frame holds the points as a flat run of x, y, z. The 35 points of this arc make 105
    // numbers, and point i starts at 3 x i; the middle point, 17, has its height at 53.
    ASSERT_EQ(f.aimStrips[0].points.size(), arc.size() * 3);
    for (size_t i = 0; i < arc.size(); ++i) {
        EXPECT_EQ(f.aimStrips[0].points[3 * i], arc[i].x) << i;
        EXPECT_EQ(f.aimStrips[0].points[3 * i + 1], arc[i].y) << i;
        EXPECT_EQ(f.aimStrips[0].points[3 * i + 2], arc[i].z) << i;
    }
    EXPECT_GT(f.aimStrips[0].points[3 * (arc.size() / 2) + 2], 0.0f) << "the middle of the arc is up in the air";
}

TEST_F(AimStripsTest, ThePathTakesTheRowsLengthAndTheSpreadOfThisMoment) {
    // The sector reaches 48 world units farther for 300 logic units of extra length.
    AimRules area{.kind = 0, .rangeUnits = 10, .spread = 90};
    aim(area);
    // Kept as a number because the next request overwrites the sector. The 300 extra units then
    // show up as 300 x 0.16 = 48.
    const float plain = manager->aimIndicators.sector.radius;
    area.extraLength = 300;
    aim(area);
    EXPECT_NEAR(manager->aimIndicators.sector.radius - plain, 48.0f, 0.01f);

    const ClientBattleState* state = manager->state();
    // The state is handed out as const, and the cast lets the test change the owner's gadget in
    // place. The entry is looked up by the shooter's owner index, so it is the one that goes with
    // this shooter.
    BattlePlayerEntry* entry = const_cast<ClientBattleState*>(state)->player(shooter.ownerIndex);
    ASSERT_NE(entry, nullptr);
    struct Case {
        const char* name;
        int32_t patternKind;
        float chargeTime;
        int32_t spreadCounter;
        const char* gadget; // the owner's gadget row (null: none)
        bool superAttack;
        int32_t spread;     // the spread the sector opens over
    };
    // The charge takes 10 off the spread for each unit: 90 - 65 = 25 at 6.5, and at 13 the result
    // stops at 0 instead of going negative. In a volley cycle the counter is the factor, so 2
    // gives 180 and 0 gives nothing. The overdrive's 60 takes the place of the 90 and is not added
    // to it.
    const Case cases[] = {
        {"the attack's own spread", 0, 0.0f, 0, nullptr, false, 90},
        {"half a charge narrows it by 65", 13, 6.5f, 0, nullptr, false, 25},
        {"a full charge closes it", 13, 13.0f, 0, nullptr, false, 0},
        {"the third volley of a cycle: twice the spread", 14, 0.0f, 2, nullptr, false, 180},
        {"the first volley of a cycle: none", 14, 0.0f, 0, nullptr, false, 0},
        {"the owner's overdrive replaces it", 0, 0.0f, 0, "knight_overdrive", false, 60},
        {"but not the super's", 0, 0.0f, 0, "knight_overdrive", true, 90},
    };
    const GameData* savedRow = entry->gadgetRow;
    const int32_t savedKind = entry->gadgetKind;
    for (const Case& c : cases) {
        // All the inputs are written for each case, including the zeros, so no charge, counter or
        // gadget carries over from the case before.
        shooter.chargeTime = c.chargeTime;
        shooter.spreadCounter = c.spreadCounter;
        entry->gadgetRow = c.gadget != nullptr ? DataTables::findInTable(String(c.gadget), 23, nullptr) : nullptr;
        entry->gadgetKind = c.gadget != nullptr ? kOverdriveGadgetKind : 0;
        AimRules area{.kind = 0, .rangeUnits = 10, .spread = 90, .patternKind = c.patternKind};
        area.superAttack = c.superAttack;
        aim(area);
        // Holds even for a spread of 0: a closed sector is still shown, just with no opening.
        EXPECT_TRUE(manager->aimIndicators.sectorShown) << c.name;
        EXPECT_NEAR(manager->aimIndicators.sector.opening, static_cast<float>(c.spread) * 0.008f, 1e-5f) << c.name;
    }
    // The entry is part of the battle's state and not of the fixture, so its gadget is put back.
    entry->gadgetRow = savedRow;
    entry->gadgetKind = savedKind;
}

// A charged main attack held out of the dead zone: what the manager asks of the battle frame by frame and how
// its charge time runs.
TEST_F(AimStripsTest, AChargedAimAsksTheBattleToChargeAndLetsItGo) {
    std::vector<int32_t> sent;
    const auto kept = manager->controls.send;
    // The replacement records the kind of each command in a local vector that it holds by
    // reference. The original sender must therefore be back in place before this function ends.
    manager->controls.send = [&](const BattleInputCommand& input) {
        sent.push_back(input.kind);
        return true;
    };
    const AimRules charged{.patternKind = 13};
    struct Frame {
        const char* what;
        bool outside, starting, allowed;
        int32_t counter; // the battle's charge counter in the snapshot
        float dt;
        int32_t input;   // what the frame sends (0: nothing)
        float chargeTime;
    };
    // The frames run in order and hand their charge time on. Time counts 20 units a second, so 0.1
    // adds 2, and a whole second on top of 4 would reach 24 but stops at 13. A new aim starts from
    // 0: the last frame gives 2 and not 1 + 2 = 3. It sends 5 if the battle's counter is 0, and
    // nothing if the counter still runs.
    const Frame frames[] = {
        {"a new aim starts charging", true, true, true, 0, 0.1f, 5, 2.0f},
        {"the battle has begun: nothing more is asked", true, false, true, 1, 0.1f, 0, 4.0f},
        {"held long: the charge stops at its limit", true, false, true, 6, 1.0f, 0, 13.0f},
        {"a frame without time does not charge", true, false, true, 7, std::nanf(""), 0, 13.0f},
        {"back in the dead zone the charge is let go", false, false, true, 7, 0.1f, 6, 0.0f},
        {"an attack that may not be used starts again from nothing", true, false, false, 0, 0.05f, 0, 1.0f},
        {"a new aim while the battle still counts asks nothing", true, true, true, 3, 0.1f, 0, 2.0f},
    };
    // A charge left over from an earlier aim. The first frame expects 2 and not 11, which shows
    // that a new aim drops it.
    shooter.chargeTime = 9.0f;
    for (const Frame& f : frames) {
        sent.clear();
        shooter.chargeCounter = f.counter;
        const int32_t input = manager->updateChargedAim(shooter, charged, f.outside, f.starting, f.allowed, f.dt);
        EXPECT_EQ(input, f.input) << f.what;
        // The returned kind and the command really sent must agree: one command when the kind is
        // not 0, otherwise none.
        EXPECT_EQ(sent.size(), f.input != 0 ? 1u : 0u) << f.what;
        EXPECT_FLOAT_EQ(shooter.chargeTime, f.chargeTime) << f.what;
    }
    // The charge lengthens the reach: 1300 logic units at the limit, 650 half way.
    shooter.chargeTime = 13.0f;
    // The bonus is 100 logic units for each unit of charge.
    EXPECT_EQ(ClientBattleManager::chargeReachBonus(shooter), 1300);
    shooter.chargeTime = 6.5f;
    EXPECT_EQ(ClientBattleManager::chargeReachBonus(shooter), 650);
    // Other attacks leave the charge alone and send nothing.
    sent.clear();
    // Called as if back in the dead zone, where a charging attack would send its release and fall
    // to 0. With another pattern the 6.5 must survive.
    EXPECT_EQ(manager->updateChargedAim(shooter, {.patternKind = 7}, false, false, true, 0.1f), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FLOAT_EQ(shooter.chargeTime, 6.5f);
    manager->controls.send = kept;
}

// A tap of an attack that aims along the movement: the movement stick's drag is the direction (turned around
// on the mirrored side), the facing when the stick rests; the target lies 900 units out along it.
TEST_F(AimStripsTest, ATapAimsAlongTheMovementStickOrTheFacing) {
    // The first snapshots bring the own character.
    untilOwnCharacter();
    // Read after the wait above, since the own character is looked up in the set that is current
    // by then.
    const ObjectSet* set = state->currentSet.get();
    ASSERT_NE(set, nullptr);
    const auto* own = dynamic_cast<const ClientCharacterObject*>(set->find(set->ownObjectId));
    ASSERT_NE(own, nullptr);
    // A drag is given in screen terms and has to be turned around when the own team plays on the
    // mirrored side. The facing is already a battle direction, so the expected values below apply
    // the sign to drags alone.
    const int32_t sign = autoAimWindowSwapped(own->team, state->gameMode) ? -1 : 1;
    BattleControls& controls = manager->controls;
    const bool keptActive = controls.moveActive;
    controls.stickAnchor[0] = 100.0f;
    controls.stickAnchor[1] = 100.0f;
    struct Case {
        const char* what;
        bool held;
        float fingerX, fingerY;
        int32_t wantX, wantY;
    };
    // The sine a quarter turn back is minus the cosine, so the pair is the facing as a direction
    // whose y grows downwards.
    const int32_t faceX = fixedSin(own->facing), faceY = fixedSin(own->facing - 90);
    // A drag is the finger less the anchor at (100, 100): (160, 20) gives (60, -80). The last case
    // leaves the finger there but lets go, so a stale position must not count. A held stick with
    // no drag falls back to the facing as well.
    const Case cases[] = {
        {"the drag while the stick is held", true, 160.0f, 20.0f, sign * 60, sign * -80},
        {"a drag along y alone", true, 100.0f, 130.0f, 0, sign * 30},
        {"a stick held without a drag: the facing", true, 100.0f, 100.0f, faceX, faceY},
        {"the stick let go: the facing", false, 160.0f, 20.0f, faceX, faceY},
    };
    for (const Case& c : cases) {
        controls.moveActive = c.held;
        controls.stickPosition[0] = c.fingerX;
        controls.stickPosition[1] = c.fingerY;
        int32_t dx = 0, dy = 0;
        mode.inputDirection(dx, dy);
        EXPECT_EQ(dx, c.wantX) << c.what;
        EXPECT_EQ(dy, c.wantY) << c.what;
    }
    controls.moveActive = keptActive;

    struct Along {
        int32_t dx, dy, wantX, wantY;
    };
    // The scaling divides by the whole-number length: a tiny diagonal (length 1) goes 900 along each axis.
    const Along along[] = {{60, -80, 540, -720}, {-1024, 0, -900, 0}, {0, 0, 0, 0}, {1, 1, 900, 900}};
    for (const Along& a : along) {
        AutoAim aim;
        // The fields start out as if a target were locked, so that the checks below can tell
        // cleared values from untouched ones.
        aim.targetId = 1000005;
        aim.lockTimer = 0.4f;
        aim.isDefault = true;
        aim.ringAlpha = AutoAim::kRingAlpha;
        aim.aimAlongMovement(3000, 2000, a.dx, a.dy);
        EXPECT_EQ(aim.target.x, 3000 + a.wantX) << a.dx << "," << a.dy;
        EXPECT_EQ(aim.target.y, 2000 + a.wantY) << a.dx << "," << a.dy;
        EXPECT_EQ(aim.targetId, 0);
        EXPECT_LT(aim.lockTimer, 0.0f);
        EXPECT_FALSE(aim.isDefault);
        // The lock is dropped, but the ring keeps its alpha.
        EXPECT_FLOAT_EQ(aim.ringAlpha, AutoAim::kRingAlpha);
    }
}

} // namespace
} // namespace ql::test
