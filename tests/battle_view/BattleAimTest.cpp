#include "battle_view/state/BattleAim.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../battle/BattleTestSupport.h"
#include "battle/TileKind.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleCamera.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "ui/DisplayObject.h"

namespace ql::test {
namespace {

// A 6000 x 6000 arena; the shooter stands at (3000, 3000); a dead zone of 20 pixels at zoom 1.
TEST(BattleAimTest, TheDragBecomesATargetWithinReachAndMap) {
    struct Case {
        const char* name;
        float dx, dy;
        AimRules rules;
        IntPoint expected;
        int32_t objectX = 3000;
        bool mirrored = false;
        float viewScale = 1.0f;
        float deadZone = 20.0f;
    };
    const Case cases[] = {
        {"a short drag keeps only its direction: 500 pixels out", 10, 0, {}, {3125, 3000}, 0},
        {"a zero drag aims at the object itself", 0, 0, {}, {3000, 3000}},
        {"the reach pulls the point onto its circle", 0, 100, {.rangeUnits = 10}, {3000, 4000}},
        {"up the same", 0, -100, {.rangeUnits = 10}, {3000, 2000}},
        {"down, pixels count 8.333 units", 0, 100, {.rangeUnits = 50}, {3000, 3000 + 2083}, 3000, false, 2.0f},
        // The crossing in single precision: 3000 - 4166 x (2999 / 4166) comes out a hair below 1.
        {"a point off the map is cut at the map rectangle", 0, -100, {}, {3000, 0}},
        {"ignoring the map's bounds keeps it", 0, -100, {.ignoresMapBounds = true}, {3000, 3000 - 4166}},
        {"mirrored: the drag turns around", 100, 0, {.rangeUnits = 10}, {2000, 3000}, 3000, true},
        {"zoomed in, a drag reaches less", 100, 0, {}, {3000 + 1562, 3000}, 3000, false, 2.0f},
        {"directional: the dead zone does not count, 0.76 units a pixel", 36, 0, {.directional = true},
         {3000 + 304, 3000}, 3000, false, 1.0f, 25.0f},
        {"directional with a zero dead zone from a snapshot: no scaling, no division", 36, 0,
         {.directional = true}, {3000, 3000}, 3000, false, 1.0f, 0.0f},
        {"a zero zoom from a snapshot counts as 1", 10, 0, {}, {3125, 3000}, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        AimStick stick;
        stick.origin[0] = 500.0f;
        stick.origin[1] = 300.0f;
        stick.point[0] = 500.0f + c.dx;
        stick.point[1] = 300.0f + c.dy;
        stick.deadZoneRadius = c.deadZone;
        stick.viewScale = c.viewScale;
        stick.mirrored = c.mirrored;
        const IntPoint p = aimTargetPoint(stick, c.objectX, 3000, c.rules, 0, 6000, 6000);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
    // The range bonus widens the reach by whole range units.
    AimStick stick;
    stick.point[1] = -100.0f;
    stick.deadZoneRadius = 20.0f;
    const IntPoint p = aimTargetPoint(stick, 3000, 3000, {.rangeUnits = 10}, 5, 6000, 6000);
    EXPECT_EQ(p.y, 3000 - 1500);
}

TEST(BattleAimTest, TheLandingPointStopsShortOfTheBorder) {
    struct Case {
        const char* name;
        IntPoint to;
        AimRules rules;
        bool noWallPullBack, pushToFullRange;
        int32_t rangeBonus, largeMargins;
        IntPoint expected;
    };
    const Case cases[] = {
        {"within reach it stays", {3500, 3000}, {.rangeUnits = 10}, false, false, 0, 1, {3500, 3000}},
        {"beyond the reach it is pulled in", {3000, 5000}, {.rangeUnits = 10}, false, false, 0, 1, {3000, 4000}},
        {"the bonus (logic units) adds to the reach", {3000, 5000}, {.rangeUnits = 10}, false, false, 250, 1,
         {3000, 4250}},
        {"off the map it is clamped first", {-50, 3000}, {}, false, false, 0, 1, {1, 3000}},
        {"a full-range attack runs out to its reach", {3100, 3000}, {.rangeUnits = 10, .pullsBackFromBorder = true},
         false, false, 0, 1, {4000, 3000}},
        {"unless the caller asks not to", {3100, 3000}, {.rangeUnits = 10, .pullsBackFromBorder = true}, true, false,
         0, 1, {3100, 3000}},
        {"crossing the border it stops 200 units before", {3100, 3000},
         {.rangeUnits = 40, .pullsBackFromBorder = true}, false, false, 0, 1, {5998 - 200, 3000}},
        {"300 with the large margins", {3100, 3000}, {.rangeUnits = 40, .pullsBackFromBorder = true}, false, false,
         0, 2, {5998 - 300, 3000}},
        {"pushed to full range it stops on the border", {3100, 3000}, {.rangeUnits = 40}, false, true, 0, 1,
         {5998, 3000}},
        {"ground attacks keep 101 units off the border", {5990, 10}, {.kind = 2}, false, false, 0, 1, {5898, 101}},
        {"even when they ignore the map's bounds", {7000, -10}, {.kind = 8, .ignoresMapBounds = true}, false, false,
         0, 1, {5898, 101}},
        {"a zero-length aim is left alone", {3000, 3000}, {.rangeUnits = 10, .pullsBackFromBorder = true}, false,
         false, 0, 1, {3000, 3000}},
    };
    for (const Case& c : cases) {
        const IntPoint p = computeLandingPoint(3000, 3000, c.to.x, c.to.y, 6000, 6000, c.rules, c.noWallPullBack,
                                               c.pushToFullRange, c.rangeBonus, c.largeMargins);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}

// A row's range and a snapshot's range bonus are read as they come: a reach far beyond any map aims
// exactly as an unlimited one would, with nothing overflowing on the way.
TEST(BattleAimTest, AReachBeyondAnyMapAimsAsAnUnlimitedOne) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    AimStick stick;
    stick.point[1] = -100.0f;
    stick.deadZoneRadius = 20.0f;
    struct TargetCase {
        const char* name;
        int32_t rangeUnits, bonusUnits, extra;
        IntPoint expected;
    };
    const TargetCase targets[] = {
        // Cut at the top as without one, where the single-precision crossing lands a hair below 1.
        {"the largest range: cut at the map as without one", kMax, 0, 0, {3000, 0}},
        {"the largest bonus", 10, kMax, 99, {3000, 0}},
        {"both", kMax, kMax, kMax, {3000, 0}},
    };
    for (const TargetCase& c : targets) {
        const IntPoint p = aimTargetPoint(stick, 3000, 3000, {.rangeUnits = c.rangeUnits}, c.bonusUnits, 6000, 6000,
                                          c.extra);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
    struct LandingCase {
        const char* name;
        IntPoint to;
        AimRules rules;
        int32_t rangeBonus;
        IntPoint expected;
    };
    const LandingCase landings[] = {
        {"the largest range stays where it is aimed", {3500, 3000}, {.rangeUnits = kMax}, 0, {3500, 3000}},
        {"the largest bonus as well", {3500, 3000}, {.rangeUnits = 10}, kMax, {3500, 3000}},
        {"a full-range attack still stops 200 units before the border", {3100, 3000},
         {.rangeUnits = kMax, .pullsBackFromBorder = true}, kMax, {5998 - 200, 3000}},
    };
    for (const LandingCase& c : landings) {
        const IntPoint p = computeLandingPoint(3000, 3000, c.to.x, c.to.y, 6000, 6000, c.rules, false, false,
                                               c.rangeBonus, 1);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
    // An object a snapshot puts at one end of the int range, aiming at the other: the longest difference
    // there is, pulled onto the reach from the object (then held within half the int range).
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const IntPoint far = computeLandingPoint(kMin, kMin, kMax, kMax, 6000, 6000,
                                             {.rangeUnits = 10, .ignoresMapBounds = true}, false, false, 0, 1);
    EXPECT_EQ(far.x, kMin / 2);
    EXPECT_EQ(far.y, kMin / 2);
}

TEST(BattleAimTest, ScreenPointsBecomeLogicUnitsUnderTheWorldLayer) {
    Sprite layer;
    layer.setX(-100.0f);
    layer.setY(-36.0f);
    int32_t x = 0, y = 0;
    screenToLogic(layer, 380.0f, 144.0f, false, 6000, 6000, x, y); // (480, 180) in the layer: 10 and 5 tiles
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 1500);
    screenToLogic(layer, 380.0f, 144.0f, true, 6000, 6000, x, y);
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 4500);
    screenToLogicClamped(layer, -5000.0f, 1.0e6f, false, 6000, 6000, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 5998);
    layer.setScaleX(0.0f); // no inverse: the point is taken as it is, nothing divides by zero
    screenToLogicClamped(layer, 48.0f, 36.0f, false, 6000, 6000, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
}

// A 10 x 10 tile arena with a wall block in tiles (5..6, 2..7); the shooter (id 1, team 0) at (1200, 1500).
struct AimArena {
    AimArena() {
        EXPECT_TRUE(map.load(kinds,
                             "..........\n..........\n.....##...\n.....##...\n.....##...\n.....##...\n"
                             ".....##...\n.....##...\n..........\n..........\n",
                             {}, 0));
        add(1, 0, 1200, 1500);
    }
    ClientCharacterObject* add(int32_t id, int32_t team, int32_t x, int32_t y) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        object->team = team;
        object->x = x;
        object->y = y;
        object->hitPoints = 100;
        object->facing = 0;
        set.objects.push_back(std::move(object));
        return static_cast<ClientCharacterObject*>(set.objects.back().get());
    }
    TileKindSet kinds = testKinds(); // '#' a wall
    TileMap map;
    ObjectSet set;
};

TEST(BattleAimTest, TheAutoAimTargetIsTheNearestEnemyInReachThatCanBeSeen) {
    struct Enemy {
        int32_t id, x, y;
        int32_t visibility = 10;
        int32_t team = 1;
    };
    struct Case {
        const char* name;
        std::vector<Enemy> enemies;
        int32_t expectedId;
        IntPoint expected;
        bool ignoresWalls = false;
    };
    const Case cases[] = {
        {"the nearer of two in reach", {{2, 300, 1500}, {3, 800, 1500}}, 3, {800, 1500}},
        {"an ally is never the target", {{2, 800, 1500, 10, 0}, {3, 300, 1500}}, 3, {300, 1500}},
        {"a hidden enemy is skipped", {{2, 800, 1500, 0}, {3, 300, 1500}}, 3, {300, 1500}},
        {"an enemy behind the wall loses to one in the open farther away",
         {{2, 2250, 1500}, {3, 100, 2900}}, 3, {100, 2900}},
        {"an attack that passes walls takes the nearer one", {{2, 2250, 1500}, {3, 100, 2900}}, 2, {2250, 1500}, true},
        {"the only enemy beyond the reach is still chosen by the wide search", {{2, 2900, 200}}, 2, {2900, 200}},
        {"equal distances: the earlier in the list", {{2, 1200, 2400}, {3, 1200, 600}}, 2, {1200, 2400}},
        {"no enemy: 2000 units ahead (kept on the map), no ring", {}, 0, {2998, 1500}},
    };
    for (const Case& c : cases) {
        AimArena arena;
        for (const Enemy& e : c.enemies) {
            arena.add(e.id, e.team, e.x, e.y)->visibility = e.visibility;
        }
        AutoAim aim;
        aim.update(arena.set, 1, 0, {.passesWalls = c.ignoresWalls}, 2000, &arena.map, 0.016f);
        EXPECT_EQ(aim.targetId, c.expectedId) << c.name;
        EXPECT_EQ(aim.target.x, c.expected.x) << c.name;
        EXPECT_EQ(aim.target.y, c.expected.y) << c.name;
        EXPECT_EQ(aim.ringAlpha, c.expectedId != 0 ? AutoAim::kRingAlpha : -1.0f) << c.name;
        EXPECT_EQ(aim.isDefault, c.expectedId == 0) << c.name;
    }
}

// With nothing to aim at, the default point lies 2000 units along the shooter's facing by the simulation's
// fixed-point rotation (the table's sine and cosine, products divided toward zero), the same on every device.
TEST(BattleAimTest, TheDefaultPointTurnsWithTheFixedPointRotation) {
    const struct {
        int32_t facing;
        IntPoint expected;
    } cases[] = {
        {0, {2998, 1500}},   // 3200 kept on the map
        {320, {2731, 215}},  // cos 784 / 1024 and sin -658 / 1024 of the table, not 1532 and -1286
        {180, {1, 1500}},    // -800 kept on the map
        {135, {1, 2914}},    // (-1414, 1414): x kept on the map
    };
    for (const auto& c : cases) {
        AimArena arena;
        static_cast<ClientCharacterObject*>(arena.set.find(1))->facing = c.facing;
        AutoAim aim;
        aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.016f);
        EXPECT_TRUE(aim.isDefault) << c.facing;
        EXPECT_EQ(aim.target.x, c.expected.x) << c.facing;
        EXPECT_EQ(aim.target.y, c.expected.y) << c.facing;
    }
}

// A projectile whose area row (its first area, table 17) is of area kind 1 lands on its shooter: the auto-aim
// takes the shooter itself even with an enemy in reach; another area kind, or none, aims at the enemy.
TEST(BattleAimTest, AProjectileWhoseAreaIsOfKindOneAimsAtItsShooter) {
    ObjectRowCache rows;
    ObjectRow selfArea, otherArea;
    selfArea.globalId = 17000040;
    selfArea.kind = 1;
    otherArea.globalId = 17000041;
    otherArea.kind = 0;
    rows.add(selfArea);
    rows.add(otherArea);
    const struct {
        const char* what;
        int32_t areaRowId;
        bool onShooter;
    } cases[] = {
        {"an area of kind 1", selfArea.globalId, true},
        {"an area of another kind", otherArea.globalId, false},
        {"no area", 0, false},
        {"an area row the data lacks", 17000099, false},
    };
    for (const auto& c : cases) {
        ObjectRow projectile;
        projectile.globalId = 6000040;
        projectile.areaRowId = c.areaRowId;
        AimRules rules;
        rules.addProjectileArea(&projectile, &rows);
        EXPECT_EQ(rules.areaOnShooter, c.onShooter) << c.what;
        AimArena arena;
        arena.add(2, 1, 300, 1500);
        AutoAim aim;
        aim.update(arena.set, 1, 0, rules, 2000, &arena.map, 0.016f);
        EXPECT_EQ(aim.targetId, c.onShooter ? 1 : 2) << c.what;
        EXPECT_EQ(aim.target.x, c.onShooter ? 1200 : 300) << c.what;
    }
    AimRules none;
    none.addProjectileArea(nullptr, &rows);
    EXPECT_FALSE(none.areaOnShooter);
}

// An enemy locked in an attack that flies in an arc (its active attack's projectile) is passed over by the
// ordinary search for one farther away; locked in a straight attack, or not locked, it is the nearest target; with
// no one else in sight the wide search still finds it.
TEST(BattleAimTest, AnEnemyLockedInAnArcingAttackIsLeftToTheWideSearch) {
    ObjectRowCache rows;
    ObjectRow arc, straight;
    arc.globalId = 6000050;
    arc.directionMode = 2;
    straight.globalId = 6000051;
    straight.directionMode = 0;
    rows.add(arc);
    rows.add(straight);
    const struct {
        const char* what;
        int32_t projectile;
        bool locked;
        bool farEnemy;
        int32_t expectedId;
    } cases[] = {
        {"locked in an arc: the farther enemy", arc.globalId, true, true, 3},
        {"locked in a straight attack: the nearer", straight.globalId, true, true, 2},
        {"not locked: the nearer", arc.globalId, false, true, 2},
        {"alone and locked in an arc: the wide search", arc.globalId, true, false, 2},
    };
    for (const auto& c : cases) {
        AbilityRowInfo attack;
        attack.globalId = 20000950;
        attack.projectileId = c.projectile;
        AimArena arena;
        ClientCharacterObject* near = arena.add(2, 1, 900, 1500);
        near->abilitySlots.emplace_back(&attack);
        near->abilitySlots.back().valueA = 1; // the attack runs
        near->statusBytes['C' - 'A'] = c.locked ? 1 : 0;
        if (c.farEnemy) arena.add(3, 1, 1200, 2900);
        EXPECT_EQ(isLockedInArcAttack(*near, &rows), c.locked && c.projectile == arc.globalId) << c.what;
        AutoAimScene scene;
        scene.set = &arena.set;
        scene.map = &arena.map;
        scene.rows = &rows;
        AutoAim aim;
        aim.update(scene, 1, 0, {}, 2000, 0.016f);
        EXPECT_EQ(aim.targetId, c.expectedId) << c.what;
    }
}

TEST(BattleAimTest, AShotTargetIsHeldWhileTheLockRuns) {
    AimArena arena;
    ClientCharacterObject* first = arena.add(2, 1, 300, 1500);
    AutoAim aim;
    aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.016f);
    ASSERT_EQ(aim.targetId, 2);
    aim.lock(0.5f);
    arena.add(3, 1, 800, 1500); // a nearer enemy comes into view
    first->x = 200;
    for (int frame = 0; frame < 30; ++frame) { // 0.48 s: still held, and followed as it moves
        aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.016f);
        EXPECT_EQ(aim.targetId, 2) << frame;
    }
    EXPECT_EQ(aim.target.x, 200);
    aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.05f); // the lock ran out: the nearer one
    EXPECT_EQ(aim.targetId, 3);
    EXPECT_EQ(aim.lockTimer, -1.0f);
    EXPECT_EQ(aim.lockChanges, 2);
    // A held target that died is let go at once.
    aim.lock(0.5f);
    static_cast<ClientCharacterObject*>(arena.set.find(3))->hitPoints = 0;
    aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.016f);
    EXPECT_EQ(aim.targetId, 2);
    // Without a target nothing is locked; a row without auto-aim clears the ring.
    AutoAim none;
    none.lock(0.5f);
    EXPECT_EQ(none.lockTimer, -1.0f);
    aim.update(arena.set, 1, 0, {.autoAim = false}, 2000, &arena.map, 0.016f);
    EXPECT_EQ(aim.targetId, 0);
    EXPECT_EQ(aim.ringAlpha, -1.0f);
}

