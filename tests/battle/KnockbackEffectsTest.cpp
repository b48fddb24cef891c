#include <gtest/gtest.h>
#include <cstdlib>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// Pushes and pulls (distance, walls, big characters, the random origin, the move's speed and ticks), the
// effects over time (damage every second, healing, a boost taken away, a shot when an effect ends) and
// the small route and vector helpers.

namespace ql::test {
namespace {

struct PushArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* small = nullptr;
    const ObjectRow* big = nullptr;
    const ObjectRow* shot = nullptr;
    std::unique_ptr<Battle> battle;

    // Open 21 x 33 arena; a wall (or another tile) across row 10 (units 3000..3299) when `wall`.
    explicit PushArena(bool wall = false, char across = '#') {
        ObjectRow s = otherRow(6, 1);
        s.flightSpeed = 4000;
        s.hitRadius = 50;
        shot = rows.add(s);
        ObjectRow a = characterRow(1, 0, 600, 1000);
        a.hasAttack = false; // no damage, no attack kind: the characters do not strike each other
        small = rows.add(a);
        ObjectRow b = characterRow(2, 0, 600, 1000);
        b.radius = 150;
        b.hasAttack = false;
        big = rows.add(b);
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, getModePlayerCount(1));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        battle->setSeed(7);
        std::string text = openText(21, 33);
        if (wall) {
            for (int c = 1; c < 20; ++c) {
                text[static_cast<size_t>(10 * 22 + c)] = across;
            }
        }
        EXPECT_TRUE(battle->loadTileMap(kinds, text, {}));
        for (int i = 0; i < 4; ++i) {
            battle->addPlayer(makePlayer(i % 2, false, small));
        }
    }
    CharacterObject* place(int player, int x, int y, const ObjectRow* row = nullptr) {
        CharacterObject* c = battle->placeCharacter(player, row != nullptr ? row : small, x, y);
        if (c != nullptr) {
            c->spawnProtected = false;
            c->protectionStartTick = -1000;
        }
        return c;
    }
    void run(int ticks) {
        for (int t = 0; t < ticks; ++t) {
            battle->beginInputFrame();
            battle->step(nullptr, nullptr);
        }
    }
};

void push(CharacterObject& c, int ox, int oy, int amount, bool keepSpeed = true) {
    knockback(c, ox, oy, amount, keepSpeed, false, false, false, 0, false, false, false, 0, 0);
}

