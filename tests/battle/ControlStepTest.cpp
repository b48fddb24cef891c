#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// What a character decides in its tick: whom it keeps as its target, where it aims, what owned creatures
// and turrets do on their own, the targets of the map's periodic creatures, the arc of a jump, the landing
// of a dash and the phases of the tick that run after a death.

namespace ql::test {
namespace {

class ControlStepTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    const ObjectRow* hero = nullptr;
    const ObjectRow* shot = nullptr;

    void SetUp() override {
        freshBattle(1);
        ObjectRow projectile = otherRow(6, 1);
        projectile.flightSpeed = 4000;
        projectile.hitRadius = 50;
        shot = rows.add(projectile);
        hero = rows.add(characterRow(1, 0, 600, 3000));
    }
    void freshBattle(int32_t mode) {
        battle = std::make_unique<Battle>(localVariantOfMode(mode), mode, 6);
        battle->startDelayActive = false;
        battle->rowCache = &rows;
        ASSERT_TRUE(battle->loadTileMap(kinds, openText(20, 20), {}));
    }
    CharacterObject* player(int team, int x, int y, const ObjectRow* row = nullptr, int32_t perkType = -1) {
        Loadout loadout;
        loadout.character = row != nullptr ? row : hero;
        loadout.perk.perkType = perkType;
        battle->addPlayer(std::make_unique<BattlePlayer>(0, String("p"), -1, team, -1, loadout, false));
        return battle->placeCharacter(battle->playerCount - 1, row != nullptr ? row : hero, x, y);
    }
    CharacterObject* creature(const ObjectRow* row, int team, int x, int y, int owner = -1) {
        auto* c = static_cast<CharacterObject*>(createGameObject(row));
        c->owner = owner;
        c->team = team;
        EXPECT_TRUE(battle->objects.add(c));
        c->setPosition(x, y, 0);
        return c;
    }
    // A turret of the map (it does not move) that shoots the test projectile, 20 sub-tiles far.
    const ObjectRow* gunRow(int index, bool pointShot) {
        ObjectRow p = *shot;
        p.globalId += index;
        p.aimed = pointShot;
        const ObjectRow* own = rows.add(p);
        ObjectRow gun = characterRow(index, 9, 0, 3000);
        gun.projectileId = own->globalId;
        gun.damage = 300;
        gun.reloadMs = 500;
        return rows.add(gun);
    }
};

TEST_F(ControlStepTest, ATargetIsKeptUntilAnAttackAndTheAimDependsOnTheShot) {
    // A shot for the point aims at the target; any other flies its full range along the line to it.
    struct Case {
        bool pointShot;
        IntPoint aim;
    };
    const Case cases[] = {{true, {3000, 4500}}, {false, {3000, 5000}}};
    int index = 10;
    for (const Case& k : cases) {
        freshBattle(1);
        CharacterObject* gun = creature(gunRow(index++, k.pointShot), 1, 3000, 3000);
        CharacterObject* far = player(0, 3000, 4500);
        CharacterObject* near = player(0, 3000, 3800);
        ASSERT_TRUE(gun && far && near);
        gun->target = far;
        gun->hasTarget = true;
        gun->lastAttackTick = battle->tick; // reloading
        battle->step(nullptr, nullptr);
        EXPECT_EQ(gun->target, far) << k.pointShot; // not the nearer one: the target stays
        EXPECT_TRUE(gun->hasTarget);
        EXPECT_EQ(gun->aimX, k.aim.x) << k.pointShot;
        EXPECT_EQ(gun->aimY, k.aim.y) << k.pointShot;
        // Once the reload is over it fires and looks for a target again: the nearer one.
        for (int t = 0; t < 12 && battle->objects.projectiles().empty(); ++t) {
            battle->step(nullptr, nullptr);
        }
        EXPECT_FALSE(battle->objects.projectiles().empty());
        battle->step(nullptr, nullptr);
        EXPECT_EQ(gun->target, near) << k.pointShot;
    }
}

TEST_F(ControlStepTest, OwnedCreaturesFollowTheirLeaderAndOwnedTurretsTurn) {
    CharacterObject* leader = player(0, 3000, 3000);
    ObjectRow petRow = characterRow(30, 2, 300, 2000);
    petRow.hasAttack = false;
    CharacterObject* pet = creature(rows.add(petRow), 0, 1000, 1000, 0);
    ObjectRow fanRow = characterRow(31, 9, 0, 2000);
    fanRow.hasAttack = false;
    fanRow.areaRowId = 17000001;
    CharacterObject* fan = creature(rows.add(fanRow), 0, 5000, 1000, 0);
    ASSERT_TRUE(leader && pet && fan);
    pet->leaderId = leader->id;
    fan->facingAngle = 0;
    battle->step(nullptr, nullptr);
    ASSERT_GT(pet->arrivalTick, battle->tick);
    EXPECT_LE(std::abs(pet->pathX.front() - leader->x), 450); // to its leader, not anywhere
    EXPECT_LE(std::abs(pet->pathY.front() - leader->y), 450);
    EXPECT_EQ(fan->facingAngle, 13);
}

TEST_F(ControlStepTest, TheTickGoesOnAfterADeathInItsTimers) {
    // A character whose life time ends still lets go of the object it carries for its ability.
    ObjectRow carried = otherRow(16, 40, 18);
    const ObjectRow* carriedRow = rows.add(carried);
    AbilityRowInfo first;
    first.globalId = 20000001;
    first.type = 2;
    AbilityRowInfo second;
    second.globalId = 20000002;
    second.type = 2;
    second.linkedCharacterId = carriedRow->globalId;
    ObjectRow row = characterRow(41, 9, 0, 2000);
    row.hasAttack = false;
    row.abilities[0] = first;
    row.abilities[1] = second;
    CharacterObject* c = creature(rows.add(row), 1, 3000, 3000);
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->abilities.size(), 2u);
    GameObjectType2 area(nullptr);
    c->attachedObject = &area;
    c->lifeTicks = 1;
    c->tick();
    EXPECT_FALSE(c->isAlive());
    EXPECT_TRUE(area.finished);
    EXPECT_EQ(c->attachedObject, nullptr);
}

