#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "LogCapture.h"
#include "battle/BattleSnapshot.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"

// The snapshot is a wire format shared with the game server: these tests read a written snapshot field by
// field with plain BitStream reads, in the documented order and widths, independent of the codec's walk.
namespace ql::test {
namespace {

struct WireCase {
    const char* name;
    int32_t mode;
    bool spectator;      // a spectator snapshot (no viewer)
    bool firstSlotEmpty; // player slot 0 is null
    std::vector<int32_t> slotValues;
    int32_t expectedBurst; // mode 13: the damage burst value on the wire
};

class SnapshotWireLayoutTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(SnapshotWireLayoutTest, TheStreamHoldsTheDocumentedFieldsAndNothingElse) {
    const WireCase& c = GetParam();
    TileKindSet kinds = testKinds();
    Battle battle(1, c.mode, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(7, 6), {}));
    battle.addPlayer(makePlayer(0, false, nullptr));
    battle.addPlayer(makePlayer(1, false, nullptr));
    battle.slotValues = c.slotValues;
    battle.getPlayer(1)->damageWindow = {50};
    battle.getPlayer(0)->damageWindow = {30};
    std::vector<BattlePlayer*> players = battle.playerList();
    if (c.firstSlotEmpty) {
        players[0] = nullptr;
    }
    BattlePlayer* viewer = c.spectator ? nullptr : battle.getPlayer(0);
    BitStream stream(600);
    const int64_t modeAndLeader = static_cast<int64_t>(c.mode) | (static_cast<int64_t>(-1) << 32);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, viewer, players, nullptr, 40, 123, modeAndLeader);
    ASSERT_FALSE(stream.hasFailed());
    stream.reset();

