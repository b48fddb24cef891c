#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"
#include "battle/TileCell.h"

// A projectile's sweep against the tiles by their roles (walls stop it, soft tiles break under a shot
// that breaks them, breakable obstacles break under any shot), the side and tile it records, the map's
// edge, the execute bonus of a stopping hit, and where and how high a fired shot starts.

namespace ql::test {
namespace {

struct SweepArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* character = nullptr;
    std::unique_ptr<Battle> battle;

    // A 21 x 33 arena; `tiles` of row 10 (columns `from` .. `to`) show `symbol`.
    SweepArena(char symbol, int from, int to) {
        TileKind hedge;
        hedge.symbol = 'k';
        hedge.blocksMovement = hedge.blocksLines = hedge.destructible = hedge.soft = true;
        kinds.add(hedge);
        TileKind pillar;
        pillar.symbol = 'p';
        pillar.blocksMovement = pillar.blocksLines = pillar.spreading = pillar.nearCentre = true;
        kinds.add(pillar);
        TileKind glass; // a breakable obstacle
        glass.symbol = 'q';
        glass.blocksMovement = glass.blocksLines = glass.specialObstacle = true;
        kinds.add(glass);
        ObjectRow c = characterRow(1, 0, 600, 1000);
        c.muzzleHeight = 120;
        c.hasAttack = false; // no damage, no attack kind: the characters do not strike on their own
        character = rows.add(c);
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, getModePlayerCount(1));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        std::string text = openText(21, 33);
        for (int col = from; col <= to; ++col) {
            text[static_cast<size_t>(10 * 22 + col)] = symbol;
        }
        EXPECT_TRUE(battle->loadTileMap(kinds, text, {}));
        battle->addPlayer(makePlayer(0, false, character));
        battle->addPlayer(makePlayer(1, false, character));
    }
    const ObjectRow* shotRow(const ObjectRow& row) { return rows.add(row); }
    // The explosions the battle finds by name: the ordinary shots' and the supers' (table 17 rows 1, 2).
    std::pair<const ObjectRow*, const ObjectRow*> addStandardExplosions() {
        const ObjectRow* plain = rows.add(otherRow(17, 1, 3));
        const ObjectRow* super = rows.add(otherRow(17, 2, 3));
        rows.nameRow(17, kShotExplosionRow, plain->globalId);
        rows.nameRow(17, kSuperShotExplosionRow, super->globalId);
        return {plain, super};
    }
    ProjectileObject* launch(const ObjectRow* row, int x, int y, int toX, int toY, int ticks, int damage = 500) {
        auto* shot = static_cast<ProjectileObject*>(createGameObject(row));
        shot->setPosition(x, y, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = damage;
        EXPECT_TRUE(battle->objects.add(shot));
        shot->launch(toX, toY, battle->tick, ticks);
        return shot;
    }
    void run(ProjectileObject* shot, int ticks) {
        for (int t = 0; t < ticks && shot->finishReason == kFinishFlying; ++t) {
            battle->beginInputFrame();
            battle->step(nullptr, nullptr);
        }
    }
    const TileKind* tileAt(int col, int row) const { return battle->tileMap.getCell(col, row)->tile; }
};

ObjectRow plainShot(int index) {
    ObjectRow shot = otherRow(6, index);
    shot.flightSpeed = 4000;
    shot.hitRadius = 50;
    return shot;
}

TEST(ProjectileSweepTest, TilesStopBreakOrLetThroughByTheirRoles) {
    struct Case {
        const char* name;
        char symbol;
        bool breaksSoft;
        bool overWalls;
        int32_t reason;     // the finish reason
        bool tileBroken;    // cell (10, 10) shows another kind afterwards
    };
    const Case cases[] = {
        {"wall stops", '#', false, false, kFinishHitTile, false},
        {"soft tile stops a plain shot", 'k', false, false, kFinishHitTile, false},
        {"soft tile stops a soft breaker and breaks", 'k', true, false, kFinishHitTile, true},
        {"spreading wall stops a soft breaker whole", 'p', true, false, kFinishHitTile, false},
        {"breakable obstacle breaks, the shot flies on", 'q', false, false, kFinishArrived, true},
        {"a shot over walls passes", '#', false, true, kFinishArrived, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepArena arena(c.symbol, 1, 19);
        const TileKind* before = arena.tileAt(10, 10);
        ObjectRow row = plainShot(1);
        row.breaksSoftTiles = c.breaksSoft;
        row.fliesOverWalls = c.overWalls;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3050, 2400, 3050, 3900, 8);
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(arena.tileAt(10, 10) != before, c.tileBroken);
        if (c.reason == kFinishHitTile) {
            EXPECT_EQ(shot->hitTileIndex, 10 * 21 + 10);
            EXPECT_EQ(shot->hitSide, 1); // the top side
            EXPECT_LE(shot->y, 3000);
        } else {
            EXPECT_EQ(shot->y, 3900);
        }
    }
}

// A shot without damage sweeps its path all the same: a wall stops it; the characters it cannot act on
// it passes.
TEST(ProjectileSweepTest, AShotWithoutDamageStopsOnAWallAndPassesCharacters) {
    for (const int damage : {500, 0}) {
        SCOPED_TRACE(damage);
        SweepArena arena('#', 1, 19);
        CharacterObject* enemy = arena.battle->placeCharacter(1, arena.character, 3050, 2700);
        ASSERT_NE(enemy, nullptr);
        ProjectileObject* shot = arena.launch(arena.shotRow(plainShot(1)), 3050, 2400, 3050, 3900, 8, damage);
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, damage > 0 ? kFinishHitObject : kFinishHitTile);
        EXPECT_EQ(enemy->hitPoints, damage > 0 ? 500 : 1000);
        EXPECT_LE(shot->y, 3000);
    }
}