TEST_F(ControlStepTest, ACharacterThatDiesInItsTimersStillTakesItsStepAndFires) {
    // The control step runs for every character in its tick, also one whose life time ended earlier in
    // the same tick: a gun whose life time ends on the tick of its first shot still fires it.
    int firstShot = 0; // the steps until the gun fires (found by the first run)
    int index = 60;
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies);
        freshBattle(1);
        CharacterObject* gun = creature(gunRow(index++, false), 1, 3000, 3000);
        CharacterObject* enemy = player(0, 3000, 4200);
        ASSERT_TRUE(gun && enemy);
        gun->lifeTicks = dies ? firstShot : 0;
        int steps = 0;
        while (battle->objects.projectiles().empty() && steps < 40) {
            battle->step(nullptr, nullptr);
            ++steps;
        }
        ASSERT_FALSE(battle->objects.projectiles().empty());
        if (!dies) {
            firstShot = steps;
            EXPECT_TRUE(gun->isAlive());
        } else {
            EXPECT_EQ(steps, firstShot);
            EXPECT_FALSE(gun->isAlive());
            EXPECT_EQ(gun->lastAttackTick, battle->tick - 1); // (the step's tick)
        }
    }
}

TEST_F(ControlStepTest, AttackReadinessIsFullOnATickWithoutAttack) {
    CharacterObject* c = player(0, 3000, 3000);
    ASSERT_NE(c, nullptr);
    c->attackReadiness = 5;
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->attackReadiness, 63);
}

TEST_F(ControlStepTest, InModeTwentyNineACreatureHuntsTheNearestOnlyWhenItIsVeryNear) {
    // The nearest player character or kind-21 character counts when its squared distance is below the
    // range column x 300; otherwise the last kind-21 character of the list, whatever its state.
    struct Case {
        int nearestOffset; // units from the hunter to the player character
        bool withFallback;
        int expect; // 0 the player character, 1 the fall-back, -1 none
    };
    const Case cases[] = {{50, true, 0}, {100, true, 1}, {100, false, -1}, {50, false, 0}};
    const ObjectRow* hunterRow = rows.add(characterRow(50, 3, 300, 2000)); // range 20: a limit of 6,000
    ObjectRow goal = characterRow(51, 21, 0, 2000);
    goal.hasAttack = false;
    const ObjectRow* goalRow = rows.add(goal);
    for (const Case& k : cases) {
        freshBattle(29);
        CharacterObject* hunter = creature(hunterRow, 1, 3000, 3000);
        CharacterObject* prey = player(0, 3000 + k.nearestOffset, 3000);
        CharacterObject* fallback = nullptr;
        if (k.withFallback) {
            fallback = creature(goalRow, 0, 5000, 5000);
            fallback->inCover = true;
        }
        const CharacterObject* expected = k.expect == 0 ? prey : k.expect == 1 ? fallback : nullptr;
        EXPECT_EQ(hunter->periodicTarget(2 * 60), expected) << k.nearestOffset << " " << k.withFallback;
    }
}

