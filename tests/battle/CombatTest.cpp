#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"
#include "battle/SnapshotRecords.h"
#include "core/Log.h"

// Fighting on a hand-made arena: projectiles hit the first enemy they touch and stop on walls, damage
// credits kills and deaths, dead players come back after the mode's delay, ability targets stay within
// reach and map, and a battle without respawn is won by the last one standing.

namespace ql::test {
namespace {

struct Arena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* shooter = nullptr;
    const ObjectRow* unarmed = nullptr; // no projectile: it never shoots
    std::unique_ptr<Battle> battle;

    // Open 21 x 33 arena (a wall row across row 10 when `wall`), players of teams 0 and 1 alternately.
    explicit Arena(int32_t mode, int players, bool wall = false) {
        ObjectRow shot = otherRow(6, 1);
        shot.flightSpeed = 4000;
        shot.hitRadius = 50;
        rows.add(shot);
        ObjectRow character = characterRow(1, 0, 600, 1000);
        character.projectileId = shot.globalId;
        character.damage = 400;
        character.reloadMs = 500;
        character.rangeSubTiles = 20;
        // Its first ability is a dash (type 2, no projectile): not an attack, so it is the super and the
        // main attack is the row's own shot.
        character.abilities[0].globalId = 20000001;
        character.abilities[0].type = 2;
        character.abilities[0].reach = 1500;
        shooter = rows.add(character);
        ObjectRow bare = characterRow(2, 0, 600, 1000);
        bare.hasAttack = false; // no damage, no attack kind
        unarmed = rows.add(bare);
        battle = std::make_unique<Battle>(localVariantOfMode(mode), mode, getModePlayerCount(mode));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        std::string text = openText(21, 33);
        if (wall) {
            for (int c = 1; c < 20; ++c) {
                text[static_cast<size_t>(10 * 22 + c)] = '#';
            }
        }
        EXPECT_TRUE(battle->loadTileMap(kinds, text, {}));
        for (int i = 0; i < players; ++i) {
            battle->addPlayer(makePlayer(isSpecialBattleKind(mode) ? i : i % 2, false, shooter));
        }
    }
    CharacterObject* place(int player, int x, int y, bool armed = true) {
        return battle->placeCharacter(player, armed ? shooter : unarmed, x, y);
    }
};

TEST(CombatTest, AShotHitsTheFirstEnemyOnItsWayAndNeverAFriend) {
    Arena arena(1, 4);
    CharacterObject* a = arena.place(0, 3000, 1500);
    CharacterObject* friendInTheWay = arena.place(2, 3000, 2200, false);
    CharacterObject* b = arena.place(1, 3000, 2800, false);
    CharacterObject* c = arena.place(3, 3000, 3300, false);
    ASSERT_TRUE(a && friendInTheWay && b && c);
    int32_t shotCharge = -1;
    for (int t = 0; t < 12; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        if (shotCharge < 0 && !arena.battle->objects.projectiles().empty()) {
            shotCharge = static_cast<const ProjectileObject*>(arena.battle->objects.projectiles()[0])->charge;
        }
    }
    EXPECT_EQ(friendInTheWay->hitPoints, 1000);
    EXPECT_LT(b->hitPoints, 1000);                 // the nearer enemy takes the shot
    EXPECT_EQ(c->hitPoints, 1000);
    EXPECT_EQ(arena.battle->getPlayer(0)->statTotal(kStatDamageDealt), 1000 - b->hitPoints);
    // The hit charges the player's super by what the shot carries, not the ability slot, which is full
    // from the start.
    ASSERT_GE(shotCharge, 0);
    EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, shotCharge);
    EXPECT_EQ(a->abilities.at(0).charge, 1000);
}

// A fighter without a shot strikes the enemy in its reach; its attack ends two ticks after the strike, as
// every attack's does.
TEST(CombatTest, AStrikeWithoutAShotEndsTwoTicksAfterIt) {
    Arena arena(1, 2);
    ObjectRow fist = characterRow(3, 0, 600, 1000);
    fist.damage = 300;
    fist.reloadMs = 500;
    fist.rangeSubTiles = 3;
    CharacterObject* a = arena.battle->placeCharacter(0, arena.rows.add(fist), 3000, 1500);
    CharacterObject* b = arena.place(1, 3000, 1700, false);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    for (int t = 0; t < 12 && a->lastAttackTick < 0; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    ASSERT_GE(a->lastAttackTick, 0);
    EXPECT_LT(b->hitPoints, 1000);
    EXPECT_EQ(a->attackEndTick, a->lastAttackTick + 2);
}

TEST(CombatTest, ABotStopsToShootAtATargetInReachAHumansCharacterWalksOn) {
    // Only a character that stands fires on its own: a human's character shoots through its ability
    // commands, so walking it leaves the enemy alone.
    struct Case {
        bool bot;
        bool retreating;
        bool walksOn;
        size_t shots;
    };
    const Case cases[] = {{false, false, true, 0}, {true, false, false, 1}, {true, true, true, 0}};
    for (const Case& k : cases) {
        Arena arena(1, 2);
        CharacterObject* a = arena.place(0, 3000, 1500);
        CharacterObject* enemy = arena.place(1, 3000, 2500, false);
        ASSERT_TRUE(a && enemy);
        a->isBot = k.bot;
        a->botRetreating = k.retreating;
        ASSERT_FALSE(a->abilities.empty());
        a->abilities[0].cooldown = 1000; // its dash waits: a bot only shoots
        a->moveTo(5400, 1500, false, 0);
        ASSERT_GT(a->arrivalTick, arena.battle->tick + 1);
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        EXPECT_EQ(a->x > 3000, k.walksOn) << "bot " << k.bot << " retreating " << k.retreating;
        EXPECT_EQ(arena.battle->objects.projectiles().size(), k.shots) << "bot " << k.bot << " retreating " << k.retreating;
    }
}

TEST(CombatTest, ABurstFiresEveryThirdTickFacingItsFirstAim) {
    Arena arena(1, 2);
    ObjectRow burster = *arena.shooter;
    burster.globalId += 10;
    burster.attackKind = 1;
    burster.shotCount = 3;
    burster.abilities[0] = AbilityRowInfo{};
    const ObjectRow* row = arena.rows.add(burster);
    CharacterObject* a = arena.battle->placeCharacter(0, row, 3000, 1500);
    CharacterObject* enemy = arena.place(1, 3000, 2500, false);
    ASSERT_TRUE(a && enemy);
    std::vector<int> shotTicks;
    size_t shots = 0;
    for (int t = 0; t < 9; ++t) {
        arena.battle->beginInputFrame();
        const int32_t tick = arena.battle->tick;
        const bool bursting = a->burstShotsLeft > 0;
        arena.battle->step(nullptr, nullptr);
        if (arena.battle->objects.projectiles().size() > shots) {
            shotTicks.push_back(tick);
        }
        shots = arena.battle->objects.projectiles().size();
        if (bursting) {
            EXPECT_EQ(a->facingAngle, 90) << tick; // toward the first aim, straight down the map
            EXPECT_EQ(a->actionState, 2) << tick;
        }
        a->facingAngle = 0; // (whatever else turns it)
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{0, 3, 6}));
}

TEST(CombatTest, AFinishedShotStaysFiveTicksForTheSnapshotsAndThenGoes) {
    Arena arena(1, 2);
    CharacterObject* a = arena.place(0, 3000, 3000);
    a->suppressAutoTarget = true; // no automatic attack
    ProjectileObject* shot = fireProjectile(*a, arena.rows.find(6000001), 3000, 3400, 10);
    ASSERT_NE(shot, nullptr);
    const int32_t id = shot->id;
    int finishedAt = -1;
    int goneAt = -1;
    for (int t = 1; t <= 20 && goneAt < 0; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        const GameObject* still = arena.battle->objects.getObjectById(id);
        if (still == nullptr) {
            goneAt = t;
        } else if (finishedAt < 0 && static_cast<const ProjectileObject*>(still)->finishReason != 0) {
            finishedAt = t;
        }
    }
    ASSERT_GT(finishedAt, 0);
    // Six ticks count past five; the manager lets it go in the tick after.
    EXPECT_EQ(goneAt - finishedAt, 7);
}

TEST(CombatTest, AWallStopsTheShot) {
    Arena arena(1, 2, true);
    arena.place(0, 3000, 2400);
    CharacterObject* b = arena.place(1, 3000, 3900);
    // Straight at the enemy behind the wall: the shot is launched by hand, as the auto target needs a line.
    auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.find(6000001)));
    shot->setPosition(3000, 2400, 0);
    shot->team = 0;
    shot->owner = 0;
    shot->damage = 500;
    ASSERT_TRUE(arena.battle->objects.add(shot));
    shot->launch(3000, 3900, 0, 8);
    for (int t = 0; t < 10 && shot->finishReason == kFinishFlying; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    // Stopped by a tile, which the record names. The path runs along x = 3000, where the boxes of the wall
    // cells of columns 9 and 10 (row 10) overlap and are met at the same point: the first in column order,
    // column 9, stays.
    EXPECT_EQ(shot->finishReason, kFinishHitTile);
    EXPECT_EQ(shot->hitTileIndex, 10 * 21 + 9);
    EXPECT_EQ(shot->hitSide, 1); // its top side
    for (int t = 0; t < 10; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(b->hitPoints, 1000);
}

TEST(CombatTest, AFastShotHitsWhatItPassesBetweenTwoTicks) {
    // One step of the shot is far longer than the target is wide: only the swept path meets it.
    Arena arena(1, 2);
    arena.place(0, 3000, 1500, false);
    CharacterObject* b = arena.place(1, 3000, 2500, false);
    auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.find(6000001)));
    shot->setPosition(3000, 1500, 0);
    shot->team = 0;
    shot->owner = 0;
    shot->damage = 500;
    ASSERT_TRUE(arena.battle->objects.add(shot));
    shot->launch(3000, 4500, 0, 2); // 1,500 units per tick
    // Looked at in the tick it finished (the manager removes finished shots soon after).
    for (int t = 0; t < 3 && shot->finishReason == 0; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(b->hitPoints, 500);
    EXPECT_EQ(shot->finishReason, kFinishHitObject);
    EXPECT_LT(shot->y, b->y); // placed where it met the target, before its centre
}