// A row whose shots pass a wall right behind their shooter: a shot that leaves from inside the wall's
// cell away from it flies on when the cell on the shooter's side is open; aimed into the wall, or from a
// row without the rule, it stops there.
TEST(ProjectileSweepTest, AShotFlyingAwayFromAWallBehindItsShooterPassesIt) {
    struct Case {
        const char* what;
        bool rule;
        int32_t aimY;
        int32_t reason;
    };
    const Case cases[] = {
        {"without the rule the wall stops it", false, 4500, kFinishHitTile},
        {"away from the wall it flies on", true, 4500, kFinishArrived},
        {"into the wall it stops", true, 1500, kFinishHitTile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweepArena arena('#', 1, 19); // row 10: y 3000 .. 3300
        CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 3050, 3600);
        ASSERT_NE(shooter, nullptr);
        shooter->setPosition(3050, 3290, 0); // hugging the wall from inside its cell
        ObjectRow row = plainShot(1);
        row.wallBehindShooter = c.rule;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3050, 3290, 3050, c.aimY, 4);
        shot->shooterId = shooter->id;
        arena.run(shot, 6);
        EXPECT_EQ(shot->finishReason, c.reason);
    }
}

TEST(ProjectileSweepTest, AStopNearATilesMiddleIsRecordedOnlyForNearCentreKinds) {
    struct Case {
        char symbol;
        int x;
        bool nearCentre;
    };
    // One tile at column 10: its middle is x = 3150; the stop point lies on its top side (y = 3000).
    const Case cases[] = {
        {'p', 3150, true},  // within 166 units of the middle
        {'p', 3050, false}, // 180 units away, and its left neighbour is open
        {'#', 3150, false}, // a wall without the flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbol << " at " << c.x);
        SweepArena arena(c.symbol, 10, 10);
        ProjectileObject* shot = arena.launch(arena.shotRow(plainShot(1)), c.x, 2400, c.x, 3900, 8);
        arena.run(shot, 12);
        ASSERT_EQ(shot->finishReason, kFinishHitTile);
        EXPECT_EQ(shot->hitNearTileCentre, c.nearCentre);
    }
}

TEST(ProjectileSweepTest, AShotThatMayLeaveTheMapKeepsItsDamageOnlyWhenItsRowSaysSo) {
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps);
        SweepArena arena('.', 1, 1);
        ObjectRow row = plainShot(1);
        row.offMap = true;
        row.keepsDamageAtEdge = keeps;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3050, 2400, 3050, -600, 8);
        arena.run(shot, 9);
        EXPECT_EQ(shot->hitSide, 4); // met the top border: side 4 of the border test
        EXPECT_EQ(shot->damage, keeps ? 500 : 0);
    }
}