TEST(KnockbackTest, EndPointsOfPushesAndPulls) {
    struct Case {
        const char* name;
        bool wall;
        bool big;
        int originX, originY, amount;
        int endX, endY;
    };
    const Case cases[] = {
        {"push away from the origin, 6 units per point", false, false, 3000, 5000, 50, 3000, 4200},
        {"a push along a diagonal", false, false, 3400, 4800, 50, 2760, 4320},
        {"a pull stops at the origin", false, false, 3000, 5000, -100, 3000, 5000},
        {"a pull of less than the distance", false, false, 3000, 4000, -50, 3000, 4200},
        {"a big character goes half as far", false, true, 3000, 5000, 50, 3000, 4350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushArena arena(c.wall);
        CharacterObject* ch = arena.place(0, 3000, 4500, c.big ? arena.big : nullptr);
        ASSERT_NE(ch, nullptr);
        push(*ch, c.originX, c.originY, c.amount);
        ASSERT_FALSE(ch->pathX.empty());
        EXPECT_EQ(ch->pathX.front(), c.endX);
        EXPECT_EQ(ch->pathY.front(), c.endY);
        EXPECT_TRUE(ch->knockedBack);
        EXPECT_GT(ch->arrivalTick, ch->startTick);
    }
}

TEST(KnockbackTest, AWallStopsThePushShortOfIt) {
    PushArena arena(true); // wall sub-tiles 30..32
    CharacterObject* ch = arena.place(0, 3050, 4050);
    push(*ch, 3050, 4400, 150); // 900 units upwards: into the wall
    ASSERT_FALSE(ch->pathY.empty());
    const int endY = ch->pathY.front();
    EXPECT_GT(endY, 3300);
    EXPECT_LT(endY, 4050);
    // 20 units back from the centre of the last free sub-tile on the line.
    EXPECT_EQ((endY - 20) % 100, 50);
    EXPECT_TRUE(arena.battle->tileMap.isSubTileFree(ch->sizeClass(), 30, endY / 100, false, false));
}

TEST(KnockbackTest, ThePushedCharacterArrivesAndThePushEnds) {
    PushArena arena;
    CharacterObject* ch = arena.place(0, 3000, 4500);
    push(*ch, 3000, 5000, 50);
    EXPECT_EQ(ch->dashSpeed, 600);       // 12 units per second per point
    EXPECT_EQ(ch->arrivalTick - ch->startTick, 10); // 300 units at 600 per second
    EXPECT_TRUE(ch->isBusy());
    // It is pushed along the path up to the arrival tick (and is there a tick early: the progress counts
    // the current tick as done); the tick after, it stands, and standing ends the push.
    int ticks = 0;
    while (ch->knockedBack && ticks < 20) {
        arena.run(1);
        ++ticks;
        if (ticks == 10) {
            EXPECT_EQ(ch->y, 4200);
        }
    }
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(ch->x, 3000);
    EXPECT_EQ(ch->y, 4200);
    EXPECT_FALSE(ch->pushEnded);
    EXPECT_FALSE(ch->isBusy());
}

TEST(KnockbackTest, APushFromTheOwnPositionDrawsFourNumbersFirst) {
    PushArena arena;
    CharacterObject* ch = arena.place(0, 3000, 4500);
    BattleRandom copy;
    copy.state = arena.battle->rng.state;
    const int k = 10 + copy.next(90);
    const int m = 10 + copy.next(90);
    const int sx = copy.next(2);
    const int sy = copy.next(2);
    push(*ch, 3000, 4500, 20);
    EXPECT_EQ(arena.battle->rng.state, copy.state);
    // Away from the drawn origin.
    const int ox = 3000 + (sx == 1 ? -k : k);
    const int oy = 4500 + (sy == 1 ? -m : m);
    EXPECT_EQ(ch->pathX.front() > 3000, ox < 3000);
    EXPECT_EQ(ch->pathY.front() > 4500, oy < 4500);
}

TEST(KnockbackTest, RefusalsAndTheSpeedWithoutKeepSpeed) {
    PushArena arena;
    CharacterObject* held = arena.place(0, 3000, 4500);
    CharacterObject* carrier = arena.place(1, 3600, 4500);
    held->heldBy = carrier;
    push(*held, 3000, 5000, 50);
    EXPECT_FALSE(held->knockedBack); // a held character stays put
    held->heldBy = nullptr;
    push(*held, 3000, 5000, 50, false);
    EXPECT_EQ(held->dashSpeed, 0);   // without keepSpeed the speed ends at 0 ...
    EXPECT_GT(held->arrivalTick, held->startTick); // ... while the move ticks are set
    // Being pushed: a second, ordinary push is refused.
    const int endY = held->pathY.front();
    push(*held, 3000, 3000, 50);
    EXPECT_EQ(held->pathY.front(), endY);
}

TEST(KnockbackTest, TheRowsMovementRuleCarriesAPushOverLowObstacles) {
    struct Case {
        const char* what;
        int rule;
        bool over; // the push ends beyond the row of water
    };
    const Case cases[] = {{"a walker stops short", 0, false}, {"another rule passes over", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushArena arena(true, 'w'); // low obstacles across sub-tile rows 30..32
        ObjectRow row = characterRow(7, 0, 600, 1000);
        row.movementRule = c.rule;
        CharacterObject* ch = arena.place(0, 3050, 4050, arena.rows.add(row));
        push(*ch, 3050, 4400, 200); // 1,200 units upwards, over the row to y 2850
        ASSERT_FALSE(ch->pathY.empty());
        if (c.over) {
            EXPECT_EQ(ch->pathY.front(), 2850);
        } else {
            EXPECT_GT(ch->pathY.front(), 3300);
        }
    }
}

TEST(KnockbackTest, TheMoveTakesAtLeastOneTickAndAnExemptOneTwentyEvenWithoutSpeed) {
    for (const bool exempt : {false, true}) {
        SCOPED_TRACE(exempt);
        PushArena arena;
        ObjectRow row = characterRow(8, 3, 600, 1000);
        row.exempt = exempt;
        CharacterObject* ch = arena.place(0, 3000, 4500, arena.rows.add(row));
        // A speed bonus of -100 % leaves the push no speed.
        knockback(*ch, 3000, 5000, 50, true, false, false, false, 0, false, false, false, 0, -100);
        EXPECT_EQ(ch->startTick, arena.battle->tick);
        EXPECT_EQ(ch->arrivalTick, arena.battle->tick + (exempt ? 20 : 1));
    }
}

TEST(KnockbackTest, APushWithNowhereToGoStillRefusesASecondPushInTheSameTick) {
    PushArena arena;
    ObjectRow row = characterRow(9, 3, 0, 1000);
    row.exempt = row.exemptGround = true; // a grounded exempt object stays where it is
    CharacterObject* ch = arena.place(0, 3000, 4500, arena.rows.add(row));
    push(*ch, 3000, 5000, 50);
    EXPECT_EQ(ch->pathLength, 0);
    EXPECT_TRUE(ch->knockedBack);
    EXPECT_FALSE(ch->pushEnded);
    // A strong push would store the immune flag; it is refused before it gets there.
    knockback(*ch, 3000, 5000, 50, true, false, false, false, 0, false, true, false, 0, 0);
    EXPECT_FALSE(ch->knockbackImmune);
    arena.run(1); // standing ends the push
    EXPECT_FALSE(ch->knockedBack);
}

TEST(MovePathTest, TheComputersCharactersRouteRoundTheOtherTeamsBlockingCells) {
    struct Case {
        const char* what;
        int kind;          // row kind: 0 a player character
        bool heeds;        // the player character's blocker flag
        bool routesAround; // the route leaves the straight way round the marked disc
    };
    const Case cases[] = {{"a computer's character", 3, false, true},
                          {"a player character", 0, false, false},
                          {"a player character with the flag", 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushArena arena;
        TileMap& map = arena.battle->tileMap;
        map.markDisc(3050, 3550, 300, -1); // counts for every team
        map.compactMarks();
        ObjectRow row = characterRow(10, c.kind, 600, 1000);
        CharacterObject* ch = arena.place(0, 3050, 4550, arena.rows.add(row));
        ch->routesAroundBlockers = c.heeds;
        IntPoint first;
        ch->setMovePath(3050, 2550, first, map.pathFinder(), 0, false);
        ASSERT_GE(ch->pathX.size(), 2u);
        EXPECT_EQ(ch->pathX.front(), 3050);
        EXPECT_EQ(ch->pathY.front(), 2550);
        // The straight way runs down sub-tile column 30, through the disc.
        bool detour = false;
        for (const int32_t x : ch->pathX) {
            detour = detour || x / 100 != 30;
        }
        EXPECT_EQ(detour, c.routesAround);
    }
}

TEST(KnockbackTest, KnockbackAlongADirection) {
    PushArena arena;
    CharacterObject* ch = arena.place(0, 3000, 4500);
    knockbackAlong(1, 0, *ch, 50); // along +x
    ASSERT_FALSE(ch->pathX.empty());
    EXPECT_GT(ch->pathX.front(), 3000);
    EXPECT_EQ(ch->pathY.front(), 4500);
}

TEST(KnockbackTest, AShotWithAPushDrivesItsTargetAwayFromTheLaunchPoint) {
    PushArena arena;
    ObjectRow pushing = otherRow(6, 7);
    pushing.flightSpeed = 4000;
    pushing.hitRadius = 50;
    pushing.pushAmount = 40;
    const ObjectRow* row = arena.rows.add(pushing);
    CharacterObject* enemy = arena.place(1, 3000, 5000);
    auto* shot = static_cast<ProjectileObject*>(createGameObject(row));
    shot->setPosition(3000, 4000, 0);
    shot->owner = 0;
    shot->team = 0;
    shot->damage = 100;
    ASSERT_TRUE(arena.battle->objects.add(shot));
    shot->launch(3000, 5200, arena.battle->tick, 6);
    arena.run(6);
    EXPECT_EQ(enemy->hitPoints, 900);
    EXPECT_TRUE(enemy->knockedBack || enemy->pushEnded);
    ASSERT_FALSE(enemy->pathY.empty());
    EXPECT_GT(enemy->pathY.front(), 5000); // away from y = 4000
}

TEST(EffectsTest, DamageOverTimeHitsThreeTimesTwentyTicksApart) {
    PushArena arena;
    CharacterObject* ch = arena.place(0, 3000, 4500);
    DamageOverTime dot;
    dot.countdown = 1;
    dot.repetitions = 3;
    dot.damage = 100;
    dot.attackerIndex = 1;
    dot.attackerTeam = 1;
    std::vector<int> hitTicks;
    for (int t = 0; t < 70; ++t) {
        const int before = ch->hitPoints;
        const bool done = dot.tick(*ch);
        if (ch->hitPoints != before) {
            hitTicks.push_back(t);
        }
        if (done) {
            break;
        }
    }
    EXPECT_EQ(hitTicks, (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(ch->hitPoints, 700);
    EXPECT_EQ(arena.battle->getPlayer(1)->statTotal(kStatDamageDealt), 300);
}

TEST(EffectsTest, DamageOverTimeReachesAnUntargetableCharacterAndRecordsItsAttacker) {
    for (const bool untargetable : {false, true}) {
        SCOPED_TRACE(untargetable);
        PushArena arena;
        CharacterObject* ch = arena.place(0, 3000, 4500);
        CharacterObject* source = arena.place(1, 3000, 1500);
        ch->invulnerableTicks = untargetable ? 100 : 0;
        DamageOverTime dot;
        dot.repetitions = 1;
        dot.damage = 100;
        dot.attackerIndex = 1;
        dot.attackerTeam = 1;
        dot.attackerId = source->id;
        arena.battle->tick = 33;
        EXPECT_TRUE(dot.tick(*ch));
        EXPECT_EQ(ch->hitPoints, 900);
        ASSERT_EQ(ch->attackers.size(), 1u);
        EXPECT_EQ(ch->attackers[0].playerIndex, 1);
        EXPECT_EQ(ch->attackers[0].damage, 100);
        EXPECT_EQ(ch->lastHitTick, 33);
        EXPECT_EQ(ch->lastAttackerRow, 2); // the attacking player's character row (index 1)
    }
}

TEST(EffectsTest, EffectsRunInTheCharacterTick) {
    PushArena arena;
    CharacterObject* ch = arena.place(0, 3000, 4500);
    ch->hitPoints = 500;
    TimedEffect heal;
    heal.kind = 9;
    heal.remaining = heal.startValue = 41;
    heal.amount = 100;
    heal.value = 2;
    ch->timedEffects.push_back(heal);
    TimedEffect boost;
    boost.kind = 2;
    boost.remaining = boost.startValue = 30;
    boost.value = 50;
    ch->timedEffects.push_back(boost);
    arena.run(2);
    EXPECT_EQ(ch->damageBonusPercent, 50);
    arena.run(40);
    EXPECT_EQ(ch->hitPoints, 800);       // healed at 40, 20 and 0 ticks left
    EXPECT_EQ(ch->damageBonusPercent, 0); // the boost is taken away at its end
    EXPECT_TRUE(ch->timedEffects.empty());
}

TEST(EffectsTest, AShotWhenTheEffectEndsOnlyWithAnEnemyInRange) {
    for (const bool inRange : {false, true}) {
        SCOPED_TRACE(inRange);
        PushArena arena;
        CharacterObject* ch = arena.place(0, 3000, 4500);
        arena.place(1, 3000, inRange ? 5400 : 7500);
        TimedEffect fire;
        fire.kind = 13;
        fire.remaining = fire.startValue = 1;
        fire.range = 1000;
        fire.amount = 250;
        fire.playerIndex = 0;
        fire.team = 0;
        fire.projectileRowId = arena.shot->globalId;
        const size_t before = arena.battle->objects.projectiles().size();
        EXPECT_TRUE(fire.tick(*ch));
        EXPECT_EQ(arena.battle->objects.projectiles().size(), before + (inRange ? 1 : 0));
    }
}

TEST(EffectsTest, TheEndShotSkipsAnUntargetableEnemyAndAimsAtTheOneItChose) {
    for (const bool untargetable : {false, true}) {
        SCOPED_TRACE(untargetable);
        PushArena arena;
        CharacterObject* ch = arena.place(0, 3000, 4500);
        CharacterObject* enemy = arena.place(1, 3000, 5400);
        enemy->invulnerableTicks = untargetable ? 50 : 0;
        TimedEffect fire;
        fire.kind = 13;
        fire.remaining = fire.startValue = 1;
        fire.range = 1000;
        fire.amount = 250;
        fire.playerIndex = 0;
        fire.team = 0;
        fire.projectileRowId = arena.shot->globalId;
        const size_t before = arena.battle->objects.projectiles().size();
        fire.tick(*ch);
        const auto& shots = arena.battle->objects.projectiles();
        ASSERT_EQ(shots.size(), before + (untargetable ? 0 : 1));
        if (!untargetable) {
            EXPECT_EQ(static_cast<const ProjectileObject*>(shots.back())->targetId, enemy->id);
        }
    }
}

TEST(EffectsTest, AnExemptCarrierWearsDownWhatItCarries) {
    PushArena arena;
    ObjectRow carrierRow = characterRow(5, 3, 0, 5000);
    carrierRow.exempt = true;
    carrierRow.hasAttack = false;
    const ObjectRow* row = arena.rows.add(carrierRow);
    auto* carrier = static_cast<CharacterObject*>(arena.battle->objects.spawnObjectOfRow(row, 3000, 3000, 1, 0));
    CharacterObject* carried = arena.place(0, 3000, 3300);
    carried->hitPoints = carried->maxHitPoints = 3000;
    carried->lastCombatTick = 1 << 20; // (as if it had just acted: no regeneration between the blows)
    carrier->carriedItem = carried;
    arena.run(19);
    EXPECT_EQ(carried->hitPoints, 3000);
    arena.run(1);
    EXPECT_EQ(carried->hitPoints, 2000); // the 20th tick
    // Each blow is the environment's, recorded in the carried character's attacker list.
    ASSERT_EQ(carried->attackers.size(), 1u);
    EXPECT_EQ(carried->attackers[0].playerIndex, -1);
    EXPECT_EQ(carried->attackers[0].damage, 1000);
    arena.run(20);
    EXPECT_EQ(carried->hitPoints, 1000);
    carrier->carriedItem = nullptr;
    arena.run(1);
    // The wear keeps its own counters: the carrier's link of a linking shot only counts down its own time.
    EXPECT_EQ(carrier->linkSourceIndex, -1);
    carrier->linkSourceIndex = 1;
    carrier->linkTicks = 60;
    carrier->carriedItem = carried;
    arena.run(1);
    EXPECT_EQ(carrier->linkSourceIndex, 1);
    EXPECT_EQ(carrier->linkTicks, 59);
    arena.run(18);
    EXPECT_EQ(carried->hitPoints, 1000); // a new carry counts its 20 ticks afresh
    arena.run(1);
    EXPECT_EQ(carried->hitPoints, 0);
}

TEST(EffectsTest, AGroundedExemptObjectMarksAnAvoidDiscForTheOtherTeams) {
    struct Case {
        const char* what;
        bool exempt, grounded;
        bool marked; // the other team's routes avoid its sub-tile
    };
    const Case cases[] = {{"grounded exempt", true, true, true},
                          {"exempt, not grounded", true, false, false},
                          {"grounded flag alone", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushArena arena;
        ObjectRow row = characterRow(5, 3, 0, 5000);
        row.exempt = c.exempt;
        row.exemptGround = c.grounded;
        auto* post = static_cast<CharacterObject*>(arena.battle->objects.spawnObjectOfRow(arena.rows.add(row), 3050, 4550, 1, 1));
        ASSERT_NE(post, nullptr);
        arena.run(2); // a mark counts from the tick after the one that made it
        const TileMap& map = arena.battle->tileMap;
        const int32_t own = 30 + 45 * map.subWidth();
        const int32_t edge = 33 + 45 * map.subWidth(); // 300 units to the side
        const int32_t outside = 34 + 45 * map.subWidth();
        std::vector<int32_t> enemy;
        std::vector<int32_t> friendly;
        map.collectAvoidMarks(0, enemy);
        map.collectAvoidMarks(1, friendly);
        const auto has = [](const std::vector<int32_t>& v, int32_t i) { return std::find(v.begin(), v.end(), i) != v.end(); };
        EXPECT_EQ(has(enemy, own), c.marked);
        EXPECT_EQ(has(enemy, edge), c.marked);
        EXPECT_FALSE(has(enemy, outside));
        EXPECT_TRUE(friendly.empty());
    }
}

TEST(EffectsTest, TheEndShotIsTheEffectPlayersWithTheEffectsChargeAndCountsForNoStatistics) {
    PushArena arena;
    // The effect sits on a summon of player 0; the shot is fired by player 0's own character.
    CharacterObject* own = arena.place(0, 6000, 1500);
    auto* ch = static_cast<CharacterObject*>(arena.battle->objects.spawnObjectOfRow(arena.small, 3000, 4500, 0, 0));
    ASSERT_NE(ch, nullptr);
    ch->owner = 0;
    ASSERT_EQ(arena.battle->getPlayerCharacter(0), own);
    CharacterObject* enemy = arena.place(1, 3000, 5400);
    TimedEffect fire;
    fire.kind = 13;
    fire.remaining = fire.startValue = 1;
    fire.range = 1000;
    fire.amount = 250;
    fire.value = 40;
    fire.damageBonus = 6;
    fire.playerIndex = 0;
    fire.team = 0;
    fire.projectileRowId = arena.shot->globalId;
    fire.tick(*ch);
    const auto& shots = arena.battle->objects.projectiles();
    ASSERT_FALSE(shots.empty());
    const auto* shot = static_cast<const ProjectileObject*>(shots.back());
    EXPECT_EQ(shot->targetId, enemy->id);
    EXPECT_EQ(shot->charge, 40);
    EXPECT_EQ(shot->noStatsValue, 7);
    EXPECT_EQ(shot->shooterId, own->id);
    // It leaves the character with the effect, not its shooter.
    EXPECT_LT(std::abs(shot->x - ch->x) + std::abs(shot->y - ch->y), 500);
}

TEST(EffectsTest, AbilityChargeHoldsOneUseOrTheRowsUses) {
    AbilityRowInfo one;
    one.globalId = 20000001;
    AbilityRowInfo three = one;
    three.uses = 3;
    struct Case {
        const AbilityRowInfo* row;
        int value, expected;
    };
    const Case cases[] = {{&one, 1500, 1000}, {&one, -5, 0}, {&three, 2500, 2500}, {&three, 4000, 3000}, {nullptr, 1500, 1000}};
    for (const Case& c : cases) {
        AbilitySlot slot;
        slot.ability = c.row;
        slot.setCharge(c.value);
        EXPECT_EQ(slot.charge, c.expected) << c.value;
    }
}

TEST(EffectsTest, RouteAndVectorHelpers) {
    EXPECT_EQ(routeLength({}), 0);
    EXPECT_EQ(routeLength({{1, 1}}), 0);
    EXPECT_EQ(routeLength({{0, 0}, {3, 4}, {3, 5}}), 600);
    int32_t v3[3] = {30, -60, 90};
    scaleToAxis(v3, 3, 1, 120);
    EXPECT_EQ(v3[0], 60);
    EXPECT_EQ(v3[1], -120);
    EXPECT_EQ(v3[2], 180);
    int32_t v2[2] = {0, 5};
    scaleToAxis(v2, 2, 0, 100); // the chosen component is 0: no change
    EXPECT_EQ(v2[1], 5);
    EXPECT_EQ(daysFromSeconds(-172800), 2);
    EXPECT_EQ(daysFromSeconds(86399), 0);
}

TEST(EffectsTest, FarthestOwnObjectAndWaypoints) {
    PushArena arena;
    CharacterObject* a = arena.place(0, 3000, 4500);
    auto* near = static_cast<CharacterObject*>(arena.battle->objects.spawnObjectOfRow(arena.small, 3300, 4500, 0, 0));
    auto* far = static_cast<CharacterObject*>(arena.battle->objects.spawnObjectOfRow(arena.small, 3000, 8000, 0, 0));
    ASSERT_TRUE(near && far);
    near->owner = far->owner = 0;
    near->hitPoints = far->hitPoints = 100;
    EXPECT_EQ(a->farthestOwnObject(), far);
    a->setWaypoints(3000, 5100, 600, nullptr);
    EXPECT_EQ(a->pathLength, 600);
    EXPECT_EQ(a->arrivalTick - a->startTick, 20);
    // A route given in walking order ends at its last point, which leads the destination-first lists.
    const std::vector<IntPoint> route{{3000, 4800}, {3300, 4800}};
    a->setWaypoints(0, 0, 300, &route);
    EXPECT_EQ(a->pathX, (std::vector<int32_t>{3300, 3000, 3000}));
    EXPECT_EQ(a->pathY, (std::vector<int32_t>{4800, 4800, 4500}));
    EXPECT_EQ(a->pathLength, 600);
    EXPECT_EQ(a->arrivalTick - a->startTick, 40);
}

} // namespace
} // namespace ql::test
