#include <gtest/gtest.h>

#include <cmath>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// A character's attack: where its shots aim and how far they deviate, what the shots carry, and the
// strikes without projectile.

namespace ql::test {
namespace {

struct AttackArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    ObjectRow character = characterRow(1, 0, 600, 2000);
    ObjectRow shot = otherRow(6, 1);

    AttackArena() {
        shot.flightSpeed = 200; // slow: every shot is still in the air
        character.projectileId = shot.globalId;
        character.damage = 100;
        character.reloadMs = 500;
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, getModePlayerCount(1));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        for (int i = 0; i < 2; ++i) {
            battle->addPlayer(makePlayer(i, false, &character));
        }
    }
    CharacterObject* place(int player, int x, int y) {
        rows.add(shot);
        return battle->placeCharacter(player, rows.add(character), x, y);
    }
    const ObjectRow* shotRow() { return rows.find(shot.globalId); }
    int shots() const { return static_cast<int>(battle->objects.projectiles().size()); }
    ProjectileObject* last() const { return static_cast<ProjectileObject*>(battle->objects.projectiles().back()); }
};

TEST(CharacterAttackTest, SweepingShotsReachBeyondOrShortOfTheAimOnlyWhenTheyFlyToThePoint) {
    // From (3000, 3000) at (3000, 3900): D = 900; spread 90 gives e = 900 x 90 / 450 = 180.
    struct Case {
        const char* what;
        int shotIndex;
        bool aimed;
        int motionKind;
        int reach;   // y - 3000 of the aim
        int lateral; // the sideways deviation handed on
    };
    const Case cases[] = {
        {"every third shot reaches beyond", 0, true, 0, 1080, 0},
        {"the next falls short to one side", 1, true, 0, 720, 90},
        {"the one after to the other", 2, true, 0, 720, -90},
        {"motion kind 6 moves the aim too", 3, false, 6, 1080, 0},
        {"other shots keep the aim point", 1, false, 0, 900, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackArena arena;
        arena.character.patternVariant = 1;
        arena.character.shotsPerVolley = 3;
        arena.shot.aimed = c.aimed;
        arena.shot.motionKind = c.motionKind;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->shotIndex = c.shotIndex;
        const SweepShot one = a->sweepShot(3000, 3900, 90, *arena.shotRow());
        EXPECT_EQ(one.aim.x, 3000);
        EXPECT_EQ(one.aim.y - 3000, c.reach);
        EXPECT_EQ(one.lateral, c.lateral);
    }
}

TEST(CharacterAttackTest, TheSidewaysDeviationOfAVolleyGrowsWithTheDistance) {
    // A volley of two (lateral -100 and +100): fireProjectile turns each shot by |lateral| x D / 300
    // units sideways (3 x |lateral| for a fixed spray) and keeps the distance of the aim.
    struct Case {
        const char* what;
        int distance;
        bool fixedSpray;
        int side; // |x - 3000| of each shot's aim
    };
    const Case cases[] = {
        {"at 900 units: 300 sideways, turned back to 900", 900, false, 284},
        {"at 1,800 units: 600 sideways", 1800, false, 569},
        {"a fixed spray: 300 sideways at any distance", 1800, true, 296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackArena arena;
        arena.shot.fixedSpray = c.fixedSpray;
        arena.character.patternVariant = 0;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->patternShots = 2;
        ASSERT_NE(a->attack(nullptr, 3000, 3000 + c.distance, 100, 0, arena.shotRow(), 100, false, 1, 0), nullptr);
        ASSERT_EQ(arena.shots(), 2);
        for (GameObject* object : arena.battle->objects.projectiles()) {
            const auto* fired = static_cast<const ProjectileObject*>(object);
            EXPECT_NEAR(std::abs(fired->launchAimPoint.x - 3000), c.side, 2);
            const double length = std::hypot(fired->launchAimPoint.x - 3000.0, fired->launchAimPoint.y - 3000.0);
            EXPECT_NEAR(length, c.distance, 3);
        }
    }
}

TEST(CharacterAttackTest, TheReloadComesFromTheActiveAttackTheCastTheMainAttackOrTheRow) {
    // The row reloads in 500 ms (10 ticks); its first ability, a main attack, in 600 ms.
    struct Case {
        const char* what;
        int rowKind;
        int reloadMs;
        bool mainAttack;
        bool active;   // the main attack runs with an interval of 400 ms
        bool casting;  // the first slot is casting a use of 300 ms
        int ticks;
    };
    const Case cases[] = {
        {"the row's reload", 0, 500, false, false, false, 10},
        {"at least one tick", 0, 0, false, false, false, 1},
        {"the main attack's interval", 0, 500, true, false, false, 12},
        {"rows of kind 16 keep the row's reload", 16, 500, true, false, false, 10},
        {"rows of kind 1 too", 1, 500, true, false, false, 10},
        {"while the main attack runs, its interval", 0, 500, true, true, false, 8},
        {"while casting, the cast time", 0, 500, true, false, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackArena arena;
        arena.character.kind = c.rowKind;
        arena.character.reloadMs = c.reloadMs;
        if (c.mainAttack) {
            AbilityRowInfo& main = arena.character.abilities[0];
            main.globalId = 20000001;
            main.type = 0;
            main.attackIntervalMs = 600;
            main.castTimeMs = c.casting ? 300 : 0;
        }
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_NE(a, nullptr);
        if (c.active) {
            a->abilities[0].activeTime = 10;
            a->attackInterval = 400;
        }
        if (c.casting) {
            a->abilities[0].activated = true;
            a->castTime = 3;
        }
        EXPECT_EQ(a->attackReloadTicks(), c.ticks);
    }
}

TEST(CharacterAttackTest, TheAttackHandsBackTheLastShotItFiredPairedShotsIncluded) {
    // Attack kind 2 with an extra-shot count of 3: the shot at the aim, then two more beside it.
    struct Case {
        int kind;
        int shots;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.kind);
        AttackArena arena;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ProjectileObject* fired = a->attack(nullptr, 3000, 4000, 100, 0, arena.shotRow(), 100, false, 3, c.kind);
        ASSERT_EQ(arena.shots(), c.shots);
        EXPECT_EQ(fired, arena.last());
    }
}

// One shot for each shot of the attack, whatever the row's repeat count (which is a matter of its flight):
// the single shot at the aim, the paired and the ring shots after the first, and the volley of the pattern.
TEST(CharacterAttackTest, EachShotOfAnAttackIsOneProjectileWhateverTheRowsRepeatCount) {
    struct Case {
        const char* what;
        int kind;
        int count;        // the row's extra-shot count
        int patternShots; // a volley of the pattern from 2
        int shots;
    };
    const Case cases[] = {
        {"a single shot", 0, 1, 0, 1},
        {"paired shots", 2, 3, 0, 3},
        {"a ring", 4, 3, 0, 3},
        {"a volley", 0, 1, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackArena arena;
        arena.shot.repeatCount = 3;
        arena.character.rangeSubTiles = 5;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->patternShots = c.patternShots;
        ASSERT_NE(a->attack(nullptr, 3000, 4000, 100, 0, arena.shotRow(), 0, false, c.count, c.kind), nullptr);
        EXPECT_EQ(arena.shots(), c.shots);
        // The first shot flies straight at the aim.
        const auto* first = static_cast<const ProjectileObject*>(arena.battle->objects.projectiles().front());
        EXPECT_EQ(first->launchAimPoint.x, 3000);
        EXPECT_EQ(first->launchAimPoint.y, 4000);
    }
}

// The owner's running gadget of kind 23 marks every shot the attack creates: the paired and the ring shots
// after the first as well; it is spent once for all of them.
TEST(CharacterAttackTest, TheGadgetMarksEveryShotOfTheAttackPairedAndRingShotsIncluded) {
    struct Case {
        const char* what;
        int kind;
        int subtype;
        bool spent;
    };
    const Case cases[] = {
        {"paired shots pierce", 2, 3, true},
        {"ring shots push harder", 4, 7, true},
        {"paired shots fly over walls", 2, 11, true},
        {"ring shots take the spawn values", 4, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackArena arena;
        arena.character.rangeSubTiles = 5;
        CharacterObject* a = arena.place(0, 3000, 3000);
        BattlePlayer* player = arena.battle->getPlayer(0);
        player->gadget = std::make_unique<Gadget>();
        player->gadget->kind = 23;
        player->gadget->subtype = c.subtype;
        player->gadget->active = true;
        player->gadget->values[0] = 4;
        player->gadget->values[1] = 2;
        ASSERT_NE(a->attack(nullptr, 3000, 4000, 100, 0, arena.shotRow(), 60, false, 3, c.kind), nullptr);
        ASSERT_EQ(arena.shots(), 3);
        for (const GameObject* object : arena.battle->objects.projectiles()) {
            const auto* shot = static_cast<const ProjectileObject*>(object);
            switch (c.subtype) {
            case 3: EXPECT_EQ(shot->modifiers.piercing, 1); break;
            case 7: EXPECT_TRUE(shot->modifiers.strongerPush); break;
            case 11: EXPECT_EQ(shot->modifiers.flyOverWalls, 1); break;
            default:
                EXPECT_EQ(shot->spawnCount, 4);
                EXPECT_EQ(shot->spawnParam1, 2);
                break;
            }
        }
        EXPECT_EQ(player->gadget->active, !c.spent);
    }
}

TEST(CharacterAttackTest, TheCharactersShotsCountAgainstItsPlayersRunningCounter) {
    AttackArena arena;
    CharacterObject* a = arena.place(0, 3000, 3000);
    BattlePlayer* player = arena.battle->getPlayer(0);
    player->meter = 100;
    ASSERT_TRUE(a->attack(3000, 4000)); // the row's attack: damage 100
    EXPECT_EQ(arena.shots(), 1);
    EXPECT_EQ(player->meter, 80);
}

TEST(CharacterAttackTest, CharactersOfClasses2And7HandNoSecondValueToTheirShots) {
    struct Case {
        int characterClass;
        int charge;
    };
    for (const Case& c : {Case{0, 50}, Case{2, 0}, Case{7, 0}, Case{9, 50}}) {
        SCOPED_TRACE(c.characterClass);
        AttackArena arena;
        arena.character.characterClass = c.characterClass;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ProjectileObject* fired = a->attack(nullptr, 3000, 4000, 100, 50, arena.shotRow(), 0, false, 1, 0);
        ASSERT_NE(fired, nullptr);
        EXPECT_EQ(fired->charge, c.charge);
    }
}

TEST(CharacterAttackTest, TheSkinsShotReplacesEvenAnAttackWithoutProjectile) {
    AttackArena arena;
    arena.character.projectileId = 0;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ObjectRow skinShot = otherRow(6, 7);
    skinShot.flightSpeed = 200;
    const ObjectRow* skinRow = arena.rows.add(skinShot);
    BattlePlayer* player = arena.battle->getPlayer(0);
    ASSERT_FALSE(player->loadouts.empty());
    player->loadouts[static_cast<size_t>(player->currentLoadout)].skin.firstProjectile = skinRow;
    ProjectileObject* fired = a->attack(nullptr, 3000, 4000, 100, 0, nullptr, 0, false, 1, 0);
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(fired->row, skinRow);
    // In a super the skin's first projectile stays out: a strike without projectile hits nothing here.
    a->superMode = true;
    a->lastAttackTick = -1000;
    EXPECT_EQ(a->attack(nullptr, 3000, 4000, 100, 0, nullptr, 0, false, 1, 0), nullptr);
    EXPECT_EQ(arena.shots(), 1);
}

TEST(CharacterAttackTest, ASwingsConeIsItsWidthInThousandthsOfRadiansTurnedToWholeDegrees) {
    struct Case {
        int width;
        int halfCone;
    };
    // 349 x 0.008 rad = 159.97 degrees: 159 / 2 + 10 (an integer pi of 3.141 gives 160).
    for (const Case& c : {Case{0, 10}, Case{100, 32}, Case{349, 89}, Case{1000, 239}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(swingHalfCone(c.width), c.halfCone);
    }
}

TEST(CharacterAttackTest, ACreaturesStrikePutsItOnItsTargetsAttackerList) {
    AttackArena arena;
    CharacterObject* victim = arena.place(1, 3000, 3300);
    ASSERT_NE(victim, nullptr);
    ObjectRow creature = characterRow(5, 3, 0, 2000);
    creature.damage = 80;
    creature.rangeSubTiles = 4;
    CharacterObject* beast = arena.battle->placeCharacter(-1, arena.rows.add(creature), 3000, 3000);
    ASSERT_NE(beast, nullptr);
    beast->team = 0;
    ASSERT_EQ(beast->owner, -1);
    ASSERT_EQ(beast->attack(victim, victim->x, victim->y, 80, 0, nullptr, 0, false, 1, 0), nullptr);
    EXPECT_EQ(victim->hitPoints, victim->maxHitPoints - 80);
    ASSERT_FALSE(victim->attackers.empty());
    EXPECT_EQ(victim->attackers[0].playerIndex, -1);
    EXPECT_EQ(victim->attackers[0].damage, 80);
}

} // namespace
} // namespace ql::test