TEST(ProjectileSweepTest, AShotWithALifetimeEndsOnlyWhenItRunsOut) {
    SweepArena arena('#', 1, 19);
    ObjectRow row = plainShot(1);
    row.lifetimeMs = 500; // 10 ticks
    row.hasLifetime = true;
    ProjectileObject* shot = arena.launch(arena.shotRow(row), 3050, 2400, 3050, 3900, 8);
    // The wall holds it back every tick, yet it ends only when its lifetime runs out; by then its flight
    // is over and nothing stops it in that tick, so it counts as arrived.
    arena.run(shot, 9);
    EXPECT_EQ(shot->finishReason, kFinishFlying);
    EXPECT_EQ(shot->y, 3000);
    arena.run(shot, 5);
    EXPECT_EQ(shot->finishReason, kFinishArrived);
}

// A piercing shot that lingers on an enemy (its lifetime outlasts its flight) hits it once without a
// re-hit time of its own, and with one of n ticks again every n ticks.
TEST(ProjectileSweepTest, APiercingShotHitsAnObjectAgainOnlyAfterItsRehitTime) {
    struct Case {
        int32_t rehitTicks;
        std::vector<int> gaps; // ticks between one hit and the next (every tick it lingers, for 1)
    };
    const Case cases[] = {{0, {}}, {5, {5, 5, 5}}, {1, std::vector<int>(18, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rehitTicks);
        SweepArena arena('.', 1, 1);
        CharacterObject* enemy = arena.battle->placeCharacter(1, arena.character, 3050, 2700);
        ASSERT_NE(enemy, nullptr);
        ObjectRow row = plainShot(1);
        row.piercing = true;
        row.rehitTicks = c.rehitTicks;
        row.lifetimeMs = 1000; // 20 ticks; the flight is over after 3
        row.hasLifetime = true;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3050, 2400, 3050, 2700, 3, 10);
        std::vector<int> hitTicks;
        int32_t before = enemy->hitPoints;
        for (int t = 0; t < 25 && shot->finishReason == kFinishFlying; ++t) {
            arena.run(shot, 1);
            if (enemy->hitPoints < before) {
                hitTicks.push_back(t);
            }
            before = enemy->hitPoints;
        }
        ASSERT_FALSE(hitTicks.empty());
        std::vector<int> gaps;
        for (size_t i = 1; i < hitTicks.size(); ++i) {
            gaps.push_back(hitTicks[i] - hitTicks[i - 1]);
        }
        EXPECT_EQ(gaps, c.gaps);
    }
}

TEST(ProjectileSweepTest, TheExecuteBonusLandsOnlyOnACharacterWeakEnough) {
    struct Case {
        int32_t hitPoints;
        int32_t lost;
    };
    const Case cases[] = {{400, 800}, {500, 800}, {600, 500}}; // threshold 50 % of 1,000; bonus 300
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        SweepArena arena('.', 1, 1);
        CharacterObject* target = arena.battle->placeCharacter(1, arena.character, 3050, 3300);
        ASSERT_NE(target, nullptr);
        target->hitPoints = c.hitPoints;
        ProjectileObject* shot = arena.launch(arena.shotRow(plainShot(1)), 3050, 2400, 3050, 3900, 8);
        shot->executeThreshold = 50;
        shot->executeBonus = 300;
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, kFinishHitObject);
        EXPECT_EQ(c.hitPoints - target->hitPoints, std::min(c.lost, c.hitPoints));
    }
}

TEST(ProjectileSweepTest, AFiredShotStartsAtTheMuzzleAndTakesItsFlightTimeFromTheRow) {
    SweepArena arena('.', 1, 1);
    CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 3000, 3000);
    ASSERT_NE(shooter, nullptr);
    ObjectRow row = plainShot(1); // 4,000 units per second (200 a tick)
    struct Case {
        bool ownShot;
        int32_t fixedTicks;
        int32_t startY;
        int32_t height;
        int32_t ticks;
    };
    const Case cases[] = {
        {true, 0, 3050, 120, 5},    // 50 units out, the character's muzzle height; 950 units: 4.75 -> 5
        {false, 0, 3200, 300, 4},   // fired through another object: 200 units out, 300 up; 800 units: 4
        {true, 7, 3050, 120, 7},    // the row's fixed flight time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownShot << " " << c.fixedTicks);
        row.fixedFlightTicks = c.fixedTicks;
        const ObjectRow* added = arena.rows.add(row);
        ProjectileObject* shot = fireProjectile(-1, -1, c.ownShot ? shooter : nullptr, *shooter, added, 3000, 4000, 100, 0, 0,
                                                false, 0, *arena.battle, 0, 1);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->x, 3000);
        EXPECT_EQ(shot->y, c.startY);
        EXPECT_EQ(shot->z, c.height);
        EXPECT_EQ(shot->arrivalTick - shot->startTick, c.ticks);
        EXPECT_EQ(shot->startHeight, c.height);
    }
}