TEST_F(ControlStepTest, AHealerMayPickItself) {
    ObjectRow medicRow = characterRow(60, 0, 600, 3000);
    CharacterObject* medic = player(0, 3000, 3000, rows.add(medicRow));
    ASSERT_NE(medic, nullptr);
    CharacterObject::TargetQuery query;
    query.range = 20;
    query.alliesOnly = true;
    EXPECT_EQ(medic->findTarget(query), nullptr); // unhurt
    medic->hitPoints = 1000;
    EXPECT_EQ(medic->findTarget(query), medic);
    query.alliesOnly = false;
    EXPECT_EQ(medic->findTarget(query), nullptr);
}

TEST_F(ControlStepTest, ADashLandsAnObjectWithItsModifiersDamageAndCreator) {
    const ObjectRow* blastRow = rows.add(otherRow(17, 70));
    CharacterObject* c = player(0, 3000, 3000);
    ASSERT_NE(c, nullptr);
    c->inDash = true;
    c->dashLandingRow = blastRow;
    c->dashDamage[0] = 900;
    c->dashDamage[1] = 40;
    c->dashModifiers.areaDamage = 77;
    c->landDash();
    ASSERT_EQ(battle->objects.type2Objects().size(), 1u);
    const auto* blast = static_cast<const GameObjectType2*>(battle->objects.type2Objects().front());
    EXPECT_EQ(blast->modifiers.areaDamage, 77);
    EXPECT_EQ(blast->damage, 900);
    EXPECT_EQ(blast->secondValue, 40);
    EXPECT_EQ(blast->sourceKind, 2);
    EXPECT_EQ(blast->sourceObject, c);
}

TEST_F(ControlStepTest, TheOwnersGearReplacesTheShotOfTheControlStep) {
    ObjectRow gear = *shot;
    gear.globalId += 90;
    battle->gearShotRow = rows.add(gear);
    struct Case {
        int32_t perkType;
        int32_t expectRow;
    };
    const Case cases[] = {{47, gear.globalId}, {-1, shot->globalId}};
    for (const Case& k : cases) {
        const size_t before = battle->objects.projectiles().size();
        CharacterObject* c = player(0, 3000, 3000 + static_cast<int>(before) * 600, nullptr, k.perkType);
        ObjectRow armed = *hero;
        armed.globalId += 100 + static_cast<int>(before);
        armed.projectileId = shot->globalId;
        armed.damage = 100;
        c->row = rows.add(armed);
        c->lastAttackTick = -1000; // ready
        c->aimX = c->x + 1000;
        c->aimY = c->y;
        c->controlAttack(false);
        ASSERT_GT(battle->objects.projectiles().size(), before) << k.perkType;
        EXPECT_EQ(battle->objects.projectiles().back()->row->globalId, k.expectRow) << k.perkType;
    }
}

