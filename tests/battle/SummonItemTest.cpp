#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// Summoned characters (caps with and without replacement, uncounted summons, placement rings, pets, a
// summoner's creature) and items placed by the player's command.

namespace ql::test {
namespace {

struct SummonWorld {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = nullptr;
    const ObjectRow* imp = nullptr;
    const ObjectRow* pet = nullptr;
    std::unique_ptr<Battle> battle;

    SummonWorld() {
        imp = rows.add(characterRow(2, 5, 500, 800));
        pet = rows.add(characterRow(3, 18, 500, 500));
        ObjectRow h = characterRow(1, 0, 600, 1000);
        h.summonRowId = imp->globalId;
        h.characterClass = 13;
        hero = rows.add(h);
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, getModePlayerCount(1));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        battle->setSeed(3);
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        for (int i = 0; i < 2; ++i) {
            battle->addPlayer(makePlayer(i, false, hero));
        }
    }
    int countOf(const ObjectRow* row, bool aliveOnly = true) const {
        int n = 0;
        for (const CharacterObject* c : battle->objects.characters()) {
            n += c->row == row && (!aliveOnly || c->isAlive()) ? 1 : 0;
        }
        return n;
    }
    CharacterObject* summon(int count, int cap, bool replace, int radius = 300) {
        return spawnCharacter(imp, 3000, 5000, radius, count, cap, 0, 0, *battle, 0, 0, 0, replace, 0, 0, false, false);
    }
};

TEST(SummonTest, CapsWithAndWithoutReplacement) {
    struct Case {
        const char* name;
        int before, count, cap;
        bool replace;
        int created, alive;
    };
    const Case cases[] = {
        {"replace: the two oldest make room for one more", 3, 1, 2, true, 1, 2},
        {"no replace: only what fits under the cap", 2, 4, 3, false, 1, 3},
        {"no replace and a full cap: nothing", 3, 1, 3, false, 0, 3},
        {"cap 0: all of them, uncounted", 2, 3, 0, false, 3, 5},
        {"cap 0 and a count of 100: all of them", 0, 100, 0, false, 100, 100},
        // Counts come from the data: one call makes at most the battle's bound.
        {"a count of 150: the bound", 0, 150, 0, false, Battle::kMaxSpawnedAtOnce, Battle::kMaxSpawnedAtOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummonWorld w;
        std::vector<CharacterObject*> earlier;
        for (int i = 0; i < c.before; ++i) {
            earlier.push_back(w.summon(1, 0, false));
            earlier.back()->uncounted = false;
        }
        const int beforeAll = w.countOf(w.imp, false);
        CharacterObject* first = w.summon(c.count, c.cap, c.replace);
        EXPECT_EQ(w.countOf(w.imp, false) - beforeAll, c.created);
        EXPECT_EQ(w.countOf(w.imp), c.alive);
        EXPECT_EQ(first != nullptr, c.created > 0);
        if (first != nullptr) {
            EXPECT_EQ(first->uncounted, c.cap < 1);
            EXPECT_TRUE(first->summoned);
            EXPECT_EQ(first->team, 0);
            EXPECT_EQ(first->owner, 0);
            EXPECT_EQ(first->spawnTick, w.battle->tick);
        }
        if (c.replace) {
            EXPECT_FALSE(earlier[0]->isAlive()); // the lowest ids go first
            EXPECT_FALSE(earlier[1]->isAlive());
            EXPECT_TRUE(earlier[2]->isAlive());
        }
    }
}

// A summon's hit points are its row's and the extra the caller gives, whatever their sum (kept in 32 bits).
TEST(SummonTest, ASummonsHitPointsAreItsRowsAndTheExtra) {
    const struct {
        int32_t extra;
        int32_t hitPoints;
    } cases[] = {{0, 800}, {200, 1000}, {-800, 0}, {-1000, -200}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        SummonWorld w;
        CharacterObject* made =
            spawnCharacter(w.imp, 3000, 5000, 0, 1, 0, 0, c.extra, *w.battle, 0, 0, 0, false, 0, 0, false, false);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->hitPoints, c.hitPoints);
        EXPECT_EQ(made->maxHitPoints, c.hitPoints);
    }
}

// Making room is an ordinary hit with no attacker: an old summon that cannot be hurt stays, yet the new one
// comes all the same.
TEST(SummonTest, ReplacingAProtectedSummonLeavesItAlive) {
    struct Case {
        const char* name;
        bool protectedOld;
        bool oldAlive;
    };
    const Case cases[] = {
        {"an ordinary summon dies", false, false},
        {"a protected summon lives on", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummonWorld w;
        CharacterObject* old = w.summon(1, 0, false);
        ASSERT_NE(old, nullptr);
        old->uncounted = false;
        old->protectTicks = c.protectedOld ? 10 : 0;
        const int32_t hitPoints = old->hitPoints;
        CharacterObject* fresh = w.summon(1, 1, true);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(old->isAlive(), c.oldAlive);
        EXPECT_EQ(old->hitPoints, c.oldAlive ? hitPoints : 0);
    }
}

TEST(SummonTest, RadiusZeroPlacesTheFirstOnThePointAndTheNextOnARing) {
    SummonWorld w;
    CharacterObject* first = w.summon(2, 0, false, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 3000);
    EXPECT_EQ(first->y, 5000);
    const CharacterObject* second = w.battle->objects.characters().back();
    ASSERT_NE(second, first);
    const int64_t dx = second->x - 3000;
    const int64_t dy = second->y - 5000;
    EXPECT_GE(dx * dx + dy * dy, 140 * 140); // about 151 units away
    EXPECT_LE(dx * dx + dy * dy, 152 * 152);
}

// The ring: the shot's spawn count of characters (a launch takes the row's ring count when the firing
// code gave none), led by whoever fired the shot.
TEST(SummonTest, AShotWithARingLeavesItsCharactersAroundWhereItEnds) {
    struct Case {
        const char* what;
        int count;        // the shot's spawn count (-1: launched, the row's ring count of 4)
        int team;
        bool turretShoots; // fired by a turret of the player, not by its character
        int made;
        int firstDx, firstDy; // the first one's place from the shot's end
    };
    const Case cases[] = {
        {"one: on the spot", 1, 0, false, 1, 0, 0},
        {"four around it, the first behind team 0's side", 4, 0, false, 4, 0, -600},
        {"and behind team 1's", 4, 1, false, 4, 0, 600},
        {"a count of 0 leaves none", 0, 0, false, 0, 0, 0},
        {"a launched shot counts the row's ring", -1, 0, false, 4, 0, -600},
        {"a turret's shot: the turret leads them", 1, 0, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummonWorld world;
        // The turret first: the character placed last is the player's own.
        CharacterObject* turret = world.battle->placeCharacter(c.team, world.pet, 4500, 1500);
        CharacterObject* own = world.battle->placeCharacter(c.team, world.hero, 1500, 1500);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(turret, nullptr);
        ObjectRow shotRow = otherRow(6, 3);
        shotRow.ringRowId = world.imp->globalId;
        shotRow.ringCount = 4;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(world.rows.add(shotRow)));
        shot->setPosition(3000, 5000, 0);
        shot->team = c.team;
        shot->owner = c.team;
        ASSERT_TRUE(world.battle->objects.add(shot));
        if (c.count < 0) {
            shot->launch(3000, 5000, world.battle->getTick(), 10);
        } else {
            shot->spawnCount = c.count;
        }
        shot->shooterId = c.turretShoots ? turret->id : own->id;
        shot->finish(1);
        EXPECT_EQ(world.countOf(world.imp), c.made);
        const CharacterObject* first = nullptr;
        for (const CharacterObject* ch : world.battle->objects.characters()) {
            first = first == nullptr && ch->row == world.imp ? ch : first;
        }
        if (c.made == 0) {
            EXPECT_EQ(first, nullptr);
            continue;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->x - 3000, c.firstDx, 2);
        EXPECT_NEAR(first->y - 5000, c.firstDy, 2);
        EXPECT_EQ(first->team, c.team);
        EXPECT_EQ(first->leaderId, c.turretShoots ? turret->id : own->id);
    }
}

// A ring is spaced by its spawn count (360 / count degrees apart), but no finish makes more than 100
// characters, whatever count the data gives: a count of millions would otherwise stall the battle.
TEST(SummonTest, AHugeRingIsSpacedByItsCountAndMakesAtMostAHundred) {
    SummonWorld world;
    CharacterObject* own = world.battle->placeCharacter(0, world.hero, 1500, 1500);
    ASSERT_NE(own, nullptr);
    ObjectRow shotRow = otherRow(6, 3);
    shotRow.ringRowId = world.imp->globalId;
    auto* shot = static_cast<ProjectileObject*>(createGameObject(world.rows.add(shotRow)));
    shot->setPosition(3000, 5000, 0);
    ASSERT_TRUE(world.battle->objects.add(shot));
    shot->spawnCount = 150;
    shot->shooterId = own->id;
    EXPECT_EQ(shot->spawnCharacterRing(), 100);
    EXPECT_EQ(world.countOf(world.imp), 100);
    std::vector<const CharacterObject*> ring;
    for (const CharacterObject* ch : world.battle->objects.characters()) {
        if (ch->row == world.imp) {
            ring.push_back(ch);
        }
    }
    ASSERT_FALSE(ring.empty());
    // The first at 180 degrees (behind team 0's side); the others crowd the first few degrees of the circle.
    EXPECT_NEAR(ring[0]->x - 3000, 0, 2);
    EXPECT_NEAR(ring[0]->y - 5000, -600, 2);
}

// A ring character of class 5 gets a secondary attack from its row's linked row L: the shots it fires with
// it leave one character of L where they end (at most 10 of the player's), whose bonus damage is L's damage
// (for class 6 its fixed value) scaled by the player's character's damage percentage, with no extra hit points.
TEST(SummonTest, AClassFiveRingCharacterLeavesItsLinkedRowWhereItsShotsEnd) {
    struct Case {
        const char* what;
        int32_t ringClass;
        int32_t linkedClass;
        bool ownCharacter; // the shot's player has a character
        int32_t bonusPercent;
        int32_t bonus; // -1: no secondary attack
    };
    const Case cases[] = {
        {"class 5: L's damage", 5, 0, true, 0, 200},
        {"with the character's damage bonus", 5, 0, true, 50, 300},
        {"L of class 6: its fixed value", 5, 6, true, 0, 80},
        {"no character of the player: 0", 5, 0, false, 0, 0},
        {"another class: none", 4, 0, true, 0, -1},
    };
    int index = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummonWorld world;
        ObjectRow linked = characterRow(index++, 5, 500, 700);
        linked.characterClass = c.linkedClass;
        linked.damage = 200;
        linked.regeneration = 80;
        const ObjectRow* l = world.rows.add(linked);
        ObjectRow ringRow = characterRow(index++, 5, 500, 800);
        ringRow.characterClass = c.ringClass;
        ringRow.summonRowId = l->globalId;
        const ObjectRow* ring = world.rows.add(ringRow);
        if (c.ownCharacter) {
            CharacterObject* own = world.battle->placeCharacter(0, world.hero, 1500, 1500);
            ASSERT_NE(own, nullptr);
            own->damageBonusPercent = c.bonusPercent;
        }
        ObjectRow shotRow = otherRow(6, index++);
        shotRow.ringRowId = ring->globalId;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(world.rows.add(shotRow)));
        shot->setPosition(3000, 5000, 0);
        shot->owner = 0;
        ASSERT_TRUE(world.battle->objects.add(shot));
        shot->spawnCount = 1;
        shot->finish(1);
        ASSERT_EQ(world.countOf(ring), 1);
        CharacterObject* made = nullptr;
        for (CharacterObject* ch : world.battle->objects.characters()) {
            made = ch->row == ring ? ch : made;
        }
        ASSERT_NE(made, nullptr);
        const AttackModifiers& m = made->secondaryAttack;
        if (c.bonus < 0) {
            EXPECT_TRUE(m.isEmpty());
            continue;
        }
        EXPECT_EQ(m.ringRow, l);
        // A shot fired with it carries that ring in place of its own and leaves one character of L.
        ObjectRow ownShot = otherRow(6, index++);
        ownShot.ringRowId = world.imp->globalId;
        ownShot.ringCount = 3;
        ProjectileObject* carried = made->fireShotOf(world.rows.add(ownShot), 4000, 6000, 999, 0, &m);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->ringCharacterRow, l);
        EXPECT_EQ(carried->spawnCount, 1);
        EXPECT_EQ(carried->spawnParam1, 10);
        carried->finish(1);
        ASSERT_EQ(world.countOf(l), 1);
        EXPECT_EQ(world.countOf(world.imp), 0);
        for (const CharacterObject* ch : world.battle->objects.characters()) {
            if (ch->row == l) {
                EXPECT_EQ(ch->bonusDamage, c.bonus);
                EXPECT_EQ(ch->maxHitPoints, 700);
            }
        }
    }
}

