#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "LogCapture.h"
#include "battle/BattleMapSource.h"
#include "battle/BattleSnapshot.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"
#include "data/rows/Table47Data.h"

// Area objects (progress, fading, following, the end), blasts (damage, knockback, friends spared), battle
// rules and their timed spawns, chains of tile traps, and the placed objects of table 18 (spawner
// schedules, landing flights, arming and fuses), with the angle helpers.

namespace ql::test {
namespace {

struct World {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* fighter = nullptr;
    std::unique_ptr<Battle> battle;

    explicit World(int32_t mode = 1) {
        ObjectRow bare = characterRow(1, 0, 600, 1000);
        bare.hasAttack = false; // no damage, no attack kind: the characters do not strike each other
        fighter = rows.add(bare);
        battle = std::make_unique<Battle>(localVariantOfMode(mode), mode, getModePlayerCount(mode));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        battle->setSeed(11);
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        for (int i = 0; i < 4; ++i) {
            battle->addPlayer(makePlayer(i % 2, false, fighter));
        }
    }
    CharacterObject* place(int player, int x, int y) {
        CharacterObject* c = battle->placeCharacter(player, fighter, x, y);
        c->spawnProtected = false;
        c->protectionStartTick = -1000;
        c->lastCombatTick = 1 << 20; // (as if it had just acted: no regeneration heals what the tests count)
        return c;
    }
    void run(int ticks) {
        for (int t = 0; t < ticks; ++t) {
            battle->beginInputFrame();
            battle->step(nullptr, nullptr);
        }
    }
    const ObjectRow* areaRow(int index, int kind, int durationMs, int size = 0, int knockback = 0) {
        ObjectRow r = otherRow(17, index, kind);
        r.durationMs = durationMs;
        r.size = size;
        r.knockback = knockback;
        return rows.add(r);
    }
    // The row a trap going off finds by name.
    const ObjectRow* nameTrapBlast(const ObjectRow* row) {
        rows.nameRow(17, kTrapBlastRow, row->globalId);
        return row;
    }
};

TEST(AreaObjectTest, ProgressFadingAndTheEnd) {
    World w;
    const ObjectRow* cloud = w.areaRow(1, 2, 0);
    auto* area = static_cast<GameObjectType2*>(w.battle->objects.spawnObjectOfRow(cloud, 3000, 3000, 0, 0));
    ASSERT_NE(area, nullptr);
    area->areaStartTick = 100;
    area->areaEndTick = 200;
    w.battle->tick = 150;
    area->tick();
    EXPECT_EQ(area->progress, 50);
    EXPECT_EQ(area->visibilityCap, 10);
    w.battle->tick = 195;
    area->tick();
    EXPECT_EQ(area->visibilityCap, 5);
    EXPECT_FALSE(area->shouldRemove());
    w.battle->tick = 199;
    w.run(1);
    EXPECT_FALSE(area->shouldRemove());
    w.run(1); // tick 200
    EXPECT_TRUE(area->shouldRemove());
    w.battle->beginInputFrame(); // the manager removes what finished
    EXPECT_EQ(w.battle->objects.type2Objects().size(), 0u); // finished at 200 and removed
}

// An area spawned by its row's name starts at the current tick and then moves its span back by a tick per
// hundred of (span x levels); it keeps the extra object handed to it until that one leaves.
TEST(AreaObjectTest, AnAreaSpawnedByNameFollowsTheLevelAndKeepsItsExtraObject) {
    struct Case {
        int32_t level;
        int32_t start, end, progress; // from tick 40, a span of 200 ticks
    };
    const Case cases[] = {{0, 40, 240, 0}, {2, 36, 236, 2}, {-1, 42, 242, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        World w;
        w.rows.nameRow(17, "level_cloud", w.areaRow(1, 2, 10000)->globalId);
        w.battle->tick = 40;
        auto* carrier = static_cast<GameObjectType2*>(w.battle->objects.spawnObjectOfRow(w.areaRow(2, 2, 0), 3000, 3000, 0, 0));
        ASSERT_NE(carrier, nullptr);
        auto* area =
            static_cast<GameObjectType2*>(w.battle->objects.spawnObject("level_cloud", 3300, 3600, 1, c.level, carrier));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->areaStartTick, c.start);
        EXPECT_EQ(area->areaEndTick, c.end);
        EXPECT_EQ(area->progress, c.progress);
        EXPECT_EQ(area->x, 3300);
        EXPECT_EQ(area->y, 3600);
        EXPECT_EQ(area->z, 0);
        EXPECT_EQ(area->owner, -1);
        EXPECT_EQ(area->team, 1);
        EXPECT_EQ(area->extra, carrier);
        carrier->finished = true;
        w.battle->beginInputFrame(); // the finished carrier leaves the battle
        EXPECT_EQ(area->extra, nullptr);
    }
    World w;
    EXPECT_EQ(w.battle->objects.spawnObject("no_such_area", 3000, 3000, 0, 0), nullptr);
}

TEST(AreaObjectTest, ProgressIsComputedInSinglePrecisionAndTruncated) {
    World w;
    auto* area = static_cast<GameObjectType2*>(w.battle->objects.spawnObjectOfRow(w.areaRow(1, 2, 0), 3000, 3000, 0, 0));
    ASSERT_NE(area, nullptr);
    struct Case {
        int32_t start, end, tick, progress;
    };
    // 100 / 115 x 69 is 59.99... in floats (an exact integer division would give 60).
    const Case cases[] = {{100, 200, 150, 50}, {100, 215, 169, 59}, {0, 135, 81, 59}, {100, 200, 100, 0},
                          {0, 3, 1, 33},       {50, 50, 50, 100}};
    for (const Case& c : cases) {
        area->areaStartTick = c.start;
        area->areaEndTick = c.end;
        area->finished = false;
        w.battle->tick = c.tick;
        area->tick();
        EXPECT_EQ(area->progress, c.progress) << c.start << ".." << c.end << " at " << c.tick;
    }
}

TEST(AreaObjectTest, RowValuesAndTheZeroValueFlagAtConstructionOnly) {
    World w;
    ObjectRow plain = otherRow(17, 7, 2);
    plain.areaRowValue = 35;
    ObjectRow zeroed = otherRow(17, 8, 2);
    zeroed.areaRowValue = -4;
    zeroed.zeroAreaValue = true;
    auto plainArea = std::unique_ptr<GameObject>(createGameObject(w.rows.add(plain)));
    auto zeroArea = std::unique_ptr<GameObject>(createGameObject(w.rows.add(zeroed)));
    auto& a = static_cast<GameObjectType2&>(*plainArea);
    auto& z = static_cast<GameObjectType2&>(*zeroArea);
    EXPECT_EQ(a.areaValue, 20);
    EXPECT_EQ(a.rowValue, 35);
    EXPECT_EQ(a.rowValueCopy, 35);
    EXPECT_EQ(z.areaValue, 0);
    EXPECT_EQ(z.rowValue, -4);
    z.reset(); // the row is not read again
    EXPECT_EQ(z.areaValue, 20);
    EXPECT_EQ(z.rowValue, 0);
    EXPECT_EQ(z.rowValueCopy, 0);
}

TEST(AreaObjectTest, AnAreaNobodyStartedIsGoneAfterItsFirstTick) {
    World w;
    auto* area = static_cast<GameObjectType2*>(createGameObject(w.areaRow(5, 2, 0)));
    area->setPosition(3000, 3000, 0);
    EXPECT_EQ(area->areaEndTick, 0);
    ASSERT_TRUE(w.battle->objects.add(area));
    w.run(1);
    w.battle->beginInputFrame();
    EXPECT_TRUE(w.battle->objects.type2Objects().empty());
}

TEST(AreaObjectTest, AnAreaFollowsItsObjectAndStaysWhenItLeaves) {
    World w;
    CharacterObject* c = w.place(0, 3000, 6000);
    auto* area = static_cast<GameObjectType2*>(w.battle->objects.spawnObjectOfRow(w.areaRow(1, 2, 5000), 100, 100, 0, 0));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->areaEndTick - area->areaStartTick, 100); // 5,000 ms
    area->followedObject = c;
    area->tick();
    EXPECT_EQ(area->x, 3000);
    EXPECT_EQ(area->y, 6000);
    c->hitPoints = 0;
    c->corpseTicks = 0;
    w.run(1);
    EXPECT_EQ(area->followedObject, nullptr);
    EXPECT_EQ(area->x, 3000);
    EXPECT_EQ(area->y, 6000);
}

TEST(AreaObjectTest, ABlastHurtsAndPushesEnemiesInReachOnly) {
    World w;
    CharacterObject* enemyNear = w.place(1, 3200, 5000);
    CharacterObject* enemyFar = w.place(3, 3000, 7000);
    CharacterObject* friendNear = w.place(2, 2800, 5000);
    const ObjectRow* blast = w.areaRow(1, 0, 0, 400, 50);
    GameObjectType2* area = w.battle->spawnArea(blast, 3000, 5000, 0, 0, 300);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(enemyNear->hitPoints, 700);
    EXPECT_EQ(enemyFar->hitPoints, 1000);
    EXPECT_EQ(friendNear->hitPoints, 1000);
    EXPECT_TRUE(enemyNear->knockedBack);
    EXPECT_GT(enemyNear->pathX.front(), 3200); // pushed away from the blast
    EXPECT_FALSE(friendNear->knockedBack);
    EXPECT_EQ(w.battle->getPlayer(0)->statTotal(kStatDamageDealt), 300);
    w.run(1);
    w.battle->beginInputFrame();
    EXPECT_EQ(w.battle->objects.type2Objects().size(), 0u); // a blast without lifetime is over at once
}

// A blast row with a falloff distance pulls the characters nearer than it and pushes those beyond it
// less than its knockback, until six times the knockback past it; the push speed shows the strength
// (12 a point for a push, 8 for a pull).
TEST(AreaObjectTest, ABlastPullsInsideItsFalloffAndPushesLessJustBeyondIt) {
    struct Case {
        int32_t knockback;
        int32_t falloff;
        int32_t distance;
        int32_t strength; // negative: a pull; 0: no knockback
    };
    const Case cases[] = {
        {600, 300, 100, -33}, {600, 300, 300, 0}, {600, 300, 320, 25}, {600, 300, 450, 25},
        {600, 300, 900, 100}, {20, 300, 450, 20}, {600, 0, 450, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knockback << " " << c.falloff << " " << c.distance);
        World w;
        CharacterObject* enemy = w.place(1, 3000 + c.distance, 5000);
        ObjectRow r = otherRow(17, 1, 0);
        r.size = 1000;
        r.knockback = c.knockback;
        r.falloff = c.falloff;
        ASSERT_NE(w.battle->spawnArea(w.rows.add(r), 3000, 5000, 0, 0, 0), nullptr);
        EXPECT_EQ(enemy->knockedBack, c.strength != 0);
        if (c.strength == 0) {
            continue;
        }
        EXPECT_EQ(enemy->dashSpeed, c.strength > 0 ? 12 * c.strength : -8 * c.strength);
        ASSERT_FALSE(enemy->pathX.empty());
        if (c.strength > 0) {
            EXPECT_GT(enemy->pathX.front(), 3000 + c.distance);
        } else {
            EXPECT_LT(enemy->pathX.front(), 3000 + c.distance);
            EXPECT_GE(enemy->pathX.front(), 3000); // a pull ends at the blast at the latest
        }
    }
}

// A blast row that needs a clear line strikes no character behind a wall; without it the wall shields no
// one.
TEST(AreaObjectTest, ABlastThatNeedsALineSparesTheCharactersBehindWalls) {
    struct Case {
        bool needsLine;
        bool wall;
        bool hurt;
    };
    for (const Case& c : {Case{true, true, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.needsLine << " " << c.wall);
        World w;
        std::string text = openText(21, 33);
        if (c.wall) {
            text[11 + 16 * 22] = '#'; // the cell between the blast at x 3,000 and the character at 3,700
        }
        ASSERT_TRUE(w.battle->loadTileMap(w.kinds, text, {}));
        CharacterObject* enemy = w.place(1, 3700, 5000);
        ObjectRow r = otherRow(17, 1, 0);
        r.size = 900;
        r.needsLine = c.needsLine;
        ASSERT_NE(w.battle->spawnArea(w.rows.add(r), 3000, 5000, 0, 0, 300), nullptr);
        EXPECT_EQ(enemy->hitPoints < 1000, c.hurt);
    }
}

TEST(AreaObjectTest, AStartedAreaEndsAfterItsRowsLifetime) {
    struct Case {
        int32_t kind;
        int32_t durationMs;
        int32_t ticks; // end tick - start tick
    };
    // Kind 0 is a blast, kind 2 a lingering area: a lifetime of 0 ends both at their start.
    const Case cases[] = {{2, 0, 0}, {2, 49, 0}, {2, 5000, 100}, {0, 0, 0}, {0, 1000, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.durationMs);
        World w;
        w.run(3);
        GameObjectType2* area = w.battle->spawnArea(w.areaRow(1, c.kind, c.durationMs, 100), 3000, 3000, 0, 0, 0);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->areaStartTick, w.battle->tick);
        EXPECT_EQ(area->areaEndTick - area->areaStartTick, c.ticks);
        w.run(c.ticks + 1);
        w.battle->beginInputFrame();
        EXPECT_TRUE(w.battle->objects.type2Objects().empty());
    }
}

TEST(AreaObjectTest, AShareOfHealthBlastTakesItsShareOfTheBaseHitPoints) {
    struct Case {
        const char* what;
        int32_t team;
        int32_t baseHitPoints;
        int32_t ownPercent; // the blast's own percentage (0: none)
        int32_t damage;     // the blast's own damage
        int32_t kind;
        int32_t taken;
    };
    // The row's percentage is 30.
    const Case cases[] = {
        {"the row's share", 1, 1000, 0, 0, 14, 300},
        {"the blast's own share", 1, 1000, 50, 0, 14, 500},
        {"with the blast's damage", 1, 1000, 0, 100, 14, 400},
        {"a big character on a team", 1, 10000, 0, 0, 14, 3000},
        {"a big character on no team", -1, 10000, 0, 0, 14, 2000},
        {"a small character on no team", -1, 1000, 0, 0, 14, 300},
        {"no share for another kind", 1, 1000, 50, 100, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        CharacterObject* target = w.place(1, 3200, 5000);
        target->team = c.team;
        target->hitPoints = target->maxHitPoints = target->baseHitPoints = c.baseHitPoints;
        ObjectRow r = otherRow(17, 6, c.kind);
        r.size = 400;
        r.percent = 30;
        GameObjectType2* blast = w.battle->makeArea(w.rows.add(r), 3000, 5000, 0, 0, c.damage);
        ASSERT_NE(blast, nullptr);
        blast->modifiers.healthPercent = c.ownPercent;
        ASSERT_NE(w.battle->startArea(blast), nullptr);
        EXPECT_EQ(c.baseHitPoints - target->hitPoints, c.taken);
    }
}

TEST(AreaObjectTest, AnUntargetableCharacterIsSparedUnlessTheBlastIsAimedAtIt) {
    struct Case {
        bool untargetable;
        bool aimedAtIt;
        bool pushed;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.untargetable << " " << c.aimedAtIt);
        World w;
        CharacterObject* enemy = w.place(1, 3200, 5000);
        enemy->protectTicks = c.untargetable ? 5 : 0;
        GameObjectType2* blast = w.battle->makeArea(w.areaRow(1, 0, 0, 400, 50), 3000, 5000, 0, 0, 100);
        ASSERT_NE(blast, nullptr);
        blast->fixedTargetId = c.aimedAtIt ? enemy->id : 0;
        ASSERT_NE(w.battle->startArea(blast), nullptr);
        EXPECT_EQ(enemy->knockedBack, c.pushed);
    }
}

TEST(AreaObjectTest, ABlastBreaksCratesAndSpecialTilesUnlessTheRowOrTheBlastSparesTheSpecialOnes) {
    struct Case {
        bool rowBreaksDestructibleOnly;
        bool blastSpares;
        bool crateBroken;
        bool specialBroken;
    };
    const Case cases[] = {{false, false, true, true}, {true, false, true, false}, {false, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowBreaksDestructibleOnly << " " << c.blastSpares);
        World w;
        std::string text = openText(21, 33);
        text[10 + 10 * 22] = 'x';
        text[11 + 10 * 22] = 's';
        ASSERT_TRUE(w.battle->loadTileMap(w.kinds, text, {}));
        ObjectRow r = otherRow(17, 6, 0);
        r.size = 200;
        r.breaksTiles = c.rowBreaksDestructibleOnly;
        GameObjectType2* blast = w.battle->makeArea(w.rows.add(r), 3300, 3150, 0, 0, 0);
        ASSERT_NE(blast, nullptr);
        blast->sparesSpecialTiles = c.blastSpares;
        ASSERT_NE(w.battle->startArea(blast), nullptr);
        EXPECT_EQ(w.battle->tileMap.getCell(10, 10)->empty, c.crateBroken);
        EXPECT_EQ(w.battle->tileMap.getCell(11, 10)->empty, c.specialBroken);
    }
}

TEST(AreaObjectTest, ABlastSidesWithItsOwnersOverridingTeam) {
    struct Case {
        int32_t teamOverride;
        bool team0Hurt; // a character of the blast's own team 0
        bool team1Hurt;
    };
    // An owner counting for team 1 spares team 1 and strikes its former team.
    for (const Case& c : {Case{-1, false, true}, Case{1, true, false}}) {
        SCOPED_TRACE(c.teamOverride);
        World w;
        CharacterObject* team0 = w.place(2, 2800, 5000);
        CharacterObject* team1 = w.place(1, 3200, 5000);
        w.battle->getPlayer(0)->teamOverride = c.teamOverride;
        ASSERT_NE(w.battle->spawnArea(w.areaRow(1, 0, 0, 400), 3000, 5000, 0, 0, 300), nullptr);
        EXPECT_EQ(team0->hitPoints < 1000, c.team0Hurt);
        EXPECT_EQ(team1->hitPoints < 1000, c.team1Hurt);
    }
}

TEST(AreaObjectTest, ALingeringAreaStrikesTheEnemiesInsideOnceASecond) {
    World w;
    CharacterObject* inside = w.place(1, 3100, 5000);
    CharacterObject* outside = w.place(3, 3000, 6000);
    CharacterObject* own = w.place(2, 2900, 5000);
    GameObjectType2* cloud = w.battle->spawnArea(w.areaRow(4, 2, 3000, 300), 3000, 5000, 0, 0, 50);
    ASSERT_NE(cloud, nullptr);
    w.run(61); // 3 s: strikes 20 and 40 ticks after its start, ends at 60
    EXPECT_EQ(inside->hitPoints, 900);
    EXPECT_EQ(outside->hitPoints, 1000);
    EXPECT_EQ(own->hitPoints, 1000);
    w.run(5);
    EXPECT_EQ(inside->hitPoints, 900); // gone after its 3 s
}

TEST(AreaObjectTest, AProjectileLeavesItsFinishAreaWhereItEnds) {
    World w;
    const ObjectRow* cloud = w.areaRow(2, 2, 1000);
    ObjectRow shotRow = otherRow(6, 1);
    shotRow.flightSpeed = 2000;
    shotRow.areaRowId = cloud->globalId;
    const ObjectRow* shot = w.rows.add(shotRow);
    auto* p = static_cast<ProjectileObject*>(createGameObject(shot));
    p->setPosition(3000, 3000, 0);
    ASSERT_TRUE(w.battle->objects.add(p));
    p->launch(3000, 3600, w.battle->tick, 3);
    w.run(5);
    ASSERT_EQ(w.battle->objects.type2Objects().size(), 1u);
    EXPECT_EQ(w.battle->objects.type2Objects()[0]->y, 3600);
}

TEST(BattleRuleTest, AddingRules) {
    World w;
    struct Case {
        int tick, id;
        bool restricted, added, late;
    };
    const Case cases[] = {
        {0, 16, false, true, false}, {1, 3, true, true, false},  {1, 5, true, false, false},
        {1, 17, true, false, false}, {1, 16, false, false, false}, {2, 9, false, true, true},
    };
    for (const Case& c : cases) {
        w.battle->tick = c.tick;
        EXPECT_EQ(w.battle->addRule(c.id, c.restricted), c.added) << c.id;
        EXPECT_EQ(w.battle->rulesChangedLate, c.late) << c.id;
    }
    EXPECT_EQ(w.battle->getRuleValue(16), 140);
    EXPECT_EQ(w.battle->getRuleValue(3), 0);
    EXPECT_EQ(w.battle->getRuleValue(12), 0);
    EXPECT_EQ(w.battle->ruleCount, 3);
    w.battle->mapRuleIds = {4, 11};
    w.battle->addMapRules();
    EXPECT_TRUE(w.battle->hasRule(4));
    EXPECT_FALSE(w.battle->hasRule(11));
}

TEST(BattleRuleTest, ARuleTimerSpawnsAScaledGuardWhenItPassesFromOneToZero) {
    World w;
    w.battle->addRule(2);
    BattleRule* rule = w.battle->findRule(2);
    ASSERT_NE(rule, nullptr);
    ObjectRow guardRow = characterRow(5, 3, 0, 4000);
    guardRow.damage = 200;
    rule->guardRow = w.rows.add(guardRow);
    rule->level = 1500;
    rule->spawnX = 3000;
    rule->spawnY = 5000;
    rule->spawnTimer = 3;
    const size_t before = w.battle->objects.characters().size();
    w.run(2);
    EXPECT_EQ(w.battle->objects.characters().size(), before);
    w.run(1);
    ASSERT_EQ(w.battle->objects.characters().size(), before + 1);
    const CharacterObject* guard = w.battle->objects.characters().back();
    EXPECT_EQ(guard->maxHitPoints, 6000);       // ((1500 x 4000 / 1000 + 500) / 1000) x 1000
    EXPECT_EQ(guard->bonusDamage, 100);         // (((500 x 200 / 1000) + 25) / 50) x 50
    EXPECT_EQ(guard->team, -1);
    EXPECT_EQ(rule->spawnTimer, 0);
    w.run(5);
    EXPECT_EQ(w.battle->objects.characters().size(), before + 1); // fires once
}

TEST(BattleRuleTest, AGuardsHitPointsAreTheLevelsShareRoundedToThousands) {
    struct Case {
        int32_t level;
        int32_t rowHitPoints;
        int32_t hitPoints;
    };
    // ((L x row hit points / 1000 + 500) / 1000) x 1000; a level of 0 or less keeps the row's.
    const Case cases[] = {{1500, 4000, 6000}, {1000, 2499, 2000}, {1000, 2500, 3000}, {100, 4000, 0}, {0, 4000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.rowHitPoints);
        World w;
        w.battle->addRule(2);
        BattleRule* rule = w.battle->findRule(2);
        ASSERT_NE(rule, nullptr);
        rule->guardRow = w.rows.add(characterRow(5, 3, 0, c.rowHitPoints));
        rule->level = c.level;
        rule->spawnX = 3000;
        rule->spawnY = 5000;
        const size_t before = w.battle->objects.characters().size();
        rule->spawnTimer = 1;
        w.battle->updateRuleTimers();
        ASSERT_EQ(w.battle->objects.characters().size(), before + 1);
        const CharacterObject* guard = w.battle->objects.characters().back();
        EXPECT_EQ(guard->hitPoints, c.hitPoints);
        EXPECT_EQ(guard->maxHitPoints, c.hitPoints);
        EXPECT_EQ(guard->baseHitPoints, c.hitPoints);
    }
}

TEST(BattleRuleTest, ARulesFallingObjectDropsFromHighAboveItsPoint) {
    World w;
    w.battle->addRule(3);
    BattleRule* rule = w.battle->findRule(3);
    ASSERT_NE(rule, nullptr);
    rule->fallingRow = w.rows.add(otherRow(18, 12, 0));
    rule->spawnX = 3000;
    rule->spawnY = 5000;
    rule->spawnTimer = 1;
    w.battle->updateRuleTimers();
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 1u);
    const auto* falling = static_cast<const GameObjectType3*>(w.battle->objects.type3Objects()[0]);
    EXPECT_EQ(falling->owner, -1);
    EXPECT_EQ(falling->team, -1);
    EXPECT_EQ(falling->launchPoint, IntVector3(3000, 5000, 400000)); // 400 units up, in thousandths
    EXPECT_EQ(falling->landPoint, IntVector3(3000, 5000, 0));
    w.run(3);
    EXPECT_GT(falling->z, 100); // still high in its fall
    w.run(20);
    EXPECT_EQ(falling->z, 0);
    EXPECT_EQ(falling->y, 5000);
}

