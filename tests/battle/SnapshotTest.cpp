/*
 * Builds small battles, encodes them as bit streams for a chosen viewer and decodes these again to
 * check what each viewer is told. The usual path is to set up a battle, write a snapshot through
 * Battle::step or encodeBattleSnapshot, rewind the stream, and decode it with a SnapshotLayout and
 * the row cache. The stream does not describe itself, so the layout must be made for the same
 * viewer that the snapshot was written for. Encoding also changes the battle, since an object's
 * visibility moves a step with each snapshot, so the number and order of encodings matter. Many
 * cases set object fields by hand and encode without a step, so that no game logic alters the
 * values first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"
#include "core/Log.h"

namespace ql::test {
namespace {

// A battle with three players, player 0 in team 0 and players 1 and 2 in team 1, each with a
// character, plus one object of each other kind: a placed spawner, an area and a projectile. Tests
// index players by the order in which SetUp adds them.
class SnapshotTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = nullptr;
    const ObjectRow* crate = nullptr;
    const ObjectRow* cloud = nullptr;
    const ObjectRow* arrow = nullptr;
    // Declared last, so it is destroyed first: its objects point to rows in the cache above.
    std::unique_ptr<Battle> battle;

    // Some tests call this again to start a case from a new battle. The old battle is replaced
    // then, while the row cache is not cleared, so rows handed out earlier stay valid.
    void SetUp() override {
        ObjectRow h = characterRow(4);
        h.abilities[0].globalId = 20000001;
        h.abilities[0].chargeColumn = 1;
        hero = rows.add(h);
        crate = rows.add(otherRow(18, 2, 5));
        cloud = rows.add(otherRow(17, 1));
        ObjectRow a = otherRow(6, 3);
        // Marks the shot as aimed, which is what gives its record an arrival tick; a test further
        // down reads that tick back.
        a.aimed = true;
        arrow = rows.add(a);
        battle = std::make_unique<Battle>(1, 0, 6);
        // A fixed seed keeps the battle's random choices the same from run to run.
        battle->setSeed(5);
        ASSERT_TRUE(battle->loadTileMap(kinds, meadowText(), {}));
        battle->addPlayer(makePlayer(0, false, hero));
        battle->addPlayer(makePlayer(1, false, hero));
        battle->addPlayer(makePlayer(1, true, hero));
        battle->placeCharacter(0, hero, 1650, 9000);
        battle->placeCharacter(1, hero, 1650, 1500);
        battle->placeCharacter(2, hero, 2250, 1500);
        auto* spawner = static_cast<GameObjectType3*>(createGameObject(crate));
        spawner->setPosition(3150, 4950, 0);
        spawner->team = -1;
        // -1 stands for no team and no player, so the spawner belongs to neither side.
        spawner->owner = -1;
        spawner->nextSpawnTick = 300;
        spawner->visibilityCap = 10; // revealed
        battle->objects.add(spawner);
        auto* area = static_cast<GameObjectType2*>(createGameObject(cloud));
        area->setPosition(3150, 5000, 0);
        area->team = 0;
        area->owner = 0;
        area->areaStartTick = -40; // 40 % of its span has passed at tick 0
        area->areaEndTick = 60;
        battle->objects.add(area);
        auto* shot = static_cast<ProjectileObject*>(createGameObject(arrow));
        shot->setPosition(1650, 8000, 0);
        shot->team = 0;
        shot->owner = 0;
        shot->aimX = 1650;
        shot->aimY = 2000;
        shot->direction = 270;
        battle->objects.add(shot);
    }

    // Reads a stream back as the given viewer, -1 for a spectator. The layout is taken from the
    // battle as it stands now, so the call belongs right after the encoding. The writer leaves the
    // stream at its end, hence the reset before decoding. A failed decode is recorded and the
    // empty snapshot is returned, so the caller still has to check what it got.
    BattleSnapshot roundTrip(BitStream& stream, int viewer) {
        SnapshotLayout layout = snapshotLayoutOf(battle->objects, battle->tileMap, battle->playerList(), viewer);
        stream.reset();
        BattleSnapshot out;
        EXPECT_TRUE(decodeBattleSnapshot(stream, layout, rows, out));
        return out;
    }
    // Gives the visibility an object was sent with, or 0 when it has no record. A projectile's
    // visibility is not looked at: if the snapshot has a record of it, it counts as 10.
    int valueOf(const BattleSnapshot& s, int32_t id) {
        for (const ObjectRecord& r : s.objects) {
            if (r.id == id) {
                return r.objectType == 1 ? 10 : r.common.visibility;
            }
        }
        return 0;
    }
};

TEST_F(SnapshotTest, EveryViewerReadsBackWhatTheBattleWrote) {
    std::vector<BitStream> streams;
    // The stream at index i is written for player i. Two streams cover one viewer from each team;
    // the third player gets none.
    streams.emplace_back(1500);
    streams.emplace_back(1500);
    battle->getPlayer(0)->score = 3;
    // Stat 2 is the one read back as kills below: player 0 finds 4 in its own entry and player 1
    // finds 0 in its own.
    battle->getPlayer(0)->addStat(2, 4, 0);
    battle->step(&streams, nullptr); // tick 0: inside the intro every object is shown
    for (int viewer = 0; viewer < 2; ++viewer) {
        BattleSnapshot s = roundTrip(streams[static_cast<size_t>(viewer)], viewer);
        const BattlePlayer* p = battle->getPlayer(viewer);
        EXPECT_EQ(s.characterId, p->characterId);
        ASSERT_EQ(s.players.size(), 3u);
        EXPECT_TRUE(s.players[0].hasScore);
        EXPECT_EQ(s.players[0].score, 3);
        EXPECT_EQ(s.players[static_cast<size_t>(viewer)].kills, viewer == 0 ? 4 : 0);
        // Records come in the order of the battle's object list, so equal counts allow comparing
        // the two by index.
        ASSERT_EQ(s.objects.size(), battle->objects.objects().size());
        for (size_t i = 0; i < s.objects.size(); ++i) {
            const GameObject* object = battle->objects.objects()[i];
            const ObjectRecord& r = s.objects[i];
            EXPECT_EQ(r.id, object->id);
            EXPECT_EQ(r.rowId, object->row->globalId);
            // Integer division cuts a coarse position down to the tile's corner: an x of 3150
            // would be sent as 3150 / 300 * 300 = 3000.
            EXPECT_EQ(r.common.x, object->row->coarsePosition ? object->x / 300 * 300 : object->x);
            EXPECT_EQ(r.common.owner, object->owner);
            EXPECT_EQ(r.common.team, object->team);
            if (r.objectType == 0) {
                EXPECT_EQ(r.character.hitPoints, 3000);
                // One slot for each of the two abilities of the character's row.
                EXPECT_EQ(r.character.slots.size(), 2u);
            }
        }
        // Ids order the kinds: characters, the projectile, the type-2 and the type-3 object.
        EXPECT_EQ(s.objects[3].projectile.aimY, 2000);
        EXPECT_EQ(s.objects[3].projectile.direction, 270);
        EXPECT_EQ(s.objects[4].type2.progress, 40);
        EXPECT_EQ(s.objects[5].type3.values[0], 300); // the spawner's next spawn tick
        // Team 1's view is mirrored; both windows lie inside the map.
        EXPECT_LE(s.right, 20);
        EXPECT_LE(s.bottom, 32);
    }
}

TEST_F(SnapshotTest, AnArmedSuperAndARunningDashComeBackInTheStatusGroup) {
    struct Case {
        bool aiming;
        bool dashing;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // A new battle for each case; otherwise an armed super or a dash from the case before
        // would still be running.
        SetUp();
        battle->startDelayActive = false; // characters do not act while the intro's start delay holds them
        CharacterObject* own = battle->getPlayerCharacter(0);
        ASSERT_NE(own, nullptr);
        own->superAiming = c.aiming;
        if (c.dashing) {
            own->startDash(own->x, own->y - 1200, 6);
        }
        // This step writes no snapshot. It moves the dash on by a tick, so the elapsed count read
        // below is 1, a value that a field left at its default of 0 could not show.
        battle->step(nullptr, nullptr);
        std::vector<BitStream> streams;
        streams.emplace_back(1500);
        battle->step(&streams, nullptr); // the dash's second tick
        BattleSnapshot s = roundTrip(streams[0], 0);
        const ObjectRecord* record = nullptr;
        for (const ObjectRecord& r : s.objects) {
            // Keeps the matching record while the loop runs on to the end; ids are unique, so at
            // most one record matches.
            record = r.id == own->id ? &r : record;
        }
        ASSERT_NE(record, nullptr);
        // The group's leading flag is set as soon as either state is on, so the case with both off
        // is the one that reads back false.
        EXPECT_EQ(record->character.statusAny, c.aiming || c.dashing);
        EXPECT_EQ(record->character.superAiming, c.aiming) << c.aiming << c.dashing;
        EXPECT_EQ(record->character.inDash, c.dashing) << c.aiming << c.dashing;
        EXPECT_EQ(record->character.dashKind, c.dashing ? 6 : 0);
        EXPECT_EQ(record->character.dashElapsed, c.dashing ? 1 : 0);
    }
}

TEST_F(SnapshotTest, AnEnemyThatLeavesTheViewFadesOutOverNineSnapshots) {
    battle->tick = 300; // past the intro
    BattlePlayer* viewer = battle->getPlayer(1);
    viewer->setViewPosition(1650, 1500);
    GameObject* enemy = battle->getPlayerCharacter(0); // far away at y = 9000
    // The enemy starts fully visible for the viewer, whose player index and team are both 1.
    // Without this it would start hidden, and there would be nothing to fade.
    enemy->addVisibility(1, 10);
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) {
        // Each encoding takes one off the visibility stored for the viewer, so the loop is itself
        // the passing of time. From 10 the nine first snapshots send 9 down to 1; in the tenth the
        // enemy has no record, which valueOf reports as 0.
        BitStream stream(1500);
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, viewer, battle->playerList(),
                             nullptr, battle->tick, 0, 0);
        values.push_back(valueOf(roundTrip(stream, 1), enemy->id));
    }
    EXPECT_EQ(values, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // The projectile far from the view is not selected at all; the own character always is, at 10.
    BitStream stream(1500);
    // The null argument stands for the team's markers and the last argument for the game mode; the
    // battle's tick goes in by hand because no step runs here.
    encodeBattleSnapshot(battle->objects, stream, battle->tileMap, viewer, battle->playerList(), nullptr,
                         battle->tick, 0, 0);
    const BattleSnapshot s = roundTrip(stream, 1);
    // valueOf gives 10 for a projectile with a record, so 0 here means that it was left out
    // altogether.
    EXPECT_EQ(valueOf(s, battle->objects.projectiles()[0]->id), 0);
    EXPECT_EQ(valueOf(s, viewer->characterId), 10);
}

TEST_F(SnapshotTest, ASpectatorSeesTheWholeMapAndEveryObject) {
    battle->tick = 300;
    BitStream stream(1500);
    // A null viewer writes the spectator's view, and the reader must then be given -1 as its
    // viewer. The two have to change together.
    encodeBattleSnapshot(battle->objects, stream, battle->tileMap, nullptr, battle->playerList(), nullptr,
                         battle->tick, 0, 0);
    const BattleSnapshot s = roundTrip(stream, -1);
    // A spectator has no character, controls no object and has no marker value, so the header
    // carries 0, 0 and -1 in their place.
    EXPECT_EQ(s.characterId, 0);
    EXPECT_EQ(s.controlledObjectId, 0);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.right, 20);
    EXPECT_EQ(s.bottom, 32);
    for (bool clamped : s.clamped) {
        EXPECT_FALSE(clamped);
    }
    EXPECT_FALSE(s.leader);
    EXPECT_EQ(s.markerValue, -1);
    ASSERT_EQ(s.objects.size(), battle->objects.objects().size());
    for (const ObjectRecord& r : s.objects) {
        // A projectile's visibility is not compared here, as in valueOf above; that its record is
        // present follows from the object count.
        if (r.objectType != 1) {
            EXPECT_EQ(r.common.visibility, 10);
        }
    }
    // The crates of the map carry a state bit each: 4 crates, none broken.
    EXPECT_EQ(s.cellStates, std::vector<uint8_t>(4, 0));
}

// An aimed shot sends its arrival tick; one that was never launched has none and sends 0, the readers'
// none, without a report of a value that does not fit.
TEST_F(SnapshotTest, AnAimedShotSendsItsArrivalTickOrNoneBeforeItIsLaunched) {
    for (const bool launched : {false, true}) {
        SCOPED_TRACE(launched);
        SetUp();
        battle->tick = 300;
        auto* shot = static_cast<ProjectileObject*>(battle->objects.projectiles()[0]);
        if (launched) {
            // Launched at tick 300 with 12 ticks to fly, so the record must carry 300 + 12 = 312.
            shot->launch(1650, 2000, battle->tick, 12);
        }
        // The count is taken before the encoding and compared afterwards, because errors logged
        // earlier in the run would make a plain comparison with 0 fail.
        const int errors = getErrorCount();
        BitStream stream(1500);
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, nullptr, battle->playerList(), nullptr,
                             battle->tick, 0, 0);
        EXPECT_EQ(getErrorCount(), errors);
        const BattleSnapshot s = roundTrip(stream, -1);
        const ObjectRecord* record = nullptr;
        for (const ObjectRecord& r : s.objects) {
            record = r.id == shot->id ? &r : record;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->projectile.endOrArrival, launched ? 312 : 0);
    }
}

// The health numbers of a character go to the viewer who caused them and to the character's owner; a
// spectator's snapshot (viewer -1) carries those of no player's doing and every one of an unowned
// character. Only numbers whose timer ran out are sent.
TEST_F(SnapshotTest, HealthNumbersGoToTheirSourceAndTheCharactersOwnerSpectatorsIncluded) {
    CharacterObject* first = battle->getPlayerCharacter(0);
    CharacterObject* second = battle->getPlayerCharacter(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // Belongs to no player, so a spectator, whose viewer number is also -1, counts as its owner
    // and receives its numbers whatever their source.
    auto* unowned = static_cast<CharacterObject*>(createGameObject(hero));
    unowned->owner = -1;
    unowned->team = -1;
    battle->objects.add(unowned);
    first->setPosition(1650, 5000, 0);
    second->setPosition(2250, 5000, 0);
    unowned->setPosition(2850, 5000, 0);
    // An entry holds the number, the player who caused it and the ticks left on its timer. The
    // last entry, -20, still has one tick to run, so it appears in none of the expected lists.
    first->healthEvents = {{-100, 1, 0}, {-50, -1, 0}, {-30, 0, 0}, {-20, 1, 1}};
    second->healthEvents = {{-10, 0, 0}, {-5, -1, 0}};
    unowned->healthEvents = {{-7, 0, 0}, {-3, -1, 0}};
    // Viewer 0 owns the first character and gets -100, -50 and -30 from it, but from the second
    // one just the -10 it caused itself. For viewer 1 the roles are swapped. The spectator matches
    // source -1, which gives -50 and -5, and as owner -1 it also gets -7 and -3 of the unowned
    // character.
    const struct {
        int viewer;
        std::vector<int32_t> first, second, unowned;
    } cases[] = {
        {0, {-100, -50, -30}, {-10}, {-7}},
        {1, {-100}, {-10, -5}, {}},
        {-1, {-50}, {-5}, {-7, -3}},
    };
    // The same events serve all three viewers, since encoding does not use them up. The battle is
    // still at tick 0, inside the intro, so every character has a record however far away it
    // stands.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewer);
        BitStream stream(1500);
        BattlePlayer* viewer = c.viewer >= 0 ? battle->getPlayer(c.viewer) : nullptr;
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, viewer, battle->playerList(), nullptr,
                             battle->tick, 0, 0);
        const BattleSnapshot s = roundTrip(stream, c.viewer);
        const auto numbersOf = [&s](const CharacterObject* character) {
            for (const ObjectRecord& r : s.objects) {
                if (r.id == character->id) {
                    return r.character.healthNumbers;
                }
            }
            // A missing record has to fail here, since the empty list returned for it is also the
            // right answer for one of the cases.
            ADD_FAILURE() << "no record of " << character->id;
            return std::vector<int32_t>{};
        };
        EXPECT_EQ(numbersOf(first), c.first);
        EXPECT_EQ(numbersOf(second), c.second);
        EXPECT_EQ(numbersOf(unowned), c.unowned);
    }
}

// The reader names the team a snapshot was written for from its own player's slot (-1 for a spectator's
// view): the stream carries no team, and the records after the header are read where they were written.
TEST_F(SnapshotTest, ASnapshotNamesTheTeamItWasWrittenFor) {
    // Player 2 is included because its index differs from its team: a reader that mixed the two up
    // would return 2 instead of 1.
    const struct {
        int viewer;
        int32_t team;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, -1}};
    for (const auto& c : cases) {
        BitStream stream(1500);
        BattlePlayer* viewer = c.viewer >= 0 ? battle->getPlayer(c.viewer) : nullptr;
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, viewer, battle->playerList(), nullptr,
                             battle->tick, 0, 0);
        const BattleSnapshot s = roundTrip(stream, c.viewer);
        EXPECT_EQ(s.viewerTeam, c.team) << "viewer " << c.viewer;
        EXPECT_EQ(s.objects.size() > 0, true) << "the records after the header are read where they were written";
    }
}

TEST_F(SnapshotTest, AShortOrForeignStreamIsDroppedWhole) {
    std::vector<BitStream> streams;
    streams.emplace_back(1500);
    streams.emplace_back(1500);
    battle->step(&streams, nullptr);
    BitStream& full = streams[0];
    full.reset();
    // Resetting moves the read position and leaves the length as it was. The bytes are then
    // copied, so that each attempt below reads them through a stream of its own.
    const size_t length = full.getLength();
    std::vector<uint8_t> bytes(full.getBuffer(), full.getBuffer() + length);
    const SnapshotLayout layout = snapshotLayoutOf(battle->objects, battle->tileMap, battle->playerList(), 0);
    // Cuts the stream to nothing, to one byte, in the middle and just before the end. Decoding
    // must return false and leave no players or objects behind each time, because a caller could
    // not tell a half-filled snapshot from a real one.
    for (size_t cut : {size_t{0}, size_t{1}, length / 2, length - 2}) {
        BitStream shortStream(bytes.data(), cut);
        BattleSnapshot out;
        EXPECT_FALSE(decodeBattleSnapshot(shortStream, layout, rows, out)) << cut;
        EXPECT_TRUE(out.objects.empty()) << cut;
        EXPECT_TRUE(out.players.empty()) << cut;
    }
    // The same bytes with a reader that does not know the rows: the records cannot be read.
    ObjectRowCache strangers;
    BitStream whole(bytes.data(), bytes.size());
    BattleSnapshot out;
    EXPECT_FALSE(decodeBattleSnapshot(whole, layout, strangers, out));
    // The same bytes decode with the right rows, so the refusal above came from the unknown rows
    // and not from the bytes or the layout.
    BitStream again(bytes.data(), bytes.size());
    EXPECT_TRUE(decodeBattleSnapshot(again, layout, rows, out));
}

TEST_F(SnapshotTest, APlayerGadgetRecordIsWrittenWhereTheReaderExpectsIt) {
    BattlePlayer* owner = battle->getPlayer(0);
    // The gadgets are hung on the players by hand before the step, and the layout is taken after
    // it, so writer and reader agree on who has one. Player 2 stays without a gadget, so the
    // stream mixes both kinds of player entry.
    owner->gadget = std::make_unique<Gadget>();
    owner->gadget->values[1] = 1;
    owner->gadget->values[2] = 1234;
    owner->gadget->level = 5;
    BattlePlayer* other = battle->getPlayer(1);
    other->gadget = std::make_unique<Gadget>();
    other->gadget->active = true;
    other->gadget->values[3] = 99;
    std::vector<BitStream> streams;
    streams.emplace_back(1500);
    streams.emplace_back(1500);
    battle->step(&streams, nullptr);
    const BattleSnapshot own = roundTrip(streams[0], 0);
    ASSERT_EQ(own.players.size(), 3u);
    // The owner's entry gives back values[2] as the tick and also the level; the other player's
    // entry gives back values[3] as its value. The object count at the end shows that the reader
    // was still in step after the player entries.
    EXPECT_EQ(own.players[0].gadget.tick, 1234);
    EXPECT_EQ(own.players[0].gadgetLevel, 5);
    EXPECT_EQ(own.players[1].gadget.value, 99);
    ASSERT_EQ(own.objects.size(), battle->objects.objects().size());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Collects what a battle hands to its listener. It takes over each stream, and ticks[i] belongs to
// streams[i].
class RecordingListener : public BattleListener {
public:
    void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override {
        ticks.push_back(tick);
        streams.push_back(std::move(stream));
    }
    std::vector<int32_t> ticks;
    std::vector<std::unique_ptr<BitStream>> streams;
};

TEST(LocalBattleTest, EachStepHandsTheFirstPlayersSnapshotToTheListenerWithTheMode7Trailer) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(7, 7, 6);
    // A local battle delivers its snapshots to the listener, so the steps below pass no streams.
    battle.isLocal = true;
    RecordingListener listener;
    battle.setListener(&listener);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, true, hero));
    battle.placeCharacter(0, hero, 1650, 1650);
    battle.placeCharacter(1, hero, 2250, 1650);
    battle.step(nullptr, nullptr);
    battle.step(nullptr, nullptr);
    // The first step delivers tick 0 and the second tick 1: a snapshot carries the tick it was
    // made in and not the one that follows.
    ASSERT_EQ(listener.ticks, (std::vector<int32_t>{0, 1}));
    // The last stream is read, because the layout below is taken from the battle as it stands
    // after the second step.
    BitStream& stream = *listener.streams.back();
    stream.reset();
    SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0);
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, layout, rows, s));
    EXPECT_EQ(s.characterId, battle.getPlayer(0)->characterId);
    // The team-1 player character was seen: the trailer carries its position.
    EXPECT_TRUE(s.hasTrailer);
    // The trailer gives the spot where the team-1 character was placed, (2250, 1650). Its health
    // is untouched, so the percentage below is 100.
    EXPECT_EQ(s.trailerX, 2250);
    EXPECT_EQ(s.trailerY, 1650);
    EXPECT_EQ(s.modeValues.size(), 1u); // mode 7: the health percent of that character
    EXPECT_EQ(s.modeValues[0], 100);
}

// Only the current listener hears a snapshot: the one set from outside, else (set to null) the battle's own
// default, which drops it; setting another moves the snapshots over.
TEST(LocalBattleTest, TheSnapshotGoesToTheCurrentListenerOnly) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(7, 7, 6);
    battle.isLocal = true;
    EXPECT_EQ(battle.outsideListener(), nullptr);
    // Taken before any listener is set, so it refers to the battle's own default. The loop checks
    // that the same object is back in use after null was set.
    BattleListener& ownDefault = battle.getListener();
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, true, hero));
    battle.placeCharacter(0, hero, 1650, 1650);
    RecordingListener first;
    RecordingListener second;
    // The counts run on over the steps. The third step delivers to the default listener, so both
    // recorders stay at 1; the fourth brings the first recorder to 2 while the second stays at 1.
    const struct {
        RecordingListener* set;
        size_t firstHeard;
        size_t secondHeard;
    } steps[] = {{&first, 1, 0}, {&second, 1, 1}, {nullptr, 1, 1}, {&first, 2, 1}};
    for (const auto& step : steps) {
        battle.setListener(step.set);
        EXPECT_EQ(battle.outsideListener(), step.set);
        EXPECT_EQ(&battle.getListener(), step.set != nullptr ? static_cast<BattleListener*>(step.set) : &ownDefault);
        battle.step(nullptr, nullptr);
        EXPECT_EQ(first.ticks.size(), step.firstHeard);
        EXPECT_EQ(second.ticks.size(), step.secondHeard);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotVisibilityTest, AnAreaObjectIsSeenWhenAPointOfItsRimIs) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    ObjectRow wide = otherRow(17, 1);
    // With a radius of 900 the area centred at y = 4000 reaches down to y = 4900, well past the
    // window's top edge at 4,300. The second row keeps the helper's own radius and does not reach
    // it.
    wide.radius = 900;
    const ObjectRow* cloud = rows.add(wide);
    const ObjectRow* dot = rows.add(otherRow(17, 2));
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.placeCharacter(0, hero, 1650, 9000);
    battle.tick = 300;
    // Both lie above the window's top edge (4,300 with a margin of 100); only the wide one reaches into it.
    for (const ObjectRow* row : {cloud, dot}) {
        GameObject* object = createGameObject(row);
        object->setPosition(1650, 4000, 0);
        // Put in the other team, so that they have to be seen and are not shown as the viewer's
        // own.
        object->team = 1;
        ASSERT_TRUE(battle.objects.add(object));
    }
    BitStream stream(1500);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr,
                         battle.tick, 0, 0);
    stream.reset();
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                     rows, s));
    ASSERT_EQ(s.objects.size(), 2u); // the own character and the wide cloud
    EXPECT_EQ(s.objects[1].rowId, cloud->globalId);
    EXPECT_EQ(s.objects[1].common.visibility, 1); // a gradual reveal
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotVisibilityTest, AnEnemyInABushIsSeenOnlyFromNearbyOrThroughATeamMarker) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 0, 6);
    // A bush field in rows 5..7; the viewer stands in row 2.
    std::string text = openText(9, 12);
    for (int r = 5; r <= 7; ++r) {
        for (int c = 0; c < 9; ++c) {
            text[static_cast<size_t>(c + r * 10)] = 'b';
        }
    }
    ASSERT_TRUE(battle.loadTileMap(kinds, text, {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, true, hero));
    battle.placeCharacter(0, hero, tileCentre(4), tileCentre(2));
    CharacterObject* enemy = battle.placeCharacter(1, hero, tileCentre(4), tileCentre(7));
    battle.tick = 300;
    // Encodes one snapshot for player 0 and returns the visibility the enemy was sent with, 0 if
    // it has no record. Each call also moves the stored visibility by one step, so the
    // expectations below depend on being run in this order.
    const auto valueFor = [&](const std::vector<TeamMarker>* markers) {
        BitStream stream(1500);
        encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), markers,
                             battle.tick, 0, 0);
        stream.reset();
        BattleSnapshot s;
        EXPECT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                         rows, s));
        for (const ObjectRecord& r : s.objects) {
            if (r.id == enemy->id) {
                return r.common.visibility;
            }
        }
        return 0;
    };
    EXPECT_EQ(valueFor(nullptr), 0); // five rows away, inside the bushes
    // The marker lies in row 6, one tile from the enemy in row 7, and reveals it although the
    // viewer itself is five rows away. The value is 1 because a reveal rises one step per
    // snapshot.
    const std::vector<TeamMarker> markers = {{tileCentre(4), tileCentre(6), 2, true, 10}};
    EXPECT_EQ(valueFor(&markers), 1);
    enemy->setPosition(tileCentre(4), tileCentre(5), 0); // at the bush edge, 3 rows away: still hidden
    // The marker is gone, and the 1 from the call before falls back to 0.
    EXPECT_EQ(valueFor(nullptr), 0);
    // Only the view position moves, from row 2 to row 4; the player's character stays where it is.
    // Nearness to a bush is therefore measured from the view and not from the character.
    battle.getPlayer(0)->setViewPosition(tileCentre(4), tileCentre(4));
    EXPECT_EQ(valueFor(nullptr), 1); // one row away
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotRecordTest, PerkEffectsAreWrittenAndReadForTheTypesBothSidesKnow) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    CharacterObject* character = battle.placeCharacter(0, hero, 1650, 1650);
    // An entry is a type, a flag and a value. Type 4 stands there twice with different values, so
    // the test can tell whether the reader keeps the entries apart by their position.
    character->perkEffects = {{4, true, 321}, {2, false, 0}, {4, false, 7}};
    BitStream stream(1500);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr, 0, 0, 0);
    SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0);
    // The reader learns a character's effect types from this callback, in the order of the
    // character's own list. It has to be set after the layout is made and before decoding; for
    // another id the list stays as it was passed in.
    layout.perkEffectTypes = [&](int32_t id, std::vector<int32_t>& types) {
        if (id == character->id) {
            types = {4, 2, 4};
        }
    };
    stream.reset();
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, layout, rows, s));
    ASSERT_EQ(s.objects.size(), 1u);
    const auto& effects = s.objects[0].character.perkEffects;
    // Checked with ASSERT because the lines below index up to the third effect.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(effects[0].flag);
    EXPECT_EQ(effects[0].value, 321);
    EXPECT_EQ(effects[2].value, 7);
    EXPECT_FALSE(effects[1].flag);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotRecordTest, AReaderRefusesMoreObjectsThanABattleShows) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds, openText(5, 5), {}, 0));
    ObjectRowCache rows;
    const ObjectRow* marker = rows.add(otherRow(18, 1, 0));
    SnapshotLayout layout;
    layout.map = &map;
    // The largest count the reader accepts and the first one it refuses. The snapshot is filled in
    // and written directly, so no battle with thousands of objects is needed.
    for (const int count : {2048, 2049}) {
        BattleSnapshot s;
        s.objects.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ObjectRecord& r = s.objects[static_cast<size_t>(i)];
            // The writer needs the row itself, and the reader finds it again through its id. An
            // object's id is a base for its kind plus the serial number, so serial 5 becomes
            // 4000005.
            r.row = marker;
            r.rowId = marker->globalId;
            r.objectType = 3;
            r.serial = i;
            r.id = 4000000 + i;
        }
        BitStream stream(64);
        writeBattleSnapshot(stream, s, layout);
        stream.reset();
        BattleSnapshot out;
        EXPECT_EQ(decodeBattleSnapshot(stream, layout, rows, out), count == 2048) << count;
        // A refused stream leaves the output empty; the objects read before the refusal are not
        // kept.
        EXPECT_EQ(out.objects.size(), count == 2048 ? 2048u : 0u);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// One player character of the own team, written for its owner and read back.
class CharacterRecordTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    // Held by pointer so that start can replace the whole cache together with the battle.
    std::unique_ptr<ObjectRowCache> rows;
    const ObjectRow* hero = nullptr;
    std::unique_ptr<Battle> battle;
    CharacterObject* character = nullptr;

    // Builds a battle of the given mode with a single player and character, and may be called
    // again within a test. The ASSERT lines leave this function only, so after a failure here the
    // test itself runs on.
    void start(int32_t mode, const ObjectRow& heroRow) {
        // The old battle has to go before the cache is replaced, because its objects still point
        // to rows of that cache.
        battle.reset();
        rows = std::make_unique<ObjectRowCache>();
        hero = rows->add(heroRow);
        battle = std::make_unique<Battle>(1, mode, 6);
        ASSERT_TRUE(battle->loadTileMap(kinds, meadowText(), {}));
        battle->addPlayer(makePlayer(0, false, hero));
        character = battle->placeCharacter(0, hero, 1650, 1650);
        ASSERT_NE(character, nullptr);
    }
    // Unlike most encodings in this document, this one passes the battle's own mode, because which
    // fields are sent and what the score means depend on it.
    BattleSnapshot encodeAndRead() {
        BitStream stream(1500);
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, battle->getPlayer(0), battle->playerList(),
                             nullptr, battle->tick, 0, battle->gameMode);
        SnapshotLayout layout = snapshotLayoutOf(battle->objects, battle->tileMap, battle->playerList(), 0);
        stream.reset();
        BattleSnapshot s;
        EXPECT_TRUE(decodeBattleSnapshot(stream, layout, *rows, s));
        return s;
    }
    // The snapshot's length in bits (it has one object, the character).
    size_t encodedBits() {
        BitStream stream(1500);
        encodeBattleSnapshot(battle->objects, stream, battle->tileMap, battle->getPlayer(0), battle->playerList(),
                             nullptr, battle->tick, 0, battle->gameMode);
        // Read straight after writing, since a reset would move the position back to the start.
        // Ten whole bytes and three bits, for example, give 83.
        return stream.bytePosition() * 8 + static_cast<size_t>(stream.bitPosition());
    }
    // The reference points into the snapshot. A temporary snapshot lives until the end of the
    // statement, so a caller that needs the record for longer must copy it or keep the snapshot in
    // a variable. The fallback is static because a reference to it is returned.
    const CharacterRecord& ownRecord(const BattleSnapshot& s) {
        for (const ObjectRecord& r : s.objects) {
            if (r.id == character->id) {
                return r.character;
            }
        }
        ADD_FAILURE() << "no record of the character";
        static const CharacterRecord none;
        return none;
    }
};

TEST_F(CharacterRecordTest, TheScoreIsTheKillStreakInTheStreakModesAndTheHeldPointsOtherwise) {
    struct Case {
        int32_t mode;
        int32_t score;
    };
    // Held points 5, a streak of 2 kills.
    const Case cases[] = {{0, 5}, {6, 2}, {9, 2}, {10, 2}, {14, 2}, {3, 3}, {15, 3}};
    for (const Case& c : cases) {
        // A new battle for each mode, so that the streak added below is 2 each time and does not
        // add up over the cases.
        start(c.mode, characterRow(1));
        character->heldPoints = 5;
        battle->getPlayer(0)->addStat(kStatKillStreak, 2, 0);
        EXPECT_EQ(ownRecord(encodeAndRead()).score, c.score) << "mode " << c.mode;
    }
}

TEST_F(CharacterRecordTest, TheCharacterStateTravelsInItsRecord) {
    ObjectRow row = characterRow(1);
    // The last six digits of the id are the row index, so 20000007 comes back as variantRow 7 and
    // 20000012 as 12. The hasVariant flag has to be set for the slot to send it.
    row.abilities[0].globalId = 20000007;
    row.abilities[0].hasVariant = true;
    row.abilities[1].globalId = 20000012;
    row.abilities[1].hasVariant = true;
    start(0, row);
    character->buffValue = 700;
    character->timedEffects.push_back({9, 40});
    character->timedEffects.push_back({2, 40});
    character->timedEffects.push_back({9, 20});
    character->growCount = 2;
    character->linkTicks = 30;
    character->linkSourceIndex = 3;
    // Without this override the link set above would not be sent as steered; a test further down
    // shows the same link without it.
    battle->getPlayer(0)->teamOverride = 1;
    // Kept in a variable because r refers into it until the end of the test.
    const BattleSnapshot s = encodeAndRead();
    const CharacterRecord& r = ownRecord(s);
    EXPECT_TRUE(r.hasBuff);
    EXPECT_EQ(r.buff, 700);
    EXPECT_EQ(r.healingEffects, 2); // the effects of kind 9
    EXPECT_TRUE(r.growing);
    EXPECT_TRUE(r.steeredLink);
    EXPECT_EQ(r.linkSourceIndex, 3);
    ASSERT_EQ(r.slots.size(), 2u);
    EXPECT_EQ(r.slots[0].variantRow, 7); // the row index of each slot's ability row
    EXPECT_EQ(r.slots[1].variantRow, 12);
}

// A set mark travels as its point alone; the viewer's marker value is its character's, kept by the team
// markers' refresh and sent once in the snapshot's header (held to its int:4).
TEST_F(CharacterRecordTest, AMarkTravelsAsItsPointAndTheViewersMarkerValueInTheHeader) {
    struct Case {
        const char* what;
        bool marked;
        // Without a dash perk the viewer's value is 2, whether the point is marked or not. A
        // running dash with the perk puts the perk's value in its place, and 40 is held to 15, the
        // most that four bits can hold.
        int32_t dashPerk; // the dash perk's value (type 10), -1 none
        int32_t viewer;   // the viewer's marker value
    };
    const Case cases[] = {
        {"no mark", false, -1, 2},
        {"an ordinary mark", true, -1, 2},
        {"a dash perk's value", true, 5, 5},
        {"held to what the header carries", true, 40, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(5, characterRow(1));
        // The carried item gives the record one more field after the marked point. If the point
        // took up a different number of bits than the reader expects, the serial would come out
        // wrong.
        auto* item = static_cast<CharacterObject*>(createGameObject(hero));
        item->setPosition(2250, 1650, 0);
        item->team = 0;
        ASSERT_TRUE(battle->objects.add(item));
        character->carriedItem = item;
        BattlePlayer* player = battle->getPlayer(0);
        if (c.dashPerk >= 0) {
            player->loadouts[0].perk.perkType = 10;
            // The value is changed in the loadout and counts for the player only after
            // refreshLoadout; the dash must be running as well.
            player->loadouts[0].perk.values[0] = c.dashPerk;
            player->refreshLoadout();
            character->inDash = true;
        }
        if (c.marked) {
            character->markedX = 2400;
            character->markedY = 3000;
            character->markedTicks = 5;
        }
        // The encoder sends the stored marker value, so this refresh has to come after the perk,
        // the dash and the mark are set and before the encoding.
        battle->updateTeamMarkers();
        EXPECT_EQ(player->markerValue, c.viewer);
        const BattleSnapshot s = encodeAndRead();
        EXPECT_EQ(s.markerValue, c.viewer);
        const CharacterRecord& r = ownRecord(s);
        EXPECT_EQ(r.markX, c.marked ? 2400 : 0);
        EXPECT_EQ(r.markY, c.marked ? 3000 : 0);
        EXPECT_EQ(r.carriedSerial, item->id % 1000000) << "the carried serial follows the point";
        // The item and its carrier are destroyed with the battle when the next case starts, so the
        // link between them is cut first.
        character->carriedItem = nullptr;
    }
}

// A player character's upgrades (the boosts it took) have no field of their own: its record is the same
// whatever it took (the kill-count modes show them through the score, the owner's streak).
TEST_F(CharacterRecordTest, APlayerCharactersUpgradesAddNothingToItsRecord) {
    start(0, characterRow(1));
    ASSERT_EQ(character->rowKind(), 0);
    // Lengths are compared in bits, because an extra field of a few bits could disappear in the
    // unused end of the last byte.
    const size_t plain = encodedBits();
    for (const int32_t taken : {3, 127, 300}) {
        character->upgradeCount = taken;
        EXPECT_EQ(encodedBits(), plain) << taken;
    }
}

TEST_F(CharacterRecordTest, TheReadyQueuedSpentAndDyingFlagsTravelInTheRecord) {
    ObjectRow row = characterRow(1);
    // The class and the meter kind decide which optional fields the record has, so they are set in
    // the row before the battle is built from it.
    row.characterClass = 9; // sends its ability-ready flag
    row.meterKind = 1;
    row.abilities[0].globalId = 20000007;
    row.abilities[1].globalId = 20000012;
    row.abilities[1].type = 7;
    row.abilities[1].uses = 1;
    row.abilities[1].durationMs = 1000;
    start(0, row);
    character->meterKind = row.meterKind; // (granted by a use of an ability)
    const CharacterRecord fresh = ownRecord(encodeAndRead());
    EXPECT_TRUE(fresh.abilityReady);
    EXPECT_FALSE(fresh.queuedActivation);
    EXPECT_EQ(fresh.meterValue, 0);

    // A full charge meter spent by the main attack shows as spent until the meter grows again.
    character->meterMax = 1000;
    character->meterValue = 1000;
    character->beginAttack(character->x, character->y - 600, 0, 5, 0, 100, 100, 1, 0, nullptr, 0,
                           CharacterObject::kAttackMainSlot);
    EXPECT_EQ(ownRecord(encodeAndRead()).meterValue, 255);
    character->abilities[0].setCharge(character->abilities[0].fullCharge());
    character->setStateForcedBy(0, true); // standing: the meter grows
    character->updateMeter();
    EXPECT_EQ(ownRecord(encodeAndRead()).meterValue, 1); // 50 of the meter, sent in fiftieths

    // The second ability is used: the ready flag is gone and the activation is queued while it runs.
    AbilitySlot& second = character->abilities[1];
    // Charges the slot so that use succeeds. The ability runs for 1000 ms and the update takes 50
    // ms off, so it is still running when the record is written and shows as queued.
    second.setCharge(1000);
    ASSERT_TRUE(second.use(*character, character->x, character->y - 600, false, false));
    second.update(*character, 50);
    const CharacterRecord used = ownRecord(encodeAndRead());
    EXPECT_FALSE(used.abilityReady);
    EXPECT_TRUE(used.queuedActivation);
    EXPECT_TRUE(used.statusAny);

    // A fallen character is sent as dying while it is still shown.
    character->hitPoints = 0;
    ASSERT_FALSE(character->isAlive());
    EXPECT_TRUE(ownRecord(encodeAndRead()).dying);
}

TEST_F(CharacterRecordTest, AKindFiveMeterSendsTheTimeSinceTheLastAttackInQuarters) {
    ObjectRow row = characterRow(1);
    row.meterKind = 5;
    start(0, row);
    character->meterKind = row.meterKind; // (granted by a use of an ability)
    character->setStateForcedBy(0, true);
    struct Case {
        int32_t ticks;    // meter steps since the start (or the last attack)
        bool attackFirst; // an attack begins before the steps
        int32_t expected; // the record's value: milliseconds / 4
    };
    // A meter step is 50 ms and the quotient is cut off: 1 step gives 50 / 4 = 12, and 3 steps
    // give 150 / 4 = 37. After 200 steps 10000 / 4 would be 2500, but the record holds at most
    // 2047.
    const Case cases[] = {
        {0, false, 0}, {1, false, 12}, {3, false, 37}, {200, false, 2047}, {2, true, 25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ticks);
        character->meterTimer = 0;
        if (k.attackFirst) {
            // A high start value shows that the attack sets the timer back: two steps after it
            // give 100 / 4 = 25, while a timer that ran on would give 3100 / 4 = 775.
            character->meterTimer = 3000;
            character->beginAttack(character->x, character->y - 600, 0, 5, 0, 100, 100, 1, 0, nullptr, 0,
                                   CharacterObject::kAttackMainSlot);
        }
        for (int32_t i = 0; i < k.ticks; ++i) {
            character->updateMeter();
        }
        EXPECT_EQ(ownRecord(encodeAndRead()).meterValue, k.expected);
    }
    // In action state 4 the timer stands.
    character->meterTimer = 400;
    character->actionState = 4;
    character->updateMeter();
    // A step that counted would have made it 450.
    EXPECT_EQ(character->meterTimer, 400);
}

TEST_F(CharacterRecordTest, ACharacterWithoutItsSlotsStillSendsARecordPerAbilityOfItsRow) {
    ObjectRow row = characterRow(1);
    row.abilities[0].globalId = 20000007;
    start(0, row);
    // A second character for the same player. It stands behind the first one in the snapshot, so a
    // wrong number of slot bits in the first record would spoil its id, position and score.
    CharacterObject* second = battle->placeCharacter(0, hero, 2250, 1650);
    ASSERT_NE(second, nullptr);
    second->heldPoints = 3;
    // The row still lists two abilities. The reader counts slots by the row, so the writer has to
    // send a record for each of them even though the character has no slots left.
    character->abilities.clear(); // a character whose slots were taken down
    const BattleSnapshot s = encodeAndRead();
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[0].character.slots.size(), 2u);
    // The record after it is read in step.
    EXPECT_EQ(s.objects[1].id, second->id);
    EXPECT_EQ(s.objects[1].common.x, 2250);
    EXPECT_EQ(s.objects[1].character.score, 3);
}

TEST_F(CharacterRecordTest, ASteeredLinkNeedsTheOwnersTeamOverride) {
    start(0, characterRow(1));
    // The same link values as in the test of the character's state above, but with the player's
    // team override left unset.
    character->linkTicks = 30;
    character->linkSourceIndex = 3;
    EXPECT_FALSE(ownRecord(encodeAndRead()).steeredLink);
}

// A row with a charge time charges while its character stands and runs down while it walks; the record
// has no field for it (the client follows the charge from the character's moves).
TEST_F(CharacterRecordTest, AChargingRowFillsStandingRunsDownWalkingAndSendsNoCharge) {
    ObjectRow row = characterRow(1);
    row.chargeTicks = 3;
    start(0, row);
    struct Step {
        int32_t moveX; // units walked before the step (0: it stands)
        int32_t progress;
        bool side;
    };
    // Standing adds one up to the row's 3 and walking takes one off down to 0, and at both ends
    // the value stays. The side flag follows the walking alone: it remains true on the step where
    // the progress is already 0.
    const Step steps[] = {{0, 1, false},   {0, 2, false},   {0, 3, false},   {0, 3, false}, // full: it stays
                          {300, 2, true},  {300, 1, true},  {300, 0, true},  {300, 0, true}, // empty: it stays
                          {0, 1, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        // The character is moved before the step, because chargeStep tells walking from standing
        // by the change of position since the step before.
        character->x += steps[i].moveX;
        character->chargeStep();
        EXPECT_EQ(character->chargeProgress, steps[i].progress);
        EXPECT_EQ(character->chargeSide, steps[i].side);
    }
    // The charging row's record is as long as one of a row that does not charge.
    character->x = 1650;
    const size_t charging = encodedBits();
    start(0, characterRow(1));
    character->chargeStep();
    EXPECT_EQ(character->chargeProgress, 0);
    EXPECT_EQ(encodedBits(), charging);
}

// The record counts a character's running heals; its damage boosts have no field, whatever its row's
// abilities (the client shows a boost from the boosting ability's slot).
TEST_F(CharacterRecordTest, TheRecordCountsHealsAndSendsNoBoosts) {
    size_t bits[2] = {0, 0};
    const int32_t statusKinds[] = {2, 9}; // of the main attack: a damage boost, another status
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "status kind " << statusKinds[i]);
        ObjectRow row = characterRow(1);
        row.abilities[0].globalId = 20000007;
        row.abilities[0].statusKind = statusKinds[i];
        start(0, row);
        // Three boosts and one heal are running, so a count of 1 shows that the boosts are not
        // mixed into the heals.
        for (int32_t n = 0; n < 3; ++n) character->timedEffects.push_back({2, 40});
        character->timedEffects.push_back({9, 40}); // a heal is no boost
        EXPECT_EQ(ownRecord(encodeAndRead()).healingEffects, 1);
        bits[i] = encodedBits();
    }
    // The two rows differ in the status kind of the main attack. Equal lengths show that neither
    // kind adds a field for the three boosts.
    EXPECT_EQ(bits[0], bits[1]);
}

// A character's shield shows in its record as the running time of its shield ability's slot.
TEST_F(CharacterRecordTest, TheShieldSlotRecordRunsWhileTheShieldIsUp) {
    ObjectRow row = characterRow(1);
    row.abilities[0].globalId = 20000007;
    row.abilities[1].globalId = 20000012;
    row.abilities[1].type = 14;
    row.abilities[1].uses = 1;
    row.abilities[1].durationMs = 100;
    start(0, row);
    // Encodes a new snapshot on each call and returns the running time of the second slot. If the
    // record does not have its two slots the result is -1, which none of the checks below accepts.
    const auto shieldTime = [&] {
        const CharacterRecord r = ownRecord(encodeAndRead()); // a copy: the snapshot read is a temporary
        return r.slots.size() == 2 ? r.slots[1].activeTime : -1;
    };
    EXPECT_EQ(shieldTime(), 0) << "not before the shield is used";
    AbilitySlot& shield = character->abilities[1];
    // Charged first, so that use succeeds. The shield lasts 100 ms: right after its use the time
    // is above 0, and two updates of 50 ms bring it back to 0.
    shield.setCharge(1000);
    ASSERT_TRUE(shield.use(*character, character->x, character->y - 600, false, false));
    EXPECT_GT(shieldTime(), 0);
    shield.update(*character, 50);
    shield.update(*character, 50);
    EXPECT_EQ(shieldTime(), 0) << "its time ran out";
}

TEST_F(CharacterRecordTest, TheRule16ValueTravelsWithTheBattleValues) {
    start(0, characterRow(1));
    // Pushed into the battle by hand; the 12 is the entry that must come back as the header's
    // value.
    battle->rules.push_back({16, 0, 0, 9999999, 12, 0});
    EXPECT_EQ(encodeAndRead().rule16, 12);
}

// The battle's end tick: 0 while the battle runs, the tick it ended at afterwards; the modes without the
// field read 0.
TEST_F(CharacterRecordTest, TheEndTickIsUnsetUntilTheBattleEnds) {
    const struct {
        int32_t mode;
        bool ended;
        int32_t sent;
    } cases[] = {{0, false, 0}, {0, true, 777}, {2, false, 0}, {21, false, 0}, {21, true, 777}, {3, false, 0}};
    for (const auto& c : cases) {
        start(c.mode, characterRow(1));
        if (c.ended) {
            // The end is set by hand and no step follows, so the 777 read back can come only from
            // endTick. Mode 21 is there as a second mode that sends the field.
            battle->ended = true;
            battle->endTick = 777;
        }
        EXPECT_EQ(encodeAndRead().endTick, c.sent) << "mode " << c.mode << (c.ended ? " ended" : " running");
    }
}

TEST(OwnedCompanionsTest, AnotherCharacterOrAShotThatLeavesARingCounts) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    ObjectRow ring = otherRow(6, 1);
    // A shot counts as a companion through its ring: transform kind 1 with a ring count above 0.
    // The third row has the same count but transform kind 2, so the count alone is not enough.
    ring.transformKind = 1;
    ring.ringCount = 3;
    const ObjectRow* ringShot = rows.add(ring);
    ObjectRow plain = otherRow(6, 2);
    const ObjectRow* plainShot = rows.add(plain);
    ObjectRow replacing = otherRow(6, 3);
    replacing.transformKind = 2; // replaces its target: no ring of its own
    replacing.ringCount = 3;
    const ObjectRow* replacingShot = rows.add(replacing);
    struct Case {
        const char* name;
        const ObjectRow* other; // null: no other object
        int32_t otherOwner;
        bool expected;
    };
    const Case cases[] = {
        {"alone", nullptr, 0, false},
        {"another own character", hero, 0, true},
        {"another player's character", hero, 1, false},
        {"an own ring shot", ringShot, 0, true},
        {"another player's ring shot", ringShot, 1, false},
        {"an own plain shot", plainShot, 0, false},
        {"an own replacing shot", replacingShot, 0, false},
    };
    for (const Case& c : cases) {
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, false, hero));
        CharacterObject* character = battle.placeCharacter(0, hero, 1650, 1650);
        if (c.other != nullptr) {
            GameObject* other = createGameObject(c.other);
            other->setPosition(2250, 1650, 0);
            // The owner decides the result. The team is given the same number because player 0 is
            // in team 0 and player 1 in team 1.
            other->owner = c.otherOwner;
            other->team = c.otherOwner;
            // The shot is created without being fired, so the ring values of its row have to be
            // taken over by hand; without this the ring shot would not count.
            if (other->objectType() == 1) {
                static_cast<ProjectileObject*>(other)->takeFiringValues(); // its ring values, as fired
            }
            battle.objects.add(other);
        }
        EXPECT_EQ(character->hasOwnedCompanions(), c.expected) << c.name;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotVisibilityTest, ATrapTiedToAHidingEnemyHidesWithIt) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    // The trap stands two tiles from the viewer and would be seen by itself, so whether it has a
    // record depends on the character it is linked to.
    const ObjectRow* trapRow = rows.add(otherRow(18, 1, 40));
    struct Case {
        const char* name;
        int32_t ownerTeam;
        bool inCover;
        bool revealed;
        bool selected;
    };
    // The trap is left out when its linked character is an enemy, in cover and not revealed, all
    // three at once. Each of the other cases changes one of these and brings the trap back.
    const Case cases[] = {
        {"an enemy in the open", 1, false, false, true},
        {"an enemy in cover", 1, true, false, false},
        {"an enemy in cover but revealed", 1, true, true, true},
        {"a team mate in cover", 0, true, false, true},
    };
    for (const Case& c : cases) {
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(c.ownerTeam, true, hero));
        battle.placeCharacter(0, hero, 1650, 9000);
        CharacterObject* other = battle.placeCharacter(1, hero, 450, 1500); // far out of view
        ASSERT_NE(other, nullptr);
        // Set by hand, with no step afterwards that could work the cover out again from the map.
        other->inCover = c.inCover;
        other->revealed = c.revealed;
        auto* trap = static_cast<GameObjectType3*>(createGameObject(trapRow));
        trap->setPosition(1650, 8400, 0); // in plain view of player 0
        trap->team = c.ownerTeam;
        trap->owner = 1;
        trap->visibilityCap = 10;
        trap->linkedCharacter = other;
        ASSERT_TRUE(battle.objects.add(trap));
        battle.tick = 300;
        BitStream stream(1500);
        encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr,
                             battle.tick, 0, 0);
        stream.reset();
        BattleSnapshot s;
        ASSERT_TRUE(decodeBattleSnapshot(
            stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0), rows, s));
        bool selected = false;
        for (const ObjectRecord& r : s.objects) {
            selected = selected || r.id == trap->id;
        }
        EXPECT_EQ(selected, c.selected) << c.name;
    }
}

TEST(SnapshotModeValuesTest, Mode11SendsTheGuardsCountersAndTheLivingCollectorsPerSide) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    // The second argument is the kind by which this mode tells its objects apart: 6 for the guards
    // and 12 for the collectors. The player's own character has neither and adds to no value.
    const ObjectRow* guard = rows.add(characterRow(2, 6));
    const ObjectRow* collector = rows.add(characterRow(3, 12));
    Battle battle(1, 11, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.placeCharacter(0, hero, 1650, 9000);
    struct Placed {
        const ObjectRow* row;
        int32_t team;
        int32_t hitPoints;
        int32_t heldPoints;
    };
    const Placed placed[] = {
        {guard, 0, 1500, 4},  // 50 %
        {guard, 1, 750, 9},   // 25 %
        {collector, 0, 100, 0},
        {collector, 0, 100, 0},
        {collector, 1, 100, 0},
        {collector, 1, 0, 0}, // fallen: not counted
    };
    for (const Placed& p : placed) {
        auto* c = static_cast<CharacterObject*>(createGameObject(p.row));
        c->setPosition(1650, 4500, 0);
        c->team = p.team;
        c->owner = -1;
        // Fixes the base of the percentages: 1500 of 3000 is sent as 50 and 750 of 3000 as 25.
        c->maxHitPoints = 3000;
        c->hitPoints = p.hitPoints;
        c->heldPoints = p.heldPoints;
        ASSERT_TRUE(battle.objects.add(c));
    }
    BitStream stream(1500);
    // The last argument has to be the battle's mode, here 11, since it decides which mode values
    // are written.
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr, 0,
                         0, 11);
    stream.reset();
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                     rows, s));
    // A, B, C, D, count0, count1, max0, max1, final phase.
    EXPECT_EQ(s.modeValues, (std::vector<int32_t>{50, 25, 4, 9, 2, 1, 0, 0, 0}));
}

// In mode 19 the battle's first placed-object list holds player indexes: the snapshot sends its first two
// entries, and the characters of the listed players are sent as carrying.
TEST(SnapshotModeValuesTest, Mode19SendsItsListedPlayersAndMarksTheirCharacters) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 19, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    for (int i = 0; i < 3; ++i) {
        // The teams alternate: players 0 and 2 are in team 0 and player 1 is in team 1.
        battle.addPlayer(makePlayer(i % 2, false, hero));
        battle.placeCharacter(i, hero, 1650 + 600 * i, 5000);
    }
    // Lists players 2 and 1 in this order. The snapshot keeps the order, and player 0, who is not
    // listed, is the one whose character must not be sent as carrying.
    battle.placedTiles = {2, 1};
    EXPECT_TRUE(battle.isModePlayer(1));
    EXPECT_FALSE(battle.isModePlayer(0));
    // -1 stands for no player and must not match an entry.
    EXPECT_FALSE(battle.isModePlayer(-1));
    BitStream stream(1500);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr, 0,
                         0, 19);
    stream.reset();
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                     rows, s));
    EXPECT_EQ(s.modePlayers[0], 2);
    EXPECT_EQ(s.modePlayers[1], 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CharacterObject* character = battle.getPlayerCharacter(i);
        ASSERT_NE(character, nullptr);
        const ObjectRecord* record = nullptr;
        for (const ObjectRecord& r : s.objects) {
            record = r.id == character->id ? &r : record;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->character.carrying, i != 0);
    }
    // The same list means tiles in the other modes: nobody is listed there.
    Battle other(1, 13, 6);
    // The value 1 is in this list as well, so the mode alone makes the answer false.
    other.placedTiles = {1};
    EXPECT_FALSE(other.isModePlayer(1));
}

TEST(SnapshotModeValuesTest, TheRoundModesSendTheirRoundsFlagsAndResults) {
    const struct {
        int32_t mode, phase, round;
        bool decided;
        std::vector<int32_t> results;
        bool active, outside, over;
        std::vector<int32_t> sent;
    } cases[] = {
        {20, 0, 0, false, {-1, -1, -1}, false, true, false, {-1, -1, -1}},
        {20, 15, 1, false, {1}, true, false, false, {1, -1, -1}},      // announcing the second round
        {20, 24, 2, true, {0, 100, 0}, true, true, true, {0, 100, 0}},   // a draw goes out as 100
        {24, 22, 7, false, {0, 1, 100, -1, -1}, true, true, false, {0, 1, 100, -1, -1}}, // the index is capped
    };
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    for (const auto& c : cases) {
        Battle battle(1, c.mode, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.placeCharacter(0, hero, 1650, 9000);
        // The round state is written straight into the battle and encoded without a step, so the
        // phase cannot move on before it is sent.
        battle.roundPhase = c.phase;
        battle.selectedIndex = c.round;
        battle.modeFlag = c.decided;
        battle.slotValues = c.results;
        battle.modeTimer = 321;
        BitStream stream(1500);
        encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr, 0,
                             0, c.mode);
        stream.reset();
        BattleSnapshot s;
        ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                         rows, s));
        EXPECT_EQ(s.modeTimer, 321);
        EXPECT_EQ(s.phaseActive, c.active) << c.phase;
        EXPECT_EQ(s.phaseOutside, c.outside) << c.phase;
        // The index stops at the mode's last round, counted from 0: round 7 in mode 24 is sent as
        // 4, while round 2 in mode 20 is sent unchanged.
        EXPECT_EQ(s.selectedIndex, std::min(c.round, c.mode == 20 ? 2 : 4));
        EXPECT_EQ(s.modeFlag, c.over);
        EXPECT_EQ(s.slotValues, c.sent);
    }
}

TEST(SuperPointTest, TheDashPathOrTheFirstOwnKind5ObjectElseNone) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    // The third argument is the row's kind. Kind 5 is what superAbilityPoint looks for in areas,
    // shots and placed objects alike, and the area of kind 4 is there to be passed over.
    const ObjectRow* zone = rows.add(otherRow(17, 1, 5));
    const ObjectRow* otherZone = rows.add(otherRow(17, 2, 4));
    const ObjectRow* shot = rows.add(otherRow(6, 1, 5));
    const ObjectRow* placed = rows.add(otherRow(18, 1, 5));
    struct Case {
        const char* name;
        bool dash13;
        const ObjectRow* object; // null: none
        bool own;
        IntPoint expected;
    };
    const Case cases[] = {
        {"nothing", false, nullptr, false, {-1, -1}},
        {"a dash of kind 13", true, nullptr, false, {2400, 3300}},
        {"an own area of kind 5", false, zone, true, {900, 1200}},
        {"someone else's area of kind 5", false, zone, false, {-1, -1}},
        {"an own area of another kind", false, otherZone, true, {-1, -1}},
        {"an own shot of kind 5", false, shot, true, {900, 1200}},
        {"someone else's shot of kind 5", false, shot, false, {-1, -1}},
        {"an own placed object of kind 5", false, placed, true, {900, 1200}},
        {"someone else's placed object of kind 5", false, placed, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, false, hero));
        CharacterObject* character = battle.placeCharacter(0, hero, 1650, 1650);
        CharacterObject* someone = battle.placeCharacter(1, hero, 2250, 1650);
        if (c.dash13) {
            character->inDash = true;
            character->dashKind = 13;
            // The point returned is the first entry of the path, (2400, 3300); the last entry is
            // where the character stands.
            character->pathX = {2400, 1650};
            character->pathY = {3300, 1650};
        }
        if (c.object != nullptr) {
            GameObject* object = createGameObject(c.object);
            object->setPosition(900, 1200, 0);
            CharacterObject* source = c.own ? character : someone;
            // The link to the character behind an object is kept in different ways: a shot stores
            // the id, while areas and placed objects store a pointer. The owner field is not set
            // here, so "own" is judged by this link.
            switch (object->objectType()) {
            case 1: static_cast<ProjectileObject*>(object)->shooterId = source->id; break;
            case 2: static_cast<GameObjectType2*>(object)->sourceObject = source; break;
            default: static_cast<GameObjectType3*>(object)->sourceObject = source; break;
            }
            ASSERT_TRUE(battle.objects.add(object));
        }
        const IntPoint p = character->superAbilityPoint();
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(SnapshotVisibilityTest, TheDebugSwitchShowsEveryObjectFadingInAsUsual) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, true, hero));
    battle.placeCharacter(0, hero, 1650, 9000);
    CharacterObject* enemy = battle.placeCharacter(1, hero, 1650, 1500); // far out of view
    enemy->inCover = true;
    battle.tick = 300;
    // Each call encodes one snapshot and so moves the stored visibility by one step. Two calls
    // with the switch on therefore give 1 and then 2, and not the full 10 at once.
    const auto valueOfEnemy = [&] {
        BitStream stream(1500);
        encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr,
                             battle.tick, 0, 0);
        stream.reset();
        BattleSnapshot s;
        EXPECT_TRUE(decodeBattleSnapshot(
            stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0), rows, s));
        for (const ObjectRecord& r : s.objects) {
            if (r.id == enemy->id) {
                return r.common.visibility;
            }
        }
        return 0;
    };
    EXPECT_EQ(valueOfEnemy(), 0);
    setBattleDebugSwitch(true);
    EXPECT_EQ(valueOfEnemy(), 1);
    EXPECT_EQ(valueOfEnemy(), 2);
    // The switch belongs to no battle and would stay on for later tests, so it is turned off
    // before the last check. That check finds the enemy one step lower, from 2 to 1.
    setBattleDebugSwitch(false);
    EXPECT_EQ(valueOfEnemy(), 1); // unseen again: fading out
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A player whose loadouts differ in their gadget respawns with the next one: the snapshots then carry the
// gadget record or not by the loadout they name, and a reader that took the layout at the battle's start
// keeps in step (the score and the objects after the players read back as written).
TEST(SnapshotLoadoutTest, AReaderFollowsTheGadgetOfTheLoadoutEachSnapshotNames) {
    // Both directions are needed: in one the reader has to pass over no gadget record although its
    // layout was made with one, in the other it has to read a record its layout did not start
    // with.
    for (const bool firstHasGadget : {true, false}) {
        SCOPED_TRACE(firstHasGadget ? "a gadget, then none" : "none, then a gadget");
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* hero = rows.add(characterRow(1));
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        Loadout first;
        first.character = hero;
        first.perk.gadgetKind = firstHasGadget ? 12 : 0;
        // A copy of the first loadout in which only the gadget is turned round, so nothing else
        // can explain a difference between the two.
        Loadout second = first;
        second.perk.gadgetKind = firstHasGadget ? 0 : 12;
        auto player = std::make_unique<BattlePlayer>(0, String("p"), -1, 0, -1, first, false);
        player->addLoadout(second);
        // Makes the player take up its current loadout, including the gadget if that loadout has
        // one; the ASSERT after the layouts checks this.
        player->refreshLoadout();
        battle.addPlayer(std::move(player));
        battle.addPlayer(makePlayer(1, false, hero));
        battle.placeCharacter(0, hero, 1650, 1650);
        // The client's layout, taken once at the start, as both the local and another player's reader.
        const SnapshotLayout asOwner = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0);
        const SnapshotLayout asOther = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 1);
        BattlePlayer* p = battle.getPlayer(0);
        ASSERT_EQ(p->gadget != nullptr, firstHasGadget);
        // Switches to the second loadout, which creates the gadget or drops it. From here on the
        // battle no longer matches the state in which the layouts were taken.
        p->advanceLoadout();
        ASSERT_EQ(p->currentLoadout, 1);
        ASSERT_EQ(p->gadget != nullptr, !firstHasGadget);
        p->score = 5;
        for (const int viewer : {0, 1}) {
            BitStream stream(1500);
            encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(viewer), battle.playerList(),
                                 nullptr, 40, 0, battle.gameMode);
            stream.reset();
            BattleSnapshot s;
            ASSERT_TRUE(decodeBattleSnapshot(stream, viewer == 0 ? asOwner : asOther, rows, s)) << "viewer " << viewer;
            ASSERT_EQ(s.players.size(), 2u);
            EXPECT_EQ(s.players[0].loadout, 1);
            EXPECT_EQ(s.players[0].hasGadget, !firstHasGadget);
            EXPECT_EQ(s.players[0].score, 5) << "viewer " << viewer;
            ASSERT_EQ(s.objects.size(), 1u) << "viewer " << viewer;
            EXPECT_EQ(s.objects[0].character.hitPoints, 3000);
            // Nothing is left over, so the reader took exactly the bits that were written. A
            // gadget record wrongly read or skipped would shift everything behind it.
            EXPECT_EQ(stream.remainingBits(), 0u);
        }
    }
}

} // namespace
} // namespace ql::test