// The own character at (3000, 3000) on a 6000 x 6000 arena with an auto-aim target 500 units to its right.
ControlsFrame autoTargetedShotFrame() {
    ControlsFrame frame;
    frame.hasOwnObject = true;
    frame.followedX = frame.followedY = 3000;
    frame.mapWidth = frame.mapHeight = 6000;
    frame.hasAutoTarget = true;
    frame.autoTargetX = 3500;
    frame.autoTargetY = 3000;
    return frame;
}

// The battle's input queue refusing a ready shot: nothing is predicted for it, and it waits queued.
TEST(BattleAimTest, AShotTheInputQueueRefusesIsNotPredicted) {
    BattleControls controls;
    bool queueTakes = false;
    int32_t offered = 0;
    controls.send = [&](const BattleInputCommand&) {
        ++offered;
        return queueTakes;
    };
    int32_t predicted = 0;
    controls.fired = [&predicted](const BattleInputCommand&) { ++predicted; };
    ControlsFrame frame = autoTargetedShotFrame();
    frame.attackReady = true;
    controls.touchBegan(5, 900.0f, 400.0f, frame);
    controls.touchEnded(5, 900.0f, 400.0f, frame);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(predicted, 0);
    EXPECT_EQ(controls.attacksSent, 0);
    EXPECT_TRUE(controls.hasQueuedAttack);
    queueTakes = true;
    controls.update(0.01f, frame);
    EXPECT_EQ(predicted, 1);
    EXPECT_EQ(controls.attacksSent, 1);
    EXPECT_FALSE(controls.hasQueuedAttack);
}