TEST_F(ControlStepTest, TheControlStepFiresTheRowsOwnAttackAlsoBesideAMainAttackAbility) {
    // The character's own attack: the row's damage with its bonuses and the row's shot, never a use of a
    // main attack ability in its first slot (that ability's interval is only its reload).
    ObjectRow slotShot = *shot;
    slotShot.globalId += 70;
    AbilityRowInfo main;
    main.globalId = 20000050;
    main.type = 0;
    main.projectileId = rows.add(slotShot)->globalId;
    main.damage = 900;
    main.uses = 1;
    main.shots = 1;
    main.rangeSubTiles = 10;
    main.attackIntervalMs = 1000;
    struct Case {
        const char* what;
        bool mainSlot;
        int32_t bonusDamage;
        int32_t damageBonusPercent;
        int32_t damage;
    };
    const Case cases[] = {
        {"no ability", false, 0, 0, 100},
        {"a main attack ability", true, 0, 0, 100},
        {"bonuses", true, 100, 50, 300},
        {"no cap short of the int range", false, 19999900, 0, 20000000},
        {"the int range", false, 2000000000, 100, INT32_MAX},
    };
    int index = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ObjectRow armed = *hero;
        armed.globalId += 200 + index;
        armed.projectileId = shot->globalId;
        armed.damage = 100;
        if (k.mainSlot) {
            armed.abilities[0] = main;
        }
        CharacterObject* c = player(0, 3000, 3000 + 600 * index++, rows.add(armed));
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->hasMainAttackSlot(), k.mainSlot);
        c->bonusDamage = k.bonusDamage;
        c->damageBonusPercent = k.damageBonusPercent;
        const int32_t charge = k.mainSlot ? c->abilities[0].charge : 0;
        const size_t before = battle->objects.projectiles().size();
        c->lastAttackTick = -1000; // ready
        c->aimX = c->x + 1000;
        c->aimY = c->y;
        c->controlAttack(false);
        ASSERT_EQ(battle->objects.projectiles().size(), before + 1);
        EXPECT_EQ(battle->objects.projectiles().back()->row->globalId, shot->globalId);
        EXPECT_EQ(static_cast<const ProjectileObject*>(battle->objects.projectiles().back())->damage, k.damage);
        if (k.mainSlot) {
            EXPECT_FALSE(c->abilities[0].activated);
            EXPECT_EQ(c->abilities[0].charge, charge); // no use spent
        }
    }
}

TEST_F(ControlStepTest, WithoutASegmentTheCharacterStaysAndACarriableRowKeepsItsHeight) {
    struct Case {
        const char* what;
        bool carriable;
        size_t points;
        int32_t duration;
        int32_t height;
    };
    const Case cases[] = {
        {"carriable, one point", true, 1, 10, 250},
        {"carriable, no point", true, 0, 10, 250},
        {"carriable, no time", true, 1, 0, 0},
        {"other row, one point", false, 1, 10, 0},
    };
    int index = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ObjectRow item = *hero;
        item.globalId += 300 + index;
        item.carriable = k.carriable;
        CharacterObject* c = player(0, 3000, 3000 + 600 * index++, rows.add(item));
        ASSERT_NE(c, nullptr);
        c->setPosition(c->x, c->y, 250);
        c->pathX.assign(k.points, 4500);
        c->pathY.assign(k.points, 4500);
        c->startTick = battle->tick;
        c->arrivalTick = battle->tick + k.duration;
        IntPoint out;
        IntPoint waypoint;
        EXPECT_EQ(c->pathPositionAt(battle->tick + 4, out, waypoint), k.height);
        EXPECT_EQ(out.x, c->x);
        EXPECT_EQ(out.y, c->y);
        EXPECT_EQ(waypoint.x, c->x);
        if (k.duration > 0) {
            EXPECT_EQ(c->moveProgress, 500); // 5 of the 10 ticks
        }
    }
}

TEST_F(ControlStepTest, ABurstWhoseShotTickWentByGoesOn) {
    // The burst's shot tick passed while the character could not act (stunned, held, appearing): the
    // shot comes on the next tick it acts, instead of the burst hanging with its facing locked.
    CharacterObject* gun = creature(gunRow(80, false), 1, 3000, 3000);
    ASSERT_NE(gun, nullptr);
    gun->burstShotsLeft = 2;
    gun->burstAim = {3000, 5000};
    gun->burstNextTick = battle->tick;
    battle->tick += 1;
    gun->controlStep();
    EXPECT_EQ(gun->burstShotsLeft, 1);
    EXPECT_EQ(gun->burstNextTick, battle->tick + 3);
    EXPECT_EQ(battle->objects.projectiles().size(), 1u);
}

TEST_F(ControlStepTest, AWalkerWalksThroughItsArrivalTickAndStandsTheTickAfter) {
    // 600 units at 600 a second take 20 ticks. The character is at its destination from the tick before
    // the arrival (the progress counts the current tick as done), still walks on the arrival tick with
    // its path kept, and stands idle from the tick after.
    CharacterObject* c = player(0, 3000, 3000);
    ASSERT_NE(c, nullptr);
    c->moveTo(3000, 3600, false, 0);
    const int32_t arrival = c->arrivalTick;
    ASSERT_EQ(arrival - c->startTick, 20);
    while (battle->tick < arrival) {
        battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(c->y, 3600);
    EXPECT_EQ(c->actionState, 1);
    battle->step(nullptr, nullptr); // the arrival tick
    EXPECT_EQ(c->actionState, 1);
    EXPECT_EQ(c->lastStepTick, arrival);
    EXPECT_FALSE(c->pathX.empty());
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->actionState, 0);
    EXPECT_EQ(c->lastStepTick, arrival);
}