// The launch of a character's own shot: the height over the shooter's Int21 (700 more for a shooter of type 1
// or 16 whose shot is not ground-targeted), the speed less the caller's reduction, the event tick of the row's Int3 and
// the secondary row it carries.
TEST(ProjectileSweepTest, AnOwnShotsLaunchTakesItsShootersHeightAndItsRowsSpeedEventAndSecondaryRow) {
    SweepArena arena('.', 1, 1);
    ObjectRow tall = characterRow(2, 0, 600, 1000);
    tall.muzzleHeight = 120;
    tall.typeCode = 16;
    CharacterObject* shooter = arena.battle->placeCharacter(0, arena.rows.add(tall), 3000, 3000);
    ASSERT_NE(shooter, nullptr);
    struct Case {
        bool grounded;
        int32_t speedReduction;
        int32_t int3;
        int32_t secondary;
        int32_t height;
        int32_t ticks;
    };
    const Case cases[] = {
        {true, 0, 0, 0, 120, 5},       // 950 units at 4,000 a second: 4.75 -> 5 ticks
        {false, 0, 0, 0, 820, 5},      // not ground-targeted, a shooter of type 16: 700 higher
        {true, 2000, 0, 0, 120, 10},   // 950 units at 2,000 a second: 9.5 -> 10 ticks
        {true, 0, 120, 0, 120, 5},     // the event 120 ms (2 ticks) after the launch
        {true, 0, 0, 77, 120, 5},      // carries row 77 with its amounts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grounded << " " << c.speedReduction << " " << c.int3 << " " << c.secondary);
        ObjectRow row = plainShot(1);
        row.groundTargeted = c.grounded;
        row.flightValues.flag20 = !c.grounded; // the carrier flag plays no part
        row.flightValues.int3 = c.int3;
        row.secondaryShotRowId = c.secondary;
        const ObjectRow* added = arena.rows.add(row);
        ProjectileObject* shot = fireProjectile(-1, -1, shooter, *shooter, added, 3000, 4000, 100, 30, 0, false,
                                                c.speedReduction, *arena.battle, 0, 2);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->y, 3050);
        EXPECT_EQ(shot->z, c.height);
        EXPECT_EQ(shot->arrivalTick - shot->startTick, c.ticks);
        EXPECT_EQ(shot->eventTick, c.int3 != 0 ? shot->startTick + 2 : 0);
        EXPECT_EQ(shot->secondaryRowId, c.secondary);
        if (c.secondary != 0) {
            EXPECT_EQ(shot->secondaryAmount1, 100);
            EXPECT_EQ(shot->secondaryAmount2, 30);
            EXPECT_EQ(shot->secondaryValue, 2);
            EXPECT_EQ(shot->secondaryCounter, 0);
        }
    }
}