// A not ready attack is refused by the controls: nothing goes out (so the own character is not turned for a
// shot the simulation drops); it waits queued for 0.3 s and goes out once the slot is ready.
TEST(BattleAimTest, ARefusedAttackSendsNothingAndWaitsQueued) {
    struct Case {
        const char* name;
        float readyAfter; // seconds after the release (negative: never)
        int32_t expectedSent;
        int32_t expectedQueuedFired;
    };
    const Case cases[] = {
        {"ready at once", 0.0f, 1, 0},
        {"ready 0.2 s later: the queued shot goes", 0.2f, 1, 1},
        {"ready only after 0.3 s: the press is forgotten", 0.35f, 0, 0},
        {"never ready", -1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        BattleControls controls;
        std::vector<BattleInputCommand> sent;
        controls.send = [&sent](const BattleInputCommand& input) {
            sent.push_back(input);
            return true;
        };
        // What follows a shot on this side (the prediction, the voice) hangs on this callback.
        int32_t predicted = 0;
        controls.fired = [&predicted](const BattleInputCommand&) { ++predicted; };
        ControlsFrame frame = autoTargetedShotFrame();
        frame.attackReady = c.readyAfter == 0.0f;
        controls.touchBegan(5, 900.0f, 400.0f, frame);
        controls.touchEnded(5, 900.0f, 400.0f, frame);
        EXPECT_EQ(controls.attacksRefused, c.readyAfter == 0.0f ? 0 : 1) << c.name;
        float t = 0.0f;
        for (int frameIndex = 0; frameIndex < 40; ++frameIndex) {
            t += 0.01f;
            frame.attackReady = c.readyAfter >= 0.0f && t >= c.readyAfter;
            controls.update(0.01f, frame);
        }
        EXPECT_EQ(static_cast<int32_t>(sent.size()), c.expectedSent) << c.name;
        EXPECT_EQ(controls.queuedFired, c.expectedQueuedFired) << c.name;
        EXPECT_EQ(predicted, c.expectedSent) << c.name;
        EXPECT_FALSE(controls.hasQueuedAttack) << c.name;
        for (const BattleInputCommand& input : sent) {
            EXPECT_EQ(input.x, 3500) << c.name;
            EXPECT_TRUE(input.flagA) << c.name;
        }
    }
}

TEST(BattleAimTest, TheCameraEasesWithinItsBounds) {
    struct Case {
        const char* name;
        float target[2];
        int32_t viewerKind;
        bool freeFocus;
        int frames;
        float minGap, maxGap; // distance left to the target after the frames
    };
    const Case cases[] = {
        {"a small step snaps the follow factor off", {100.2f, 100.0f}, 0, false, 1, 0.0f, 0.001f},
        {"a big move starts slowly (0.99 a frame)", {400.0f, 100.0f}, 0, false, 1, 296.9f, 297.1f},
        {"then relaxes toward 0.6", {400.0f, 100.0f}, 0, false, 600, 0.0f, 0.5f},
        {"watched battles follow at 0.93", {400.0f, 100.0f}, 1, false, 1, 278.9f, 279.1f},
        {"a free focus never moves more than 4.5 a frame", {400.0f, 100.0f}, 2, true, 1, 295.4f, 295.6f},
        {"14 a frame when far", {1000.0f, 100.0f}, 2, true, 1, 885.9f, 886.1f},
    };
    for (const Case& c : cases) {
        BattleCamera camera;
        camera.easeTo(100.0f, 100.0f, 0.016f, false, 0); // never placed: jumps
        ASSERT_EQ(camera.focus[0], 100.0f) << c.name;
        for (int i = 0; i < c.frames; ++i) {
            camera.easeTo(c.target[0], c.target[1], 0.016f, c.freeFocus, c.viewerKind);
            EXPECT_LE(camera.follow, 0.99f);
        }
        const float gap = std::hypot(c.target[0] - camera.focus[0], c.target[1] - camera.focus[1]);
        EXPECT_GE(gap, c.minGap) << c.name;
        EXPECT_LE(gap, c.maxGap) << c.name;
    }
    BattleCamera camera;
    camera.easeTo(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.016f, false, 0);
    EXPECT_FALSE(camera.placed()); // a focus that is no number is ignored
}

TEST(BattleAimTest, TheFocusKeepsTheViewOverTheArena) {
    struct Case {
        const char* name;
        CameraBounds bounds;
        float in[2];
        float out[2];
    };
    // A 1024 x 576 stage at zoom 1: half sizes 512 and 288; the side margin 0 gives m = 72.
    const CameraBounds wide{.arenaWidth = 2400.0f, .arenaHeight = 1200.0f};
    const CameraBounds narrow{.arenaWidth = 800.0f, .arenaHeight = 1200.0f};
    CameraBounds insets = wide;
    insets.insetLeft = insets.insetRight = 100.0f;
    insets.contentScale = 2.0f; // 100 pixels of insets per side at scale 2: 100 points less
    CameraBounds zeroScale = wide;
    zeroScale.contentScale = 0.0f;
    zeroScale.baseZoom = 0.0f;
    const Case cases[] = {
        {"inside: unchanged", wide, {1000.0f, 500.0f}, {1000.0f, 500.0f}},
        {"left edge", wide, {0.0f, 500.0f}, {440.0f, 500.0f}},
        {"right edge", wide, {3000.0f, 500.0f}, {2400.0f - 512.0f + 72.0f, 500.0f}},
        {"top", wide, {1000.0f, -500.0f}, {1000.0f, 288.0f - 249.59999f}},
        {"bottom", wide, {1000.0f, 5000.0f}, {1000.0f, 201.59999f + 1200.0f - 288.0f}},
        {"an arena narrower than the view is centred", narrow, {100.0f, 500.0f}, {400.0f, 500.0f}},
        {"safe-area insets narrow the view", insets, {0.0f, 500.0f}, {462.0f - 72.0f, 500.0f}},
        {"a zero scale and zoom from a snapshot are guarded", zeroScale, {1000.0f, 500.0f}, {1000.0f, 500.0f}},
    };
    for (const Case& c : cases) {
        float x = c.in[0], y = c.in[1];
        BattleCamera::keepInArena(x, y, c.bounds);
        EXPECT_NEAR(x, c.out[0], 0.01f) << c.name;
        EXPECT_NEAR(y, c.out[1], 0.01f) << c.name;
    }
}

TEST(BattleAimTest, TheAreaCircleTakesTheFirstMatchingRadius) {
    struct Case {
        const char* name;
        AimAreaInputs in;
        float radius;
        bool markerOnly;
    };
    const Case cases[] = {
        {"kind 16 keeps 2.3 and only its marker on a ground marker", {.kind = 16, .groundMarker = true}, 2.3f, true},
        {"kind 16 with a fixed area shows the circle", {.kind = 16, .groundMarker = true, .fixedRadius = 300}, 2.3f,
         false},
        {"a ground marker without a fixed area is a marker only", {.kind = 2, .groundMarker = true}, 0.0f, true},
        {"a ground marker with a fixed area takes its radius", {.groundMarker = true, .fixedRadius = 250}, 2.5f, false},
        {"kind 2 on an arc lands an 8-unit circle", {.kind = 2}, 8.0f, false},
        {"an area without aim indicator takes the area row's radius",
         {.hasAimIndicator = false, .areaRowRadius = 350},
         3.5f,
         false},
        {"a curved flight is 2", {.areaRowRadius = 350, .curved = true}, 2.0f, false},
        {"a zone row is its size less one", {.zoneSize = 4}, 3.0f, false},
        {"a single summon is 2.3", {.summonCount = 1}, 2.3f, false},
        {"several summons are 8", {.summonCount = 3}, 8.0f, false},
        {"otherwise the projectile's area widened by the spread over the distance",
         {.projectileAreaRadius = 200, .spread = 40, .distance = 1000},
         2.0f + 1.0f,
         false},
        {"a negative distance from a snapshot widens nothing", {.projectileAreaRadius = 200, .spread = 40, .distance = -5},
         2.0f,
         false},
        {"the spread counts from the minimum distance on",
         {.projectileAreaRadius = 200, .spread = 40, .distance = 500, .minDistance = 2000},
         2.0f + 2.0f,
         false},
        {"a flat flight without growth widens by the spread alone",
         {.projectileAreaRadius = 200, .spread = 70, .distance = 1000, .flatFlight = true},
         2.0f + 2.0f,
         false},
        {"a flat flight grows with the distance over the reach",
         {.projectileAreaRadius = 200, .spread = 70, .distance = 500, .flatFlight = true, .areaGrowth = 40,
          .rangeUnits = 10},
         2.0f + 2.0f * 20 / 100.0f,
         false},
        {"a flat flight grows at most by its growth less five",
         {.projectileAreaRadius = 200, .distance = 3000, .flatFlight = true, .areaGrowth = 40, .rangeUnits = 10},
         2.0f + 2.0f * 35 / 100.0f,
         false},
        {"a flat flight without reach does not grow",
         {.projectileAreaRadius = 200, .distance = 3000, .flatFlight = true, .areaGrowth = 40},
         2.0f,
         false},
    };
    for (const Case& c : cases) {
        bool markerOnly = !c.markerOnly;
        EXPECT_NEAR(aimAreaRadius(c.in, markerOnly), c.radius, 0.0001f) << c.name;
        EXPECT_EQ(markerOnly, c.markerOnly) << c.name;
    }
    for (int32_t k = -1; k <= 17; ++k) {
        const bool arc = k == 2 || k == 3 || k == 6 || k == 9 || k == 11 || k == 16;
        EXPECT_EQ(isArcFlightKind(k), arc) << k;
    }
}

TEST(BattleAimTest, TheIndicatorsShowWhileTheDragIsOutOfTheDeadZone) {
    AimIndicators aim;
    const AimRules shot{.rangeUnits = 20};
    // Inside the dead zone nothing shows.
    aim.update(false, false, shot, 3000, 3000, {3000, 3000}, 0.016f);
    EXPECT_FALSE(aim.aimShown);
    EXPECT_EQ(aim.aimsStarted, 0);
    // Leaving it starts the aim: strips and sector, the fade from 0; a straight shot has no marker.
    aim.update(true, false, shot, 3000, 3000, {3000, 5000}, 0.016f);
    EXPECT_TRUE(aim.aimShown);
    EXPECT_EQ(aim.aimsStarted, 1);
    EXPECT_EQ(aim.stripsShown, 3);
    EXPECT_TRUE(aim.sectorShown);
    EXPECT_FALSE(aim.markerShown);
    EXPECT_FALSE(aim.circleShown);
    EXPECT_FLOAT_EQ(aim.indicatorFade, 0.0f);
    EXPECT_EQ(aim.landingPoint.x, 3000);
    EXPECT_EQ(aim.landingPoint.y, 5000);
    // Held: the same aim goes on, the fade rises at 4 a second and stops at 1.
    aim.update(true, false, shot, 3010, 3000, {3010, 5000}, 0.1f);
    EXPECT_EQ(aim.aimsStarted, 1);
    EXPECT_NEAR(aim.indicatorFade, 0.4f, 0.0001f);
    EXPECT_EQ(aim.aimObjectPoint[0], 3010);
    aim.update(true, false, shot, 3010, 3000, {3010, 5000}, 1.0f);
    EXPECT_FLOAT_EQ(aim.indicatorFade, 1.0f);
    // A super aim that begins while the main aim is held starts anew.
    aim.update(true, true, shot, 3010, 3000, {3010, 5000}, 0.016f);
    EXPECT_EQ(aim.aimsStarted, 2);
    // Back inside: everything hides.
    aim.update(false, false, shot, 3010, 3000, {3010, 3000}, 0.016f);
    EXPECT_FALSE(aim.aimShown);
    EXPECT_EQ(aim.stripsShown, 0);
    EXPECT_FALSE(aim.sectorShown);
    EXPECT_EQ(aim.framesShown, 4);
}

TEST(BattleAimTest, TheMarkerOrCircleSitsWhereTheAttackLands) {
    // A ground attack (kind 2): the marker only, at 1.5, on the landing point.
    AimIndicators ground;
    ground.update(true, false, {.kind = 2}, 3000, 3000, {3600, 3000}, 0.016f);
    EXPECT_TRUE(ground.markerShown);
    EXPECT_FALSE(ground.circleShown);
    EXPECT_FLOAT_EQ(ground.markerScale, 1.5f);
    EXPECT_EQ(ground.landingPoint.x, 3600);
    // A thrown attack with an area: the circle (16 world-layer units a range unit) grows in from scale 0.
    AimIndicators thrown;
    const AimRules lob{.lobbed = true, .areaRadiusUnits = 300};
    thrown.update(true, false, lob, 3000, 3000, {3000, 4000}, 0.016f);
    EXPECT_TRUE(thrown.circleShown);
    EXPECT_FALSE(thrown.markerShown);
    EXPECT_FLOAT_EQ(thrown.circleScale, 0.0f);
    EXPECT_NEAR(thrown.circleRadius, 3.0f * 16.0f, 0.001f);
    thrown.update(true, false, lob, 3000, 3000, {3000, 4000}, 0.016f);
    EXPECT_FLOAT_EQ(thrown.circleScale, 1.0f);
    EXPECT_EQ(thrown.circleFrames, 2);
    // A lobbed throw with an aim indicator marks its landing only when what lands links to an area.
    const struct {
        const char* what;
        AimRules rules;
        bool marker;
    } lobs[] = {
        {"no area link", {.lobbed = true}, false},
        {"the projectile's area row", {.lobbed = true, .projectileAreaRow = true}, true},
        {"an area radius", {.lobbed = true, .areaRadiusUnits = 200}, true},
        {"a zone row", {.lobbed = true, .zoneSize = 3}, true},
        {"a summon row", {.lobbed = true, .summonCount = 1}, true},
        {"a placed character", {.lobbed = true, .placesCharacter = true}, true},
        {"without aim indicator or area", {.lobbed = true, .hasAimIndicator = false, .zoneSize = 3}, false},
    };
    for (const auto& c : lobs) {
        EXPECT_EQ(AimIndicators::usesTargetMarker(c.rules), c.marker) << c.what;
        AimIndicators shown;
        shown.update(true, false, c.rules, 3000, 3000, {3000, 4000}, 0.016f);
        EXPECT_EQ(shown.markerShown || shown.circleShown, c.marker) << c.what;
    }
    // Kind 9 lands on the object itself, whatever the drag.
    AimIndicators self;
    self.update(true, false, {.kind = 9}, 1200, 900, {3000, 4000}, 0.016f);
    EXPECT_EQ(self.landingPoint.x, 1200);
    EXPECT_EQ(self.landingPoint.y, 900);
    EXPECT_TRUE(self.markerShown || self.circleShown);
}

// A ground-marking attack shows only its marker, unless the player's fixed area radius gives it a circle.
TEST(BattleAimTest, AFixedAreaRadiusGivesAGroundMarkingAttackItsCircle) {
    struct Case {
        int32_t fixedRadius;
        bool circle;
        float radius; // world-layer units
    };
    const Case cases[] = {{0, false, 0.0f}, {250, true, 2.5f * 16.0f}, {-40, false, 0.0f}};
    for (const Case& c : cases) {
        AimIndicators aim;
        aim.fixedAreaRadius = c.fixedRadius;
        aim.update(true, false, {.groundMarker = true}, 3000, 3000, {3000, 4000}, 0.016f);
        EXPECT_EQ(aim.circleShown, c.circle) << c.fixedRadius;
        EXPECT_EQ(aim.markerShown, !c.circle) << c.fixedRadius;
        if (c.circle) {
            EXPECT_NEAR(aim.circleRadius, c.radius, 0.001f) << c.fixedRadius;
        }
    }
}


// A wide open arena of 40 x 10 tiles (12000 x 3000): the shooter's view window (43 sub-tiles to either
// side) covers only part of it.
struct WideAimArena {
    WideAimArena() {
        std::string text;
        for (int r = 0; r < 10; ++r) {
            text += std::string(40, '.') + "\n";
        }
        EXPECT_TRUE(map.load(kinds, text, {}, 0));
    }
    ClientCharacterObject* add(int32_t id, int32_t team, int32_t x, int32_t y, int32_t hp = 100) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        object->team = team;
        object->x = x;
        object->y = y;
        object->hitPoints = hp;
        object->maxHitPoints = 100;
        object->objectRow = &row;
        set.objects.push_back(std::move(object));
        return static_cast<ClientCharacterObject*>(set.objects.back().get());
    }
    ObjectRow row; // a main character of character kind 0
    TileKindSet kinds = testKinds();
    TileMap map;
    ObjectSet set;
};