TEST(TrapTest, ATrapSetsOffItsTeamsNeighboursOnly) {
    World w;
    w.nameTrapBlast(w.areaRow(3, 0, 0, 200));
    ASSERT_TRUE(w.battle->armTrap(0, 0, 5, 5, 150, 100));
    ASSERT_TRUE(w.battle->armTrap(0, 0, 6, 6, 150, 100));
    ASSERT_TRUE(w.battle->armTrap(1, 1, 4, 5, 150, 100));
    ASSERT_FALSE(w.battle->armTrap(0, 0, 99, 5, 150, 100));
    w.battle->traps[0].trigger(*w.battle, 100);
    EXPECT_EQ(w.battle->traps.size(), 3u);
    w.run(4); // the first one expires 4 ticks after going off and sets off its neighbour
    ASSERT_EQ(w.battle->traps.size(), 2u);
    EXPECT_TRUE(w.battle->traps[0].triggered); // (6, 6) of team 0
    EXPECT_FALSE(w.battle->traps[1].triggered); // team 1's trap next door stays armed
    w.run(4);
    ASSERT_EQ(w.battle->traps.size(), 1u);
    EXPECT_EQ(w.battle->traps[0].team, 1);
}

TEST(TrapTest, AnOwnFlatShotOfKindOneRightAtTheTileCentreSetsItOffAndTheBlastHurts) {
    struct Case {
        const char* what;
        int32_t offset;    // units from the tile centre along x
        int32_t shotOwner;
        int32_t shotKind;
        bool lobbed;       // a ground-targeted shot
        bool triggered;
    };
    // The trap's radius is 100 and the shot's 30: it goes off while the squared distance is below 130.
    const Case cases[] = {
        {"at the centre", 0, 0, 1, false, true},
        {"11 units off", 11, 0, 1, false, true},
        {"12 units off", 12, 0, 1, false, false},
        {"50 units off", 50, 0, 1, false, false},
        {"another's shot", 0, 2, 1, false, false},
        {"a shot of kind 2", 0, 0, 2, false, false},
        {"a lobbed shot", 0, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.nameTrapBlast(w.areaRow(3, 0, 0, 400));
        CharacterObject* enemy = w.place(1, tileCentre(5) + 100, tileCentre(5));
        ASSERT_TRUE(w.battle->armTrap(0, 0, 5, 5, 100, 0));
        ObjectRow shotRow = otherRow(6, 2, c.shotKind);
        shotRow.hitRadius = 30;
        shotRow.groundTargeted = c.lobbed;
        auto* p = static_cast<ProjectileObject*>(createGameObject(w.rows.add(shotRow)));
        p->setPosition(tileCentre(5) + c.offset, tileCentre(5), 0);
        p->owner = c.shotOwner;
        p->team = 0;
        p->damage = 250;
        ASSERT_TRUE(w.battle->objects.add(p));
        w.battle->updateTraps();
        ASSERT_EQ(w.battle->traps.size(), 1u);
        EXPECT_EQ(w.battle->traps[0].triggered, c.triggered);
        EXPECT_EQ(enemy->hitPoints, c.triggered ? 750 : 1000);
    }
}

TEST(TrapTest, WithoutItsNamedBlastRowATrapGoesOffWithoutABlast) {
    World w;
    ASSERT_TRUE(w.battle->armTrap(0, 0, 5, 5, 100, 0));
    w.battle->traps[0].trigger(*w.battle, 100);
    EXPECT_TRUE(w.battle->traps[0].triggered);
    EXPECT_EQ(w.battle->traps[0].fuse, 4);
    EXPECT_TRUE(w.battle->objects.type2Objects().empty());
}

TEST(TrapTest, AnItemThatNamesABlastReplacesTheTrapsOwnBlast) {
    struct Case {
        const char* what;
        bool picked;        // the owner carries the item picked up
        bool inLoadout;     // the owner's loadout lists it
        bool namesBlast;    // the item's row names a blast row
        int32_t blastIndex; // the row of the blast made: 3 the fixed one, 4 the item's
    };
    const Case cases[] = {
        {"no item", false, false, true, 3},
        {"picked up", true, false, true, 4},
        {"in the loadout", false, true, true, 4},
        {"item without blast", true, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        ObjectRow fixed = otherRow(17, 3, 0);
        fixed.size = 200;
        fixed.baseValue = 7;
        w.nameTrapBlast(w.rows.add(fixed));
        ObjectRow own = otherRow(17, 4, 14);
        own.size = 200;
        own.baseValue = 9;
        w.rows.add(own);
        ObjectRow item = otherRow(18, 20, 37);
        item.areaRowId = c.namesBlast ? own.globalId : 0;
        w.rows.add(item);
        BattlePlayer* owner = w.battle->getPlayer(0);
        owner->pickedItemRow = c.picked ? item.globalId : 0;
        if (c.inLoadout) {
            owner->loadouts[0].itemRows = {item.globalId};
        }
        ASSERT_TRUE(w.battle->armTrap(0, 0, 5, 5, 100, 0));
        w.battle->traps[0].trigger(*w.battle, 120);
        const GameObjectType2* blast = nullptr;
        for (GameObject* o : w.battle->objects.type2Objects()) {
            blast = static_cast<const GameObjectType2*>(o);
        }
        ASSERT_NE(blast, nullptr);
        EXPECT_EQ(blast->row->rowIndex(), c.blastIndex);
        EXPECT_EQ(blast->damage, 120);
        EXPECT_EQ(blast->secondValue, c.blastIndex == 3 ? 7 : 9);
    }
}

// The side a blast is on (its team, or its owner's overriding team) decides; its second value does not.
TEST(AreaObjectTest, APushlessPerkStopsTheKnockbackOfItsOwnersSideTwoBlasts) {
    struct Case {
        int32_t team, teamOverride, secondValue;
        bool perk46;
        bool pushed;
    };
    const Case cases[] = {
        {0, -1, 2, true, true},   // a second value of 2 is not the side
        {2, -1, 0, false, true},  // side 2 without the perk
        {2, -1, 0, true, false},  // side 2 with the perk
        {0, 2, 0, true, false},   // side 2 through the owner's overriding team
        {3, -1, 0, true, true},   // another side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " " << c.teamOverride << " " << c.secondValue << " " << c.perk46);
        World w;
        CharacterObject* enemy = w.place(1, 3200, 5000);
        BattlePlayer* owner = w.battle->getPlayer(0);
        if (c.perk46) {
            owner->loadouts[0].perk.perkType = 46;
            owner->refreshLoadout();
        }
        owner->teamOverride = c.teamOverride;
        ASSERT_NE(w.battle->spawnArea(w.areaRow(1, 0, 0, 400, 50), 3000, 5000, 0, c.team, 100, c.secondValue), nullptr);
        EXPECT_EQ(enemy->knockedBack, c.pushed);
    }
}

// A blast of no team hurts the characters of no team; a blast of a team still spares its own.
TEST(AreaObjectTest, ABlastOfNoTeamHurtsCharactersOfNoTeam) {
    struct Case {
        int32_t blastTeam, characterTeam;
        bool hurt;
    };
    for (const Case& c : {Case{-1, -1, true}, Case{-1, 1, true}, Case{1, 1, false}, Case{0, -1, true}}) {
        SCOPED_TRACE(testing::Message() << c.blastTeam << " " << c.characterTeam);
        World w;
        CharacterObject* target = w.place(1, 3200, 5000);
        target->team = c.characterTeam;
        const int32_t before = target->hitPoints;
        ASSERT_NE(w.battle->spawnArea(w.areaRow(1, 0, 0, 400, 0), 3000, 5000, -1, c.blastTeam, 100, 0), nullptr);
        EXPECT_EQ(target->hitPoints < before, c.hurt);
    }
}

// The push of a blast comes after its damage, and a character the blast has just killed gets it too.
TEST(AreaObjectTest, ACharacterKilledByABlastIsStillPushed) {
    World w;
    CharacterObject* target = w.place(1, 3200, 5000);
    target->hitPoints = 50;
    ASSERT_NE(w.battle->spawnArea(w.areaRow(1, 0, 0, 400, 50), 3000, 5000, 0, 0, 100, 0), nullptr);
    EXPECT_FALSE(target->isAlive());
    EXPECT_TRUE(target->knockedBack);
}

// A location lists the rules of its map in its "rules" property; the map may add only some of them.
TEST(BattleRuleTest, ALocationListsTheRulesItsMapAdds) {
    struct Case {
        const char* rules; // nullptr: no such property
        std::vector<int32_t> listed;
        std::vector<int32_t> added;
    };
    const Case cases[] = {
        {nullptr, {}, {}},
        {"", {}, {}},
        {"13", {13}, {13}},
        {"3, 5,16,3", {3, 5, 16, 3}, {3, 16}}, // 5 is not a map's rule; the second 3 is already there
        {"1,x,-2,,4000,17,2 ", {1, 17, 2}, {1, 2}}, // parts that are no rule id are skipped; 17 is refused
        {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2", std::vector<int32_t>(18, 1), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules != nullptr ? c.rules : "(none)");
        Table47Data location(nullptr);
        location.properties[String("night")] = String("1");
        if (c.rules != nullptr) {
            location.properties[String(kMapRulesProperty)] = String(c.rules);
        }
        EXPECT_EQ(mapRuleIdsOf(&location), c.listed);
        World w;
        w.battle->mapRuleIds = mapRuleIdsOf(&location);
        w.battle->addMapRules();
        EXPECT_EQ(w.battle->ruleIds, c.added);
    }
    EXPECT_TRUE(mapRuleIdsOf(nullptr).empty());
}

TEST(BattleRuleTest, ABonusObjectIsWorthItsRowsBaseValueAndMoreForTheBigCharactersProgress) {
    struct Case {
        int32_t mode;
        int32_t value;
        int32_t team;
    };
    // The big character (row kind 16) has a total of 3: modes 10 and 18 add 500 for each.
    for (const Case& c : {Case{1, 40, -1}, Case{10, 1540, 1}}) {
        SCOPED_TRACE(c.mode);
        World w(c.mode);
        ObjectRow bigRow = characterRow(9, 16, 0, 5000);
        CharacterObject* big = w.battle->placeCharacter(2, w.rows.add(bigRow), 3000, 3000);
        ASSERT_NE(big, nullptr);
        big->modeTotal = 3;
        w.battle->addRule(1);
        BattleRule* rule = w.battle->findRule(1);
        ASSERT_NE(rule, nullptr);
        ObjectRow bonusRow = otherRow(18, 11, 29);
        bonusRow.baseValue = 40;
        rule->bonusRow = w.rows.add(bonusRow);
        rule->spawnX = 3000;
        rule->spawnY = 6000;
        rule->spawnTimer = 1;
        w.run(1);
        const GameObjectType3* bonus = nullptr;
        for (GameObject* o : w.battle->objects.type3Objects()) {
            bonus = o->row == rule->bonusRow ? static_cast<const GameObjectType3*>(o) : bonus;
        }
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->linkValue, c.value);
        EXPECT_EQ(bonus->team, c.team);
    }
}

struct Placed : World {
    const ObjectRow* spawnerRow = nullptr;
    const ObjectRow* pickupRow = nullptr;
    Placed() : World(0) {
        ObjectRow pickup = otherRow(18, 2, 3);
        pickup.triggers = true;
        pickup.triggerRadius = 2;
        pickupRow = rows.add(pickup);
        ObjectRow spawner = otherRow(18, 1, 5);
        spawner.dropRowId = pickup.globalId;
        spawnerRow = rows.add(spawner);
    }
};

TEST(PlacedObjectTest, AModeSpawnerDropsOnItsScheduleAfterOneDraw) {
    Placed w;
    auto* spawner = static_cast<GameObjectType3*>(createGameObject(w.spawnerRow));
    spawner->setPosition(3150, 4950, 0);
    spawner->team = -1;
    spawner->owner = -1;
    ASSERT_TRUE(w.battle->objects.add(spawner));
    BattleRandom copy;
    copy.state = w.battle->rng.state;
    copy.next(81);
    w.run(1);
    EXPECT_EQ(w.battle->rng.state, copy.state); // exactly one draw on the first tick
    EXPECT_EQ(spawner->nextSpawnTick, 40);
    std::vector<int> dropTicks;
    size_t count = 1; // the spawner
    for (int t = 1; t < 700; ++t) {
        w.run(1);
        const size_t now = w.battle->objects.type3Objects().size();
        if (now > count) {
            dropTicks.push_back(w.battle->tick - 1);
        }
        count = now;
    }
    EXPECT_EQ(dropTicks, (std::vector<int>{40, 260, 400, 540, 680}));
}

// A kind-13 spawner aims each of its drops at a different enemy it can target, without any random draw
// once it has one; a count of 0 drops nothing.
TEST(PlacedObjectTest, AnAimingSpawnerLandsOneDropOnEachEnemyItCanTarget) {
    struct Outcome {
        std::vector<IntVector3> landings;
        int64_t randomState = 0;
    };
    // The same battle with and without the spawner (count -1: none), three ticks long.
    const auto play = [](int count) {
        World w;
        GameObjectType3* s = nullptr;
        if (count >= 0) {
            ObjectRow drop = otherRow(18, 2, 3);
            const ObjectRow* dropRow = w.rows.add(drop);
            ObjectRow spawner = otherRow(18, 1, 13);
            spawner.count = count;
            spawner.distance = 10; // reach 1,000
            spawner.dropRowId = dropRow->globalId;
            s = static_cast<GameObjectType3*>(createGameObject(w.rows.add(spawner)));
            s->setPosition(3000, 3000, 0);
            s->team = 0;
            s->owner = 0;
            EXPECT_TRUE(w.battle->objects.add(s));
        }
        CharacterObject* mate = w.place(1, 3100, 3000);
        CharacterObject* shielded = w.place(3, 3000, 3200);
        shielded->protectTicks = 1000; // cannot be targeted
        CharacterObject* first = w.place(4, 3300, 3000);
        CharacterObject* far = w.place(5, 4500, 3000); // beyond reach
        CharacterObject* second = w.place(2, 3000, 2600);
        mate->team = 0;
        for (CharacterObject* c : {shielded, first, far, second}) {
            c->team = 1;
        }
        for (CharacterObject* c : {mate, shielded, first, far, second}) {
            c->startTick = c->arrivalTick = -1;
        }
        w.run(3);
        Outcome out;
        for (const GameObject* o : w.battle->objects.type3Objects()) {
            if (o != s) {
                out.landings.push_back(static_cast<const GameObjectType3*>(o)->landPoint);
            }
        }
        out.randomState = w.battle->rng.state;
        return out;
    };
    const Outcome without = play(-1);
    const Outcome two = play(2);
    EXPECT_EQ(two.landings, (std::vector<IntVector3>{{3300, 3000, 0}, {3000, 2600, 0}}));
    EXPECT_EQ(two.randomState, without.randomState); // both drops found a target: no try drew a number
    const Outcome none = play(0);
    EXPECT_TRUE(none.landings.empty()); // a count of 0 drops nothing
    EXPECT_EQ(none.randomState, without.randomState);
}

// A cycle spawner (kind 24) starts by raising the battle's cycle area where it stands; its cycle runs to
// the battle's cycle end tick, and it waits for the first drop step by its factor.
TEST(PlacedObjectTest, ACycleSpawnerStartsWithItsAreaAndTheBattlesCycle) {
    World w;
    const ObjectRow* ring = w.areaRow(4, 2, 1000);
    w.rows.nameRow(17, kCycleAreaRow, ring->globalId);
    auto* s = static_cast<GameObjectType3*>(createGameObject(w.rows.add(otherRow(18, 1, 24))));
    s->setPosition(3000, 3000, 0);
    s->cycleFactor = 2;
    ASSERT_TRUE(w.battle->objects.add(s));
    w.run(1);
    const int32_t t = s->lastSpawnTick;
    EXPECT_EQ(s->cycleLength, w.battle->cycleEndTick - t);
    EXPECT_EQ(s->nextSpawnTick, t + (s->cycleLength + 10) * 2 + 240);
    EXPECT_EQ(s->cycleEnd, s->nextSpawnTick + s->cycleLength);
    ASSERT_EQ(w.battle->objects.type2Objects().size(), 1u);
    const GameObject* area = w.battle->objects.type2Objects().front();
    EXPECT_EQ(area->row, ring);
    EXPECT_EQ(area->x, 3000);
    EXPECT_EQ(area->y, 3000);
}

// The cycle and its factor are taken as they come: a factor above 100, a cycle end that has passed
// (a negative cycle) and values whose product leaves the tick range (it stays at the largest tick).
TEST(PlacedObjectTest, ACycleSpawnerTakesItsCycleAndFactorAsTheyCome) {
    struct Case {
        int32_t cycleEndTick;
        int32_t factor;
    };
    for (const Case c : {Case{2400, 150}, Case{0, 3}, Case{INT32_MAX, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.cycleEndTick << " x " << c.factor);
        World w;
        w.battle->cycleEndTick = c.cycleEndTick;
        auto* s = static_cast<GameObjectType3*>(createGameObject(w.rows.add(otherRow(18, 1, 24))));
        s->setPosition(3000, 3000, 0);
        s->cycleFactor = c.factor;
        ASSERT_TRUE(w.battle->objects.add(s));
        w.run(1);
        const int64_t t = s->lastSpawnTick;
        const int64_t length = int64_t{c.cycleEndTick} - t;
        const auto tickOf = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        const int32_t next = tickOf(t + (length + 10) * c.factor + 240);
        EXPECT_EQ(s->cycleLength, length);
        EXPECT_EQ(s->cycleFactor, c.factor);
        EXPECT_EQ(s->nextSpawnTick, next);
        EXPECT_EQ(s->cycleEnd, tickOf(int64_t{next} + length));
    }
}

// An object attached to a character waits where it was left until its reveal tick, then follows.
TEST(PlacedObjectTest, AnAttachedObjectStaysPutUntilItsRevealTick) {
    World w;
    CharacterObject* carrier = w.place(0, 3000, 3000);
    auto* o = static_cast<GameObjectType3*>(createGameObject(w.rows.add(otherRow(18, 2, 3))));
    o->setPosition(3200, 3000, 0);
    o->revealTick = w.battle->tick + 5;
    ASSERT_TRUE(w.battle->objects.add(o));
    o->attachTo(carrier);
    carrier->setPosition(4000, 3600, 0);
    w.run(3);
    EXPECT_EQ(o->x, 3200);
    EXPECT_EQ(o->y, 3000);
    EXPECT_EQ(o->activeTicks, 0);
    w.run(4);
    EXPECT_GT(o->activeTicks, 0);
    EXPECT_NE(o->x, 3200); // revealed: it keeps to the carrier
    EXPECT_LT(std::abs(o->x - carrier->x), 400);
    EXPECT_LT(std::abs(o->y - carrier->y), 400);
}

// A drop the manager refuses still takes its turn of the circle: the next drop of a fixed-angle spawner
// leaves at the following angle, not at the refused one's.
TEST(PlacedObjectTest, ARefusedDropStillTurnsTheNextDropsAngle) {
    World w;
    const ObjectRow* dropRow = w.rows.add(otherRow(18, 2, 3));
    ObjectRow spawner = otherRow(18, 1, 11); // fixed first angle 0, no spacing, any point
    spawner.count = 2;
    spawner.distance = 6; // 600 units
    spawner.dropRowId = dropRow->globalId;
    auto* s = static_cast<GameObjectType3*>(createGameObject(w.rows.add(spawner)));
    s->setPosition(3000, 3000, 0);
    s->team = 0;
    s->owner = -1;
    ASSERT_TRUE(w.battle->objects.add(s));
    // An object already holds the id the first drop would get: that drop is refused.
    GameObject* holder = createGameObject(w.rows.add(otherRow(18, 3, 3)));
    holder->id = s->id + 1;
    holder->setPosition(1000, 1000, 0);
    ASSERT_TRUE(w.battle->objects.add(holder));
    EXPECT_EQ(errorsDuring([&] { w.run(1); }), 1);
    std::vector<IntVector3> landings;
    for (const GameObject* o : w.battle->objects.type3Objects()) {
        if (o->row == dropRow) {
            landings.push_back(static_cast<const GameObjectType3*>(o)->landPoint);
        }
    }
    const IntVector3 half{3000 + fixedRotateSecond(600, 0, 180), 3000 + fixedRotate(600, 0, 180), 0};
    EXPECT_EQ(landings, std::vector<IntVector3>{half});
}

// A spawner given no drop row drops the row named for its kind.
TEST(PlacedObjectTest, ASpawnerWithoutADropRowDropsTheRowOfItsKind) {
    for (const int kind : {7, 8, 11, 13}) { // two drops each (kind 7 always, the others by their count)
        SCOPED_TRACE(kind);
        World w;
        const ObjectRow* dropRow = w.rows.add(otherRow(18, 2, 3));
        w.rows.nameRow(18, spawnerDropRowName(kind), dropRow->globalId);
        w.rows.nameRow(18, spawnerDropRowName(kind == 7 ? 8 : 7), w.rows.add(otherRow(18, 4, 3))->globalId);
        ObjectRow spawner = otherRow(18, 1, kind);
        spawner.count = 2;
        spawner.distance = 6;
        auto* s = static_cast<GameObjectType3*>(createGameObject(w.rows.add(spawner)));
        s->setPosition(3000, 3000, 0);
        s->team = 0;
        s->owner = -1;
        ASSERT_TRUE(w.battle->objects.add(s));
        w.run(3);
        int dropped = 0;
        for (const GameObject* o : w.battle->objects.type3Objects()) {
            if (o != s) {
                EXPECT_EQ(o->row, dropRow);
                ++dropped;
            }
        }
        EXPECT_EQ(dropped, 2);
    }
}

TEST(PlacedObjectTest, ADroppedPickupLandsAndScoresForTheOneWhoTakesIt) {
    Placed w;
    auto* pickup = static_cast<GameObjectType3*>(createGameObject(w.pickupRow));
    pickup->team = -1;
    ASSERT_TRUE(w.battle->objects.add(pickup));
    pickup->throwTo(3000, 3000, 0, 3000, 3900, 0);
    // The flight runs between its two ends, the first where the pickup stood when thrown.
    EXPECT_EQ(pickup->launchPoint, IntVector3(3000, 3000, 0));
    EXPECT_EQ(pickup->landPoint, IntVector3(3000, 3900, 0));
    EXPECT_EQ(pickup->position(), pickup->launchPoint);
    w.run(8);
    EXPECT_GT(pickup->z, 0); // in the air half-way
    w.run(7);
    // 750 ms of flight: landed, after a short hop over the last 30 % (85 % of the way to the aim point).
    EXPECT_EQ(pickup->y, 3765);
    EXPECT_EQ(pickup->z, 0);
    EXPECT_EQ(pickup->flightLeft, 0);
    CharacterObject* taker = w.place(0, 3000, 3950);
    taker->startTick = taker->arrivalTick = -1;
    w.run(1);
    EXPECT_TRUE(pickup->armed);
    w.run(6); // the arm delay of 250 ms
    w.battle->beginInputFrame();
    EXPECT_EQ(w.battle->getPlayer(0)->score, 1);
    EXPECT_EQ(taker->heldPoints, 1);
    EXPECT_EQ(w.battle->objects.type3Objects().size(), 0u);
}

// A boost (an aura of kind 9) in a battle of the device makes the character that takes it stronger and
// counts as one of its upgrades; each boost taken counts one more and adds its hit points to the gains.
TEST(PlacedObjectTest, ATakenBoostCountsAsAnUpgradeOfItsCharacter) {
    Placed w;
    w.battle->lowLocalKind = true;
    ObjectRow boost = otherRow(18, 3, 9);
    boost.triggers = true;
    boost.triggerRadius = 2;
    boost.count = 10;    // per cent of damage
    boost.distance = 200; // hit points
    const ObjectRow* boostRow = w.rows.add(boost);
    CharacterObject* taker = w.place(0, 3000, 3000);
    taker->startTick = taker->arrivalTick = -1;
    const int32_t hpBefore = taker->maxHitPoints;
    for (int32_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        auto* item = static_cast<GameObjectType3*>(createGameObject(boostRow));
        item->team = -1;
        ASSERT_TRUE(w.battle->objects.add(item));
        item->throwTo(3000, 3100, 0, 3000, 3100, 0); // dropped beside the character
        w.run(30);
        EXPECT_EQ(taker->upgradeCount, n);
        EXPECT_EQ(taker->damageBonusPercent, 10 * n);
        EXPECT_EQ(taker->maxHitPoints, hpBefore + 200 * n);
        EXPECT_EQ(taker->hitPointGainTotal, 200 * n);
    }
}

TEST(PlacedObjectTest, AnArmedTrapBurnsOnAfterItsTargetDiesAPickupDoesNot) {
    for (const int kind : {6, 0}) {
        SCOPED_TRACE(kind);
        World w;
        ObjectRow r = otherRow(18, 3, kind);
        r.fuseMs = 500;
        auto* object = static_cast<GameObjectType3*>(createGameObject(w.rows.add(r)));
        object->team = 0;
        ASSERT_TRUE(w.battle->objects.add(object));
        CharacterObject* victim = w.place(1, 3000, 3000);
        object->target = victim;
        object->armed = true;
        object->fuse = 500;
        victim->hitPoints = 0;
        w.battle->tick = 10;
        object->tick();
        EXPECT_EQ(object->armed, kind == 6);
        EXPECT_EQ(object->fuse, kind == 6 ? 450 : 500);
    }
}

TEST(PlacedObjectTest, OnlyThrownTrapsArmOnAnUntargetableCharacter) {
    struct Case {
        int kind;
        bool untargetable;
        bool arms;
    };
    const Case cases[] = {{0, false, true}, {0, true, false}, {6, true, false}, {31, true, false},
                          {12, true, true}, {14, true, true},  {25, true, true}};
    for (const Case& k : cases) {
        World w;
        ObjectRow r = otherRow(18, 3, k.kind);
        r.triggers = true;
        r.triggerRadius = 2;
        r.fuseMs = 500;
        auto* object = static_cast<GameObjectType3*>(createGameObject(w.rows.add(r)));
        object->setPosition(3000, 3000, 0);
        object->team = 0;
        object->flightLeft = 0;
        ASSERT_TRUE(w.battle->objects.add(object));
        CharacterObject* c = w.place(k.kind == 31 ? 2 : 1, 3100, 3000);
        c->hitPoints = c->maxHitPoints - 1; // hurt, for the pick-ups that heal
        c->protectTicks = k.untargetable ? 50 : 0;
        w.battle->tick = 10;
        object->tick();
        EXPECT_EQ(object->armed, k.arms) << "kind " << k.kind << (k.untargetable ? " untargetable" : "");
    }
}

// Traps that catch enemies (kind 6 here) also arm on a character that is no player character when its
// row says it is a trap target; a pick-up (kind 0) never does.
TEST(PlacedObjectTest, TrapsArmOnTheCharactersTheirRowsMarkAsTargets) {
    const struct {
        int objectKind;
        int trapTarget;
        bool arms;
    } cases[] = {{6, 1, true}, {6, 0, false}, {0, 1, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.objectKind << " " << k.trapTarget);
        World w;
        ObjectRow r = otherRow(18, 3, k.objectKind);
        r.triggers = true;
        r.triggerRadius = 2;
        r.fuseMs = 500;
        auto* object = static_cast<GameObjectType3*>(createGameObject(w.rows.add(r)));
        object->setPosition(3000, 3000, 0);
        object->team = 0;
        object->flightLeft = 0;
        ASSERT_TRUE(w.battle->objects.add(object));
        ObjectRow tower = characterRow(7, 6);
        tower.trapTarget = k.trapTarget;
        CharacterObject* c = w.battle->placeCharacter(1, w.rows.add(tower), 3100, 3000);
        ASSERT_NE(c, nullptr);
        c->team = 1;
        c->hitPoints = c->maxHitPoints - 1;
        c->spawnProtected = false;
        c->protectionStartTick = -1000;
        w.battle->tick = 10;
        object->tick();
        EXPECT_EQ(object->armed, k.arms);
    }
}

TEST(PlacedObjectTest, AnArmedTrapSendsItsFuseInTheSnapshot) {
    Placed w;
    ObjectRow r = otherRow(18, 3, 6);
    r.fuseMs = 1000;
    const ObjectRow* trapRow = w.rows.add(r);
    auto* trap = static_cast<GameObjectType3*>(createGameObject(trapRow));
    trap->setPosition(3000, 3000, 0);
    trap->team = 0;
    trap->armed = true;
    trap->fuse = 600;
    ASSERT_TRUE(w.battle->objects.add(trap));
    BitStream stream(1500);
    encodeBattleSnapshot(w.battle->objects, stream, w.battle->tileMap, nullptr, w.battle->playerList(), nullptr, 0, 0, 0);
    stream.reset();
    BattleSnapshot out;
    ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(w.battle->objects, w.battle->tileMap, w.battle->playerList(), -1),
                                     w.rows, out));
    ASSERT_EQ(out.objects.size(), 1u);
    EXPECT_EQ(out.objects[0].type3.values[0], 12); // 600 ms left
    EXPECT_EQ(out.objects[0].type3.values[1], 20); // of 1,000
}

TEST(PlacedObjectTest, AngleHelpers) {
    EXPECT_EQ(normalizeAngle(-30), 330);
    EXPECT_EQ(normalizeAngle(725), 5);
    EXPECT_EQ(lerpAngle(350, 10, 500), 0);   // the short way across 0
    EXPECT_EQ(lerpAngle(10, 350, 250), 5);
    EXPECT_EQ(lerpAngle(90, 180, 1000), 180);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(DropTest, AVictimsCarriedPointsScatterAsDropsOfTheMode) {
    Placed w; // mode 0
    w.battle->modeDropRows[3] = w.pickupRow;
    CharacterObject* victim = w.place(1, 3000, 5000);
    w.place(0, 3000, 7000);
    w.battle->getPlayer(1)->addScore(5);
    victim->heldPoints = 3;
    const int32_t stateBefore = w.battle->rng.state;
    w.battle->tick = 50;
    w.battle->dealDamage(*victim, 5000, 0, 0);
    EXPECT_NE(w.battle->rng.state, stateBefore);
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 3u);
    EXPECT_EQ(w.battle->getPlayer(1)->score, 2);          // the carried points are lost
    EXPECT_EQ(w.battle->getPlayer(1)->statTotal(17), 3);
    EXPECT_EQ(victim->heldPoints, 0);
    std::vector<IntPoint> lands;
    for (size_t k = 0; k < 3; ++k) {
        auto* drop = static_cast<GameObjectType3*>(w.battle->objects.type3Objects()[k]);
        EXPECT_EQ(drop->revealTick, 50 + 2 * static_cast<int>(k));
        EXPECT_EQ(drop->launchPoint.x, 3000);
        EXPECT_EQ(drop->teamMark, 1);
        const int64_t dx = drop->landPoint.x - 3000;
        const int64_t dy = drop->landPoint.y - 5000;
        EXPECT_GE(dx * dx + dy * dy, 290 * 290); // the first band: 300 .. 599 units
        EXPECT_LE(dx * dx + dy * dy, 600 * 600);
        lands.push_back({drop->landPoint.x, drop->landPoint.y});
    }
    for (size_t a = 0; a < lands.size(); ++a) {
        for (size_t b = a + 1; b < lands.size(); ++b) {
            const int64_t dx = lands[a].x - lands[b].x;
            const int64_t dy = lands[a].y - lands[b].y;
            EXPECT_GE(dx * dx + dy * dy, 40000);
        }
    }
}

TEST(DropTest, NoDropRowOrNothingCarriedDropsNothing) {
    Placed w;
    CharacterObject* victim = w.place(1, 3000, 5000);
    victim->heldPoints = 2;
    w.battle->dealDamage(*victim, 5000, 0, 0);
    EXPECT_TRUE(w.battle->objects.type3Objects().empty()); // mode 0 has no drop row here
    w.battle->modeDropRows[3] = w.pickupRow;
    CharacterObject* other = w.place(3, 3000, 8000);
    w.battle->dealDamage(*other, 5000, 0, 0);
    EXPECT_TRUE(w.battle->objects.type3Objects().empty());
}

} // namespace
} // namespace ql::test