// The values a character's firing code hands its shots come from the shot's row; shots made otherwise
// (a shield's reflection, a chained shot) go through fireProjectile alone and carry none of them.
TEST(ProjectileSweepTest, OnlyACharactersFiringCodeGivesItsShotsTheRowsFiringValues) {
    SweepArena arena('.', 1, 1);
    CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 3000, 3000);
    ASSERT_NE(shooter, nullptr);
    ObjectRow row = plainShot(1);
    row.shotExplosionDamage = 80;
    row.shotOwnHeal = 50;
    row.shotFixedDamage = -25;
    row.shotExecuteThreshold = 30;
    row.shotExecuteBonus = 40;
    row.shotRingTag = 2;
    row.shotAreaValue = 7;
    row.shotHoldsTarget = true;
    const ObjectRow* added = arena.shotRow(row);
    struct Case {
        const char* path;
        ProjectileObject* (*fire)(CharacterObject&, const ObjectRow*, Battle&);
        bool takesValues;
    };
    const Case cases[] = {
        {"the attack's fan", [](CharacterObject& c, const ObjectRow* r, Battle&) { return c.fireShotOf(r, 3000, 4000, 100); }, true},
        {"an ability's shot", [](CharacterObject& c, const ObjectRow* r, Battle&) { return fireProjectile(c, r, 3000, 4000, 100); }, true},
        {"a bare shot", [](CharacterObject& c, const ObjectRow* r, Battle& b) {
             return fireProjectile(-1, -1, &c, c, r, 3000, 4000, 100, 0, 0, false, 0, b, 0, 4);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProjectileObject* shot = c.fire(*shooter, added, *arena.battle);
        ASSERT_NE(shot, nullptr);
        const int32_t k = c.takesValues ? 1 : 0;
        EXPECT_EQ(shot->explosionDamage, 80 * k);
        EXPECT_EQ(shot->ownHealAmount, 50 * k);
        EXPECT_EQ(shot->fixedDamage, -25 * k);
        EXPECT_EQ(shot->executeThreshold, 30 * k);
        EXPECT_EQ(shot->executeBonus, 40 * k);
        EXPECT_EQ(shot->ringTag, 2 * k);
        EXPECT_EQ(shot->areaInt, 7 * k);
        EXPECT_EQ(shot->sticksToTarget, c.takesValues);
    }
}

// A character's own attack with such a row: the execute bonus lands on a weak enough enemy and the shot
// holds the character it stops on.
TEST(ProjectileSweepTest, ACharactersAttackExecutesAndHoldsWhatItsRowSays) {
    struct Case {
        int32_t hitPoints;
        int32_t lost;
    };
    const Case cases[] = {{300, 240}, {310, 200}}; // damage 200; threshold 30 % (of 1,000: 300); bonus 40
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        SweepArena arena('.', 1, 1);
        CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 3050, 2400);
        CharacterObject* target = arena.battle->placeCharacter(1, arena.character, 3050, 3300);
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(target, nullptr);
        target->hitPoints = c.hitPoints;
        ObjectRow row = plainShot(1);
        row.shotExecuteThreshold = 30;
        row.shotExecuteBonus = 40;
        row.shotHoldsTarget = true;
        ProjectileObject* shot = shooter->fireShotOf(arena.shotRow(row), 3050, 3900, 200);
        ASSERT_NE(shot, nullptr);
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, kFinishHitObject);
        EXPECT_EQ(c.hitPoints - target->hitPoints, c.lost);
        EXPECT_EQ(target->actionState, 6);
    }
}

// A shot is new (its snapshot carries its previous position) only until its first tick, even one whose
// flight starts later; a run-ahead shot is new again after its steps.
TEST(ProjectileSweepTest, AShotIsNewOnlyUntilItsFirstTick) {
    for (const int32_t delay : {0, 3}) {
        SCOPED_TRACE(delay);
        SweepArena arena('.', 1, 1);
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.shotRow(plainShot(1))));
        shot->setPosition(3050, 2400, 0);
        shot->damage = 100;
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3050, 3900, arena.battle->tick + delay, 8);
        EXPECT_TRUE(shot->isNew);
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        EXPECT_FALSE(shot->isNew);
    }
}

// Only a marking shot (kind 5) makes its shooter remember the object it hit and where that stood.
TEST(ProjectileSweepTest, AMarkingShotsHitIsRememberedByItsShooter) {
    for (const int32_t kind : {5, 0}) {
        SCOPED_TRACE(kind);
        SweepArena arena('.', 1, 1);
        CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 3050, 2400);
        CharacterObject* target = arena.battle->placeCharacter(1, arena.character, 3050, 3300);
        ASSERT_TRUE(shooter && target);
        ObjectRow row = plainShot(1);
        row.kind = kind;
        ProjectileObject* shot = shooter->fireShotOf(arena.shotRow(row), 3050, 3900, 100);
        ASSERT_NE(shot, nullptr);
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, kFinishHitObject);
        EXPECT_EQ(shooter->lastShotHitId, kind == 5 ? target->id : 0);
        EXPECT_EQ(shooter->lastShotHitPoint.y, kind == 5 ? 3300 : 0);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// What a shot leaves where it ends, by what the row and the firing code gave it.