// The rows a finish asks for by name: a name the data lacks is reported and leaves nothing in its place.
TEST(SummonTest, AFinishWithANamedRowTheDataLacksReportsItAndMakesNothing) {
    struct Case {
        const char* what;
        bool ringGear; // the player's ring gear names the ring's character
        bool named;    // the data has the named row
        int areas, imps, errors;
    };
    const Case cases[] = {
        {"the explosion row is there", false, true, 1, 0, 0},
        {"the explosion row is missing", false, false, 0, 0, 1},
        {"the gear's ring character is there", true, true, 0, 2, 0},
        {"the gear's ring character is missing", true, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummonWorld world;
        if (c.named) {
            world.rows.nameRow(17, kShotExplosionRow, world.rows.add(otherRow(17, 1, 3))->globalId);
            world.rows.nameRow(16, kGearRingCharacterRow, world.imp->globalId);
        }
        world.battle->placeCharacter(0, world.hero, 1500, 1500);
        if (c.ringGear) {
            world.battle->getPlayer(0)->loadouts[0].perk.perkType = 68;
        }
        ObjectRow shotRow = otherRow(6, 3);
        shotRow.ringRowId = c.ringGear ? world.pet->globalId : 0; // the ring the gear replaces
        auto* shot = static_cast<ProjectileObject*>(createGameObject(world.rows.add(shotRow)));
        shot->setPosition(3000, 5000, 0);
        shot->owner = 0;
        ASSERT_TRUE(world.battle->objects.add(shot));
        shot->explosionDamage = c.ringGear ? 0 : 300;
        shot->spawnCount = c.ringGear ? 2 : 0;
        resetLogCounters();
        shot->finish(1);
        EXPECT_EQ(static_cast<int>(world.battle->objects.type2Objects().size()), c.areas);
        EXPECT_EQ(world.countOf(world.imp), c.imps);
        EXPECT_EQ(world.countOf(world.pet), 0);
        EXPECT_EQ(getErrorCount(), c.errors);
    }
}

// A replacing shot leaves its spawn count of characters (none for a count of 0), led by its shooter.
TEST(SummonTest, ATransformingShotGrowsOrReplacesTheCharacterItReaches) {
    struct Case {
        int kind;
        int heroesAlive;  // of the target's row, afterwards
        int imps;
        int maxHitPoints; // of the target when it lives on
        int ringCount = 3;
    };
    const Case cases[] = {{1, 2, 0, 1250}, {2, 1, 3, 0}, {2, 1, 0, 0, 0}, {2, 1, 20, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.ringCount);
        SummonWorld world;
        CharacterObject* turret = world.battle->placeCharacter(0, world.pet, 1500, 2000);
        world.battle->placeCharacter(0, world.hero, 3000, 2000);
        CharacterObject* target = world.battle->placeCharacter(1, world.hero, 3000, 4000);
        ASSERT_NE(target, nullptr);
        ObjectRow shotRow = otherRow(6, 7);
        shotRow.transformKind = c.kind;
        shotRow.ringRowId = world.imp->globalId;
        shotRow.ringCount = c.ringCount;
        shotRow.growHitPoints = 250;
        shotRow.growDamage = 40;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(world.rows.add(shotRow)));
        EXPECT_FALSE(shot->carried); // the firing code gives it its transform values
        shot->takeFiringValues();
        EXPECT_TRUE(shot->carried);
        shot->setPosition(3000, 2000, 0);
        shot->team = 0;
        shot->owner = 0;
        ASSERT_TRUE(world.battle->objects.add(shot));
        shot->launch(3000, 6000, world.battle->getTick(), 10);
        shot->shooterId = turret->id; // a turret of player 0 fired it
        for (int t = 0; t < 10 && shot->finishReason == 0; ++t) {
            world.battle->beginInputFrame();
            world.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, 1);
        EXPECT_FALSE(shot->carried);
        EXPECT_EQ(world.countOf(world.hero), c.heroesAlive);
        EXPECT_EQ(world.countOf(world.imp), c.imps);
        for (const CharacterObject* ch : world.battle->objects.characters()) {
            if (ch->row == world.imp) {
                EXPECT_EQ(ch->leaderId, turret->id);
            }
        }
        if (c.kind == 1) {
            EXPECT_EQ(target->maxHitPoints, c.maxHitPoints);
            EXPECT_EQ(target->hitPoints, c.maxHitPoints);
            EXPECT_EQ(target->bonusDamage, 43); // spawnCount 3 + growDamage 40
            EXPECT_EQ(target->growCount, 1);
        }
    }
}

