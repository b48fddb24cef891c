/*
 * Runs characters, projectiles, players and a probe object through battles and checks their state
 * after each step. The usual path is to create an object from its row, hand it to battle.objects,
 * call updateAll so that it ticks, and call removeDeadObjects so that finished ones leave. The
 * tests advance battle.tick by hand, and the flight of a shot is measured against it. Accepted
 * objects belong to the manager, so a raw pointer kept by a test is good only until the removal,
 * and rows are held by pointer as well.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/BattleObjectManager.h"
#include "battle/GameModes.h"
#include "data/rows/CharacterData.h"
#include "core/BitUtils.h"
#include "core/Log.h"

namespace ql::test {
namespace {

// A type-3 object that counts its ticks and can be told to leave, or to create another object.
class Probe : public GameObjectType3 {
public:
    explicit Probe(const ObjectRow* row) : GameObjectType3(row) {}
    // The flag is cleared before the child is made, so a probe creates one child however often it
    // is ticked later. A probe outside a manager has nothing to add to and only counts.
    void tick() override {
        ++ticks;
        if (spawnOnTick && manager != nullptr) {
            spawnOnTick = false;
            child = new Probe(row);
            manager->add(child);
        }
    }
    // leaveWith may point at the probe itself, which then asks to leave once the object it watches
    // has gone.
    bool shouldRemove() const override { return leave || (leaveWith != nullptr && leaveWith->gone); }
    void onObjectRemoved(GameObject* removed, int32_t) override {
        if (removed == watched) {
            gone = true;
            watched = nullptr;
        }
    }
    int ticks = 0;
    bool leave = false;
    bool spawnOnTick = false;
    bool gone = false;
    Probe* child = nullptr;
    GameObject* watched = nullptr;
    Probe* leaveWith = nullptr;
};

class ObjectsTest : public ::testing::Test {
protected:
    Battle battle{1, 0, 6};
    ObjectRow character = characterRow(1);
    ObjectRow crate = otherRow(18, 3);
    ObjectRow arrow = otherRow(6, 2);
};

// A new manager holds no objects, has its tracked point at 0 and every encoder switch on; the debug path
// display stays off.
TEST(BattleObjectManagerTest, ANewManagerIsEmptyWithEveryEncoderSwitchOn) {
    BattleObjectManager objects;
    EXPECT_TRUE(objects.objects().empty());
    EXPECT_EQ(objects.getBattle(), nullptr);
    EXPECT_EQ(objects.trackedX, 0);
    EXPECT_EQ(objects.trackedY, 0);
    EXPECT_FALSE(objects.pathsInSnapshots);
    for (bool on : objects.encoderSwitches) {
        EXPECT_TRUE(on);
    }
}

// An object that arrives with an id keeps it and is sorted in; one without an id gets the next
// number of its type's counter. Preset ids 1000001 and 1000002 do not move that counter, so the
// fresh character still gets 1000000.
TEST_F(ObjectsTest, IdsComeFromPerTypeCountersAndTheListStaysInIdOrder) {
    BattleObjectManager& objects = battle.objects;
    auto* a = new Probe(&crate);
    a->id = 3000001;
    auto* b = createGameObject(&character);
    b->id = 1000002;
    auto* c = createGameObject(&character);
    c->id = 1000001;
    ASSERT_TRUE(objects.add(a));
    ASSERT_TRUE(objects.add(b));
    ASSERT_TRUE(objects.add(c));
    ASSERT_EQ(objects.objects().size(), 3u);
    EXPECT_EQ(objects.objects()[0]->id, 1000001);
    EXPECT_EQ(objects.objects()[2]->id, 3000001);
    GameObject* fresh = createGameObject(&character);
    ASSERT_TRUE(objects.add(fresh));
    EXPECT_EQ(fresh->id, 1000000);
    GameObject* projectile = createGameObject(&arrow);
    ASSERT_TRUE(objects.add(projectile));
    EXPECT_EQ(projectile->id, 2000000);
    EXPECT_EQ(fresh->visibility.size(), static_cast<size_t>(getModePlayerCount(0)));
    EXPECT_EQ(objects.indexOfId(0), -1);
    EXPECT_EQ(objects.getObjectByIdOfType(2000000, 0), nullptr);
}

TEST_F(ObjectsTest, RowCountsAndAlliesFollowTheIdOrder) {
    BattleObjectManager& objects = battle.objects;
    const ObjectRow other = characterRow(2);
    const ObjectRow creature = characterRow(3, 5);
    struct Placed {
        const ObjectRow* row;
        int32_t team;
        bool alive;
    };
    const Placed placed[] = {{&character, 0, true}, {&character, 0, false}, {&other, 0, true},
                            {&creature, 0, true},  {&character, 1, true},  {&character, 0, true}};
    std::vector<CharacterObject*> made;
    for (const Placed& p : placed) {
        auto* c = static_cast<CharacterObject*>(createGameObject(p.row));
        c->team = p.team;
        c->hitPoints = p.alive ? 100 : 0;
        ASSERT_TRUE(objects.add(c));
        made.push_back(c);
    }
    // The count takes earlier objects made from the same row. For made[5] these are made[0], the
    // dead made[1] and made[4] of team 1; made[2] has another row and finds none.
    EXPECT_EQ(objects.countSameDataBefore(made[0]), 0);
    EXPECT_EQ(objects.countSameDataBefore(made[5]), 3); // the dead one and the other team's count too
    EXPECT_EQ(objects.countSameDataBefore(made[2]), 0);
    // This character never joins the manager, so the test owns it. The answer -1 tells it apart
    // from a first object, whose count is 0.
    std::unique_ptr<GameObject> outside(createGameObject(&character));
    EXPECT_EQ(objects.countSameDataBefore(outside.get()), -1);
    // Allies: the living player characters of the team, itself included; the creature and the dead stay out.
    objects.collectAllies(*made[2]);
    const std::vector<CharacterObject*> expected = {made[0], made[2], made[5]};
    EXPECT_EQ(made[2]->allies, expected);
}

TEST_F(ObjectsTest, AType2ObjectFollowsTheLevelOnlyForAStepOfAHundredOrMore) {
    struct Case {
        int32_t level;
        int32_t a, b, start;
    };
    // Ticks 100 to 150 made for level 1: the step is (end - start) x (level - progress).
    const Case cases[] = {{2, 100, 150, 1}, {3, 99, 149, 3}, {0, 100, 150, 1}, {-1, 101, 151, -1}, {1, 100, 150, 1}};
    const ObjectRow area = otherRow(17, 4);
    // The length of 50 ticks times the level change is divided by 100 and taken off both ticks.
    // From progress 1 to level 3 that is 50 x 2 = 100, one tick earlier: 99 and 149. To level 2 it
    // is only 50, so nothing moves and progress stays 1, which leaves the next change to be
    // measured from 1 again. Level -1 gives -100, one tick later.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::unique_ptr<GameObject> object(createGameObject(&area));
        ASSERT_EQ(object->objectType(), 2);
        auto& o = static_cast<GameObjectType2&>(*object);
        o.areaStartTick = 100;
        o.areaEndTick = 150;
        o.progress = 1;
        adjustToLevel(o, c.level);
        EXPECT_EQ(o.areaStartTick, c.a);
        EXPECT_EQ(o.areaEndTick, c.b);
        EXPECT_EQ(o.progress, c.start);
    }
}

// A refused object must leave no trace: the full list and the list of characters keep their size,
// and the id still leads to the first object. Null is refused the same way, with one error.
TEST_F(ObjectsTest, ADuplicateIdIsRefusedWhole) {
    BattleObjectManager& objects = battle.objects;
    GameObject* first = createGameObject(&character);
    first->id = 1000005;
    ASSERT_TRUE(objects.add(first));
    GameObject* second = createGameObject(&character);
    second->id = 1000005;
    resetLogCounters();
    EXPECT_FALSE(objects.add(second));
    EXPECT_EQ(getErrorCount(), 1);
    EXPECT_EQ(objects.objects().size(), 1u);
    EXPECT_EQ(objects.characters().size(), 1u);
    EXPECT_EQ(objects.getObjectById(1000005), first);
    resetLogCounters();
    EXPECT_FALSE(objects.add(nullptr));
    EXPECT_EQ(getErrorCount(), 1);
    EXPECT_EQ(createGameObject(nullptr), nullptr);
}

// The child is created while updateAll is at work. The running update leaves it out, so a new
// object gets its first tick one update later than its parent's creating tick.
TEST_F(ObjectsTest, AnObjectMadeDuringAnUpdateIsTickedFromTheNextOne) {
    auto* parent = new Probe(&crate);
    parent->spawnOnTick = true;
    ASSERT_TRUE(battle.objects.add(parent));
    battle.objects.updateAll();
    ASSERT_NE(parent->child, nullptr);
    EXPECT_EQ(parent->child->ticks, 0);
    battle.objects.updateAll();
    EXPECT_EQ(parent->child->ticks, 1);
}

TEST_F(ObjectsTest, RemovalRunsUntilNoObjectAsksForIt) {
    auto* early = new Probe(&crate);
    auto* late = new Probe(&crate);
    ASSERT_TRUE(battle.objects.add(early));
    ASSERT_TRUE(battle.objects.add(late));
    // early stands before late in the list and asks to leave only after late has gone. A single
    // pass from the front would skip early, remove late and stop. Removing late calls
    // onObjectRemoved, which sets early's gone flag, and a further pass then takes early as well.
    early->watched = late;
    early->leaveWith = early;
    late->leave = true;
    battle.objects.removeDeadObjects();
    EXPECT_TRUE(battle.objects.objects().empty());
    EXPECT_TRUE(battle.objects.type3Objects().empty());
}

TEST_F(ObjectsTest, CharactersStartFullyChargedAndDieAfterFiveCorpseTicks) {
    ObjectRow withAbility = characterRow(2);
    withAbility.abilities[0].globalId = 20000001;
    withAbility.abilities[0].uses = 3;
    // Charge counts 1000 a use, so three uses start at 3000. Until the character is given a
    // position, its x holds the kUnplaced mark instead of a place on the map.
    CharacterObject hero(&withAbility);
    ASSERT_EQ(hero.abilities.size(), 2u);
    EXPECT_EQ(hero.abilities[0].charge, 3000);
    EXPECT_EQ(hero.abilities[1].charge, 1000);
    EXPECT_EQ(hero.actionState, 4);
    EXPECT_EQ(hero.x, GameObject::kUnplaced);
    ObjectRow dead = characterRow(3, 0, 0, 0);
    auto* corpse = createGameObject(&dead);
    ASSERT_TRUE(battle.objects.add(corpse));
    for (int i = 0; i < 4; ++i) {
        battle.objects.updateAll();
        battle.objects.removeDeadObjects();
        ASSERT_EQ(battle.objects.objects().size(), 1u) << i;
    }
    battle.objects.updateAll();
    battle.objects.removeDeadObjects();
    EXPECT_TRUE(battle.objects.objects().empty());
}

TEST_F(ObjectsTest, TheTimingReferencesStartBeforeTheBattleAndAttacksCarryTheFullDamage) {
    CharacterObject hero(&character);
    // The end of each pass overwrites values and calls reset, so the second pass shows that reset
    // brings back what the constructor set. The references are negative because 0 would read as
    // something that happened in the first tick.
    for (int pass = 0; pass < 2; ++pass) { // as built, then after a reset
        SCOPED_TRACE(pass == 0 ? "built" : "reset");
        EXPECT_EQ(hero.lastPerformTick, -100);
        EXPECT_EQ(hero.lastAttackTick, -100);
        EXPECT_EQ(hero.attackEndTick, -1);
        EXPECT_EQ(hero.lastRegenTick, -1);
        EXPECT_EQ(hero.lastAbilityTick, -1);
        EXPECT_TRUE(hero.fullDamage);
        hero.fullDamage = false;
        hero.lastRegenTick = hero.lastAbilityTick = hero.attackEndTick = 50;
        hero.reset();
    }
}

// The two events start with timers 1 and 0. postTick drops an event whose timer has run out and
// lowers the other by one, so an event that reaches 0 is kept until the next call.
TEST_F(ObjectsTest, HealthEventsAgeInPostTick) {
    CharacterObject hero(&character);
    hero.healthEvents.push_back({-100, 0, 1});
    hero.healthEvents.push_back({50, 1, 0});
    hero.postTick();
    ASSERT_EQ(hero.healthEvents.size(), 1u);
    EXPECT_EQ(hero.healthEvents[0].timer, 0);
    hero.postTick();
    EXPECT_TRUE(hero.healthEvents.empty());
}

TEST(BattlePlayerTest, StatisticsRatingChargeAndHitMarkers) {
    ObjectRow row = characterRow(1);
    BattlePlayer player(0, String("a"), 0, -1, -1, Loadout{&row, {}, {}, {}, {}}, false);
    EXPECT_EQ(player.team, 0); // -1 gives the player its own team
    // Entries are keyed by the first and third arguments: the two adds with 4 and 0 merge into one
    // entry of 10, while the add with 1 makes its own, which statValue(4, 0) leaves out.
    player.addStat(4, 5, 0);
    player.addStat(4, 5, 0);
    player.addStat(4, 5, 1);
    EXPECT_EQ(player.stats().size(), 2u);
    EXPECT_EQ(player.statValue(4, 0), 10);
    BattlePlayer rated(0, String("b"), 1, 1, -1, Loadout{}, false);
    rated.addStat(0, 3, 0);
    EXPECT_EQ(rated.rating(), 30000);
    rated.setStat(3, -7, 0);
    EXPECT_EQ(rated.rating(), 30000 - 1);
    // Diminishing returns: calls 1..21 at 100 %, the 22nd at 99 %, from the 71st on 50 %.
    BattlePlayer charger(0, String("c"), 2, 0, -1, Loadout{}, false);
    // The raised maximum keeps the sum from being cut. Even at 50 for each call after the 22nd, 71
    // calls come to 2100 + 99 + 49 x 50 = 4649, above the 4000 at which the player further down is
    // full.
    charger.superChargeMax = 1000000;
    for (int i = 0; i < 21; ++i) {
        charger.addCharge(100, false, false, true);
    }
    EXPECT_EQ(charger.superCharge, 2100);
    charger.addCharge(100, false, false, true);
    EXPECT_EQ(charger.superCharge, 2199);
    for (int i = 22; i < 70; ++i) {
        charger.addCharge(100, false, false, true);
    }
    const int32_t before = charger.superCharge;
    charger.addCharge(100, false, false, true);
    EXPECT_EQ(charger.superCharge - before, 50);
    BattlePlayer full(0, String("d"), 3, 0, -1, Loadout{}, false);
    // Reaching the maximum raises superReadyEvent. Charge that arrives afterwards is dropped and
    // sets chargeOverflow.
    full.addCharge(4000, false, false, false);
    EXPECT_TRUE(full.superReadyEvent);
    full.addCharge(10, false, false, false);
    EXPECT_TRUE(full.chargeOverflow);
    EXPECT_EQ(full.superCharge, 4000);
    // Marks with the same second argument keep the highest level, so 1 after 2 changes nothing. A
    // level above 3 is held at 3, as the 5 shows.
    full.markHit(2, 7);
    full.markHit(1, 7);
    EXPECT_EQ(full.hitLevel, 2);
    full.markHit(5, 8);
    EXPECT_EQ(full.hitLevel, 3);
}

TEST(ProjectileFlightTest, TheSpreadTurnsTheAimAndDrawsTwoNumbersOnlyWhenItIsThreeUnitsOrMore) {
    const struct {
        const char* name;
        int32_t spread;
        bool perpendicular;
        bool groundTargeted;
        int32_t draws; // numbers taken from the battle's generator
    } cases[] = {
        {"none", 0, false, false, 0},
        {"under three units (1 x 600 / 300)", 1, false, false, 0},
        {"random", 30, false, false, 2},
        {"to the right", 30, true, false, 0},
        {"to the left", -30, true, false, 0},
        {"random, at the ground", 30, false, true, 2},
    };
    // The spread is scaled by the distance: s = spread x 600 / 300, so 1 gives 2, below the limit
    // of 3, and 30 gives 60. A random spread then moves each axis by 2 x next(60) - 59, an odd
    // number from -59 to 59. The perpendicular spread takes nothing from the generator.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileKindSet kinds = testKinds();
        ObjectRow shotRow = otherRow(6, 1);
        shotRow.flightSpeed = 2000;
        shotRow.groundTargeted = c.groundTargeted;
        ObjectRow fighterRow = characterRow(1);
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        auto* from = static_cast<CharacterObject*>(createGameObject(&fighterRow));
        ASSERT_TRUE(battle.objects.add(from));
        from->setPosition(3000, 3000, 0);
        // The copy holds the generator's state just before the shot and makes the expected draws
        // itself. Equal states afterwards show that firing took exactly that many numbers; one
        // more or less would shift the later draws of the battle.
        BattleRandom twin = battle.rng;
        ProjectileObject* shot =
            fireProjectile(-1, -1, from, *from, &shotRow, 3000, 3600, 50, 7, c.spread, c.perpendicular, 0, battle, 9, 2);
        ASSERT_NE(shot, nullptr);
        int32_t dx = 0;
        int32_t dy = 0;
        if (c.draws == 2) {
            const int32_t s = 30 * 600 / 300;
            dx = 2 * twin.next(s) - (s - 1);
            dy = 2 * twin.next(s) - (s - 1);
        }
        EXPECT_EQ(battle.rng.state, twin.state);
        const int32_t ax = shot->aimX - 3000;
        const int32_t ay = shot->aimY - 3000;
        if (c.spread < 3 && c.spread > -3) {
            EXPECT_EQ(ax, 0);
            EXPECT_EQ(ay, 600);
        } else if (c.groundTargeted) {
            EXPECT_EQ(ax, dx); // the deviated point itself
            EXPECT_EQ(ay, 600 + dy);
        } else {
            // Only the direction turns: the aim stays 600 units away.
            EXPECT_NEAR(isqrt64(int64_t{ax} * ax + int64_t{ay} * ay), 600, 1);
            EXPECT_NE(ax, 0);
            if (c.perpendicular) {
                EXPECT_EQ(ax < 0, c.spread > 0); // (0, 600) turned a quarter: towards -x for a positive spread
            }
        }
        EXPECT_EQ(shot->charge, 7);
        EXPECT_EQ(shot->launchTag, 9);
        EXPECT_EQ(shot->shotKind, 2);
        EXPECT_EQ(shot->shooterId, from->id);
    }
}

TEST(ProjectileFlightTest, FiringLowersThePlayersRunningCounterByAFifthOfTheDamageDownToZero) {
    TileKindSet kinds = testKinds();
    ObjectRow shotRow = otherRow(6, 1);
    ObjectRow fighterRow = characterRow(1);
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
    ASSERT_EQ(battle.addPlayer(makePlayer(0, false, &fighterRow)), 0);
    BattlePlayer* player = battle.getPlayer(0);
    ASSERT_NE(player, nullptr);
    auto* from = static_cast<CharacterObject*>(createGameObject(&fighterRow));
    ASSERT_TRUE(battle.objects.add(from));
    from->setPosition(3000, 3000, 0);
    // Firing finds the counter through the shooter's owner, the player's index in the battle. The
    // meter is set directly here, so meterPeak does not see the 100 and ends at 60, the highest
    // value met by firing.
    from->owner = 0;
    player->meter = 100;
    const struct {
        int32_t damage, counter;
    } cases[] = {{200, 60}, {4, 60}, {1000, 0}};
    // Each case starts from the counter the last one left: 200 / 5 takes 100 to 60, 4 / 5 is 0 in
    // whole numbers and leaves 60, and 1000 / 5 = 200 would give -140 but stops at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        ASSERT_NE(fireProjectile(-1, -1, from, *from, &shotRow, 3000, 3600, c.damage, 0, 0, false, 0, battle, 0, 1), nullptr);
        EXPECT_EQ(player->meter, c.counter);
    }
    EXPECT_EQ(player->meterPeak, 60);
}

// A shot starts straight and transforms nothing: the curve and the transform values are what a
// character's firing code gives it (takeFiringValues). A shot fired without it, as a shield's reflected
// one, keeps them at 0.
TEST(ProjectileFlightTest, TheCurveAndTheTransformValuesComeFromTheFiringCode) {
    TileKindSet kinds = testKinds();
    ObjectRow shotRow = otherRow(6, 1);
    shotRow.curveAngle = 90;
    shotRow.transformKind = 2;
    shotRow.ringCount = 3;
    shotRow.growHitPoints = 250;
    shotRow.growDamage = 40;
    ObjectRow fighterRow = characterRow(1);
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
    auto* from = static_cast<CharacterObject*>(createGameObject(&fighterRow));
    ASSERT_TRUE(battle.objects.add(from));
    from->setPosition(3000, 3000, 0);
    // Both shots come from one row, so the differences are due to takeFiringValues alone. With
    // transformKind 2 it sets carried and ringDisabled but not grow, and hands over the ring count
    // and the two grow values as spawnCount, spawnParam1 and spawnParam2.
    for (const bool firingCode : {false, true}) {
        SCOPED_TRACE(firingCode);
        ProjectileObject* shot = fireProjectile(-1, -1, from, *from, &shotRow, 3000, 3600, 100, 0, 0, false, 0, battle, 0, 1);
        ASSERT_NE(shot, nullptr);
        if (firingCode) {
            shot->takeFiringValues();
        }
        EXPECT_EQ(shot->curveAngle, firingCode ? 90 : 0);
        EXPECT_EQ(shot->carried, firingCode);
        EXPECT_EQ(shot->ringDisabled, firingCode);
        EXPECT_FALSE(shot->grow);
        EXPECT_EQ(shot->spawnCount, firingCode ? 3 : 0);
        EXPECT_EQ(shot->spawnParam1, firingCode ? 250 : 0);
        EXPECT_EQ(shot->spawnParam2, firingCode ? 40 : 0);
    }
}

// The random spread turns the aim and keeps its distance; a deviation that lands on the source leaves no
// direction to keep, and the aim is the source itself (not the aim before the spread).
TEST(ProjectileFlightTest, ASpreadOntoTheSourceAimsAtTheSource) {
    TileKindSet kinds = testKinds();
    ObjectRow shotRow = otherRow(6, 1);
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
    // 4 units to the aim and a spread of 675: s = 675 x 4 / 300 = 9, offsets 2 next(9) - 8. Find a state
    // whose two draws are 2 and 4, the offsets (-4, 0) that take the aim back onto the source.
    int32_t seed = 0;
    // Seed 0 means none found, so the candidates start at 1 and the loop stops at the first hit.
    // Each candidate gets a fresh generator, and && keeps the two draws in order, x before y.
    for (int32_t candidate = 1; candidate < 100000 && seed == 0; ++candidate) {
        BattleRandom r(candidate);
        if (r.next(9) == 2 && r.next(9) == 4) {
            seed = candidate;
        }
    }
    ASSERT_NE(seed, 0);
    battle.rng = BattleRandom(seed);
    const IntPoint onSource = spreadAimPoint(3000, 3000, shotRow, 3004, 3000, 675, false, battle);
    EXPECT_EQ(onSource.x, 3000);
    EXPECT_EQ(onSource.y, 3000);
}

// A row that makes another kind of object fires nothing: the refusal is reported, no object joins the
// battle, and the counter has moved as for any firing.
TEST(ProjectileFlightTest, FiringARowOfAnotherKindIsReportedAndFiresNothing) {
    TileKindSet kinds = testKinds();
    const ObjectRow areaRow = otherRow(17, 1);
    ObjectRow fighterRow = characterRow(1);
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
    ASSERT_EQ(battle.addPlayer(makePlayer(0, false, &fighterRow)), 0);
    auto* from = static_cast<CharacterObject*>(createGameObject(&fighterRow));
    ASSERT_TRUE(battle.objects.add(from));
    from->setPosition(3000, 3000, 0);
    from->owner = 0;
    battle.getPlayer(0)->meter = 100;
    const size_t objects = battle.objects.objects().size();
    const int errors = getErrorCount();
    // The row is refused only after the player's counter has been lowered: 200 / 5 takes it from
    // 100 to 60 although no shot comes of it. A caller gets null and must check for it.
    EXPECT_EQ(fireProjectile(-1, -1, from, *from, &areaRow, 3000, 3600, 200, 0, 0, false, 0, battle, 0, 1), nullptr);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(battle.objects.objects().size(), objects);
    EXPECT_EQ(battle.getPlayer(0)->meter, 60);
}

} // namespace
} // namespace ql::test

#include "core/ByteStream.h"

namespace ql::test {
namespace {

TEST(ProjectileObjectTest, FliesAlongItsFlightAndFinishesOnArrival) {
    Battle battle(1, 0, 6);
    ObjectRow row = otherRow(6, 1);
    auto* shot = static_cast<ProjectileObject*>(createGameObject(&row));
    shot->setPosition(1000, 1000, 0);
    ASSERT_TRUE(battle.objects.add(shot));
    shot->launch(1000, 2000, 0, 10);
    EXPECT_EQ(shot->direction, 90);
    std::vector<int32_t> ys;
    // The update at the launch tick still finds the shot at y 1000. From there 1000 units over 10
    // ticks make 100 a tick, up to 2000 at tick 10. The direction is in degrees, with 90 along +y.
    for (int t = 0; t <= 10; ++t) {
        battle.tick = t;
        battle.objects.updateAll();
        ys.push_back(shot->y);
    }
    EXPECT_EQ(ys.front(), 1000);
    EXPECT_EQ(ys.back(), 2000);
    for (size_t i = 1; i < ys.size(); ++i) {
        EXPECT_GE(ys[i], ys[i - 1]);
    }
    EXPECT_EQ(shot->progress, 1000);
    EXPECT_EQ(shot->finishReason, 1);
    // It stays five more ticks where it ended (the snapshots carry its last state), then goes.
    for (int t = 11; t <= 15; ++t) {
        battle.tick = t;
        battle.objects.updateAll();
        battle.objects.removeDeadObjects();
        ASSERT_FALSE(battle.objects.projectiles().empty()) << t;
        EXPECT_EQ(shot->y, 2000);
    }
    battle.tick = 16;
    battle.objects.updateAll();
    battle.objects.removeDeadObjects();
    EXPECT_TRUE(battle.objects.projectiles().empty());
}

TEST(ProjectileObjectTest, AShotTiedToItsTargetHeadsForItAndEndsWithoutIt) {
    TileKindSet kinds = testKinds();
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
    ObjectRow targetRow = characterRow(1);
    ObjectRow tiedRow = otherRow(6, 1, 8); // kind 8: heads for its target, ends without it
    tiedRow.motionKind = 8;                 // motion kind 8: flies only while its shooter is there
    auto* target = static_cast<CharacterObject*>(createGameObject(&targetRow));
    ASSERT_TRUE(battle.objects.add(target));
    target->setPosition(4000, 3000, 0);
    auto* shot = static_cast<ProjectileObject*>(createGameObject(&tiedRow));
    shot->setPosition(3000, 3000, 0);
    ASSERT_TRUE(battle.objects.add(shot));
    shot->launch(3000, 6000, 0, 40); // launched along +y
    shot->targetId = target->id;
    // Such a shot is also tied to its shooter: it flies only while the shooter is there.
    auto* shooter = static_cast<CharacterObject*>(createGameObject(&targetRow));
    ASSERT_TRUE(battle.objects.add(shooter));
    shooter->setPosition(3000, 2900, 0);
    // Without a shooter the shot would end for that reason alone, and the check after the target
    // is lost would say nothing about the target.
    shot->shooterId = shooter->id;
    battle.tick = 1;
    battle.objects.updateAll();
    EXPECT_EQ(shot->finishReason, 0);
    EXPECT_EQ(shot->direction, fixedAtan2(target->x - shot->x, target->y - shot->y));
    shot->targetId = target->id + 1000; // gone
    battle.tick = 2;
    battle.objects.updateAll();
    EXPECT_EQ(shot->finishReason, 1);
}

TEST(ProjectileObjectTest, AShotStaysOnTheMapUnlessItsRowLetsItLeave) {
    for (const bool mayLeave : {false, true}) {
        SCOPED_TRACE(mayLeave);
        TileKindSet kinds = testKinds();
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        ObjectRow row = otherRow(6, 1);
        row.offMap = mayLeave;
        auto* shot = static_cast<ProjectileObject*>(createGameObject(&row));
        shot->setPosition(300, 3000, 0);
        ASSERT_TRUE(battle.objects.add(shot));
        // 1200 units in 4 ticks are 300 a tick, so the path is at x 0 after one tick and at -300
        // after two. A shot kept on the map is held at x 1, while the other one arrives at -900 in
        // tick 4.
        shot->launch(-900, 3000, 0, 4);
        for (int t = 1; t <= 6; ++t) {
            battle.tick = t;
            battle.objects.updateAll();
        }
        // The border stops the one (reason 2) and lets the other fly to its aim (reason 1).
        EXPECT_EQ(shot->finishReason, mayLeave ? 1 : 2);
        if (mayLeave) {
            EXPECT_LT(shot->x, 0);
        } else {
            EXPECT_EQ(shot->x, 1);
        }
    }
}

TEST(ProjectileObjectTest, ObjectReferencesOnTheByteStream) {
    ObjectRow row = characterRow(1);
    CharacterObject hero(&row);
    hero.id = 1000042;
    ByteStream stream;
    // A missing object is written as a plain 0 where a present one has its global id, and the two
    // have to be read back in the order written.
    writeObjectReference(stream, &hero);
    writeObjectReference(stream, nullptr);
    ByteStream reader(stream.getData(), stream.getLength());
    EXPECT_EQ(reader.readGlobalId(), 1000042);
    EXPECT_EQ(reader.readVarInt(), 0);
}

// A shot on a 21 x 33 tile map, launched at tick 0 from `from` to `aim` over `ticks` ticks.
struct FlightFixture {
    TileKindSet kinds = testKinds();
    Battle battle{1, 0, 6};
    ProjectileObject* shot = nullptr;

    // The shot needs its position before launch, since the path starts there, and it joins the
    // battle first because the flight's ticks are counted from battle.tick. The function returns
    // void because ASSERT_TRUE can only be used in such a function.
    void launch(const ObjectRow& row, IntPoint from, IntPoint aim, int32_t ticks, int32_t height = 0) {
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        shot = static_cast<ProjectileObject*>(createGameObject(&row));
        shot->takeFiringValues(); // its curve, as a character's firing code gives it
        shot->setPosition(from.x, from.y, height);
        ASSERT_TRUE(battle.objects.add(shot));
        shot->launch(aim.x, aim.y, 0, ticks);
    }
    // The tick goes up before the update, so the first update runs at tick 1 and none at the
    // launch tick 0. Ticks are run one by one because progress builds up from update to update.
    void runTo(int32_t tick) {
        while (battle.tick < tick) {
            ++battle.tick;
            battle.objects.updateAll();
        }
    }
};

TEST(ProjectileFlightTest, AShotWithALifetimeFliesPastItsAimAndEndsWhenTheLifetimeRunsOut) {
    ObjectRow row = otherRow(6, 1);
    row.lifetimeMs = 500; // 10 ticks
    FlightFixture f;
    f.launch(row, {3000, 3000}, {3000, 4000}, 4);
    // The flight to the aim takes 4 ticks, but 500 ms are 10 ticks of 50 ms and endTick follows
    // the lifetime. At tick 9 the shot is at its aim, y 4000, and still unfinished: with a
    // lifetime, arrival does not end it.
    EXPECT_EQ(f.shot->endTick, 10);
    f.runTo(9);
    EXPECT_EQ(f.shot->finishReason, 0);
    EXPECT_EQ(f.shot->y, 4000);
    f.runTo(10);
    EXPECT_EQ(f.shot->finishReason, 1);
}

TEST(ProjectileFlightTest, ProgressGrowsByItsStepAndThePositionsOfTheLastTwoTicksAreKept) {
    ObjectRow row = otherRow(6, 1);
    FlightFixture f;
    f.launch(row, {3000, 3000}, {3000, 3300}, 3);
    EXPECT_EQ(f.shot->progressStep, 333);
    const struct {
        int32_t tick, progress, y, previousY, olderY;
    } cases[] = {{1, 333, 3100, 3000, 3000}, {2, 666, 3200, 3100, 3000}, {3, 999, 3300, 3200, 3100}};
    // progressStep is 1000 / 3 = 333 in whole numbers, so the shot reaches y 3300 with progress
    // 999; a test for exactly 1000 would miss this arrival. The two kept positions both begin at
    // the launch point, so they can be used from the first tick on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        f.runTo(c.tick);
        EXPECT_EQ(f.shot->progress, c.progress);
        EXPECT_EQ(f.shot->y, c.y);
        EXPECT_EQ(f.shot->previousPosition.y, c.previousY);
        EXPECT_EQ(f.shot->olderPosition.y, c.olderY);
    }
}

TEST(ProjectileFlightTest, ACurvingShotTurnsItsAimAboutTheStart) {
    for (const int32_t curve : {0, 90}) {
        SCOPED_TRACE(curve);
        ObjectRow row = otherRow(6, 1);
        row.curveAngle = curve;
        FlightFixture f;
        f.launch(row, {3000, 3000}, {3000, 5000}, 10);
        // At tick 5 the aim, 2000 units away along +y, has turned 36 degrees about the start, to
        // roughly (1824, 4618). launchAimPoint keeps the original aim, so a turn can start from
        // it; turning the already turned aim again would add up the angles of all ticks.
        f.runTo(5);
        if (curve == 0) {
            EXPECT_EQ(f.shot->aimX, 3000);
            EXPECT_EQ(f.shot->aimY, 5000);
            EXPECT_EQ(f.shot->x, 3000);
        } else {
            // Turned by 90 x 400 / 1000 = 36 degrees (the progress of the tick before) towards -x.
            EXPECT_EQ(f.shot->aimX, 3000 - 2000 * fixedSin(36) / 1024);
            EXPECT_EQ(f.shot->aimY, 3000 + 2000 * fixedCos(36) / 1024);
            EXPECT_LT(f.shot->x, 3000);
        }
        EXPECT_EQ(f.shot->launchAimPoint.x, 3000);
        EXPECT_EQ(f.shot->launchAimPoint.y, 5000);
    }
}

TEST(ProjectileFlightTest, MotionKindsAndTheFixedHeightDecideHowTheShotMoves) {
    const struct {
        const char* name;
        int32_t motion;
        bool fixedHeight;
        bool withShooter;
        int32_t expectedY; // after one tick, the shot having been put 400 units ahead of its path
        bool onThePath;    // its height too is the path's (the arc's), else the one it was put at
        int32_t expectedReason;
    } cases[] = {
        {"follows the path back", 0, false, true, 3100, true, 0},
        {"never backwards, nor up or down", 1, false, true, 3500, false, 0},
        {"fixed height: left where its shooter put it", 0, true, true, 3500, false, 0},
        {"moved by its shooter", 12, false, true, 3500, false, 0},
        {"moved by its shooter, which is gone", 12, false, false, 3500, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRow row = otherRow(6, 1);
        row.motionKind = c.motion;
        row.fixedHeight = c.fixedHeight;
        row.flightValues.arc = 100; // the path's height changes from tick to tick
        row.flightValues.speed = 6000;
        ObjectRow shooterRow = characterRow(1);
        FlightFixture f;
        f.launch(row, {3000, 3000}, {3000, 4000}, 10, 200);
        if (c.withShooter) {
            auto* shooter = static_cast<CharacterObject*>(createGameObject(&shooterRow));
            ASSERT_TRUE(f.battle.objects.add(shooter));
            shooter->setPosition(3000, 2000, 0);
            f.shot->shooterId = shooter->id;
        }
        // Moved after launch, so the path still begins at y 3000 and its point for tick 1 is 3100,
        // behind the shot. Kind 0 goes back there, while kind 1, kind 12 and the fixed height
        // leave the shot at 3500.
        f.shot->setPosition(3000, 3500, 200);
        IntPoint at;
        const int32_t pathHeight = f.shot->pathPosition(1, at);
        // A z of 200 marks a height that was left alone. If the path's height at tick 1 were 200
        // too, the z check could not tell the two outcomes apart.
        ASSERT_NE(pathHeight, 200);
        f.runTo(1);
        EXPECT_EQ(f.shot->y, c.expectedY);
        EXPECT_EQ(f.shot->z, c.onThePath ? pathHeight : 200);
        EXPECT_EQ(f.shot->finishReason, c.expectedReason);
    }
}

// A projectile set up again with a row (init) is back to its initial state and flies by that row's flight
// values, like a new one.
TEST(ProjectileFlightTest, AShotSetUpAgainWithARowTakesThatRowsFlightValues) {
    ObjectRow first = otherRow(6, 1);
    first.flightValues.arc = 100;
    first.flightValues.speed = 6000;
    ObjectRow second = otherRow(6, 2);
    second.flightValues.arc = 300;
    second.flightValues.speed = 2000;
    ProjectileObject shot(&first);
    EXPECT_EQ(shot.flightValues.arc, 100);
    // The damage stands for what a used shot carries. init has to clear it and the position as
    // well as take the new row, or state of the first flight would show up in the second.
    shot.damage = 50;
    shot.init(&second);
    EXPECT_EQ(shot.row, &second);
    EXPECT_EQ(shot.damage, 0);
    EXPECT_EQ(shot.flightValues.arc, 300);
    EXPECT_EQ(shot.flightValues.speed, 2000);
    EXPECT_EQ(shot.x, GameObject::kUnplaced);
}

// A row's repeat count runs that many ticks of the flight in each battle tick (0 and 1: one), each with
// its own sweep and end test; a finished shot runs no more of them and still stays five battle ticks.
TEST(ProjectileFlightTest, TheRepeatCountRunsThatManyTicksOfTheFlightInEachBattleTick) {
    const struct {
        int32_t repeatCount;
        int32_t yAfterOne;  // 100 units a tick of the flight
        int32_t finishedAt; // the battle tick in which the 10-tick flight ends
    } cases[] = {{0, 3100, 10}, {1, 3100, 10}, {2, 3200, 5}, {3, 3300, 4}};
    // Ten flight ticks at three per battle tick take 3 + 3 + 3 + 1. The flight ends inside the
    // fourth battle tick and the two repeats left over do not move the shot, so y stops at 4000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeatCount);
        ObjectRow row = otherRow(6, 1);
        row.repeatCount = c.repeatCount;
        FlightFixture f;
        f.launch(row, {3000, 3000}, {3000, 4000}, 10);
        f.runTo(1);
        EXPECT_EQ(f.shot->y, c.yAfterOne);
        int32_t finishedAt = -1;
        while (f.battle.tick < 20 && finishedAt < 0) {
            f.runTo(f.battle.tick + 1);
            if (f.shot->finishReason != kFinishFlying) {
                finishedAt = f.battle.tick;
            }
        }
        EXPECT_EQ(finishedAt, c.finishedAt);
        EXPECT_EQ(f.shot->y, 4000);
        EXPECT_EQ(f.shot->ticksSinceFinished, 0);
        // ticksSinceFinished is 0 in the tick of the end, so the shot is still there five ticks
        // later and goes with the sixth.
        f.runTo(finishedAt + 5);
        f.battle.objects.removeDeadObjects();
        ASSERT_EQ(f.battle.objects.projectiles().size(), 1u);
        f.runTo(finishedAt + 6);
        f.battle.objects.removeDeadObjects();
        EXPECT_TRUE(f.battle.objects.projectiles().empty());
    }
}

TEST(ProjectileFlightTest, AGroundTargetedShotEndsAtTheMapsEdge) {
    for (const bool groundTargeted : {false, true}) {
        SCOPED_TRACE(groundTargeted);
        ObjectRow row = otherRow(6, 1);
        row.groundTargeted = groundTargeted;
        row.offMap = true;
        FlightFixture f;
        // offMap is set for both rows, so the border alone stops neither shot. After six ticks 600
        // - 6 x 100 = 0, which is already outside: the ground-targeted shot ends and is put at x
        // 1, the other flies on.
        f.launch(row, {600, 3000}, {-400, 3000}, 10); // 100 units a tick towards the left edge
        f.runTo(6);
        if (groundTargeted) {
            EXPECT_EQ(f.shot->finishReason, 1);
            EXPECT_EQ(f.shot->x, 1); // the first point past the edge, on the map
        } else {
            EXPECT_EQ(f.shot->finishReason, 0);
            EXPECT_EQ(f.shot->x, 0);
        }
    }
}

TEST(ProjectileFlightTest, AShotForgetsItsShooterAndTargetWhenTheyLeaveTheBattle) {
    ObjectRow shotRow = otherRow(6, 1);
    ObjectRow placedRow = otherRow(18, 1);
    FlightFixture f;
    f.launch(shotRow, {3000, 3000}, {3000, 9000}, 100);
    auto* leaving = static_cast<GameObjectType3*>(createGameObject(&placedRow));
    auto* staying = static_cast<GameObjectType3*>(createGameObject(&placedRow));
    ASSERT_TRUE(f.battle.objects.add(leaving));
    ASSERT_TRUE(f.battle.objects.add(staying));
    const struct {
        bool shooterLeaves, targetLeaves;
    } cases[] = {{true, false}, {false, true}};
    // The hook is called directly, with the leaving object still in the battle. Both ids are set
    // again in each case because the call before has zeroed one; an id that does not match must
    // stay as it is.
    for (const auto& c : cases) {
        f.shot->shooterId = c.shooterLeaves ? leaving->id : staying->id;
        f.shot->targetId = c.targetLeaves ? leaving->id : staying->id;
        f.shot->onObjectRemoved(leaving, leaving->id);
        EXPECT_EQ(f.shot->shooterId, c.shooterLeaves ? 0 : staying->id);
        EXPECT_EQ(f.shot->targetId, c.targetLeaves ? 0 : staying->id);
    }
    // Through the manager: a finished shot as the shooter, removed six ticks later.
    auto* finished = static_cast<ProjectileObject*>(createGameObject(&shotRow));
    ASSERT_TRUE(f.battle.objects.add(finished));
    // Finished before its first update, this shot is still present at tick 5 and gone by tick 7.
    // Its removal, not its finish, clears shooterId in the flying shot.
    finished->finish(kFinishCancelled);
    f.shot->shooterId = finished->id;
    f.runTo(5);
    f.battle.objects.removeDeadObjects();
    EXPECT_EQ(f.shot->shooterId, finished->id);
    f.runTo(7);
    f.battle.objects.removeDeadObjects();
    EXPECT_EQ(f.shot->shooterId, 0);
}

TEST(ProjectileFlightTest, TheShotFollowsItsRowsFlightValues) {
    for (const int32_t delay : {0, 2}) {
        SCOPED_TRACE(delay);
        ObjectRow row = otherRow(6, 1);
        // The motion kind and the kind code of the flight values both name the delayed flight. At
        // tick 2 that shot is still at its start, where the undelayed one has flown 2 x 100 units.
        row.motionKind = row.flightValues.kindCode = delay > 0 ? kFlightKindDelayed : 0;
        row.flightValues.delayTicks = delay;
        FlightFixture f;
        f.launch(row, {3000, 3000}, {3000, 4000}, 10);
        f.runTo(2);
        EXPECT_EQ(f.shot->y, delay > 0 ? 3000 : 3200); // a delayed flight waits before it moves
    }
}

TEST(ProjectileFlightTest, TheDelayLengthensTheFlightOfARowWhoseKindComesFromItsTemplate) {
    // The row's own KindCode cell is empty; the kind it flies with (its template's) is the delayed one.
    struct Case {
        int32_t kindCode;
        int32_t more;
    };
    int32_t plain = -1;
    // delayTicks is 4 in both cases, so the kind code alone decides whether it counts. The plain
    // case must come first, because its length is stored as the measure for the delayed one.
    for (const Case c : {Case{0, 0}, Case{kFlightKindDelayed, 4}}) {
        SCOPED_TRACE(c.kindCode);
        ObjectRow row = otherRow(6, 1, 0);
        row.fixedFlightTicks = 10;
        row.flightValues.kindCode = c.kindCode;
        row.flightValues.delayTicks = 4;
        FlightFixture f;
        f.launch(row, {3000, 3000}, {3000, 4000}, 10);
        // Launched again the battle's way: its flight ticks from the row, the delay when its kind says so.
        f.shot->launch(3000, 3000, nullptr, *f.shot, 3000, 4000, 0, 0, 0, 0, 0);
        const int32_t ticks = f.shot->flight.endTick - f.shot->flight.startTick;
        if (plain < 0) {
            ASSERT_GT(ticks, 0);
            plain = ticks;
        }
        EXPECT_EQ(ticks, plain + c.more);
    }
}

TEST(CharacterObjectTest, TheDebugSwitchGivesTypeZeroCharactersFourTimesTheirHitPoints) {
    const struct {
        bool debug;
        int32_t typeCode;
        int32_t hitPoints;
    } cases[] = {{false, 0, 3000}, {true, 0, 12000}, {true, 7, 3000}, {false, 7, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.debug << " " << c.typeCode);
        // The switch must be set before the character is built, since that is when the hit points
        // are worked out: 3000 x 4 = 12000 for type code 0, while 7 keeps 3000. It is global, so
        // the last line turns it off; the checks are EXPECTs, which let the test reach that line
        // even after a failure.
        setBattleDebugSwitch(c.debug);
        EXPECT_EQ(debugBattleSwitch, c.debug); // one switch for the rows and the battle
        ObjectRow row = characterRow(1);
        row.typeCode = c.typeCode;
        CharacterObject character(&row);
        EXPECT_EQ(character.hitPoints, c.hitPoints);
        EXPECT_EQ(character.maxHitPoints, c.hitPoints);
        EXPECT_EQ(character.baseHitPoints, c.hitPoints);
        EXPECT_EQ(getModeDurationTicks(0) == 99999999, c.debug);
    }
    setBattleDebugSwitch(false);
}

TEST(GameObjectTest, TheSideValueIsTheOwnersOverridingTeamWhenItHasOne) {
    ObjectRow row = characterRow(1);
    Battle battle(1, 0, 6);
    ASSERT_EQ(battle.addPlayer(makePlayer(1, false, &row)), 0);
    auto* object = static_cast<CharacterObject*>(createGameObject(&row));
    ASSERT_TRUE(battle.objects.add(object));
    object->team = 0;
    object->owner = -1;
    EXPECT_EQ(object->getSideValue(), 0); // no player
    // addPlayer gave index 0, and owner is that index. The object's own team is the fallback for
    // no owner, for an index without a player and for a player without teamOverride.
    object->owner = 0;
    EXPECT_EQ(object->getSideValue(), 0); // the player has no overriding team
    battle.getPlayer(0)->teamOverride = 1;
    EXPECT_EQ(object->getSideValue(), 1);
    object->owner = 5;
    EXPECT_EQ(object->getSideValue(), 0); // no such player
}

} // namespace
} // namespace ql::test

#include "battle/TeamMarker.h"

namespace ql::test {
namespace {

// A point on a hiding tile is visible to a viewer only inside its view window, and then when one of the
// team's markers reaches it, when it lies within the viewer's small diamond, or when a watcher (area kinds
// 29 and 30) of the viewer's team sees it; a point on open ground in the window is always visible. Seeing
// it also needs a clear line from the viewer.
TEST(ObjectVisibilityTest, AHiddenPointIsSeenThroughMarkersTheNearDiamondOrTheTeamsWatchers) {
    struct Marker {
        IntPoint cell;
        int32_t radius;
    };
    struct Watcher {
        int32_t kind;
        int32_t team;
        int32_t sightRange;
    };
    struct Case {
        const char* what;
        IntPoint target;
        bool bush;
        std::vector<Marker> markers;
        std::vector<Watcher> watchers; // each on the cell above the target
        bool wallBetween;
        bool visible;
        bool seen;
    };
    const Case cases[] = {
        {"open ground", {15, 16}, false, {}, {}, false, true, true},
        {"open ground behind a wall", {15, 16}, false, {}, {}, true, true, false},
        {"a bush far off", {15, 16}, true, {}, {}, false, false, false},
        {"a bush a marker reaches", {15, 16}, true, {{{15, 14}, 2}}, {}, false, true, true},
        {"a bush the second marker reaches", {15, 16}, true, {{{3, 3}, 2}, {{15, 14}, 2}}, {}, false, true, true},
        {"a bush just beyond a marker", {15, 16}, true, {{{15, 14}, 1}}, {}, false, false, false},
        {"a marked bush outside the window", {10, 32}, true, {{{10, 32}, 3}}, {}, false, false, false},
        {"a bush two across and one down", {12, 17}, true, {}, {}, false, true, true},
        {"a bush two across and two down", {12, 18}, true, {}, {}, false, false, false},
        {"a bush a watcher sees", {15, 16}, true, {}, {{29, 0, 600}}, false, true, true},
        {"a bush the other watcher kind sees", {15, 16}, true, {}, {{30, 0, 600}}, false, true, true},
        {"a bush the other team's watcher sees", {15, 16}, true, {}, {{29, 1, 600}}, false, false, false},
        {"a bush an area of another kind covers", {15, 16}, true, {}, {{2, 0, 600}}, false, false, false},
        {"a bush beyond a watcher's sight", {15, 16}, true, {}, {{29, 0, 299}}, false, false, false},
        {"a bush the second watcher sees", {15, 16}, true, {}, {{29, 1, 600}, {29, 0, 600}}, false, true, true},
    };
    const TileKindSet kinds = testKinds();
    const int32_t viewerX = tileCentre(10);
    const int32_t viewerY = tileCentre(16);
    // The viewer stands on cell (10, 16). Unaided, it sees the bush at (12, 17), 2 + 1 = 3 steps
    // away, but not the one at (12, 18), 4 steps away. A marker on (15, 14) needs radius 2 to
    // reach (15, 16). A watcher stands one cell, 300 units, above the target, so a sight of 299
    // falls short. The wall on (12, 16) changes only what canSee answers, not isVisibleTo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = openText(21, 33);
        if (c.bush) {
            // A line of the map text is 21 cells and a line break, hence 22 characters: cell (15,
            // 16) is at 15 + 16 x 22 = 367.
            text[static_cast<size_t>(c.target.x + c.target.y * 22)] = 'b';
        }
        if (c.wallBetween) {
            text[static_cast<size_t>(12 + 16 * 22)] = '#';
        }
        std::vector<ObjectRow> rows; // outlives the battle's objects
        // The watchers point into this vector, so push_back must not move its rows; reserving room
        // for all of them first rules that out.
        rows.reserve(c.watchers.size());
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, text, {}));
        std::vector<TeamMarker> markers;
        for (const Marker& m : c.markers) {
            TeamMarker marker;
            marker.x = tileCentre(m.cell.x);
            marker.y = tileCentre(m.cell.y);
            marker.radius = m.radius;
            marker.circle = true;
            markers.push_back(marker);
        }
        for (size_t i = 0; i < c.watchers.size(); ++i) {
            rows.push_back(otherRow(17, static_cast<int>(i) + 1, c.watchers[i].kind));
            rows.back().sightRange = c.watchers[i].sightRange;
            GameObject* watcher = createGameObject(&rows.back());
            ASSERT_NE(watcher, nullptr);
            watcher->x = tileCentre(c.target.x);
            watcher->y = tileCentre(c.target.y - 1);
            watcher->team = c.watchers[i].team;
            ASSERT_TRUE(battle.objects.add(watcher));
        }
        ASSERT_EQ(battle.objects.type2Objects().size(), c.watchers.size());
        const int32_t x = tileCentre(c.target.x);
        const int32_t y = tileCentre(c.target.y);
        // A viewer without markers is passed as a null list, so both calls have to accept null.
        const std::vector<TeamMarker>* list = markers.empty() ? nullptr : &markers;
        EXPECT_EQ(battle.objects.isVisibleTo(battle.tileMap, viewerX, viewerY, list, x, y, false, 0), c.visible);
        EXPECT_EQ(battle.objects.canSee(battle.tileMap, viewerX, viewerY, list, x, y, false, 0), c.seen);
    }
}

} // namespace
} // namespace ql::test