TEST(ProjectileFinishTest, AFinishLeavesItsExplosionItsCharacterAndHandsItsAreasTheirValues) {
    SweepArena arena('.', 1, 1);
    const auto [plainExplosion, superExplosion] = arena.addStandardExplosions();
    const ObjectRow* firstArea = arena.rows.add(otherRow(17, 3, 3));
    const ObjectRow* secondArea = arena.rows.add(otherRow(17, 4, 3));
    const ObjectRow* standing = arena.rows.add(characterRow(5, 2, 0, 700));
    ObjectRow row = plainShot(1);
    row.areaRowId = firstArea->globalId;
    row.secondAreaRowId = secondArea->globalId;
    row.characterAtAimId = standing->globalId;
    row.lifetimeMs = 250; // five ticks: it ends in flight
    row.hasLifetime = true;
    const ObjectRow* shotRow = arena.shotRow(row);
    for (const int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ProjectileObject* shot = arena.launch(shotRow, 3000, 2000, 3000, 4000, 10, 0);
        shot->shotKind = kind;
        shot->explosionDamage = 260;
        shot->spawnParam2 = 7;
        shot->spawnParam3 = 9;
        shot->secondAreaPointer = shot;
        CharacterObject* shooter = arena.battle->placeCharacter(0, arena.character, 600, 600);
        ASSERT_NE(shooter, nullptr);
        shot->shooterId = shooter->id;
        arena.run(shot, 8);
        ASSERT_EQ(shot->finishReason, kFinishArrived);
        const GameObjectType2* explosion = nullptr;
        const GameObjectType2* first = nullptr;
        const GameObjectType2* second = nullptr;
        for (GameObject* o : arena.battle->objects.type2Objects()) {
            auto* area = static_cast<GameObjectType2*>(o);
            if (area->x != shot->x || area->y != shot->y) {
                continue;
            }
            if (area->row == (kind == 2 ? superExplosion : plainExplosion)) {
                explosion = area;
            } else if (area->row == firstArea) {
                first = area;
            } else if (area->row == secondArea) {
                second = area;
            }
        }
        ASSERT_TRUE(explosion && first && second);
        EXPECT_EQ(explosion->damage, 260);
        // The explosion charges nothing and has no hits left; the areas keep theirs.
        EXPECT_EQ(explosion->charge, 0);
        EXPECT_EQ(explosion->remainingHits, 0);
        EXPECT_EQ(first->remainingHits, 1);
        // 2,000 units over 10 ticks: its last step was 200 units down the map (90 degrees).
        EXPECT_EQ(first->moveSpeed, 200);
        EXPECT_EQ(first->moveDirection, 90);
        EXPECT_EQ(second->secondPointer, shot);
        EXPECT_EQ(second->secondParamA, 7);
        EXPECT_EQ(second->secondParamB, 9);
        EXPECT_EQ(first->secondPointer, nullptr);
        // Both areas and the explosion are the shooter's; the areas carry the kind of attack, the
        // explosion kind 3.
        for (const GameObjectType2* area : {first, second, explosion}) {
            EXPECT_EQ(area->sourceObject, shooter);
            EXPECT_EQ(area->sourceKind, area == explosion ? 3 : kind);
            EXPECT_TRUE(area->extraFlag);
        }
        // The row's character stands at the aim point.
        int standingAtAim = 0;
        for (const CharacterObject* c : arena.battle->objects.characters()) {
            standingAtAim += c->row == standing && c->x == 3000 && c->y == 4000 && c->homeY == 4000 && c->team == 0 ? 1 : 0;
        }
        EXPECT_EQ(standingAtAim, kind);
    }
}