// A replacing shot deals the character its own hit points through the whole damage step, the shot's row
// as the source: a protected character, or one immune to that row, lives on; one that falls dies as any
// death does (its player's death counted). Its replacements come with the shot's spawn values and ring
// flags in every case.
TEST(SummonTest, AReplacingShotKillsOnlyThroughTheDamageAndHandsItsValuesToTheReplacements) {
    struct Case {
        const char* what;
        bool spawnProtected;
        int immunity; // 0 none, 1 to the shot's row, 2 to no row
        bool dies;
    };
    const Case cases[] = {
        {"an unprotected character dies", false, 0, true},
        {"a spawn-protected one lives on", true, 0, false},
        {"one immune to the shot's row lives on", false, 1, false},
        {"an immunity to another source does not hold", false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummonWorld world;
        world.battle->placeCharacter(0, world.hero, 3000, 2000);
        CharacterObject* target = world.battle->placeCharacter(1, world.hero, 3000, 4000);
        ASSERT_NE(target, nullptr);
        ObjectRow shotRow = otherRow(6, 7);
        shotRow.transformKind = 2;
        shotRow.ringRowId = world.imp->globalId;
        shotRow.ringCount = 3;
        shotRow.growHitPoints = 5; // the replacements' cap
        const ObjectRow* shotInfo = world.rows.add(shotRow);
        if (c.spawnProtected) {
            target->protectionStartTick = world.battle->getTick();
            target->spawnProtected = true;
        }
        if (c.immunity != 0) {
            target->immunities.push_back({-1, c.immunity == 1 ? shotInfo : nullptr});
        }
        auto* shot = static_cast<ProjectileObject*>(createGameObject(shotInfo));
        shot->takeFiringValues(); // (as its firing code does)
        shot->setPosition(3000, 2000, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->spawnParam3 = 200; // hit points the replacements gain
        shot->ringTag = 7;
        shot->areaInt = 9;
        shot->flagA = true;
        ASSERT_TRUE(world.battle->objects.add(shot));
        shot->launch(3000, 6000, world.battle->getTick(), 10);
        for (int t = 0; t < 10 && shot->finishReason == 0; ++t) {
            world.battle->beginInputFrame();
            world.battle->step(nullptr, nullptr);
        }
        EXPECT_EQ(shot->finishReason, 1);
        EXPECT_EQ(target->isAlive(), !c.dies);
        EXPECT_EQ(world.battle->getPlayer(1)->statTotal(kStatDeaths), c.dies ? 1 : 0);
        int replacements = 0;
        for (const CharacterObject* imp : world.battle->objects.characters()) {
            if (imp->row != world.imp) {
                continue;
            }
            ++replacements;
            EXPECT_EQ(imp->maxHitPoints, 800 + 200);
            EXPECT_EQ(imp->spawnTag, 7);
            EXPECT_EQ(imp->spawnValue, 9);
            EXPECT_TRUE(imp->spawnFlag);
            EXPECT_FALSE(imp->uncounted); // counted under the shot's cap
            EXPECT_EQ(imp->owner, 0);
        }
        EXPECT_EQ(replacements, 3);
    }
}

TEST(SummonTest, AnAttachedObjectFollowsItsTargetAndTurnsWithIt) {
    SummonWorld world;
    CharacterObject* host = world.battle->placeCharacter(0, world.hero, 3000, 3000);
    ASSERT_NE(host, nullptr);
    host->facingAngle = 0;
    auto* object = static_cast<GameObjectType3*>(createGameObject(world.rows.add(otherRow(18, 4))));
    object->setPosition(3400, 3000, 0);
    ASSERT_TRUE(world.battle->objects.add(object));
    object->attachTo(host);
    EXPECT_EQ(object->attachDistance, 400);
    EXPECT_EQ(object->attachAngle, 0);
    host->setPosition(4000, 5000, 0);
    host->facingAngle = 90; // a quarter turn: the object moves from beside it to in front of it
    object->tick();
    EXPECT_NEAR(object->x, 4000, 2);
    EXPECT_NEAR(object->y, 5400, 2);
    object->onObjectRemoved(host, host->id);
    EXPECT_EQ(object->attachedTo, nullptr);
}

TEST(SummonTest, APetNeedsItsLivingOwnerAndFacesAwayFromItsLeader) {
    SummonWorld w;
    EXPECT_EQ(spawnCharacter(w.pet, 3000, 5000, 0, 1, 0, 0, 0, *w.battle, 0, 0, 0, false, 0, 0, false, false), nullptr);
    CharacterObject* owner = w.battle->placeCharacter(0, w.hero, 3000, 4400);
    CharacterObject* pet = spawnCharacter(w.pet, 3000, 5000, 0, 1, 0, 0, 0, *w.battle, 0, 0, owner->id, false, 7, 9, false, false);
    ASSERT_NE(pet, nullptr);
    EXPECT_TRUE(pet->isPet);
    EXPECT_EQ(pet->facingAngle, 90); // from the leader (above) towards the pet (below)
    EXPECT_EQ(pet->spawnTag, 7);
    EXPECT_EQ(pet->spawnValue, 9);
}

TEST(SummonTest, ASummonerBringsItsCreatureWithItsHealth) {
    SummonWorld w;
    CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
    hero->maxHitPoints = 1200; // 200 above its row
    hero->hitPoints = 600;
    CharacterObject* creature = summonFromCharacter(*hero);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->row, w.imp);
    EXPECT_EQ(creature->maxHitPoints, 1000); // the imp's 800 + 200
    EXPECT_EQ(creature->hitPoints, 600);
    EXPECT_EQ(creature->leaderId, hero->id);
    EXPECT_EQ(summonFromCharacter(*hero), nullptr); // cap 1 without replace
}

TEST(SummonTest, SummonsStandAtTheirRowsPlacementHeight) {
    SummonWorld w;
    ObjectRow high = characterRow(4, 5, 500, 800);
    high.placementHeight = 450;
    const ObjectRow* raised = w.rows.add(high);
    const struct {
        const ObjectRow* row;
        int32_t z;
    } cases[] = {{w.imp, 0}, {raised, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row->globalId);
        int seen = 0;
        CharacterObject* first = spawnCharacter(c.row, 3000, 5000, 300, 2, 0, 0, 0, *w.battle, 0, 0, 0, false, 0, 0,
                                                false, false);
        ASSERT_NE(first, nullptr);
        for (const CharacterObject* made : w.battle->objects.characters()) {
            if (made->row == c.row) {
                EXPECT_EQ(made->z, c.z); // every one of the group, on the point and on the ring
                ++seen;
            }
        }
        EXPECT_EQ(seen, 2);
    }
}

TEST(SummonTest, ASummonThatDiedThisTickStillCountsAndMakesRoomFirst) {
    SummonWorld w;
    CharacterObject* older = w.summon(1, 0, false);
    CharacterObject* younger = w.summon(1, 0, false);
    older->uncounted = younger->uncounted = false;
    older->hitPoints = 0; // dead, not yet removed
    ASSERT_FALSE(older->isAlive());
    ASSERT_NE(w.summon(1, 2, true), nullptr);
    EXPECT_TRUE(younger->isAlive()); // the dead one made the room
    EXPECT_EQ(w.countOf(w.imp), 2);
}

TEST(SummonTest, ASummonersCreatureTakesItsHealthEvenAboveItsOwnMaximum) {
    SummonWorld w;
    CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
    hero->maxHitPoints = 1200;
    hero->hitPoints = 1100;
    CharacterObject* creature = summonFromCharacter(*hero);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->maxHitPoints, 1000);
    EXPECT_EQ(creature->hitPoints, 1100);
}