TEST_F(ControlStepTest, ADashLandsOnItsArrivalTickAndEndsOnTheNext) {
    const ObjectRow* blastRow = rows.add(otherRow(17, 71));
    CharacterObject* c = player(0, 3000, 3000);
    ASSERT_NE(c, nullptr);
    c->setStraightPath(3000, 3500);
    c->startTick = battle->tick;
    c->arrivalTick = battle->tick + 5;
    c->inDash = true;
    c->dashLandingRow = blastRow;
    const int32_t arrival = c->arrivalTick;
    while (battle->tick < arrival) {
        battle->step(nullptr, nullptr);
    }
    EXPECT_TRUE(battle->objects.type2Objects().empty()); // at the point already, but not landed
    battle->step(nullptr, nullptr);
    EXPECT_EQ(battle->objects.type2Objects().size(), 1u);
    EXPECT_TRUE(c->inDash); // the dash is over once it stands
    battle->step(nullptr, nullptr);
    EXPECT_FALSE(c->inDash);
    EXPECT_EQ(battle->objects.type2Objects().size(), 1u);
}

TEST_F(ControlStepTest, ASupporterGoesToAnAllyOutOfReachAndStandsBesideOneInReach) {
    // A periodic creature whose shot helps allies, with nobody hurt: it heads for the nearest ally when that
    // one is beyond its range and two sub-tiles, and stops where it is otherwise.
    ObjectRow help = *shot;
    help.globalId += 60;
    help.allyBuff = 100;
    const ObjectRow* helpShot = rows.add(help);
    ObjectRow medic = characterRow(61, 3, 600, 2000);
    medic.projectileId = helpShot->globalId;
    medic.rangeSubTiles = 10;
    medic.hasAttack = false;
    const ObjectRow* medicRow = rows.add(medic);
    struct Case {
        int allyOffset; // units south of the medic
        bool moves;
    };
    const Case cases[] = {{800, false}, {3000, true}};
    for (const Case& k : cases) {
        freshBattle(1);
        CharacterObject* c = creature(medicRow, 0, 3000, 2000);
        CharacterObject* ally = player(0, 3000, 2000 + k.allyOffset);
        ASSERT_TRUE(c && ally);
        ASSERT_TRUE(c->targetsAllies());
        c->moveTo(500, 500, false, 0); // walking away
        c->nextThinkTick = -100;
        battle->step(nullptr, nullptr);
        if (k.moves) {
            ASSERT_FALSE(c->pathY.empty());
            EXPECT_LE(std::abs(c->pathY.front() - ally->y), 300) << k.allyOffset;
            EXPECT_GT(c->arrivalTick, battle->tick) << k.allyOffset;
        } else {
            EXPECT_EQ(c->arrivalTick, battle->tick - 2) << k.allyOffset; // stopped on the tick before this one
        }
    }
}

TEST_F(ControlStepTest, TheRowsMovementRuleLetsItsPathCrossWater) {
    // A band of water across the map: only a row whose movement rule is not 0 finds a way to the far side.
    std::string text = openText(20, 20);
    for (int c = 0; c < 20; ++c) {
        text[static_cast<size_t>(10 * 21 + c)] = 'w';
    }
    struct Case {
        int32_t rule;
        bool crosses;
    };
    const Case cases[] = {{0, false}, {1, true}};
    for (const Case& k : cases) {
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, 6);
        battle->startDelayActive = false;
        battle->rowCache = &rows;
        ASSERT_TRUE(battle->loadTileMap(kinds, text, {}));
        ObjectRow walker = *hero;
        walker.globalId += 200 + k.rule;
        walker.movementRule = k.rule;
        CharacterObject* c = player(0, 3000, 1500, rows.add(walker));
        ASSERT_NE(c, nullptr);
        c->moveTo(3000, 4500, false, 0);
        EXPECT_EQ(c->arrivalTick > battle->tick, k.crosses) << k.rule;
        if (k.crosses) {
            EXPECT_EQ(c->pathX.front(), 3000);
            EXPECT_EQ(c->pathY.front(), 4500);
        }
    }
}