TEST(ProjectileFinishTest, ObjectsOfKinds32And40StickToWhatTheShotStoppedOn) {
    struct Case {
        int32_t spawnKind;
        bool targetSolid;
        bool attached; // a type-3 object attached to the character
    };
    const Case cases[] = {
        {32, false, true}, // a hit character
        {32, true, true},  // a solid object
        {40, false, true},
        {40, true, false}, // kind 40 only on a hit object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spawnKind << " " << c.targetSolid);
        SweepArena arena('.', 1, 1);
        const ObjectRow* target = arena.rows.add(characterRow(6, c.targetSolid ? 13 : 0, 0, 5000));
        CharacterObject* victim = arena.battle->placeCharacter(1, target, 3000, 3000);
        ASSERT_NE(victim, nullptr);
        ObjectRow row = plainShot(1);
        const ObjectRow* spawned = arena.rows.add(otherRow(18, 1, c.spawnKind));
        row.finishSpawnRowId = spawned->globalId;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3000, 2000, 3000, 4000, 10);
        shot->spawnCount = 1; // one object, as its firing code asks
        shot->charge = 70;
        shot->shotKind = 2;
        shot->modifiers.areaDamage = 33;
        const int32_t shotDamage = shot->damage;
        arena.run(shot, 12);
        ASSERT_NE(shot->finishReason, kFinishFlying);
        int attached = 0;
        for (GameObject* o : arena.battle->objects.type3Objects()) {
            const auto* placed = static_cast<GameObjectType3*>(o);
            if (placed->attachedTo != victim) {
                continue;
            }
            ++attached;
            // It carries the shot's damage, charge, attack kind and modifiers.
            EXPECT_EQ(placed->damage, shotDamage);
            EXPECT_EQ(placed->charge, 70);
            EXPECT_EQ(placed->attackKind, 2);
            EXPECT_EQ(placed->modifiers.areaDamage, 33);
        }
        EXPECT_EQ(attached, c.attached ? 1 : 0);
        // An attached object takes the place of the damage.
        EXPECT_EQ(victim->hitPoints == 5000, c.attached || c.targetSolid);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(ProjectileFinishTest, ALinkingShotLinksAPlayersCharacterFreesALinkedOneAndHurtsTheRest) {
    enum class Target { Unlinked, Linked, NoPlayer };
    for (const Target t : {Target::Unlinked, Target::Linked, Target::NoPlayer}) {
        SCOPED_TRACE(static_cast<int>(t));
        SweepArena arena('.', 1, 1);
        ObjectRow shooterRow = characterRow(7, 0, 0, 1000);
        shooterRow.hasAttack = false;
        shooterRow.linkDamage = 150;
        shooterRow.linkEntryValue = 30;
        const ObjectRow* linker = arena.rows.add(shooterRow);
        CharacterObject* shooter = arena.battle->placeCharacter(0, linker, 3000, 2000);
        CharacterObject* victim = t == Target::NoPlayer ? nullptr : arena.battle->placeCharacter(1, arena.character, 3000, 3000);
        if (t == Target::NoPlayer) {
            ObjectRow pet = characterRow(8, 2, 0, 1000);
            pet.hasAttack = false;
            victim = spawnCharacter(arena.rows.add(pet), 3000, 3000, 0, 1, 0, 0, 0, *arena.battle, 1, 1,
                                    0, false, 0, 0, false, false);
        }
        ASSERT_TRUE(shooter && victim);
        victim->hitPoints = 600;
        BattlePlayer* victimPlayer = arena.battle->getPlayer(1);
        if (t == Target::Linked) {
            victimPlayer->teamOverride = 0;
            victim->linkTicks = 50;
        }
        ObjectRow row = plainShot(1);
        row.kind = 12;
        row.linkValue = 80;
        // A linked character is on its linker's side: only a shot that reaches allies gets to it.
        row.allyAmount = t == Target::Linked ? 1 : 0;
        // Its shooter moves a shot of kind 12: this one starts on the character.
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3000, 2990, 3000, 4000, 10, 0);
        shot->shooterId = shooter->id;
        arena.run(shot, 12);
        EXPECT_EQ(shot->finishReason, kFinishHitObject);
        switch (t) {
        case Target::Unlinked:
            EXPECT_EQ(victimPlayer->teamOverride, 0);
            EXPECT_EQ(victim->hitPoints, 1000);
            EXPECT_EQ(victim->linkHealthLimit, 30);
            EXPECT_GT(victim->linkTicks, 0);
            EXPECT_GT(shooter->linkTicks, 0);
            break;
        case Target::Linked:
            EXPECT_EQ(victimPlayer->teamOverride, -1);
            EXPECT_EQ(victim->linkTicks, 0);
            EXPECT_EQ(victim->hitPoints, 600);
            break;
        case Target::NoPlayer:
            EXPECT_EQ(victim->hitPoints, 450);
            EXPECT_EQ(victimPlayer->teamOverride, -1);
            break;
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(ProjectileSweepTest, AlliedObjectsAreHealedOrHurtOnlyByTheRulesThatReachThem) {
    struct Case {
        const char* name;
        bool sameTeam;
        int32_t characterClass;
        int32_t ownHeal;      // the shot's heal for its player's own objects
        int32_t ownClass;     // the row's own-class value
        int32_t allyAmount;   // the row's ally amount
        int32_t hitPoints;    // of the object afterwards (it starts at 500 of 1,000)
    };
    const Case cases[] = {
        {"own object healed", true, 0, 200, 0, 0, 700},
        {"own class-8 object takes the own-class damage", true, 8, 0, 150, 0, 350},
        {"an own object without a rule is passed", true, 0, 0, 0, 0, 500},
        {"an enemy is hurt", false, 0, 0, 0, 0, 0},
        {"a shot that reaches allies passes enemies", false, 0, 0, 0, 1, 500},
        {"a shot that reaches allies hurts the one it stops on", true, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepArena arena('.', 1, 1);
        ObjectRow objectRow = characterRow(9, 2, 0, 1000);
        objectRow.characterClass = c.characterClass;
        CharacterObject* object = spawnCharacter(arena.rows.add(objectRow), 3000, 3000, 0, 1, 0, 0, 0, *arena.battle,
                                                 c.sameTeam ? 0 : 1, c.sameTeam ? 0 : 1, 0, false, 0, 0, false, false);
        ASSERT_NE(object, nullptr);
        object->hitPoints = 500;
        ObjectRow row = plainShot(1);
        row.ownClassValue = c.ownClass;
        row.allyAmount = c.allyAmount;
        ProjectileObject* shot = arena.launch(arena.shotRow(row), 3000, 2000, 3000, 4000, 10);
        shot->ownHealAmount = c.ownHeal;
        arena.run(shot, 12);
        EXPECT_EQ(object->hitPoints, c.hitPoints);
    }
}

TEST(ProjectileFinishTest, ASkinnedPlayersShotsLeaveTheSkinsExplosionAndObjects) {
    struct Case {
        const char* what;
        bool skinned;
        int32_t shotKind;
        int32_t spawnKind; // kind of the table-18 row the shot leaves
        bool skinExplosion, skinObject; // which of the skin's rows appear
    };
    const Case cases[] = {
        {"no skin: the standard explosion and the shot's objects", false, 1, 41, false, false},
        {"the skin's explosion and its objects in place of kind 41", true, 1, 41, true, true},
        {"a super's shot keeps the super explosion", true, 2, 41, false, true},
        {"objects of another kind stay", true, 1, 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweepArena arena('.', 1, 1);
        const auto [plain, super] = arena.addStandardExplosions();
        const ObjectRow* skinBlast = arena.rows.add(otherRow(17, 3, 3));
        const ObjectRow* own = arena.rows.add(otherRow(18, 1, c.spawnKind));
        const ObjectRow* skinObject = arena.rows.add(otherRow(18, 2, 41));
        if (c.skinned) {
            CharacterSkin& skin = arena.battle->getPlayer(0)->loadouts[0].skin;
            skin.explosion = skinBlast;
            skin.finishObject = skinObject;
        }
        ProjectileObject* shot = arena.launch(arena.shotRow(plainShot(1)), 3000, 2000, 3000, 2600, 3, 0);
        shot->shotKind = c.shotKind;
        shot->explosionDamage = 100;
        shot->finishSpawnRow = own;
        shot->spawnCount = 1;
        arena.run(shot, 6);
        ASSERT_EQ(shot->finishReason, kFinishArrived);
        const auto count = [&](const std::vector<GameObject*>& objects, const ObjectRow* row) {
            return std::count_if(objects.begin(), objects.end(), [&](const GameObject* o) { return o->row == row; });
        };
        const auto& areas = arena.battle->objects.type2Objects();
        EXPECT_EQ(count(areas, skinBlast), c.skinExplosion ? 1 : 0);
        EXPECT_EQ(count(areas, c.shotKind == 2 ? super : plain), c.skinExplosion ? 0 : 1);
        const auto& placed = arena.battle->objects.type3Objects();
        EXPECT_EQ(count(placed, skinObject), c.skinObject ? 1 : 0);
        EXPECT_EQ(count(placed, own), c.skinObject ? 0 : 1);
    }
}

} // namespace
} // namespace ql::test