TEST(ItemPlacementTest, ThePlacementCommandPlacesTheItemAndReplacesTheEarlierOne) {
    SummonWorld w;
    ObjectRow item = otherRow(18, 9, 37);
    w.battle->itemObjectRow = w.rows.add(item);
    BattlePlayer* player = w.battle->getPlayer(0);
    Loadout loadout;
    loadout.character = w.hero;
    loadout.itemRows = {42000001};
    player->loadouts = {loadout};
    CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
    ASSERT_NE(hero, nullptr);
    hero->forceActionState(0, -1); // past its spawn
    BattleInputCommand place;
    place.kind = BattleInputCommand::kKindPlacement;
    place.value1 = 1;
    place.value2 = 0;
    w.battle->tick = 30;
    w.battle->applyCommand(place, 0);
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 1u);
    auto* first = static_cast<GameObjectType3*>(w.battle->objects.type3Objects()[0]);
    EXPECT_EQ(first->x, 3000 + 450 + 150);
    EXPECT_EQ(first->y, 5000 + 150);
    EXPECT_EQ(first->linkValue, 42000001);
    EXPECT_EQ(player->statValue(35, 0), 1);
    w.battle->tick = 40; // within the 20-tick pause: nothing
    w.battle->applyCommand(place, 0);
    EXPECT_EQ(w.battle->objects.type3Objects().size(), 1u);
    w.battle->tick = 50;
    place.value2 = 90;
    w.battle->applyCommand(place, 0);
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 2u);
    EXPECT_TRUE(first->shouldRemove()); // the earlier item expires
    EXPECT_EQ(w.battle->objects.type3Objects()[1]->y, 5000 + 450 + 150);
}