TEST(BattleAimTest, TheAutoAimSearchKeepsToTheViewWindowAndItsKindOfTarget) {
    struct Other {
        int32_t id, team, x, y;
        int32_t hp = 100;
        bool stunned = false;
    };
    struct Case {
        const char* name;
        std::vector<Other> others;
        AimRules attack;
        bool wide, secondary;
        std::vector<std::pair<int32_t, int32_t>> modifiers; // the player entry's (id, value)
        int32_t shooterHp;
        int32_t expectedId; // 0: none
    };
    const Case cases[] = {
        {"an enemy in reach but outside the view window is not chosen", {{2, 1, 6000 + 4500, 1500}}, {}, true, false,
         {}, 100, 0},
        {"inside the window the wide search takes it", {{2, 1, 6000 + 4200, 1500}}, {}, true, false, {}, 100, 2},
        {"out of reach without the wide search", {{2, 1, 6000 + 2500, 1500}}, {}, false, false, {}, 100, 0},
        {"a stunned enemy counts only in the wide search", {{2, 1, 6500, 1500, 100, true}}, {}, false, false, {}, 100,
         0},
        {"the same stunned enemy, wide", {{2, 1, 6500, 1500, 100, true}}, {}, true, false, {}, 100, 2},
        {"a heal attack looks for the hurt ally, not the enemy", {{2, 1, 6300, 1500}, {3, 0, 6800, 1500, 40}},
         {.heals = true}, false, false, {}, 100, 3},
        {"a heal attack without a hurt ally takes the hurt shooter", {{2, 0, 6300, 1500}}, {.heals = true}, false,
         false, {}, 50, 1},
        {"the secondary search: modifier 5 and a hurt shooter aim at itself", {{2, 1, 6300, 1500}}, {}, false, true,
         {{5, 0}}, 60, 1},
        {"the secondary search with modifier 24 allows the team's characters", {{2, 0, 6400, 1500}}, {}, false,
         true, {{24, 1}}, 100, 2},
        {"an attack placing a character aims at the shooter", {{2, 1, 6300, 1500}}, {.placesCharacter = true}, false,
         false, {}, 100, 1},
    };
    for (const Case& c : cases) {
        WideAimArena arena;
        ClientCharacterObject* shooter = arena.add(1, 0, 6000, 1500, c.shooterHp);
        for (const Other& o : c.others) {
            arena.add(o.id, o.team, o.x, o.y, o.hp)->stunned = o.stunned;
        }
        BattlePlayerEntry entry;
        entry.stats = c.modifiers;
        AutoAimScene scene;
        scene.set = &arena.set;
        scene.map = &arena.map;
        scene.entry = &entry;
        const ClientBattleObject* found =
            findAutoAimTarget(scene, *shooter, 2000, false, false, c.attack, c.wide, c.secondary, 0);
        EXPECT_EQ(found != nullptr ? found->id : 0, c.expectedId) << c.name;
    }
}