TEST(CombatTest, TheNearestStopOnTheSweptPathWins) {
    struct Case {
        const char* what;
        bool wall;            // across row 10 (units 3000 .. 3299)
        int32_t nearKind;     // row kind of the enemy at y 2800 (13: solid)
        bool nearUntargetable;
        bool overWalls;
        bool finishArea;      // the shot's row leaves an area where it ends
        int32_t nearLoss, farLoss; // the far enemy stands at y 3500
        int32_t reason;
    };
    const Case cases[] = {
        {"an enemy before a wall crossed in the same tick is hit", true, 0, false, false, false, 500, 0, kFinishHitObject},
        {"an untargetable enemy is passed", false, 0, true, false, false, 0, 500, kFinishHitObject},
        {"a solid character stops it unharmed", false, 13, false, false, false, 0, 0, kFinishStopped},
        {"a shot over walls passes a solid character", false, 13, false, true, false, 0, 500, kFinishHitObject},
        {"a row with a finish area leaves the damage to the area", false, 0, false, false, true, 0, 0, kFinishHitObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 4, c.wall);
        arena.place(0, 3000, 1500, false);
        CharacterObject* near = arena.battle->placeCharacter(1, arena.rows.add(characterRow(7, c.nearKind, 0, 1000)), 3000, 2800);
        near->invulnerableTicks = c.nearUntargetable ? 100 : 0;
        CharacterObject* far = arena.place(3, 3000, 3500, false);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000014;
        if (c.finishArea) {
            row.areaRowId = arena.rows.add(otherRow(17, 7, 31))->globalId;
        }
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(row)));
        shot->setPosition(3000, 2400, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = 500;
        shot->modifiers.flyOverWalls = c.overWalls ? 1 : -1;
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3000, 3900, 0, 2); // 750 units a tick: the first step crosses the wall
        for (int t = 0; t < 3 && shot->finishReason == kFinishFlying; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, c.wall ? kFinishHitObject : c.reason);
        EXPECT_EQ(1000 - near->hitPoints, c.nearLoss);
        EXPECT_EQ(1000 - far->hitPoints, c.farLoss);
        EXPECT_EQ(arena.battle->objects.type2Objects().size(), c.finishArea ? 1u : 0u);
    }
}

TEST(CombatTest, TheMapsBorderStopsAShotUnlessItsRowMayLeaveTheMap) {
    for (const bool mayLeave : {false, true}) {
        SCOPED_TRACE(mayLeave);
        Arena arena(1, 2);
        arena.place(0, 3000, 1500, false);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000015;
        row.offMap = mayLeave;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(row)));
        shot->setPosition(3000, 1500, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = 500;
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3000, -600, 0, 7); // 300 units a tick, out over the top edge
        int stoppedAt = -1;
        for (int t = 0; t < 8 && stoppedAt < 0; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
            if (shot->finishReason != kFinishFlying || shot->damage == 0) {
                stoppedAt = t;
            }
        }
        // The path of tick 5 (300 -> 0, lengthened by 20 and held on the map) reaches the edge.
        EXPECT_EQ(stoppedAt, 5);
        if (mayLeave) {
            EXPECT_EQ(shot->finishReason, kFinishFlying); // flies on, harmless
            EXPECT_EQ(shot->damage, 0);
        } else {
            EXPECT_EQ(shot->finishReason, kFinishStopped);
            EXPECT_EQ(shot->y, 1); // stopped at the edge, and kept on the map as every shot without leave is
            EXPECT_EQ(shot->damage, 500);
        }
    }
}

// Two shots fired together along one line at two enemies one behind the other.
ProjectileObject* launchAlongTheLine(Arena& arena, const ObjectRow* row) {
    auto* shot = static_cast<ProjectileObject*>(createGameObject(row));
    shot->setPosition(3000, 1500, 0);
    shot->team = 0;
    shot->owner = 0;
    shot->damage = 500;
    EXPECT_TRUE(arena.battle->objects.add(shot));
    shot->launch(3000, 4500, 0, 10); // 300 units a tick
    return shot;
}