    std::vector<const BattlePlayer*> present;
    for (const BattlePlayer* p : players) {
        if (p != nullptr) {
            present.push_back(p);
        }
    }
    // Header.
    EXPECT_EQ(stream.readBits(21), 0u); // character id: no character
    EXPECT_EQ(stream.readBits(21), 0u); // controlled object
    EXPECT_FALSE(stream.readBool());    // no late rule list
    EXPECT_FALSE(stream.readBool());    // no statistic 47
    for (size_t i = 0; i < present.size(); ++i) {
        EXPECT_EQ(stream.readBits(2), 0u); // loadout index
        EXPECT_FALSE(stream.readBool());   // no picked item
    }
    if (c.mode == 0) {
        EXPECT_EQ(stream.readVarUInt(4), 123); // the lead deadline
    } else if (c.mode == 20) {
        EXPECT_EQ(stream.readBits(11), 0u); // mode timer
        stream.readBits(1);
        stream.readBits(1);
        EXPECT_EQ(stream.readBits(3), 0u); // selected index
        stream.readBits(1);
        for (size_t i = 0; i < 3; ++i) {
            const int32_t expected = i < c.slotValues.size() ? c.slotValues[i] : -1;
            EXPECT_EQ(stream.readInt(7), expected) << "slot value " << i;
        }
    }
    EXPECT_FALSE(stream.readBool());                  // viewer is leader
    EXPECT_EQ(stream.readInt(4), c.spectator ? -1 : viewer->markerValue);
    // Map window: four clamp bits, then the bounds; the open map has no cell whose tile can change.
    const int clamped = static_cast<int>(stream.readBits(4));
    if (c.spectator) {
        EXPECT_EQ(clamped, 0);
    }
    const int32_t left = static_cast<int32_t>(stream.readBits(5));
    const int32_t top = static_cast<int32_t>(stream.readBits(6));
    const int32_t right = static_cast<int32_t>(stream.readBits(5));
    const int32_t bottom = static_cast<int32_t>(stream.readBits(6));
    EXPECT_LE(left, right);
    EXPECT_LE(top, bottom);
    EXPECT_LE(right, 6);
    EXPECT_LE(bottom, 5);
    if (c.spectator) {
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(right, 6);
        EXPECT_EQ(bottom, 5);
    }
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // placed cells
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // blocking rectangles
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // traps
    // Players, part 2.
    for (const BattlePlayer* p : present) {
        EXPECT_EQ(stream.readBool(), p->alive);
        EXPECT_FALSE(stream.readBool()); // super ready
        EXPECT_FALSE(stream.readBool()); // no team override
        EXPECT_FALSE(stream.readBool()); // no controlled object
        EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // counter value
        EXPECT_FALSE(stream.readBool());             // emote cooling down
        EXPECT_FALSE(stream.readBool());             // item cooling down
        EXPECT_FALSE(stream.readBool());             // no emote
        if (p == viewer) {
            EXPECT_EQ(stream.readBits(12), 0u); // super charge
            EXPECT_FALSE(stream.readBool());    // charge overflow
            stream.readBits(1);                 // no respawn
            EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // kills
            EXPECT_FALSE(stream.readBool());             // no hit
        }
    }
    // Battle values.
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // rule 16
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // display value
    if (c.mode == 0) {
        EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // end tick: unset while the battle runs
    }
    if (c.mode == 13) {
        EXPECT_EQ(static_cast<int32_t>(stream.readBits(17)), c.expectedBurst);
    }
    // Players, part 3.
    for (size_t i = 0; i < present.size(); ++i) {
        EXPECT_FALSE(stream.readBool()); // score 0
        EXPECT_FALSE(stream.readBool()); // no kill list
    }
    EXPECT_EQ(stream.readVarUInt(4), 0); // no objects
    stream.readBits(1);                  // the paths flag
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.remainingBits(), 0u) << "bits past the documented fields";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SnapshotWireLayoutTest,
    ::testing::Values(WireCase{"LeadMode", 0, false, false, {}, 0},
                      WireCase{"LeadModeSpectator", 0, true, false, {}, 0},
                      WireCase{"BurstViewer", 13, false, false, {}, 30},
                      WireCase{"BurstSpectatorFirstSlotEmpty", 13, true, true, {}, 0},
                      WireCase{"BurstSpectator", 13, true, false, {}, 30},
                      WireCase{"RoundsWithADraw", 20, false, false, {0, 100, 1}, 0},
                      WireCase{"RoundsShortList", 20, false, false, {-1}, 0}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// One character's record read by hand, field by field, for a mode-5 snapshot (which carries the carried-item
// block), from the common record to the position-update count; then the path when the stream has paths.
// `own`: the record goes to the character's own player. Returns false when a field was not as expected.
struct HandCharacter {
    const CharacterObject* character = nullptr;
    bool own = false;
    int32_t modePlayerCount = 6;
    const CharacterObject* carried = nullptr; // what it carries (its serial follows the mark point)
    int32_t markX = 0, markY = 0;
    int32_t positionUpdatesMod3 = 0;
    std::vector<IntPoint> path; // the current path as sent (empty: none)
};

void readCharacterRecord(BitStream& stream, const HandCharacter& h, bool paths) {
    const CharacterObject& c = *h.character;
    SCOPED_TRACE(h.own ? "the own character's record" : "another character's record");
    // Common record: var:4 x, var:4 y, var:4 z, var:3 owner + 16 x team, uint:4 visibility.
    EXPECT_EQ(stream.readVarUInt(4), c.x);
    EXPECT_EQ(stream.readVarUInt(4), c.y);
    EXPECT_EQ(stream.readVarUInt(4), c.z);
    const int32_t owner = c.owner < 0 ? h.modePlayerCount : c.owner;
    const int32_t team = c.team < 0 ? h.modePlayerCount : c.team;
    EXPECT_EQ(stream.readVarUInt(3), owner + 16 * team);
    const int32_t visibility = static_cast<int32_t>(stream.readBits(4));
    EXPECT_LE(visibility, 10);
    // Full part (a moving row).
    bool angles = !h.own;
    if (h.own) {
        const bool busy = stream.readBool();
        const bool turned = stream.readBool();
        angles = busy || turned;
    }
    if (angles) {
        EXPECT_EQ(static_cast<int32_t>(stream.readBits(9)), ((c.facingAngle % 360) + 360) % 360);
        stream.readBits(9); // the move angle
    }
    EXPECT_EQ(static_cast<int32_t>(stream.readBits(3)), c.actionState);
    stream.readBits(1); // carrying
    EXPECT_EQ(stream.readInt(6), c.attackReadiness);
    stream.readBits(1); // knocked back
    if (stream.readBool()) {
        stream.readBits(1); // the stun ends on damage
    }
    stream.readBits(1); // a stuck projectile's countdown
    stream.readBits(1); // spawn flag
    // No life-time column. Hit markers, the ten flags, tenths, links, weakened, healing effects.
    EXPECT_EQ(stream.readOptionalVarUInt(4), c.hitMarkers[0]);
    EXPECT_EQ(stream.readOptionalVarUInt(4), c.hitMarkers[1]);
    EXPECT_EQ(stream.readBits(10), 0u) << "ten flags, all clear for this row";
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // tenths value
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // links
    stream.readBits(1);                          // weakened
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // healing effects
    // Hit points: var:4 each in this mode.
    EXPECT_EQ(stream.readVarUInt(4), c.hitPoints);
    EXPECT_EQ(stream.readVarUInt(4), c.maxHitPoints);
    EXPECT_FALSE(stream.readBool()); // held by the viewer
    // Score block (row kind 0): score, buff bit, pickup-blocked bit (alive: no dying bit).
    stream.readOptionalVarUInt(3);
    EXPECT_FALSE(stream.readBool());
    stream.readBits(1);
    stream.readBits(1); // step blocked
    // Player-character block: the carried item with the mark point and the item's serial, nothing between.
    EXPECT_EQ(stream.readBool(), h.carried != nullptr);
    if (h.carried != nullptr) {
        EXPECT_EQ(stream.readOptionalVarUInt(4), h.markX);
        EXPECT_EQ(stream.readOptionalVarUInt(4), h.markY);
        EXPECT_EQ(stream.readVarUInt(4), h.carried->id % 1000000) << "the serial follows the mark point";
    }
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // cast time / 50
    stream.readBits(1);                          // growing
    if (stream.readBool()) {
        stream.readBits(5); // the status group's five flags
    }
    if (h.own && stream.readBool()) {
        stream.readInt(16); // the view hold's point
        stream.readInt(16);
    }
    // No abilities, special flag, meter third: the value countdown; no dash; meter kind 0; no perk effects.
    if (stream.readBool()) {
        stream.readBits(4);
        stream.readBits(3);
    }
    // The tail: no charge, boost or upgrade fields anywhere in it.
    stream.readBits(1);                   // reduction active
    EXPECT_EQ(stream.readBits(2), 0u);    // presentation value
    stream.readBits(1);                   // in cover
    EXPECT_EQ(static_cast<int32_t>(stream.readBits(9)), ((c.lastHitAngle % 360) + 360) % 360);
    stream.readBits(1);                   // protected
    EXPECT_FALSE(stream.readBool());      // no steered link
    if (h.own) {
        EXPECT_FALSE(stream.readBool()); // own flag 0
        stream.readBits(1);              // revealed
    }
    EXPECT_EQ(stream.readBits(5), 0u);    // health numbers
    EXPECT_EQ(static_cast<int32_t>(stream.readBits(2)), h.positionUpdatesMod3);
    if (paths) {
        // optvar:4 point count, then uint:16 x and uint:16 y per point.
        ASSERT_EQ(stream.readOptionalVarUInt(4), static_cast<int32_t>(h.path.size()));
        for (const IntPoint& point : h.path) {
            EXPECT_EQ(static_cast<int32_t>(stream.readBits(16)), point.x);
            EXPECT_EQ(static_cast<int32_t>(stream.readBits(16)), point.y);
        }
    }
}

// A snapshot of mode 5 with two player characters: the viewer's own, which carries the other and has set a
// mark and walks a path (sent, with the points beyond their 16-bit fields clamped and reported), and the
// carried one, without a current path. Both records are read by hand to the last bit.
TEST(SnapshotWireLayoutCharacterTest, CharacterRecordsHoldTheDocumentedFieldsAndNothingElse) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 5, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(7, 6), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, false, hero));
    CharacterObject* own = battle.placeCharacter(0, hero, 900, 750);
    CharacterObject* other = battle.placeCharacter(1, hero, 1350, 1050);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    own->hitPoints = 2500;
    own->attackReadiness = -5;
    own->hitMarkers[0] = 2;
    own->hitMarkers[1] = 3;
    own->lastHitAngle = 123;
    own->carriedItem = other;
    own->markedX = 2400;
    own->markedY = 3000;
    own->markedTicks = 5;
    other->lastHitAngle = 480; // sent as 120
    BattlePlayer* viewer = battle.getPlayer(0);
    battle.updateTeamMarkers();
    viewer->positionUpdates = 7;
    battle.getPlayer(1)->positionUpdates = 3;
    battle.objects.pathsInSnapshots = true;
    own->pathX = {900, 70000, 1800};
    own->pathY = {750, 1200, -5};
    own->arrivalTick = 60;
    BitStream stream(600);
    const int64_t modeAndLeader = 5 | (static_cast<int64_t>(-1) << 32);
    EXPECT_EQ(errorsDuring([&] {
                  encodeBattleSnapshot(battle.objects, stream, battle.tileMap, viewer, battle.playerList(), nullptr, 40,
                                       0, modeAndLeader);
              }),
              2);
    ASSERT_FALSE(stream.hasFailed());
    stream.reset();

    // Header.
    EXPECT_EQ(static_cast<int32_t>(stream.readBits(21)), own->id);
    EXPECT_EQ(stream.readBits(21), 0u);
    EXPECT_FALSE(stream.readBool()); // rules
    EXPECT_FALSE(stream.readBool()); // statistic 47
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stream.readBits(2), 0u);
        EXPECT_FALSE(stream.readBool());
    }
    EXPECT_FALSE(stream.readBool()); // leader
    EXPECT_EQ(stream.readInt(4), viewer->markerValue);
    stream.readBits(4); // clamp bits
    const int32_t left = static_cast<int32_t>(stream.readBits(5));
    stream.readBits(6);
    const int32_t right = static_cast<int32_t>(stream.readBits(5));
    stream.readBits(6);
    EXPECT_LE(left, right);
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // placed cells
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // rectangles
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // traps
    for (int i = 0; i < 2; ++i) {
        stream.readBits(2);                      // alive, super ready
        EXPECT_FALSE(stream.readBool());         // team override
        EXPECT_FALSE(stream.readBool());         // controlled object
        EXPECT_EQ(stream.readOptionalVarUInt(3), 0);
        stream.readBits(3);                      // cool-downs, emote
        if (i == 0) {
            stream.readBits(12);
            stream.readBits(2);
            stream.readOptionalVarUInt(3);
            EXPECT_FALSE(stream.readBool());
        }
    }
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // rule 16
    EXPECT_EQ(stream.readOptionalVarUInt(3), 0); // display value
    EXPECT_EQ(stream.readOptionalVarUInt(4), 0); // end tick
    stream.readBits(1);                          // play started
    stream.readInt(1);                           // start value
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(stream.readBool()); // score
        EXPECT_FALSE(stream.readBool()); // kill list
    }
    // Objects: count, data references, serials, the paths flag, then the records.
    ASSERT_EQ(stream.readVarUInt(4), 2);
    EXPECT_EQ(stream.readDataReferenceId(), hero->globalId);
    EXPECT_EQ(stream.readDataReferenceId(), hero->globalId);
    EXPECT_EQ(stream.readVarUInt(4), own->id % 1000000);
    EXPECT_EQ(stream.readVarUInt(4), other->id % 1000000);
    const bool paths = stream.readBool();
    EXPECT_TRUE(paths);
    HandCharacter first;
    first.character = own;
    first.own = true;
    first.modePlayerCount = getModePlayerCount(5);
    first.carried = other;
    first.markX = 2400;
    first.markY = 3000;
    first.positionUpdatesMod3 = 1;
    first.path = {{900, 750}, {65535, 1200}, {1800, 0}};
    readCharacterRecord(stream, first, paths);
    HandCharacter second;
    second.character = other;
    second.modePlayerCount = first.modePlayerCount;
    second.positionUpdatesMod3 = 0;
    readCharacterRecord(stream, second, paths);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.remainingBits(), 0u) << "bits past the documented fields";
    own->carriedItem = nullptr;
}