#include "battle/LocalBattle.h"

namespace ql::test {
namespace {

TEST(ModeObjectsTest, TheScoreRaceGetsItsSpawnerOnTheObjectMarker) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* spawner = rows.add(otherRow(18, 1, 5));
        ObjectRow p = otherRow(18, 2, 3);
        p.triggers = true;
        p.triggerRadius = 2;
        const ObjectRow* pickup = rows.add(p);
        Battle battle(localVariantOfMode(mode), mode, getModePlayerCount(mode));
        battle.rowCache = &rows;
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        EXPECT_EQ(setUpModeObjects(battle, rows, nullptr, pickup), nullptr);
        GameObjectType3* placed = setUpModeObjects(battle, rows, spawner, pickup);
        if (mode != 0) {
            EXPECT_EQ(placed, nullptr);
            EXPECT_EQ(battle.modeDropRows[3], nullptr);
            continue;
        }
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->x, tileCentre(10)); // the '0' of row 16
        EXPECT_EQ(placed->y, tileCentre(16));
        EXPECT_EQ(battle.modeDropRows[3], pickup);
        for (int t = 0; t < 42; ++t) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
        EXPECT_EQ(battle.objects.type3Objects().size(), 2u); // the first drop at tick 40
    }
}

} // namespace
} // namespace ql::test