// A point kept from an earlier frame stays while it lies within reach + 300 and in sight; farther away the
// wide search takes an enemy; with none the point is kept without a target or ring change.
TEST(BattleAimTest, AKeptPointStaysOnlyWithinReachAndSlack) {
    struct Case {
        const char* name;
        IntPoint kept;
        bool enemyFar; // an enemy out of reach but in the window
        IntPoint expected;
        int32_t expectedId;
    };
    const Case cases[] = {
        {"within reach + 300: kept", {6000 + 2250, 1500}, true, {6000 + 2250, 1500}, 0},
        {"beyond reach + 300: the wide search takes the enemy", {6000 + 2350, 1500}, true, {6000 + 3500, 1500}, 2},
        {"beyond, and nobody: the kept point holds", {6000 + 2350, 1500}, false, {6000 + 2350, 1500}, 0},
    };
    for (const Case& c : cases) {
        WideAimArena arena;
        arena.add(1, 0, 6000, 1500);
        if (c.enemyFar) {
            arena.add(2, 1, 6000 + 3500, 1500);
        }
        AutoAim aim;
        aim.target = c.kept;
        aim.update(arena.set, 1, 0, {}, 2000, &arena.map, 0.016f);
        EXPECT_EQ(aim.target.x, c.expected.x) << c.name;
        EXPECT_EQ(aim.target.y, c.expected.y) << c.name;
        EXPECT_EQ(aim.targetId, c.expectedId) << c.name;
        EXPECT_FALSE(aim.isDefault) << c.name;
    }
}

