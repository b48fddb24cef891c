#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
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

} // namespace
} // namespace ql::test