// Lists longer than their count field holds go out cut to what the count can say: the count and its
// entries agree, so the reader stays in step (a clamped count followed by every entry would leave the rest
// of the snapshot read from the wrong bits). The lists here: 40 late rules (uint:5 count), 9 mode-17 pairs
// (uint:3) and 20 kill entries (uint:4).
TEST(SnapshotWireLayoutListTest, OverlongListsAreCutToWhatTheirCountsCarry) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 17, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(7, 6), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.addPlayer(makePlayer(1, false, hero));
    CharacterObject* own = battle.placeCharacter(0, hero, 900, 750);
    ASSERT_NE(own, nullptr);
    battle.rulesChangedLate = true;
    battle.ruleIds.clear();
    for (int32_t i = 0; i < 40; ++i) {
        battle.ruleIds.push_back(i % 32);
    }
    battle.placedTiles.assign(9, 0);
    battle.pairValuesFirst.clear();
    battle.pairValuesSecond.clear();
    for (int32_t i = 0; i < 9; ++i) {
        battle.pairValuesFirst.push_back(10 + i);
        battle.pairValuesSecond.push_back(50 + i);
    }
    BattlePlayer* killer = battle.getPlayer(1);
    for (int32_t i = 0; i < 20; ++i) {
        killer->killVictims.push_back(i % 16);
        killer->killCounts.push_back(i % 4);
    }
    BitStream stream(1500);
    const int64_t modeAndLeader = 17 | (static_cast<int64_t>(-1) << 32);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr, 40,
                         0, modeAndLeader);
    ASSERT_FALSE(stream.hasFailed());
    stream.reset();

    // By hand up to the pairs of mode section A.
    EXPECT_EQ(static_cast<int32_t>(stream.readBits(21)), own->id);
    EXPECT_EQ(stream.readBits(21), 0u);
    ASSERT_TRUE(stream.readBool());
    ASSERT_EQ(stream.readBits(5), 31u);
    for (int32_t i = 0; i < 31; ++i) {
        EXPECT_EQ(static_cast<int32_t>(stream.readBits(5)), battle.ruleIds[static_cast<size_t>(i)]) << "rule " << i;
    }
    EXPECT_FALSE(stream.readBool()); // statistic 47
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stream.readBits(2), 0u);
        EXPECT_FALSE(stream.readBool());
    }
    ASSERT_EQ(stream.readBits(3), 7u);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(static_cast<int32_t>(stream.readBits(7)), 10 + i);
        EXPECT_EQ(static_cast<int32_t>(stream.readBits(7)), 50 + i);
    }
    EXPECT_FALSE(stream.readBool()); // leader

    // The whole snapshot reads back in step, the character record after the kill list included.
    stream.reset();
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                     rows, s));
    EXPECT_EQ(s.ruleIds, std::vector<int32_t>(battle.ruleIds.begin(), battle.ruleIds.begin() + 31));
    EXPECT_EQ(s.pairValues.size(), 7u);
    ASSERT_EQ(s.players.size(), 2u);
    ASSERT_EQ(s.players[1].killList.size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(s.players[1].killList[i], std::make_pair(killer->killVictims[i], killer->killCounts[i])) << i;
    }
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].id, own->id);
    EXPECT_EQ(s.objects[0].common.x, 900);
    EXPECT_EQ(s.objects[0].common.y, 750);
    EXPECT_EQ(s.objects[0].character.hitPoints, own->hitPoints);
    EXPECT_EQ(stream.remainingBits(), 0u);
}

// A path point beyond its 16-bit field is clamped by the stream, which reports it; the reader gets the
// clamped point and stays in step.
TEST(SnapshotWireLayoutListTest, APathPointBeyondItsFieldIsClampedAndReported) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle(1, 1, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(7, 6), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    CharacterObject* own = battle.placeCharacter(0, hero, 900, 750);
    ASSERT_NE(own, nullptr);
    BattleSnapshot s;
    s.players.resize(1);
    ObjectRecord record;
    own->fillRecord(record, RecordContext{});
    record.path = {{70000, 1200}, {-5, 1500}};
    s.characterId = own->id;
    s.paths = true;
    s.objects.push_back(record);
    SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0);
    BitStream stream(1500);
    EXPECT_EQ(errorsDuring([&] { writeBattleSnapshot(stream, s, layout); }), 2);
    stream.reset();
    BattleSnapshot back;
    ASSERT_TRUE(readBattleSnapshot(stream, back, layout, rows, true));
    ASSERT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(back.objects[0].path, (std::vector<IntPoint>{{65535, 1200}, {0, 1500}}));
    EXPECT_EQ(stream.remainingBits(), 0u);
}

} // namespace
} // namespace ql::test