// A 10 x 6 tile arena with a column of three tiles at column 4: a wall '#' (row 2), water 'w' (row 3) and a
// crate 'x' (row 4). The wall stops but not fully, the water stops fully, the crate stops neither.
struct PlacementArena {
    PlacementArena() {
        EXPECT_TRUE(map.load(kinds, "..........\n..........\n....#.....\n....w.....\n....x.....\n..........\n", {}, 0));
    }
    TileKindSet kinds = testKinds();
    TileMap map;
};

TEST(BattleAimTest, APlacedLandingPointAvoidsTheTilesItsModeRefuses) {
    PlacementArena arena;
    struct Case {
        const char* what;
        int32_t mode, fromX, fromY, toX, toY;
        int32_t wantX, wantY;
    };
    const Case cases[] = {
        // Onto the wall: the nearest free cell is 3 cells off; of the three, the one nearer the start.
        {"mode 2 off the wall", 2, 450, 750, 1350, 750, 1050, 750},
        {"mode 2 on open ground stays", 2, 450, 750, 2850, 750, 2850, 750},
        // Mode 5 minds only what stops fully: the wall is no obstacle, the water is.
        {"mode 5 keeps the wall", 5, 450, 750, 1350, 750, 1350, 750},
        {"mode 5 off the water", 5, 450, 1050, 1350, 1050, 1050, 1050},
        // Stopped on the way 50 units before the widened square of the water (x 1100).
        {"mode 4 stops before the water", 4, 450, 1050, 2850, 1050, 1050, 1050},
        {"mode 3 stops before the water", 3, 450, 1050, 2850, 1050, 1050, 1050},
        // The crate does not stop mode 3, and its cell is free for mode 5.
        {"mode 3 passes the crate", 3, 450, 1350, 2850, 1350, 2850, 1350},
        // Mode 6 passes the water (it stops fully) and is stopped by the wall.
        {"mode 6 passes the water", 6, 450, 1050, 2850, 1050, 2850, 1050},
        {"mode 6 stops before the wall", 6, 450, 750, 2850, 750, 1050, 750},
        // Beyond the map's edge counts as a wall without kind: the first cell clear of it.
        {"mode 2 off the corner", 2, 450, 450, 50, 50, 150, 150},
        // Mode 8 refuses only what is not special: the wall is refused like in mode 2.
        {"mode 8 off the wall", 8, 450, 750, 1350, 750, 1050, 750},
    };
    for (const Case& c : cases) {
        const IntPoint p = placeLandingPoint(c.fromX, c.fromY, {c.toX, c.toY}, arena.map, c.mode, 1);
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.y, c.wantY) << c.what;
    }
    // Mode 1 keeps away from the start: the free cells next to it do not count. From beside the wall the
    // nearest free cell to the target that is more than 2 cells from the start is taken.
    const IntPoint away = placeLandingPoint(1050, 750, {1350, 750}, arena.map, 1, 1);
    EXPECT_GT(int64_t{away.x / 100 - 10} * (away.x / 100 - 10) + int64_t{away.y / 100 - 7} * (away.y / 100 - 7), 8);
    EXPECT_EQ(placeLandingPoint(450, 750, {1350, 750}, arena.map, 2, 1).x, 1050);
    // With large margins the wall's square reaches 200 units out: the cell at 1050 is refused too.
    EXPECT_EQ(placeLandingPoint(450, 750, {1350, 750}, arena.map, 2, 2).x, 950);
}