TEST_F(ControlStepTest, APetFiresWhileItWalksAndKeepsItsFacing) {
    // A pet (row kind 2) with a target in reach walks on, shows the walk-and-fire state and shoots its own
    // shot. The shot comes before the heading of the step: the pet faces its target, and the facing just
    // set holds the heading (its direction is not taken from the step).
    CharacterObject* leader = player(0, 3000, 3000);
    ObjectRow petRow = *gunRow(70, true);
    petRow.globalId += 1000;
    petRow.kind = 2;
    petRow.speed = 300;
    CharacterObject* pet = creature(rows.add(petRow), 0, 3000, 3300, 0);
    CharacterObject* enemy = player(1, 3000, 4500);
    ASSERT_TRUE(leader && pet && enemy);
    pet->leaderId = leader->id;
    pet->moveTo(4500, 3300, false, 0); // walking east, the enemy to the south
    const IntPoint direction = pet->moveDirection;
    battle->step(nullptr, nullptr);
    EXPECT_GT(pet->x, 3000);
    EXPECT_EQ(pet->actionState, 3);
    ASSERT_EQ(battle->objects.projectiles().size(), 1u);
    EXPECT_EQ(battle->objects.projectiles().front()->row->globalId, petRow.projectileId);
    EXPECT_EQ(pet->facingAngle, fixedAtan2(enemy->x - pet->x, enemy->y - pet->y));
    EXPECT_EQ(pet->moveAngle, pet->facingAngle);
    EXPECT_EQ(pet->moveDirection.x, direction.x);
    EXPECT_EQ(pet->moveDirection.y, direction.y);
}

TEST(WalkablePointTest, AFreePointStaysElseTheNearestFreeTileCentreOfTheRings) {
    // A wall tile at (5, 5) of a 20 x 20 map; a 4 x 4 map of walls with one ground tile at (3, 3).
    TileKindSet kinds = testKinds();
    std::string walled = openText(20, 20);
    walled[static_cast<size_t>(5 * 21 + 5)] = '#';
    const std::string tiny = "####\n####\n####\n###.\n";
    struct Case {
        const char* what;
        const std::string* text;
        IntPoint from;
        bool requireClear;
        int32_t found;
        IntPoint out;
    };
    const Case cases[] = {
        {"a free point", &walled, {1000, 1000}, false, 1, {1000, 1000}},
        {"inside the wall: the first tile of ring 1 at distance 1", &walled, {1650, 1650}, false, 1, {1300, 1600}},
        {"off the map: the search starts at the clamped tile", &walled, {-5000, 1650}, false, 1, {100, 1600}},
        {"the tiny map's one tile, without the clear walk", &tiny, {150, 150}, false, 1, {1000, 1000}},
        {"with it, a map of fewer than six rings gives nothing", &tiny, {150, 150}, true, 0, {150, 150}},
    };
    for (const Case& k : cases) {
        TileMap map;
        ASSERT_TRUE(map.load(kinds, *k.text, {}, 1)) << k.what;
        IntPoint out{-1, -1};
        EXPECT_EQ(CharacterObject::findWalkablePoint(1, k.from.x, k.from.y, map, out, k.requireClear), k.found) << k.what;
        EXPECT_EQ(out.x, k.out.x) << k.what;
        EXPECT_EQ(out.y, k.out.y) << k.what;
    }
}

TEST(JumpArcTest, TheHeightFollowsTheSinglePrecisionSteps) {
    struct Case {
        bool knocked;
        int32_t kind;
        int32_t speed;
        int64_t total;
        int64_t covered;
        int32_t height;
    };
    const Case cases[] = {
        {true, 0, 500, 100, 60, 179},      // 180 in exact arithmetic: the float steps lose the last unit
        {true, 0, 500, 100, 0, 0},         // the arc starts at 0
        {true, 0, 500, 100, 100, 0},       // and ends there
        {false, 2, 100, 1000, 500, 3000},  // capped
        {false, 6, 1000, 1000, 500, 750},  // -0.1 x (5 x 5 - 10 x 5) x 300
        {false, 9, 1000, 1000, 500, 0},    // a dash kind without an arc
        {false, 2, 0, 1000, 500, 0},       // no speed, no arc
        {true, 0, 500, 0, 0, 0},           // an empty push
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CharacterObject::arcHeight(k.knocked, k.kind, k.speed, k.total, k.covered), k.height)
            << k.knocked << " " << k.kind << " " << k.speed << " " << k.total << " " << k.covered;
    }
}

} // namespace
} // namespace ql::test