// A player steering another player's character places its own item there: the item carries the
// commanding player's index and team, and only that player's earlier item expires.
TEST(ItemPlacementTest, AnItemPlacedThroughAControlledCharacterIsTheCommandingPlayers) {
    SummonWorld w;
    w.battle->itemObjectRow = w.rows.add(otherRow(18, 9, 37));
    Loadout loadout;
    loadout.character = w.hero;
    loadout.itemRows = {42000001};
    for (int32_t i = 0; i < 2; ++i) {
        w.battle->getPlayer(i)->loadouts = {loadout};
    }
    CharacterObject* own = w.battle->placeCharacter(0, w.hero, 3000, 5000);
    CharacterObject* other = w.battle->placeCharacter(1, w.hero, 3000, 8000);
    ASSERT_TRUE(own != nullptr && other != nullptr);
    own->forceActionState(0, -1);
    other->forceActionState(0, -1);
    BattleInputCommand place;
    place.kind = BattleInputCommand::kKindPlacement;
    place.value1 = 1;
    w.battle->tick = 30;
    w.battle->applyCommand(place, 0);
    w.battle->applyCommand(place, 1);
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 2u);
    GameObject* ownFirst = w.battle->objects.type3Objects()[0];
    GameObject* otherFirst = w.battle->objects.type3Objects()[1];
    w.battle->getPlayer(0)->controlledObjectId = other->id;
    w.battle->tick = 60;
    w.battle->applyCommand(place, 0);
    ASSERT_EQ(w.battle->objects.type3Objects().size(), 3u);
    const GameObject* placed = w.battle->objects.type3Objects()[2];
    EXPECT_EQ(placed->y, 8000 + 150); // beside the steered character
    EXPECT_EQ(placed->owner, 0);
    EXPECT_EQ(placed->team, 0);
    EXPECT_TRUE(ownFirst->shouldRemove());
    EXPECT_FALSE(otherFirst->shouldRemove());
}