TEST(BattleAimTest, OnlyGroundAttacksArePlacedAndANoFreeCellFallsBackToTheStart) {
    struct Case {
        AimRules rules;
        int32_t mode;
    };
    const Case cases[] = {
        {{.kind = 2, .flightKind = 1}, 2},   // derived from the flight kind
        {{.kind = 2, .flightKind = 4}, 5},
        {{.kind = 8, .flightKind = 8}, 3},
        {{.kind = 8, .flightKind = 10}, 6},
        {{.kind = 2, .flightKind = 10, .placementMode = 1}, 1}, // the row's own mode wins
        {{.kind = 8, .flightKind = 10, .placementMode = 5}, 5},
        {{.kind = 2, .flightKind = 4, .placementMode = 99}, 0},
        {{.kind = 2, .flightKind = 3}, 0},   // an arc lands where it falls
        {{.kind = 0, .flightKind = 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aimPlacementMode(c.rules), c.mode) << c.rules.kind << " " << c.rules.flightKind;
    }
    // The dash into the wall through the landing point: placed, moved, and reported.
    PlacementArena arena;
    LandingPlacement placed;
    const AimRules dash{.kind = 2, .rangeUnits = 20, .flightKind = 1};
    const IntPoint p = computeLandingPoint(450, 750, 1350, 750, 3000, 1800, dash, false, false, 0, 1, &arena.map, &placed);
    EXPECT_EQ(placed.mode, 2);
    EXPECT_TRUE(placed.moved);
    EXPECT_EQ(p.x, 1050);
    EXPECT_EQ(p.y, 750);
    // Without the arena nothing is placed.
    LandingPlacement none;
    EXPECT_EQ(computeLandingPoint(450, 750, 1350, 750, 3000, 1800, dash, false, false, 0, 1, nullptr, &none).x, 1350);
    EXPECT_EQ(none.mode, 0);
    // A flooded arena has no free cell: the start's own cell centre.
    TileKindSet kinds = testKinds();
    TileMap flooded;
    EXPECT_TRUE(flooded.load(kinds, "www\nwww\nwww\n", {}, 0));
    const IntPoint start = placeLandingPoint(420, 380, {700, 700}, flooded, 2, 1);
    EXPECT_EQ(start.x, 450);
    EXPECT_EQ(start.y, 350);
    // A shooter not placed on the map (its point far outside) still gets a cell of the map.
    for (const int32_t mode : {2, 3, 4}) {
        const IntPoint far = placeLandingPoint(INT32_MAX, INT32_MAX, {1350, 750}, arena.map, mode, 1);
        EXPECT_GE(far.x, 0) << mode;
        EXPECT_LT(far.x, 3000) << mode;
        EXPECT_GE(far.y, 0) << mode;
        EXPECT_LT(far.y, 1800) << mode;
    }
}

TEST(BattleAimTest, APlayerWhosePlacementsStopAtWallsHasDerivedModesStopBeforeTheWall) {
    constexpr int32_t kStops = BattlePlayerEntry::kPlacementStopsAtWalls;
    struct Case {
        AimRules rules;
        int32_t scheme;
        int32_t mode;
    };
    const Case cases[] = {
        {{.kind = 2, .flightKind = 1}, kStops, 7},  // every derived mode becomes 7
        {{.kind = 8, .flightKind = 10}, kStops, 7},
        {{.kind = 2, .flightKind = 1}, 1, 2},       // another scheme keeps the flight's mode
        {{.kind = 2, .flightKind = 1, .placementMode = 5}, kStops, 5}, // the row's own mode wins
        {{.kind = 2, .flightKind = 4, .placementMode = 99}, kStops, 0},
        {{.kind = 2, .flightKind = 3}, kStops, 0},  // nothing is placed for other flights and kinds
        {{.kind = 0, .flightKind = 1}, kStops, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aimPlacementMode(c.rules, c.scheme), c.mode)
            << c.rules.kind << " " << c.rules.flightKind << " " << c.scheme;
    }
    // The dash aimed past the wall onto open ground: by its flight it lands there; stopped at walls it ends
    // 50 units before the wall's widened square (x 1100).
    PlacementArena arena;
    const AimRules dash{.kind = 2, .rangeUnits = 20, .flightKind = 1};
    LandingPlacement byFlight, stopped;
    const IntPoint far = computeLandingPoint(450, 750, 2050, 750, 3000, 1800, dash, false, false, 0, 1, &arena.map,
                                             &byFlight, BattlePlayerEntry::kPlacementByFlight);
    const IntPoint near = computeLandingPoint(450, 750, 2050, 750, 3000, 1800, dash, false, false, 0, 1, &arena.map,
                                              &stopped, kStops);
    EXPECT_EQ(byFlight.mode, 2);
    EXPECT_EQ(far.x, 2050);
    EXPECT_EQ(stopped.mode, 7);
    EXPECT_TRUE(stopped.moved);
    EXPECT_EQ(near.x, 1050);
    EXPECT_EQ(near.y, 750);
}

} // namespace
} // namespace ql::test