// The shot keeps the damage it is fired with, a negative one too: such a shot acts on what it meets and
// stops on an enemy, but only a damage above 0 hurts; a shot of damage 0 passes through.
TEST(CombatTest, AShotKeepsANegativeDamageStopsOnAnEnemyAndHurtsNobody) {
    struct Case {
        int32_t damage;
        int32_t reason; // after the shot has had time to reach the target
        int32_t hitPoints;
    };
    const Case cases[] = {{-300, kFinishHitObject, 1000}, {0, kFinishFlying, 1000}, {300, kFinishHitObject, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        Arena arena(1, 2);
        CharacterObject* shooter = arena.place(0, 3000, 1500, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        ProjectileObject* shot = fireProjectile(*shooter, arena.rows.find(6000001), 3000, 4500, c.damage);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->damage, c.damage);
        for (int t = 0; t < 8 && shot->finishReason == kFinishFlying; ++t) { // (on past the target's tile)
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(target->hitPoints, c.hitPoints);
    }
}

// A share-of-health hit: a player's character loses its share, anything else at least the shot's damage;
// a shot nobody fired deals its plain damage; and the hit charges one hit's worth despite the row's bonus.
TEST(CombatTest, AShareOfHealthHitDealsAtLeastTheShotsDamageAndChargesOneHit) {
    struct Case {
        const char* name;
        bool playerTarget;
        bool withShooter;
        int32_t lost;
    };
    const Case cases[] = {
        {"a player's character: 30 % of its health", true, true, 300},
        {"a creature: at least the shot's damage", false, true, 500},
        {"no shooter: the shot's damage", true, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena arena(1, 2);
        ObjectRow bonusShot = otherRow(6, 2);
        bonusShot.flightSpeed = 4000;
        bonusShot.hitRadius = 50;
        bonusShot.bonusChargePercent = 20;
        const ObjectRow* shotRow = arena.rows.add(bonusShot);
        const ObjectRow* creature = arena.rows.add(characterRow(3, 5, 600, 1000));
        CharacterObject* shooter = arena.place(0, 3000, 1500, false);
        CharacterObject* target = c.playerTarget ? arena.place(1, 3000, 2500, false)
                                                 : arena.battle->placeCharacter(1, creature, 3000, 2500);
        ASSERT_TRUE(shooter && target);
        ProjectileObject* shot = launchAlongTheLine(arena, shotRow);
        shot->shooterId = c.withShooter ? shooter->id : 0;
        shot->modifiers.healthPercent = 30;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(1000 - target->hitPoints, c.lost);
        if (c.playerTarget) {
            EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, BattlePlayer::kSuperChargePerHit);
        }
    }
}

// A hit hands the damage operation the shot's own charge (a stopping hit adds the row's bonus charge),
// its shooter as the attacker and the shot's position at the start of the tick as where it came from.
TEST(CombatTest, AHitChargesTheShotsChargeAndComesFromItsShooterAndItsLastPosition) {
    struct Case {
        const char* what;
        bool piercing;
        int32_t charge;
        bool turretFires; // else the player's character, far off to the side
        int32_t superCharge;
        int32_t hitLevel; // the marker of a hit by the player's own character
    };
    const Case cases[] = {
        {"a stopping hit: the charge and the row's half again", false, 300, false, 450, 2},
        {"a shot fired without charge charges nothing", false, 0, false, 0, 2},
        {"a piercing hit: the charge alone", true, 300, false, 300, 2},
        {"a turret's shot is the turret's hit", false, 300, true, 450, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000013;
        row.piercing = c.piercing;
        row.bonusChargePercent = 50;
        CharacterObject* own = arena.place(0, 6000, 6000, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        CharacterObject* turret = spawnCharacter(arena.rows.add(characterRow(7, 2, 0, 1000)), 300, 9000, 0, 1, 0, 0, 0,
                                                 *arena.battle, 0, 0, 0, false, 0, 0, false, false);
        ASSERT_TRUE(own && target && turret);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->shooterId = c.turretFires ? turret->id : own->id;
        shot->charge = c.charge;
        for (int t = 0; t < 12 && target->lastHitTick <= 0; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(target->hitPoints, 500);
        EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, c.superCharge);
        EXPECT_EQ(arena.battle->getPlayer(0)->hitLevel, c.hitLevel);
        // From straight above (the shot flies down the column), not from the shooter.
        EXPECT_EQ(target->lastHitAngle, 90);
    }
}

// A piercing shot with a fixed (negative) damage deals its magnitude to the enemies it passes, without
// charge, push or the hit marker of a counted hit; without it the pierced enemy takes the shot's damage
// and charge, is pushed and marks the player's hit.
TEST(CombatTest, AFixedDamagePierceHurtsByItsMagnitudeWithoutChargePushOrCount) {
    struct Case {
        int32_t fixedDamage;
        int32_t lost;
        int32_t superCharge;
        bool pushed;
        int32_t hitLevel;
    };
    const Case cases[] = {{-120, 120, 0, false, 0}, {0, 500, 300, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedDamage);
        Arena arena(1, 2);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000015;
        row.piercing = true;
        row.pushAmount = 100;
        CharacterObject* own = arena.place(0, 6000, 6000, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        ASSERT_TRUE(own && target);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->shooterId = own->id;
        shot->charge = 300;
        shot->fixedDamage = c.fixedDamage;
        bool pushed = false;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
            pushed = pushed || target->knockedBack;
        }
        EXPECT_EQ(1000 - target->hitPoints, c.lost);
        EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, c.superCharge);
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(arena.battle->getPlayer(0)->hitLevel, c.hitLevel);
    }
}

// A piercing shot keeps every hit it made: however many it holds, it strikes a new character once, and a
// slow shot that lies over an enemy for several ticks never strikes it twice.
TEST(CombatTest, APiercingShotStrikesEachCharacterOnceHoweverManyItHit) {
    struct Case {
        const char* what;
        size_t heldBefore; // hits of characters that have left the battle
        int32_t lost;
    };
    const Case cases[] = {
        {"nothing held", 0, 500},
        {"64 held", 64, 500},
        {"300 held", 300, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000016;
        row.piercing = true;
        arena.place(0, 3000, 1500, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        ASSERT_NE(target, nullptr);
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(row)));
        shot->setPosition(3000, 1500, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = 500;
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3000, 4500, 0, 100); // 30 units a tick: over the target for several ticks
        for (size_t i = 0; i < c.heldBefore; ++i) {
            shot->hitIds.push_back(1900000 + static_cast<int32_t>(i));
            shot->hitCooldowns.push_back(99999);
        }
        for (int t = 0; t < 45; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_GT(shot->y, 2800); // past the target
        EXPECT_EQ(1000 - target->hitPoints, c.lost);
        EXPECT_EQ(shot->hitIds.size(), c.heldBefore + 1);
    }
}

// The attack's stronger push makes the push half as fast again over the same distance.
TEST(CombatTest, TheStrongerPushIsFasterNotLonger) {
    for (const bool stronger : {false, true}) {
        SCOPED_TRACE(stronger);
        Arena arena(1, 2);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000014;
        row.piercing = true; // the push of a pierced character is the shot's push alone
        row.pushAmount = 100;
        arena.place(0, 3000, 1500, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->modifiers.strongerPush = stronger;
        int32_t pushTicks = -1;
        for (int t = 0; t < 30; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
            if (pushTicks < 0 && target->knockedBack) {
                pushTicks = target->arrivalTick - target->startTick;
            }
        }
        // 600 units away from where the shot started, in 10 ticks, or in 6 with the stronger push.
        EXPECT_EQ(pushTicks, stronger ? 6 : 10);
        EXPECT_EQ(target->x, 3000);
        EXPECT_EQ(target->y, 3100);
    }
}

TEST(CombatTest, ShotsWithSharedHitsPassWhatASiblingPiercedAndOthersDoNot) {
    struct Case {
        const char* what;
        bool shared;
        bool piercing;
        bool nearFalls;   // (1,000 hit points, 500 a shot)
        int32_t farLeft;
    };
    const Case cases[] = {
        {"piercing, shared: each enemy takes one shot", true, true, false, 500},
        {"piercing, not shared: each enemy takes both", false, true, true, 0},
        {"a stopping hit is not shared: both shots end in the nearer", true, false, true, 1000},
        {"not shared, not piercing: the same", false, false, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 4);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000002;
        row.sharedHits = c.shared;
        row.piercing = c.piercing;
        const ObjectRow* sharing = arena.rows.add(row);
        arena.place(0, 3000, 1500, false);
        const int32_t nearId = arena.place(1, 3000, 2500, false)->id;
        const int32_t farId = arena.place(3, 3000, 3500, false)->id;
        std::vector<ProjectileObject*> pair = {launchAlongTheLine(arena, sharing), launchAlongTheLine(arena, sharing)};
        linkSiblingShots(pair);
        EXPECT_EQ(pair[0]->siblingIds, c.shared ? std::vector<int32_t>{pair[1]->id} : std::vector<int32_t>{});
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        // A character that falls leaves the battle: it is looked up by id, not touched.
        const auto alive = [&](int32_t id) {
            const auto* now = static_cast<const CharacterObject*>(arena.battle->objects.getObjectByIdOfType(id, 0));
            return now != nullptr && now->isAlive() ? now : nullptr;
        };
        EXPECT_EQ(alive(nearId) == nullptr, c.nearFalls);
        EXPECT_EQ(arena.battle->getPlayer(1)->statTotal(kStatDeaths), c.nearFalls ? 1 : 0);
        const CharacterObject* far = alive(farId);
        EXPECT_EQ(far != nullptr ? far->hitPoints : 0, c.farLeft);
    }
}

// A hit handed on to a sibling holds its id there for the cooldown given, also when the sibling holds
// that id already for a shorter time or holds many other hits; the sibling's list keeps one entry an id.
TEST(CombatTest, ASharedHitIsHeldByTheSiblingForTheLongestCooldownItWasGiven) {
    struct Case {
        const char* what;
        int32_t heldCooldown; // 0: the sibling does not hold the id yet
        int32_t others;       // further hits the sibling holds
        int32_t shared;
        int32_t expected;
    };
    const Case cases[] = {
        {"new id", 0, 0, 10, 10},
        {"held for less: the longer cooldown", 3, 0, 10, 10},
        {"held for more: kept", 12, 0, 10, 12},
        {"a sibling holding 64 other hits", 0, 64, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        const ObjectRow* row = arena.rows.find(6000001);
        ProjectileObject* first = launchAlongTheLine(arena, row);
        ProjectileObject* second = launchAlongTheLine(arena, row);
        first->siblingIds = {second->id};
        for (int32_t i = 0; i < c.others; ++i) {
            second->hitIds.push_back(5000000 + i);
            second->hitCooldowns.push_back(20);
        }
        const int32_t id = 1000042;
        if (c.heldCooldown > 0) {
            second->hitIds.push_back(id);
            second->hitCooldowns.push_back(c.heldCooldown);
        }
        first->shareHit(id, c.shared);
        EXPECT_EQ(std::count(second->hitIds.begin(), second->hitIds.end(), id), 1);
        EXPECT_EQ(second->hitIds.size(), static_cast<size_t>(c.others + 1));
        ASSERT_EQ(second->hitCooldowns.size(), second->hitIds.size());
        const auto at = std::find(second->hitIds.begin(), second->hitIds.end(), id) - second->hitIds.begin();
        EXPECT_EQ(second->hitCooldowns[static_cast<size_t>(at)], c.expected);
        EXPECT_TRUE(first->hitIds.empty()); // (the sharer's own list is its collision's business)
        // Held until the longest cooldown runs out.
        for (int32_t t = 1; t < c.expected; ++t) {
            second->updateHitCooldowns();
        }
        EXPECT_EQ(std::count(second->hitIds.begin(), second->hitIds.end(), id), 1);
        second->updateHitCooldowns();
        EXPECT_EQ(std::count(second->hitIds.begin(), second->hitIds.end(), id), 0);
    }
}

TEST(CombatTest, AFastForwardedShotStartsItsFlightAheadAndSaysItIsNew) {
    Arena arena(1, 2);
    ObjectRow row = *arena.rows.find(6000001);
    row.globalId = 6000003;
    row.fastForwardTicks = 3;
    const ObjectRow* ahead = arena.rows.add(row);
    arena.place(0, 3000, 1500, false);
    ProjectileObject* shot = launchAlongTheLine(arena, ahead);
    linkSiblingShots({shot});
    EXPECT_EQ(shot->timeOffset, 3);
    EXPECT_TRUE(shot->isNew);
    IntPoint expected;
    shot->pathPosition(3, expected);
    EXPECT_EQ(shot->x, expected.x);
    EXPECT_EQ(shot->y, expected.y);
    EXPECT_EQ(shot->y, 2400);
    // It keeps its lead: it arrives three ticks before a shot launched with it without the lead.
    ProjectileObject* plain = launchAlongTheLine(arena, arena.rows.find(6000001));
    int aheadArrived = -1;
    int plainArrived = -1;
    for (int t = 1; t <= 12; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        aheadArrived = aheadArrived < 0 && shot->finishReason == kFinishArrived ? t : aheadArrived;
        plainArrived = plainArrived < 0 && plain->finishReason == kFinishArrived ? t : plainArrived;
    }
    EXPECT_EQ(plainArrived - aheadArrived, 3);
}

// The run ahead takes every step of the row, also those after the shot ended on the way: it then counts
// them as ticks after its finish and is gone in the next update once that count passes five.
TEST(CombatTest, AFastForwardRunsEveryStepAlsoAfterTheShotFinished) {
    struct Case {
        int32_t steps;
        int32_t finishReason;
        int32_t ticksSinceFinished;
        bool removedInTheNextUpdate;
    };
    // The flight takes ten ticks.
    const Case cases[] = {{3, kFinishFlying, 0, false}, {13, kFinishArrived, 3, false}, {16, kFinishArrived, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Arena arena(1, 2);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000004;
        row.fastForwardTicks = c.steps;
        const ObjectRow* ahead = arena.rows.add(row);
        arena.place(0, 3000, 1500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, ahead);
        const int32_t id = shot->id;
        shot->fastForward();
        EXPECT_EQ(shot->timeOffset, c.steps);
        EXPECT_EQ(shot->finishReason, c.finishReason);
        EXPECT_EQ(shot->ticksSinceFinished, c.ticksSinceFinished);
        EXPECT_TRUE(shot->isNew);
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        EXPECT_EQ(arena.battle->objects.getObjectById(id) == nullptr, c.removedInTheNextUpdate);
    }
}

TEST(CombatTest, AnObjectOfAnotherTypeThanAskedIsReportedAndReturned) {
    const ObjectRow shotRow = otherRow(6, 9);
    const ObjectRow areaRow = otherRow(17, 9);
    const int before = getErrorCount();
    std::unique_ptr<GameObject> shot(createGameObjectOfType(&shotRow, 1));
    EXPECT_EQ(getErrorCount(), before);
    std::unique_ptr<GameObject> area(createGameObjectOfType(&areaRow, 1));
    EXPECT_EQ(getErrorCount(), before + 1);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->objectType(), 2);
}

TEST(CombatTest, OnlyShotsThatFlyFreeCollideOnTheWay) {
    struct Case {
        const char* name;
        bool homing, ground, attached;
        int kind;
        int damage;
        bool collides;
    };
    const Case cases[] = {
        {"plain", false, false, false, 0, 500, true},  {"no damage", false, false, false, 0, 0, true},
        {"homing", true, false, false, 0, 500, false}, {"ground", false, true, false, 0, 500, false},
        {"attached", false, false, true, 0, 500, false}, {"kind 10", false, false, false, 10, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRow row = otherRow(6, 9, c.kind);
        row.homing = c.homing;
        row.groundTargeted = c.ground;
        row.attachedToTarget = c.attached;
        ProjectileObject shot(&row);
        shot.damage = c.damage;
        EXPECT_EQ(shot.canCollide(), c.collides);
    }
    // Re-hit cooldowns run out one tick at a time, last entry first; the object may then be hit again.
    ObjectRow row = otherRow(6, 9);
    ProjectileObject shot(&row);
    shot.hitIds = {5, 6, 7};
    shot.hitCooldowns = {1, 3, 0};
    shot.updateHitCooldowns();
    EXPECT_EQ(shot.hitIds, (std::vector<int32_t>{6}));
    EXPECT_EQ(shot.hitCooldowns, (std::vector<int32_t>{2}));
}

TEST(CombatTest, AHomingShotPostponesItsArrivalWhileItsTargetCannotBeTargeted) {
    for (const int untargetableTicks : {0, 6}) {
        SCOPED_TRACE(untargetableTicks);
        Arena arena(1, 2);
        arena.place(0, 3000, 1500, false);
        CharacterObject* target = arena.place(1, 3000, 4500, false);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000009;
        row.homing = true;
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->targetId = target->id;
        target->invulnerableTicks = 10 + untargetableTicks; // untargetable until after the planned arrival
        int finishedAt = -1;
        for (int t = 0; t < 30 && finishedAt < 0; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
            if (shot->finishReason != 0) {
                finishedAt = t;
            }
        }
        // Planned to arrive at tick 10; each tick the target stays untargetable moves the arrival a tick.
        // (The target counts its invulnerability down in its own tick, before the shot moves: with 16
        // ticks it can be targeted again on tick 15.)
        EXPECT_EQ(finishedAt, untargetableTicks == 0 ? 10 : 9 + untargetableTicks);
        // The snapshots carry the arrival as it was moved.
        EXPECT_EQ(shot->arrivalTick, finishedAt);
        ObjectRecord record;
        shot->fillRecord(record, RecordContext{});
        EXPECT_EQ(record.projectile.endOrArrival, finishedAt);
    }
}

TEST(CombatTest, APiercingRowPassesThroughUnlessTheAttackSaysOtherwise) {
    struct Case {
        bool rowPierces;
        int32_t modifier; // -1: the row's rule
        bool farHit;
    };
    const Case cases[] = {{true, -1, true}, {true, 0, false}, {false, -1, false}, {false, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowPierces << " " << c.modifier);
        Arena arena(1, 4);
        arena.place(0, 3000, 1500, false);
        CharacterObject* near = arena.place(1, 3000, 2500, false);
        CharacterObject* far = arena.place(3, 3000, 3500, false);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000012;
        row.piercing = c.rowPierces;
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->modifiers.piercing = c.modifier;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(near->hitPoints, 500);
        EXPECT_EQ(far->hitPoints, c.farHit ? 500 : 1000);
        // The target remembers the piercing row that hurt it (row index + 1).
        EXPECT_EQ(near->lastProjectileRow, c.rowPierces ? 13 : 0);
    }
}

TEST(CombatTest, AttackModifiersChangeWhatTheShotDoesOnItsWayAndWhereItEnds) {
    // Piercing: the shot passes the first enemy (hit once) and reaches the second.
    {
        Arena arena(1, 4);
        arena.place(0, 3000, 1500, false);
        CharacterObject* near = arena.place(1, 3000, 2500, false);
        CharacterObject* far = arena.place(3, 3000, 3500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.find(6000001));
        shot->modifiers.piercing = 1;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(near->hitPoints, 500);
        EXPECT_EQ(far->hitPoints, 500);
    }
    // Flying over walls: the wall of row 10 does not stop it.
    {
        Arena arena(1, 2, true);
        arena.place(0, 3000, 1500, false);
        CharacterObject* behind = arena.place(1, 3000, 3900, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.find(6000001));
        shot->modifiers.flyOverWalls = 1;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(behind->hitPoints, 500);
    }
    // A share of the target's health instead of the shot's damage (a player's character: 30 % of its
    // base hit points scaled by its share of health left, 1000 x 1000 / 1000).
    {
        Arena arena(1, 2);
        CharacterObject* shooter = arena.place(0, 3000, 1500, false);
        CharacterObject* target = arena.place(1, 3000, 2500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.find(6000001));
        shot->shooterId = shooter->id;
        shot->modifiers.healthPercent = 30;
        for (int t = 0; t < 12; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(target->hitPoints, 700);
    }
    // A replacement area where it ends, with its own damage.
    {
        Arena arena(1, 2);
        ObjectRow area = otherRow(17, 5, 31);
        area.durationMs = 1000;
        area.size = 100;
        const ObjectRow* areaRow = arena.rows.add(area);
        ASSERT_NE(arena.place(0, 3000, 1500, false), nullptr);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.find(6000001));
        shot->modifiers.areaRow = areaRow;
        shot->modifiers.areaDamage = 77;
        shot->finish(kFinishArrived);
        ASSERT_EQ(arena.battle->objects.type2Objects().size(), 1u);
        const auto* left = static_cast<const GameObjectType2*>(arena.battle->objects.type2Objects().front());
        EXPECT_EQ(left->row, areaRow);
        EXPECT_EQ(left->damage, 77);
        EXPECT_TRUE(shot->modifiers.areaRowUsed);
        // The area carries the attack's modifiers on, its replacement row free again; a reset clears them.
        EXPECT_EQ(left->modifiers.areaRow, areaRow);
        EXPECT_EQ(left->modifiers.areaDamage, 77);
        EXPECT_FALSE(left->modifiers.areaRowUsed);
        GameObjectType2 reused(areaRow);
        reused.modifiers = left->modifiers;
        reused.reset();
        EXPECT_TRUE(reused.modifiers.isEmpty());
    }
}

TEST(CombatTest, AProjectileFinishesOnceAndACancelledOneLeavesNothing) {
    struct Case {
        int32_t reason;
        size_t areas;
    };
    const Case cases[] = {{kFinishArrived, 1}, {kFinishHitObject, 1}, {kFinishCancelled, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Arena arena(1, 2);
        ObjectRow area = otherRow(17, 5, 31);
        area.durationMs = 1000;
        area.size = 100;
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000013;
        row.areaRowId = arena.rows.add(area)->globalId;
        arena.place(0, 3000, 1500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->finish(c.reason);
        shot->finish(kFinishHitTile); // a second finish changes nothing
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(arena.battle->objects.type2Objects().size(), c.areas);
    }
}

TEST(CombatTest, ASecondFinishAreaTakesItsShareOfTheDamage) {
    struct Case {
        int32_t percent;
        int32_t overrideDamage; // the attack's own area damage (0: none)
        int32_t bonusCharge;    // the shot row's bonus charge (percent)
        int32_t first, second;
        int32_t firstCharge, secondCharge; // of the shot's charge 300
    };
    const Case cases[] = {{40, 0, 0, 500, 200, 300, 120},
                          {0, 0, 0, 500, 500, 300, 300},
                          {40, 77, 0, 77, 77, 0, 0},
                          {40, 0, 50, 500, 200, 450, 180},
                          {40, 0, -100, 500, 200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " " << c.overrideDamage << " " << c.bonusCharge);
        Arena arena(1, 2);
        ObjectRow first = otherRow(17, 5, 31);
        ObjectRow second = otherRow(17, 6, 31);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000016;
        row.areaRowId = arena.rows.add(first)->globalId;
        row.secondAreaRowId = arena.rows.add(second)->globalId;
        row.secondAreaPercent = c.percent;
        row.bonusChargePercent = c.bonusCharge;
        arena.place(0, 3000, 1500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->charge = 300;
        shot->modifiers.areaDamage = c.overrideDamage;
        shot->finish(kFinishArrived);
        const auto& areas = arena.battle->objects.type2Objects();
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_EQ(areas[0]->row->globalId, first.globalId);
        EXPECT_EQ(static_cast<const GameObjectType2*>(areas[0])->damage, c.first);
        EXPECT_EQ(static_cast<const GameObjectType2*>(areas[0])->charge, c.firstCharge);
        EXPECT_EQ(areas[1]->row->globalId, second.globalId);
        EXPECT_EQ(static_cast<const GameObjectType2*>(areas[1])->damage, c.second);
        EXPECT_EQ(static_cast<const GameObjectType2*>(areas[1])->charge, c.secondCharge);
    }
}

// A finish area takes the shot's area flag and value (a value of 0 keeps the area's own), and a trap that
// keeps the shot's height stands where the shot ended in the air; every other area lies on the ground.
TEST(CombatTest, AFinishAreaTakesTheShotsAreaFlagValueAndHeight) {
    struct Case {
        const char* what;
        int32_t kind;
        bool keepsHeight;
        bool areaFlag;
        int32_t areaInt;
        int32_t z;
        int32_t areaIntAfter;
    };
    const Case cases[] = {
        {"a trap that keeps the height", 5, true, true, 7, 240, 7},
        {"a trap on the ground", 5, false, false, 0, 0, 0},
        {"another kind never keeps it", 31, true, true, 0, 0, 0},
        {"a blast", 0, false, true, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow area = otherRow(17, 5, c.kind);
        area.durationMs = 1000;
        area.size = 100;
        area.keepsShotHeight = c.keepsHeight;
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000017;
        row.areaRowId = arena.rows.add(area)->globalId;
        arena.place(0, 3000, 1500, false);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.add(row));
        shot->setPosition(shot->x, shot->y, 240);
        shot->areaFlag = c.areaFlag;
        shot->areaInt = c.areaInt;
        shot->finish(kFinishArrived);
        const auto& areas = arena.battle->objects.type2Objects();
        ASSERT_EQ(areas.size(), 1u);
        const auto* left = static_cast<const GameObjectType2*>(areas[0]);
        EXPECT_EQ(left->z, c.z);
        EXPECT_EQ(left->areaFlag, c.areaFlag);
        EXPECT_EQ(left->areaInt, c.areaIntAfter);
        EXPECT_TRUE(left->extraFlag);
        EXPECT_EQ(left->remainingHits, 1);
    }
}

TEST(CombatTest, AClass10ShootersOrdinaryShotLeavesNoObjectOnCertainKinds) {
    struct Case {
        const char* what;
        int32_t shooterClass;
        int32_t shotKind; // 2: a super's shot
        int32_t targetKind;
        bool doubleDamage;
        bool attacksOwn; // the objects are the attack's, not the shot's row's
        size_t objects;
    };
    const Case cases[] = {
        {"on a kind-6 object", 10, 1, 6, false, false, 0},
        {"on a double-damage row", 10, 1, 0, true, false, 0},
        {"on a player character", 10, 1, 0, false, false, 1},
        {"a super's shot", 10, 2, 6, false, false, 1},
        {"another class", 0, 1, 6, false, false, 1},
        {"the attack's own objects stay", 10, 1, 6, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow shooterRow = characterRow(8, 0, 600, 1000);
        shooterRow.characterClass = c.shooterClass;
        CharacterObject* shooter = arena.battle->placeCharacter(0, arena.rows.add(shooterRow), 3000, 1500);
        ObjectRow targetRow = characterRow(9, c.targetKind, 0, 5000);
        targetRow.doubleDamage = c.doubleDamage;
        arena.battle->placeCharacter(1, arena.rows.add(targetRow), 3000, 2500);
        ProjectileObject* shot = launchAlongTheLine(arena, arena.rows.find(6000001));
        shot->shooterId = shooter->id;
        shot->shotKind = c.shotKind;
        shot->spawnCount = 1;
        const ObjectRow* objects = arena.rows.add(otherRow(18, 4, 3));
        if (c.attacksOwn) {
            shot->modifiers.spawnRow = objects;
        } else {
            shot->finishSpawnRow = objects;
        }
        for (int t = 0; t < 5 && shot->finishReason == kFinishFlying; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, kFinishHitObject);
        EXPECT_EQ(arena.battle->objects.type3Objects().size(), c.objects);
    }
}

TEST(CombatTest, RingShotsCarryTheCharactersSecondaryAttack) {
    Arena arena(1, 2);
    ObjectRow area = otherRow(17, 6, 31);
    const ObjectRow* areaRow = arena.rows.add(area);
    ObjectRow shot = otherRow(6, 5);
    shot.flightSpeed = 200;
    const ObjectRow* slow = arena.rows.add(shot);
    ObjectRow character = characterRow(9, 0, 600, 1000);
    character.projectileId = slow->globalId;
    character.damage = 10;
    character.reloadMs = 5000;
    character.attackKind = 4;
    character.shotCount = 3;
    character.secondaryAreaRowId = areaRow->globalId;
    character.secondaryAreaDamage = 40;
    const ObjectRow* row = arena.rows.add(character);
    CharacterObject* a = arena.battle->placeCharacter(0, row, 3000, 3000);
    ASSERT_TRUE(a->attack(3000, 5000));
    const auto& shots = arena.battle->objects.projectiles();
    ASSERT_EQ(shots.size(), 3u);
    // The first shot is the attack's own; the ring's two carry the secondary attack.
    EXPECT_TRUE(static_cast<const ProjectileObject*>(shots[0])->modifiers.isEmpty());
    for (size_t i = 1; i < 3; ++i) {
        const AttackModifiers& m = static_cast<const ProjectileObject*>(shots[i])->modifiers;
        EXPECT_EQ(m.areaRow, areaRow);
        EXPECT_EQ(m.areaDamage, 40);
    }
}

TEST(CombatTest, AKillIsCreditedAndTheVictimRespawnsAfterTheDelayProtected) {
    Arena arena(1, 2);
    arena.place(0, 1000, 1000);
    CharacterObject* victim = arena.place(1, 5000, 8000);
    arena.battle->respawnDelayTicks = 40;
    EXPECT_EQ(arena.battle->dealDamage(*victim, 400, 0, 0), 400);
    EXPECT_EQ(arena.battle->dealDamage(*victim, 400, 1, 1), 0); // friendly fire does nothing
    EXPECT_EQ(arena.battle->dealDamage(*victim, 5000, 0, 0), 600);
    EXPECT_EQ(arena.battle->dealDamage(*victim, 5000, 0, 0), 0); // the dead take nothing
    const BattlePlayer* killer = arena.battle->getPlayer(0);
    const BattlePlayer* dead = arena.battle->getPlayer(1);
    EXPECT_EQ(killer->score, 0); // a team battle scores no kills
    EXPECT_EQ(killer->statTotal(kStatKills), 1);
    EXPECT_EQ(killer->statTotal(kStatBestStreak), 1);
    EXPECT_EQ(dead->statTotal(kStatDeaths), 1);
    const int32_t victimId = victim->id;
    int respawnTick = -1;
    for (int t = 0; t < 80 && respawnTick < 0; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
        const CharacterObject* now = arena.battle->getPlayerCharacter(1);
        if (now != nullptr && now->id != victimId && now->isAlive()) {
            respawnTick = arena.battle->getTick();
            EXPECT_TRUE(now->spawnProtected);
        }
    }
    ASSERT_GT(respawnTick, 0);
    EXPECT_GE(respawnTick, dead->deathTick + 40);
}

TEST(CombatTest, AbilityTargetsAreClampedToTheReachAndTheMap) {
    Arena arena(1, 2);
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_NE(a, nullptr);
    const int32_t right = arena.battle->tileMap.widthUnits() - 2;
    struct Case {
        int32_t x, y, wantX, wantY;
    };
    const Case cases[] = {
        {3500, 3400, 3500, 3400},   // within reach: unchanged
        {3000, 9000, 3000, 4500},   // beyond: pulled back to 1,500 units
        {9000, 3000, 4500, 3000},
        {3000, -9000, 3000, 1500},
    };
    for (const Case& c : cases) {
        const IntPoint at = a->computeAbilityTarget(0, c.x, c.y);
        EXPECT_EQ(at.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.wantY) << c.x << "," << c.y;
    }
    a->setPosition(right - 100, 3000, 0);
    EXPECT_EQ(a->computeAbilityTarget(0, right + 900, 3000).x, right); // and into the map
    EXPECT_EQ(a->computeAbilityTarget(5, 0, 0).x, a->x);              // no such slot: its own place
}

TEST(CombatTest, ADashFollowsItsTargetAndBreaksOffWhenTheTargetGetsAway) {
    // The dash (1,200 units at 1,200 units a second: 20 ticks) goes for the enemy at its point. A step of
    // the enemy of at most 150 units is ignored; a longer one breaks the dash off, and nothing lands.
    struct Case {
        int32_t shiftX;
        bool breaksOff;
    };
    const Case cases[] = {{0, false}, {150, false}, {151, true}, {-400, true}};
    for (const Case& c : cases) {
        Arena arena(1, 2);
        CharacterObject* a = arena.place(0, 3000, 1500);
        CharacterObject* b = arena.place(1, 3000, 2700, false);
        ASSERT_TRUE(a && b);
        a->suppressAutoTarget = true;
        const auto run = [&](int ticks) {
            for (int t = 0; t < ticks; ++t) {
                arena.battle->beginInputFrame();
                arena.battle->step(nullptr, nullptr);
            }
        };
        ASSERT_TRUE(a->useAbility(0, b->x, b->y));
        run(3);
        ASSERT_TRUE(a->inDash) << c.shiftX;
        EXPECT_EQ(a->dashTarget, b);
        EXPECT_GT(a->dashElapsed, 0);
        EXPECT_EQ(a->lastCombatTick, arena.battle->getTick() - 1);
        EXPECT_TRUE(a->isBusy());
        b->setPosition(b->x + c.shiftX, b->y, 0);
        run(1);
        EXPECT_EQ(a->inDash, !c.breaksOff) << c.shiftX;
        const int32_t yAfterBreak = a->y;
        run(25);
        EXPECT_FALSE(a->inDash) << c.shiftX;
        EXPECT_EQ(a->dashTarget, nullptr);
        EXPECT_EQ(a->dashElapsed, 0);
        EXPECT_FALSE(a->isBusy());
        if (c.breaksOff) {
            EXPECT_EQ(a->y, yAfterBreak) << c.shiftX; // stopped where it was
            EXPECT_LT(a->y, 2000);
            EXPECT_EQ(b->hitPoints, 1000) << c.shiftX;
        } else {
            EXPECT_EQ(a->y, 2700) << c.shiftX;           // arrived at the point
            EXPECT_LT(b->hitPoints, 1000) << c.shiftX;   // and the blow landed
        }
    }
}

TEST(CombatTest, TheDashTargetIsTheNearestEnemyAtThePointAndLeavesWithIt) {
    Arena arena(1, 4);
    CharacterObject* a = arena.place(0, 3000, 1500);
    CharacterObject* mate = arena.place(2, 3000, 2700, false);
    CharacterObject* far = arena.place(1, 3400, 2700, false);
    CharacterObject* near = arena.place(3, 2750, 2700, false);
    ASSERT_TRUE(a && mate && far && near);
    a->suppressAutoTarget = true;
    a->startDash(3000, 2700, 2);
    EXPECT_TRUE(a->inDash);
    EXPECT_EQ(a->dashKind, 2);
    EXPECT_EQ(a->dashTarget, near); // a teammate is never the target; beyond 300 units neither
    a->onObjectRemoved(near, near->id);
    EXPECT_EQ(a->dashTarget, nullptr);
    a->startDash(3000, 1500 + 200, 40);
    EXPECT_EQ(a->dashKind, 31);     // the kind fits its five bits
    EXPECT_EQ(a->dashTarget, nullptr);
}

TEST(CombatTest, WithoutRespawnTheLastOneStandingWins) {
    Arena arena(6, 3);
    CharacterObject* a = arena.place(0, 3000, 3000);
    CharacterObject* b = arena.place(1, 3000, 6000);
    CharacterObject* c = arena.place(2, 5000, 9000);
    ASSERT_TRUE(a && b && c);
    arena.battle->dealDamage(*b, 5000, 2, 2);
    arena.battle->beginInputFrame();
    arena.battle->step(nullptr, nullptr);
    EXPECT_FALSE(arena.battle->hasEnded());
    arena.battle->dealDamage(*a, 5000, 2, 2);
    for (int t = 0; t < 60 && !arena.battle->hasEnded(); ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    EXPECT_TRUE(arena.battle->hasEnded());
    EXPECT_EQ(arena.battle->winningTeam(), 2);
    EXPECT_EQ(arena.battle->getPlayer(2)->score, 0); // kills score only where players come back
    EXPECT_TRUE(arena.battle->getPlayer(0)->noRespawn);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(TeamMarkerTest, EachTeamMarksItsCharactersOncePerTick) {
    Arena arena(1, 3);
    arena.place(0, 1000, 1000, false);
    arena.place(1, 2000, 2000, false);
    arena.place(2, 3000, 3000, false);
    const ObjectRow* creature = arena.rows.add(characterRow(9, 3, 300, 500));
    auto* pet = static_cast<CharacterObject*>(createGameObject(creature));
    pet->team = 1;
    pet->owner = -1;
    ASSERT_TRUE(arena.battle->objects.add(pet));
    pet->setPosition(4000, 4000, 0);
    arena.battle->beginInputFrame();
    arena.battle->step(nullptr, nullptr);
    const std::vector<TeamMarker>* team0 = arena.battle->getTeamMarkers(0);
    const std::vector<TeamMarker>* team1 = arena.battle->getTeamMarkers(1);
    ASSERT_TRUE(team0 != nullptr && team1 != nullptr);
    ASSERT_EQ(team0->size(), 2u);
    EXPECT_EQ((*team0)[0].x, 1000);
    EXPECT_EQ((*team0)[1].y, 3000);
    EXPECT_EQ((*team0)[0].radius, 2);
    ASSERT_EQ(team1->size(), 2u); // its player and its creature
    EXPECT_EQ((*team1)[1].x, 4000);
    EXPECT_EQ(arena.battle->getPlayer(2)->viewX, 3000);
    pet->hitPoints = 0;
    arena.battle->beginInputFrame();
    arena.battle->step(nullptr, nullptr);
    EXPECT_EQ(arena.battle->getTeamMarkers(1)->size(), 1u); // markers follow, the dead are dropped
    for (const TeamMarker& m : *arena.battle->getTeamMarkers(0)) {
        EXPECT_TRUE(m.filled);
        EXPECT_FALSE(m.markerFlag);
    }
    // A team without a list has no marker to take; a taken marker is reused before one is appended.
    EXPECT_EQ(arena.battle->takeTeamMarker(-1), nullptr);
    EXPECT_EQ(arena.battle->takeTeamMarker(99), nullptr);
    const size_t before = arena.battle->getTeamMarkers(1)->size();
    TeamMarker* extra = arena.battle->takeTeamMarker(1);
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->filled);
    EXPECT_EQ(arena.battle->getTeamMarkers(1)->size(), before + 1);
    arena.battle->beginInputFrame();
    arena.battle->step(nullptr, nullptr);
    EXPECT_EQ(arena.battle->getTeamMarkers(1)->size(), 1u); // the extra one stayed free and was dropped
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(RespawnPointTest, ARespawnAvoidsMarkersWithAnyoneOrAQueuedPointClose) {
    // Markers on row 30 at columns 3, 14 and 25 (3,300 units apart); the first two are crowded.
    struct Case {
        const char* what;
        bool queuedPoint; // column 14 is taken by a queued spawn point instead of a character
    };
    for (const Case& c : {Case{"characters", false}, Case{"queued point", true}}) {
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
            Arena arena(1, 2);
            std::string text = openText(29, 33);
            for (int column : {3, 14, 25}) {
                text[static_cast<size_t>(30 * 30 + column)] = '1';
            }
            arena.battle->setSeed(seed);
            ASSERT_TRUE(arena.battle->loadTileMap(arena.kinds, text, {}));
            // A teammate counts as much as an enemy: 2,600 units from the marker of column 3.
            arena.place(0, tileCentre(3), tileCentre(30) - 2600);
            if (c.queuedPoint) {
                arena.battle->respawnQueue.push_back(arena.battle->getPlayer(1));
                arena.battle->respawnQueueX.push_back(tileCentre(14) - 2000);
                arena.battle->respawnQueueY.push_back(tileCentre(30));
            } else {
                arena.place(1, tileCentre(14) - 2000, tileCentre(30) + 1000);
            }
            EXPECT_EQ(arena.battle->pickFreeRespawnTile(), 25 + 30 * 29) << c.what << " seed " << seed;
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(AttackPatternTest, BurstPairedAndRingShots) {
    struct Case {
        int kind;
        int shots;
        int firstCall;  // projectiles right after the attack
        int afterBurst; // projectiles 10 ticks later
    };
    const Case cases[] = {{0, 3, 1, 1}, {1, 3, 1, 3}, {2, 3, 3, 3}, {4, 4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Arena arena(1, 2);
        ObjectRow shot = otherRow(6, 5);
        shot.flightSpeed = 200; // slow: every shot is still in the air
        const ObjectRow* slow = arena.rows.add(shot);
        ObjectRow character = characterRow(9, 0, 600, 1000);
        character.projectileId = slow->globalId;
        character.damage = 10;
        character.reloadMs = 5000;
        character.attackKind = c.kind;
        character.shotCount = c.shots;
        character.spread = 200;
        const ObjectRow* row = arena.rows.add(character);
        CharacterObject* a = arena.battle->placeCharacter(0, row, 3000, 3000);
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(static_cast<int>(arena.battle->objects.projectiles().size()), c.firstCall);
        for (int t = 0; t < 10; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(static_cast<int>(arena.battle->objects.projectiles().size()), c.afterBurst);
    }
}

TEST(AttackPatternTest, AFighterWithoutProjectileStrikesInReachAndBotsLearnOfIt) {
    Arena arena(1, 2);
    ObjectRow fist = characterRow(8, 0, 600, 1000);
    fist.damage = 150;
    fist.reloadMs = 1000;
    fist.rangeSubTiles = 3;
    fist.hasAttack = true; // its damage makes it an attacker
    const ObjectRow* row = arena.rows.add(fist);
    CharacterObject* a = arena.battle->placeCharacter(0, row, 3000, 3000);
    CharacterObject* b = arena.place(1, 3000, 3250, false);
    b->isBot = true;
    for (int t = 0; t < 3; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(b->hitPoints, 850); // one strike, then the reload
    ASSERT_FALSE(b->knownEnemies.empty());
    EXPECT_EQ(b->knownEnemies[0], a);
}

struct PatternArena {
    Arena arena{1, 2};
    const ObjectRow* slow = nullptr;
    ObjectRow character = characterRow(9, 0, 600, 1000);
    PatternArena() {
        ObjectRow shot = otherRow(6, 5);
        shot.flightSpeed = 200; // slow: every shot is still in the air
        slow = arena.rows.add(shot);
        character.projectileId = slow->globalId;
        character.damage = 10;
        character.reloadMs = 5000;
    }
    // Placed with the row's pattern stored, as an attack's begin (beginAttack) stores it.
    CharacterObject* place() {
        CharacterObject* c = arena.battle->placeCharacter(0, arena.rows.add(character), 3000, 3000);
        if (c != nullptr) {
            c->patternVariant = character.patternVariant;
            c->shotsPerVolley = character.shotsPerVolley;
            c->attackSpread = character.spread;
        }
        return c;
    }
    int shots() const { return static_cast<int>(arena.battle->objects.projectiles().size()); }
    const ProjectileObject* last() const { return static_cast<const ProjectileObject*>(arena.battle->objects.projectiles().back()); }
};

int signOfInt(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

TEST(AttackPatternTest, PatternVariantsSweepTheAimShotByShot) {
    struct Case {
        int variant;
        int perVolley;
        int sides[4]; // where the shots of four attacks land beside the line of fire (x - 3000)
    };
    const Case cases[] = {
        {1, 3, {0, -1, 1, 0}},  // straight, one side, the other
        {2, 3, {1, 0, -1, -1}}, // evenly across the spread; the shot index keeps counting past the volley
        {6, 4, {0, 1, -1, 1}},  // outwards from the middle, alternating
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        PatternArena p;
        p.character.patternVariant = c.variant;
        p.character.shotsPerVolley = c.perVolley;
        p.character.spread = 300;
        CharacterObject* a = p.place();
        for (int i = 0; i < 4; ++i) {
            a->lastAttackTick = -1000; // the reload has passed
            ASSERT_TRUE(a->attack(3000, 5000));
            EXPECT_EQ(signOfInt(p.last()->aimX - 3000), c.sides[i]) << "attack " << i;
            EXPECT_GT(p.last()->aimY, 3000);
        }
    }
}

TEST(AttackPatternTest, JitterIsTheSameInEveryBattleAndVolleysGrowOneTwoThree) {
    int32_t aims[2][2] = {};
    for (int run = 0; run < 2; ++run) {
        PatternArena p;
        p.arena.battle->setSeed(static_cast<uint32_t>(run + 1)); // the battle's own generator plays no part
        p.character.patternVariant = 9;
        p.character.spread = 300;
        ObjectRow forThePoint = otherRow(6, 6); // the jitter moves only the aim of a shot for the point
        forThePoint.flightSpeed = 200;
        forThePoint.aimed = true;
        p.character.projectileId = p.arena.rows.add(forThePoint)->globalId;
        CharacterObject* a = p.place();
        ASSERT_TRUE(a->attack(3000, 5000));
        a->lastAttackTick = -1000; // the reload has passed
        ASSERT_TRUE(a->attack(3000, 5000));
        aims[run][0] = p.last()->aimX;
        aims[run][1] = p.last()->aimY;
    }
    EXPECT_EQ(aims[0][0], aims[1][0]);
    EXPECT_EQ(aims[0][1], aims[1][1]);
    EXPECT_NE(aims[0][0], 3000); // the second shot is moved (the first keeps its aim)

    PatternArena p;
    p.character.patternVariant = 14;
    p.character.spread = 200;
    CharacterObject* a = p.place();
    const int expected[] = {1, 2, 3, 1, 2};
    for (const int n : expected) {
        const int before = p.shots();
        a->lastAttackTick = -1000; // the reload has passed
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(p.shots() - before, n);
    }
}

TEST(AttackPatternTest, PerkOneHundredFiftyAddsAFourShotVolleyToTheCycle) {
    PatternArena p;
    p.arena.battle->getPlayer(0)->loadouts[0].perk.perkType = 150;
    p.character.patternVariant = 14;
    p.character.spread = 200;
    CharacterObject* a = p.place();
    const int expected[] = {1, 2, 3, 4, 1, 2};
    for (const int n : expected) {
        const int before = p.shots();
        a->lastAttackTick = -1000; // the reload has passed
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(p.shots() - before, n);
    }
}

TEST(AttackPatternTest, VolleyPatternsPlaceEachShotsOriginAndAim) {
    // Fired from (3000, 3000) straight down the map at (3000, 5000): "side" is x - 3000 (the line of
    // fire runs along y), "reach" is y - 3000. Ordinary volleys keep the aim and hand each shot its
    // sideways deviation ("lateral") for fireProjectile.
    ObjectRow shot = otherRow(6, 5);
    shot.flightSpeed = 800;
    shot.hitRadius = 100;
    ObjectRow motion3 = shot;
    motion3.motionKind = 3;
    struct Case {
        const char* what;
        int variant;
        const ObjectRow* row;
        int spread;
        int k;
        int originSide;
        int aimSide;
        int aimReach;
        int lateral;
    };
    const Case cases[] = {
        {"a fan: the first shot to one side", 0, &shot, 300, 0, 0, 0, 2000, -300},
        {"a fan: the middle shot straight", 0, &shot, 300, 1, 0, 0, 2000, 0},
        {"a fan: the last shot to the other", 0, &shot, 300, 2, 0, 0, 2000, 300},
        {"motion kind 3 keeps every shot on the aim", 0, &motion3, 300, 2, 0, 0, 2000, 0},
        {"pattern 5: an even shot flies the whole way", 5, &shot, 0, 0, 0, 0, 2000, 0},
        {"pattern 5: an odd shot falls a quarter short", 5, &shot, 0, 1, 0, 0, 1500, 0},
        {"pattern 7: parallel lines a diameter apart", 7, &shot, 300, 0, 200, 200, 2000, 0},
        {"pattern 7: the other side", 7, &shot, 300, 2, -200, -200, 2000, 0},
        {"pattern 7: the middle shot from the shooter", 7, &shot, 300, 1, 0, 0, 2000, 0},
        // 90 degrees between the outer lines: each meets the aim at 45 degrees, 2000 units to the side.
        {"pattern 8: origins apart, every line to the aim", 8, &shot, 90, 0, 2000, 0, 2000, 0},
        {"pattern 8: the other side", 8, &shot, 90, 1, -2000, 0, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = c.variant == 8 ? 2 : 3;
        const VolleyShot one = volleyShot(c.variant, c.k, count, {3000, 3000}, {3000, 5000}, c.spread, *c.row);
        EXPECT_NEAR(std::abs(one.origin.x - 3000), std::abs(c.originSide), 1);
        EXPECT_NEAR(one.origin.y, 3000, 1);
        EXPECT_NEAR(std::abs(one.aim.x - 3000), std::abs(c.aimSide), 1);
        EXPECT_NEAR(one.aim.y - 3000, c.aimReach, 1);
        EXPECT_EQ(one.lateral, c.lateral);
        if (c.originSide != 0 && c.aimSide != 0) {
            EXPECT_EQ(one.origin.x > 3000, one.aim.x > 3000); // origin and aim move to the same side
        }
    }
    // The origins of pattern 8 go to opposite sides.
    EXPECT_LT(int64_t{volleyShot(8, 0, 2, {3000, 3000}, {3000, 5000}, 90, shot).origin.x - 3000} *
                  (volleyShot(8, 1, 2, {3000, 3000}, {3000, 5000}, 90, shot).origin.x - 3000),
              0);
}

TEST(AttackPatternTest, ParallelVolleysLeaveFromBesideTheShooter) {
    PatternArena p;
    p.character.patternVariant = 7;
    p.character.spread = 300;
    ObjectRow wide = *p.slow;
    wide.globalId += 100;
    wide.hitRadius = 100;
    const ObjectRow* wideShot = p.arena.rows.add(wide);
    CharacterObject* a = p.place();
    a->patternShots = 3;
    ASSERT_TRUE(a->attack(nullptr, 3000, 5000, 10, 0, wideShot, 300, false, 3, 0) != nullptr);
    ASSERT_EQ(p.shots(), 3);
    std::vector<int> starts;
    for (const GameObject* object : p.arena.battle->objects.projectiles()) {
        const auto* shot = static_cast<const ProjectileObject*>(object);
        starts.push_back(shot->startPoint.x);
        EXPECT_EQ(shot->aimX - shot->startPoint.x, 0); // parallel to the line of fire
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts[0], 2800); // a diameter apart, the middle one on the shooter
    EXPECT_EQ(starts[1], 3000);
    EXPECT_EQ(starts[2], 3200);
}

TEST(AttackPatternTest, TheSprayGrowsWithTheDistanceUnlessTheShotFixesIt) {
    struct Case {
        const char* what;
        bool fixedSpray;
        bool aimed;
        int minSpray;
        bool sameNearAndFar; // the same shift at 600 and at 1,800 units
    };
    const Case cases[] = {
        {"grows with the distance", false, false, 0, false},
        {"fixed", true, false, 0, true},
        {"a shot for the point sprays at least over its distance", false, true, 1800, true},
        {"the least distance counts only for shots for the point", false, false, 1800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatternArena p;
        ObjectRow shot = otherRow(6, 8);
        shot.flightSpeed = 200;
        shot.fixedSpray = c.fixedSpray;
        shot.aimed = c.aimed;
        shot.minSprayDistance = c.minSpray;
        p.character.projectileId = p.arena.rows.add(shot)->globalId;
        p.character.patternVariant = 9;
        p.character.spread = 300;
        CharacterObject* a = p.place();
        a->shotIndex = 1; // the (-1, -1) corner
        const IntPoint near = a->jitteredAim(3000, 3600, 300, a->rowProjectile());
        const IntPoint far = a->jitteredAim(3000, 4800, 300, a->rowProjectile());
        EXPECT_NE(near.x, 3000);
        EXPECT_EQ(near.x - 3000 == far.x - 3000, c.sameNearAndFar);
    }
}

TEST(AttackPatternTest, RowsOfKind18FireTheirSweepsAsSuperShots) {
    struct Case {
        int kind;
        int variant;
        int shotKind;
    };
    const Case cases[] = {{18, 1, 2}, {18, 6, 2}, {18, 9, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " variant " << c.variant);
        PatternArena p;
        p.character.kind = c.kind;
        p.character.patternVariant = c.variant;
        p.character.shotsPerVolley = 3;
        p.character.spread = 100;
        CharacterObject* a = p.place();
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(p.last()->shotKind, c.shotKind);
    }
}

TEST(AttackPatternTest, WeakeningCutsTheDamageForAWhileButNeverToNothing) {
    struct Case {
        int damage;
        int percent;
        int weakened;
    };
    const Case cases[] = {{10, 50, 5}, {10, 100, 1}, {1, 90, 1}, {0, 50, 0}, {400, 25, 300}};
    for (const Case& c : cases) {
        PatternArena p;
        p.character.damage = c.damage;
        CharacterObject* a = p.place();
        a->weaken(c.percent, 5);
        EXPECT_EQ(a->attackDamage(), c.weakened) << c.damage << " " << c.percent;
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(p.last()->damage, c.weakened);
        for (int t = 0; t < 5; ++t) {
            p.arena.battle->beginInputFrame();
            p.arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(a->attackDamage(), c.damage); // over
    }
}

TEST(AttackPatternTest, AFlatDamageShotKeepsItsDamageWhileTheShooterIsWeakened) {
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat);
        PatternArena p;
        ObjectRow shot = otherRow(6, 7);
        shot.flightSpeed = 200;
        shot.flatDamage = flat;
        p.character.projectileId = p.arena.rows.add(shot)->globalId;
        p.character.damage = 400;
        CharacterObject* a = p.place();
        a->weaken(50, 5);
        ASSERT_TRUE(a->attack(3000, 5000));
        EXPECT_EQ(p.last()->damage, flat ? 400 : 200);
        // The stored attack of an ability is cut the same way.
        const int before = p.shots();
        a->lastAttackTick = -100;
        a->attack(nullptr, 3000, 5000, 400, 0, p.arena.rows.find(p.character.projectileId), 0, true, 1, 0);
        ASSERT_EQ(p.shots(), before + 1);
        EXPECT_EQ(p.last()->damage, flat ? 400 : 200);
    }
}

TEST(AttackPatternTest, AnAreaMeleeRowStrikesEveryEnemyInReach) {
    for (const bool area : {false, true}) {
        SCOPED_TRACE(area);
        Arena arena(1, 4);
        ObjectRow fist = characterRow(8, 0, 600, 1000);
        fist.damage = 150;
        fist.rangeSubTiles = 3; // reach 400 units
        fist.areaMelee = area;
        CharacterObject* a = arena.battle->placeCharacter(0, arena.rows.add(fist), 3000, 3000);
        CharacterObject* aimed = arena.place(1, 3000, 3350, false);
        CharacterObject* beside = arena.place(3, 3400, 3000, false);
        CharacterObject* far = arena.place(2, 3000, 2500, false);
        CharacterObject* outOfReach = arena.place(3, 2500, 3000, false);
        far->team = 1;
        a->melee(aimed, 150);
        EXPECT_EQ(aimed->hitPoints, 850);
        EXPECT_EQ(beside->hitPoints, area ? 850 : 1000);
        EXPECT_EQ(far->hitPoints, 1000);
        EXPECT_EQ(outOfReach->hitPoints, 1000);
    }
}

TEST(AttackPatternTest, ASwingBreaksTheSpecialObstaclesInItsConeAndRightBesideIt) {
    struct Case {
        const char* what;
        int column;
        int row;
        bool broken;
    };
    const Case cases[] = {
        {"ahead within the reach", 10, 12, true},
        {"behind", 10, 8, false},
        {"ahead beyond the reach", 10, 14, false},
        {"beside, closer than 301 units", 11, 10, true},
        {"within the reach but outside the cone", 12, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        std::string text = openText(21, 33);
        text[static_cast<size_t>(c.row * 22 + c.column)] = 's';
        ASSERT_TRUE(arena.battle->loadTileMap(arena.kinds, text, {}));
        CharacterObject* a = arena.place(0, 3150, 3150, false);
        a->swing(3150, 4050, 90, 100); // reach 900 units, a half cone of 30 degrees
        const TileCell* cell = arena.battle->tileMap.getCell(c.column, c.row);
        ASSERT_NE(cell, nullptr);
        const bool standing = cell->tile != nullptr && cell->tile->blocksMovement;
        EXPECT_EQ(!standing, c.broken);
    }
}

TEST(AttackPatternTest, CharactersThatStopToAttackTurnTheirHeadingToTheAim) {
    struct Case {
        const char* what;
        int kind;
        int speed;
        bool turned;
    };
    const Case cases[] = {
        {"a player character keeps walking its way", 0, 600, false},
        {"a creature turns", 5, 300, true},
        {"a creature that cannot walk keeps its heading", 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatternArena p;
        p.character.kind = c.kind;
        p.character.speed = c.speed;
        CharacterObject* a = p.place();
        a->moveAngle = 90;
        a->lastAttackTick = p.arena.battle->tick; // still reloading: nothing is fired, the turn happens
        a->attack(nullptr, 5000, 3000, 10, 0, p.slow, 0, false, 1, 0); // aim along +x
        EXPECT_EQ(p.shots(), 0);
        EXPECT_NE(a->facingAngle, 90);
        EXPECT_EQ(a->moveAngle == a->facingAngle, c.turned);
    }
}

TEST(AttackPatternTest, AnOverrideAbilityArmsTheMainAttackWithItsShotForItsTime) {
    PatternArena p;
    ObjectRow heavy = otherRow(6, 6);
    heavy.flightSpeed = 200;
    const ObjectRow* heavyRow = p.arena.rows.add(heavy);
    p.character.abilities[0].globalId = 20000009;
    p.character.abilities[0].type = 10;
    p.character.abilities[0].instant = true; // carried out by the use itself, not the next tick's step
    p.character.abilities[0].projectileId = heavyRow->globalId;
    // The row's own attack (its shot is not the ability's) takes the ability's second projectile.
    p.character.abilities[0].projectile2Id = heavyRow->globalId;
    p.character.abilities[0].overrideTicks = 4;
    CharacterObject* a = p.place();
    EXPECT_EQ(a->attackRow(), p.slow);
    ASSERT_TRUE(a->useAbility(0, 3000, 5000));
    EXPECT_EQ(a->attackRow(), heavyRow);
    ASSERT_TRUE(a->attack(3000, 5000));
    EXPECT_EQ(p.last()->row, heavyRow);
    for (int t = 0; t < 4; ++t) {
        p.arena.battle->beginInputFrame();
        p.arena.battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(a->attackRow(), p.slow); // the time is up
    EXPECT_FALSE(a->attack(3000, 5000)); // still reloading (100 ticks)
    EXPECT_EQ(a->attackReadiness, 63);   // the long reload is shown capped
}

TEST(CombatTest, AKilledCharacterWithADeathObjectGoesOffAtOnceOrLightsAFuse) {
    struct Case {
        const char* what;
        int32_t rowHitpoints;
        bool fuse;
    };
    const Case cases[] = {{"a sturdy row leaves its death object at once", 400, false},
                          {"a row of 2 hit points waits 30 ticks", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow blast = otherRow(17, 9, 2);
        blast.durationMs = 1000;
        blast.damage = 55;
        ObjectRow bombRow = characterRow(9, 9, 0, c.rowHitpoints);
        bombRow.hasAttack = false;
        bombRow.areaRowId = arena.rows.add(blast)->globalId;
        arena.place(0, 3000, 1500, false);
        CharacterObject* bomb = arena.battle->placeCharacter(1, arena.rows.add(bombRow), 3000, 3000);
        ASSERT_NE(bomb, nullptr);
        const int32_t killedAt = arena.battle->tick;
        arena.battle->dealDamage(*bomb, 100000, 0, 0);
        EXPECT_EQ(bomb->isAlive(), c.fuse);
        EXPECT_EQ(bomb->delayedDeathTick, c.fuse ? killedAt + 30 : 0);
        EXPECT_EQ(arena.battle->objects.type2Objects().size(), c.fuse ? 0u : 1u);
        if (c.fuse) {
            EXPECT_EQ(bomb->hitPoints, 1);
            EXPECT_EQ(arena.battle->dealDamage(*bomb, 100000, 0, 0), 0); // a lit fuse takes no more damage
            for (int t = 0; t < 31; ++t) {
                arena.battle->beginInputFrame();
                arena.battle->step(nullptr, nullptr);
            }
            EXPECT_FALSE(bomb->isAlive());
            EXPECT_EQ(arena.battle->objects.type2Objects().size(), 1u);
        }
        if (!arena.battle->objects.type2Objects().empty()) {
            const auto* area = static_cast<const GameObjectType2*>(arena.battle->objects.type2Objects().back());
            EXPECT_EQ(area->team, 1);
            EXPECT_EQ(area->damage, 55); // a standing row: the death object's own damage
        }
    }
}

// A felled character that leaves a blast owns it as an attack of kind 2: a row that moves (any speed but
// 0) gives it the character's damage and, with the charge flag, the row's damage as its charge.
TEST(CombatTest, TheDeathBlastOfAHitIsTheVictimsOwnAttack) {
    struct Case {
        const char* what;
        int32_t speed;
        bool fullDamage;
        int32_t damage, charge;
    };
    // Damage column 200, bonus damage 100, bonus 50 %: (200 + 100) * 150 / 100.
    const Case cases[] = {{"a moving row", 600, true, 450, 200},
                          {"a row moving backwards", -600, true, 450, 200},
                          {"without the charge flag", 600, false, 450, 0},
                          {"a standing row", 0, true, 55, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        ObjectRow blast = otherRow(17, 9, 2);
        blast.durationMs = 1000;
        blast.damage = 55;
        ObjectRow bombRow = characterRow(9, 9, c.speed, 4000);
        bombRow.hasAttack = false;
        bombRow.damage = 200;
        bombRow.areaRowId = arena.rows.add(blast)->globalId;
        arena.place(0, 3000, 1500, false);
        CharacterObject* bomb = arena.battle->placeCharacter(1, arena.rows.add(bombRow), 3000, 3000);
        ASSERT_NE(bomb, nullptr);
        bomb->bonusDamage = 100;
        bomb->damageBonusPercent = 50;
        bomb->fullDamage = c.fullDamage;
        arena.battle->dealDamage(*bomb, 100000, 0, 0);
        ASSERT_EQ(arena.battle->objects.type2Objects().size(), 1u);
        const auto* area = static_cast<const GameObjectType2*>(arena.battle->objects.type2Objects().back());
        EXPECT_EQ(area->damage, c.damage);
        EXPECT_EQ(area->charge, c.charge);
        EXPECT_EQ(area->sourceObject, bomb);
        EXPECT_EQ(area->sourceKind, 2);
    }
}

// At its death a character lets go of the character it carries; the shots it fired fly on.
TEST(CombatTest, ADyingCharacterReleasesWhatItCarriesAndItsShotsFlyOn) {
    Arena arena(1, 2);
    CharacterObject* carrier = arena.place(1, 3000, 3000, false);
    CharacterObject* held = arena.place(0, 3000, 1500, false);
    carrier->carriedItem = held;
    held->heldBy = carrier;
    held->holdAngle = 90;
    ObjectRow markRow = otherRow(6, 31, 5);
    markRow.flightSpeed = 1000;
    auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(markRow)));
    ASSERT_NE(shot, nullptr);
    shot->setPosition(3000, 4000, 0);
    shot->owner = 1;
    shot->team = 1;
    ASSERT_TRUE(arena.battle->objects.add(shot));
    shot->shooterId = carrier->id;
    arena.battle->dealDamage(*carrier, 100000, 0, 0);
    ASSERT_FALSE(carrier->isAlive());
    EXPECT_EQ(carrier->carriedItem, nullptr);
    EXPECT_EQ(held->heldBy, nullptr);
    EXPECT_EQ(held->holdAngle, -1);
    EXPECT_EQ(shot->finishReason, 0);
}

TEST(CombatTest, AShotsRowDecidesWhetherItHurtsEnemiesBuffsFriendsSticksOrOnlyCarries) {
    struct Case {
        const char* what;
        int32_t allyBuff;
        int32_t stick;
        bool carrier;
        bool targetsEnemy; // the carrier's own target
        int32_t enemyLoss;
        int32_t friendBuff;
        int32_t enemyState; // -1: not checked
        int32_t reason;
        int32_t damage = 500;
    };
    const Case cases[] = {
        {"an ordinary shot hurts the enemy and passes no friend", 0, 0, false, false, 500, 0, -1, kFinishHitObject},
        {"a buff for allies passes the enemy, buffs the friend and hurts it", 300, 0, false, false, 0, 300, -1, kFinishHitObject},
        {"a buff for allies without damage still buffs", 300, 0, false, false, 0, 300, -1, kFinishHitObject, 0},
        {"a sticking shot leaves the enemy stuck", 0, 1, false, false, 500, 0, 6, kFinishHitObject},
        {"a carrier without a target reaches nobody", 0, 0, true, false, 0, 0, -1, kFinishArrived},
        {"a carrier reaches its target and deals nothing", 0, 0, true, true, 0, 0, -1, kFinishHitObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 4);
        arena.place(0, 3000, 1500, false);
        CharacterObject* enemy = arena.place(1, 3000, 2800, false);
        CharacterObject* friendBehind = arena.place(2, 3000, 3400, false);
        ASSERT_TRUE(enemy && friendBehind);
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000020;
        row.allyBuff = c.allyBuff;
        row.buffKind = 2;
        row.stickValue = c.stick;
        row.carrier = c.carrier;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(row)));
        shot->setPosition(3000, 2400, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = c.damage;
        shot->targetId = c.targetsEnemy ? enemy->id : 0;
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3000, 3900, 0, 6);
        for (int t = 0; t < 8 && shot->finishReason == kFinishFlying; ++t) {
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(1000 - enemy->hitPoints, c.enemyLoss);
        // The friend a shot stops on takes its damage as anyone would.
        EXPECT_EQ(friendBehind->hitPoints, c.friendBuff > 0 ? 1000 - c.damage : 1000);
        EXPECT_EQ(friendBehind->buffValue, c.friendBuff);
        EXPECT_EQ(friendBehind->buffKind, c.friendBuff > 0 ? 2 : 0);
        if (c.enemyState >= 0) {
            EXPECT_EQ(enemy->actionState, c.enemyState);
        }
    }
}

TEST(CombatTest, AnActiveShieldStopsAShotAndSendsOneBackUnlessItReflectedJustNow) {
    struct Case {
        const char* what;
        int32_t activeMs; // the shield ability's active time left
        int32_t reflectTimer;
        int32_t reason;
        bool reflected;
        int32_t holderLoss;
        bool waitsToHitAgain = false; // the shot holds a re-hit time for some object
    };
    const Case cases[] = {
        {"a raised shield stops the shot and reflects it", 1000, 0, kFinishStopped, true, 0},
        {"a shield that reflected a moment ago only stops it", 1000, 900, kFinishStopped, false, 0},
        {"a lowered shield lets the shot through", 0, 0, kFinishHitObject, false, 500},
        {"a shot that waits to hit an object again is stopped, not reflected", 1000, 0, kFinishStopped, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(1, 2);
        arena.place(0, 3000, 1500, false);
        ObjectRow holderRow = characterRow(8, 0, 0, 1000);
        holderRow.hasAttack = false;
        holderRow.abilities[1] = AbilityRowInfo{};
        holderRow.abilities[0].globalId = 20000014;
        holderRow.abilities[0].type = 14;
        holderRow.abilities[0].size = 2; // 200 units ahead, 100 more to either side
        holderRow.abilities[0].projectileId = 6000001;
        holderRow.abilities[0].damage = 70;
        holderRow.abilities[0].levelDamage = 40;
        holderRow.abilities[0].reflectCooldownMs = 600;
        CharacterObject* holder = arena.battle->placeCharacter(1, arena.rows.add(holderRow), 3000, 2800);
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->abilities.size(), 2u);
        AbilitySlot& shield = holder->abilities[0];
        shield.activeTime = c.activeMs;
        shield.reflectTimer = c.reflectTimer;
        shield.level = 3;
        holder->facingAngle = 270; // facing the shooter (towards smaller y)
        ObjectRow row = *arena.rows.find(6000001);
        row.globalId = 6000021;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arena.rows.add(row)));
        shot->setPosition(3000, 2300, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->damage = 500;
        if (c.waitsToHitAgain) {
            shot->hitIds.push_back(999);
            shot->hitCooldowns.push_back(100);
        }
        ASSERT_TRUE(arena.battle->objects.add(shot));
        shot->launch(3000, 3900, 0, 8); // 200 units a tick
        for (int t = 0; t < 8 && shot->finishReason == kFinishFlying; ++t) {
            holder->facingAngle = 270;
            arena.battle->beginInputFrame();
            arena.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(1000 - holder->hitPoints, c.holderLoss);
        const ProjectileObject* back = nullptr;
        for (GameObject* o : arena.battle->objects.projectiles()) {
            if (o != shot) {
                back = static_cast<const ProjectileObject*>(o);
            }
        }
        ASSERT_EQ(back != nullptr, c.reflected);
        if (c.reason == kFinishStopped) {
            EXPECT_EQ(shot->y, 2600); // on the shield line
            EXPECT_EQ(shot->hitShieldAngle, 270);
        }
        if (back != nullptr) {
            EXPECT_EQ(back->shotKind, 4);
            EXPECT_EQ(back->team, 1);
            EXPECT_EQ(back->damage, 70 + (40 / 20) * 3);
            EXPECT_EQ(back->aimY, 2600 - 600); // 300 x the size, back along the path
            EXPECT_EQ(back->aimX, 3000);
            EXPECT_EQ(shield.reflectTimer, 600);
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Steps the battle until `done` holds (at most `limit` ticks); whether it did.
template <typename Done>
bool stepUntil(Battle& battle, int limit, Done done) {
    for (int t = 0; t < limit; ++t) {
        if (done()) {
            return true;
        }
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
    }
    return done();
}

TEST(RoundModeTest, ARoundEndsWhenASideIsOutEveryoneComesBackAndTwoWinsDecideModeTwenty) {
    Arena arena(20, 2);
    ASSERT_TRUE(arena.place(0, 3000, 3000, false) && arena.place(1, 3000, 6000, false));
    Battle& battle = *arena.battle;
    battle.beginInputFrame();
    battle.step(nullptr, nullptr);
    EXPECT_EQ(battle.slotValues, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(battle.roundPhase, 0);
    EXPECT_GT(battle.modeTimer, 0); // the round's own clock
    CharacterObject* winner = battle.getPlayerCharacter(0);
    winner->hitPoints = winner->maxHitPoints / 2;
    battle.dealDamage(*battle.getPlayerCharacter(1), 5000, 0, 0);
    battle.beginInputFrame();
    battle.step(nullptr, nullptr);
    EXPECT_EQ(battle.slotValues, (std::vector<int32_t>{0, -1, -1}));
    EXPECT_EQ(battle.roundPhase, 24);
    EXPECT_FALSE(battle.modeFlag);
    // The pause: the fallen player comes back when the phase is at 10, the next round starts at 0.
    ASSERT_TRUE(stepUntil(battle, 400, [&] { return battle.roundPhase == 0; }));
    EXPECT_EQ(battle.selectedIndex, 1);
    EXPECT_LE(battle.modeTimer, 1);
    const CharacterObject* back = battle.getPlayerCharacter(1);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isAlive());
    EXPECT_EQ(battle.getPlayerCharacter(0)->hitPoints, battle.getPlayerCharacter(0)->maxHitPoints); // healed
    // A second win for team 0 decides the series; the battle ends once the result has shown.
    battle.dealDamage(*battle.getPlayerCharacter(1), 5000, 0, 0);
    battle.beginInputFrame();
    battle.step(nullptr, nullptr);
    EXPECT_EQ(battle.slotValues, (std::vector<int32_t>{0, 0, -1}));
    EXPECT_TRUE(battle.modeFlag);
    EXPECT_FALSE(battle.hasEnded());
    ASSERT_TRUE(stepUntil(battle, 200, [&] { return battle.hasEnded(); }));
    EXPECT_EQ(battle.winningTeam(), 0);
    EXPECT_GE(battle.roundPhase, 1); // stays up: the snapshots keep saying the series is over
}

TEST(RoundModeTest, TheRoundResultByWhoIsStillStandingAndTheRoundClock) {
    const struct {
        const char* what;
        int32_t mode, players;
        std::vector<int32_t> fallen;
        bool timeUp;
        int32_t result;
        int32_t hurt = -1; // a player left at a third of its hit points
    } cases[] = {
        {"time up, one each, team 1 hurt", 20, 2, {}, true, 0, 1},
        {"time up, one each, team 0 hurt", 24, 2, {}, true, 1, 0},
        {"team 1 out", 20, 2, {1}, false, 0},
        {"team 0 out", 20, 2, {0}, false, 1},
        {"both out in the same tick", 20, 2, {0, 1}, false, 100},
        {"time up, one each", 20, 2, {}, true, 100},
        {"two against one, still fought", 20, 3, {}, false, -1},
        {"time up, more of team 0 standing", 20, 4, {1}, true, 0},
        {"five rounds, team 0 out", 24, 2, {0}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(c.mode, c.players);
        for (int i = 0; i < c.players; ++i) {
            ASSERT_NE(arena.place(i, 3000 + 600 * i, 3000 + 2000 * (i % 2), false), nullptr);
        }
        Battle& battle = *arena.battle;
        for (const int32_t p : c.fallen) {
            battle.dealDamage(*battle.getPlayerCharacter(p), 5000, 1 - p % 2, 1 - p % 2);
        }
        if (c.hurt >= 0) {
            CharacterObject* hurt = battle.getPlayerCharacter(c.hurt);
            hurt->hitPoints = hurt->maxHitPoints / 3;
        }
        if (c.timeUp) {
            battle.modeTimer = 600;
        }
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        ASSERT_EQ(battle.slotValues.size(), static_cast<size_t>(c.mode == 20 ? 3 : 5));
        EXPECT_EQ(battle.slotValues[0], c.result);
        EXPECT_EQ(battle.roundPhase, c.result == -1 ? 0 : 24);
    }
}

} // namespace
} // namespace ql::test