TEST(ItemPlacementTest, TheSlotNumberPicksTheLoadoutsItemCountedFromSix) {
    const struct {
        int32_t slot;
        int32_t item;
    } cases[] = {{6, 42000001}, {7, 42000002}, {8, 42000003}, {20, 42000003}, {1, 42000001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        SummonWorld w;
        w.battle->itemObjectRow = w.rows.add(otherRow(18, 9, 37));
        Loadout loadout;
        loadout.character = w.hero;
        loadout.itemRows = {42000001, 42000002, 42000003};
        w.battle->getPlayer(0)->loadouts = {loadout};
        CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
        hero->forceActionState(0, -1);
        BattleInputCommand place;
        place.kind = BattleInputCommand::kKindPlacement;
        place.value1 = c.slot;
        w.battle->tick = 30;
        w.battle->applyCommand(place, 0);
        ASSERT_EQ(w.battle->objects.type3Objects().size(), 1u);
        EXPECT_EQ(static_cast<GameObjectType3*>(w.battle->objects.type3Objects()[0])->linkValue, c.item);
    }
}

// A loadout without items falls back on the character row's own items of that number (none outside them).
TEST(ItemPlacementTest, ALoadoutWithoutItemsUsesTheCharacterRowsItems) {
    const struct {
        int32_t slot;
        int32_t item; // 0: nothing placed
    } cases[] = {{6, 42000005}, {7, 42000006}, {8, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        SummonWorld w;
        w.battle->itemObjectRow = w.rows.add(otherRow(18, 9, 37));
        ObjectRow own = *w.hero;
        own.globalId = 16 * 1000000 + 77;
        own.itemRowIds[0] = 42000005;
        own.itemRowIds[1] = 42000006;
        Loadout loadout;
        loadout.character = w.rows.add(own);
        w.battle->getPlayer(0)->loadouts = {loadout};
        CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
        hero->forceActionState(0, -1);
        BattleInputCommand place;
        place.kind = BattleInputCommand::kKindPlacement;
        place.value1 = c.slot;
        w.battle->tick = 30;
        w.battle->applyCommand(place, 0);
        if (c.item == 0) {
            EXPECT_TRUE(w.battle->objects.type3Objects().empty());
            continue;
        }
        ASSERT_EQ(w.battle->objects.type3Objects().size(), 1u);
        EXPECT_EQ(static_cast<GameObjectType3*>(w.battle->objects.type3Objects()[0])->linkValue, c.item);
    }
}

TEST(ItemPlacementTest, NoItemOrNoFreeSpotPlacesNothing) {
    SummonWorld w;
    w.battle->itemObjectRow = w.rows.add(otherRow(18, 9, 37));
    CharacterObject* hero = w.battle->placeCharacter(0, w.hero, 3000, 5000);
    hero->forceActionState(0, -1);
    BattleInputCommand place;
    place.kind = BattleInputCommand::kKindPlacement;
    place.value1 = 1;
    w.battle->tick = 30;
    w.battle->applyCommand(place, 0); // the loadout has no items
    EXPECT_TRUE(w.battle->objects.type3Objects().empty());
    EXPECT_FALSE(w.battle->isItemSpotFree(-300, 100));
    EXPECT_FALSE(w.battle->isItemSpotFree(100, 100));   // the tile to its left lies outside
    EXPECT_TRUE(w.battle->isItemSpotFree(600, 600));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Commands come from the network: any values of any kind keep the battle whole (checked under the
// sanitizers) and keep it deterministic.
TEST(ItemPlacementTest, ArbitraryCommandsKeepTheBattleWholeAndDeterministic) {
    const auto run = [](uint32_t seed) {
        SummonWorld w;
        w.battle->itemObjectRow = w.rows.add(otherRow(18, 9, 37));
        Loadout loadout;
        loadout.character = w.hero;
        loadout.itemRows = {42000001, 42000002};
        w.battle->getPlayer(0)->loadouts = {loadout};
        w.battle->placeCharacter(0, w.hero, 3000, 5000);
        w.battle->placeCharacter(1, w.hero, 3000, 6000);
        BattleRandom draw(static_cast<int32_t>(seed));
        for (int t = 0; t < 400; ++t) {
            BattleInputCommand c;
            c.kind = draw.next(16);
            if (c.kind == 4) {
                c.kind = 15; // leaving would end the battle at once
            }
            c.x = draw.next(65535) - 32767;
            c.y = draw.next(65535) - 32767;
            c.value1 = draw.next(512);
            c.value2 = draw.next(512);
            c.reactionId = draw.next(8);
            c.flagB = draw.next(2) == 1;
            w.battle->queueCommands(draw.next(2), {c});
            w.battle->beginInputFrame();
            w.battle->step(nullptr, nullptr);
        }
        EXPECT_FALSE(w.battle->hasEnded());
        int64_t sum = w.battle->rng.state;
        for (const GameObject* o : w.battle->objects.objects()) {
            sum = sum * 31 + o->id + o->x * 7 + o->y * 13;
        }
        return sum;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_EQ(run(17), run(17));
}

} // namespace
} // namespace ql::test
