#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "battle/SnapshotRecords.h"
#include "battle_view/state/ClientBattleState.h"

// The queries the battle view and its HUD ask of the shown objects: gauges, charges, statuses, the
// owner's other objects, links and paths, and the state's map and location.

namespace ql::test {
namespace {

ObjectRow rowOf(int32_t kind, int32_t characterClass = 0, int32_t meterKind = 0) {
    ObjectRow row;
    row.kind = kind;
    row.characterClass = characterClass;
    row.meterKind = meterKind;
    return row;
}

ObjectRecord recordOf(int32_t id, int32_t type, const ObjectRow* row, int32_t owner) {
    ObjectRecord r;
    r.id = id;
    r.objectType = type;
    r.row = row;
    r.common.x = 300;
    r.common.y = 600;
    r.common.owner = owner;
    r.common.team = owner % 2;
    r.common.visibility = 10;
    r.character.hitPoints = 100;
    return r;
}

std::unique_ptr<BattlePlayerEntry> entryWith(std::vector<std::pair<int32_t, int32_t>> stats) {
    auto entry = std::make_unique<BattlePlayerEntry>();
    entry->stats = std::move(stats);
    return entry;
}

TEST(ClientStateQueriesTest, TheGaugeTakesTheFirstRuleThatApplies) {
    const ObjectRow plain = rowOf(0);
    const ObjectRow metered = rowOf(0, 0, 1);
    const ObjectRow classOne = rowOf(0, 1);
    struct Case {
        const char* name;
        const ObjectRow* row;
        bool owner;
        std::vector<std::pair<int32_t, int32_t>> stats;
        int32_t kind, needed, current;
    };
    const Case cases[] = {
        {"the row's meter wins over every stat", &metered, true, {{60, 5}}, 1, 20, 7},
        {"no owner: no gauge", &plain, false, {}, 0, 0, 7},
        {"stat 60", &plain, true, {{60, 5}, {66, 9}}, 2, 5, 7},
        {"stat 66", &plain, true, {{66, 9}, {67, 3}}, 3, 9, 7},
        {"stat 67 fills it", &plain, true, {{67, 3}}, 4, 3, 3},
        {"stat 82 before 132", &plain, true, {{82, 4}, {132, 8}}, 6, 4, 0},
        {"stat 132 without 82", &plain, true, {{132, 8}}, 6, 8, 0},
        {"stat 101 in fiftieths", &plain, true, {{101, 2}}, 6, 100, 0},
        {"class 1 before stat 129", &classOne, true, {{129, 2}}, 8, 1000, 0},
        {"stat 129", &plain, true, {{129, 2}, {131, 3}}, 6, 100, 0},
        {"stat 131", &plain, true, {{131, 3}}, 6, 150, 0},
        {"a zero stat is present", &plain, true, {{60, 0}}, 2, 0, 7},
        {"nothing applies", &plain, true, {{7, 1}}, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientCharacterObject character;
        character.objectRow = c.row;
        character.gaugeCurrent = 7;
        auto owner = entryWith(c.stats);
        owner->itemIds = {11, 12, 13};
        character.setupGauge(c.owner ? owner.get() : nullptr);
        EXPECT_EQ(character.gaugeKind, c.kind);
        EXPECT_EQ(character.gaugeNeeded, c.needed);
        EXPECT_EQ(character.gaugeCurrent, c.current);
        EXPECT_EQ(character.isGaugeKind1(), c.kind == 1);
        // A main character takes up to two of its owner's items.
        EXPECT_EQ(character.findItem(12) != nullptr, c.owner);
        EXPECT_EQ(character.findItem(13), nullptr);
    }
}

TEST(ClientStateQueriesTest, TheNextChargeIsCountedOnlyCloseToIt) {
    ObjectRow row = rowOf(0);
    row.abilities[0].globalId = 1;
    row.abilities[0].uses = 3;
    row.abilities[0].chargeTimeMs = 2000;
    ClientBattleState state;
    state.resetPlayers(1);
    auto owner = std::make_unique<BattlePlayerEntry>();
    BattlePlayerEntry* ownerEntry = owner.get();
    state.appendPlayer(std::move(owner));
    struct Case {
        int32_t charge, bonus, reduction, extra;
        int32_t expected;
    };
    const Case cases[] = {
        {950, 0, -1, -1, 50},     // e = 2000: within 100 of the next whole charge
        {900, 0, -1, -1, 100},
        {899, 0, -1, -1, 0},      // too far
        {1950, 0, -1, -1, 50},    // the second charge
        {3000, 0, -1, -1, 0},     // full: nothing to wait for
        {850, 100, -1, -1, 150},  // twice the rate: e = 1000, a window of 200
        {850, 0, 1000, -1, 150},  // the owner's reduction halves the charge time
        {3950, 0, -1, 1, 50},     // an extra charge counts a fourth one
        {950, 0, 2000, -1, 0},    // no charge time left: 0
    };
    for (const Case& c : cases) {
        ClientCharacterObject character;
        character.objectRow = &row;
        character.ownerIndex = 0;
        character.abilitySlots.emplace_back(&row.abilities[0]);
        character.abilitySlots[0].charge = c.charge;
        character.chargeRateBonus = c.bonus;
        ownerEntry->chargeReduction = c.reduction;
        ownerEntry->extraCharges = c.extra;
        EXPECT_EQ(character.ticksToNextCharge(state), c.expected) << c.charge << " " << c.bonus << " " << c.reduction;
        EXPECT_EQ(character.maxCharges(character.abilitySlots[0], ownerEntry), 3 + std::max(c.extra, 0));
    }
    ClientCharacterObject bare;
    EXPECT_EQ(bare.ticksToNextCharge(state), 0); // no slots
}

TEST(ClientStateQueriesTest, ShownObjectsFindTheirOwnersObjectsStatusesAndLinks) {
    const ObjectRow main = rowOf(0, 0, 1);
    const ObjectRow pet = rowOf(18);
    ObjectRow steered = rowOf(0);
    steered.directionMode = 5;
    ObjectRow straight = rowOf(0);
    ClientBattleState state;
    state.resetPlayers(2);
    state.appendPlayer(entryWith({}));
    state.appendPlayer(entryWith({{67, 9}}));
    state.players[0]->itemIds = {41};

    BattleSnapshot snapshot;
    ObjectRecord a = recordOf(10, 0, &main, 0);
    a.character.stunned = true;
    a.character.healingEffects = 2;
    a.character.meterValue = 12;
    a.path = {{300, 300}, {600, 300}};
    snapshot.paths = true; // the snapshot carries the paths
    a.character.healthNumbers = {25, 40};
    ObjectRecord b = recordOf(11, 0, &pet, 0);
    ObjectRecord c = recordOf(12, 1, &straight, 0);
    ObjectRecord d = recordOf(13, 1, &steered, 0);
    ObjectRecord e = recordOf(14, 0, &main, 1);
    e.character.steeredLink = true;
    e.character.linkSourceIndex = 11;
    e.character.healingEffects = 1;
    snapshot.objects = {a, b, c, d, e};
    ObjectSet::DecodeContext context;
    context.players = &state.players;
    state.currentSet->fill(snapshot, 1, nullptr, context);

    auto* own = asCharacter(state.currentSet->find(10));
    auto* companion = state.currentSet->find(11);
    auto* other = asCharacter(state.currentSet->find(14));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(companion, nullptr);
    ASSERT_NE(other, nullptr);
    // Statuses: stunned, then two healing effects.
    EXPECT_EQ(own->statusCount4(), 2);
    EXPECT_TRUE(own->hasOtherStatus());
    EXPECT_EQ(own->firstOtherStatus(), ClientCharacterObject::kStatusStunned);
    EXPECT_EQ(other->statusCount4(), 1);
    EXPECT_FALSE(other->hasOtherStatus());
    EXPECT_EQ(other->firstOtherStatus(), -1);
    // The row's meter is set up at the first decode and shows the snapshot's value.
    EXPECT_TRUE(own->isGaugeKind1());
    EXPECT_EQ(own->gaugeCurrent, 12);
    EXPECT_FALSE(own->gaugeFull());
    EXPECT_NE(own->findItem(41), nullptr);
    // Player 1's main character has a meter row too: the row wins over the owner's stat 67.
    EXPECT_EQ(other->gaugeKind, 1);
    // The path and its numbers.
    ASSERT_EQ(own->pathPoints.size(), 2u);
    EXPECT_EQ(own->pathPoints[1].x, 600);
    EXPECT_EQ(own->firstPathValue(), 25);
    EXPECT_EQ(other->firstPathValue(), -1);
    // The owner's objects.
    EXPECT_EQ(companion->findOwnersMainCharacter(state), own);
    EXPECT_EQ(own->findOwnersMainCharacter(state), nullptr);
    EXPECT_EQ(own->findOwnersCategory18Character(state), companion);
    EXPECT_EQ(companion->findOwnersCategory18Character(state), nullptr);
    EXPECT_EQ(own->findOwnersFlightKind5Object(state), state.currentSet->find(13));
    EXPECT_EQ(other->findOwnersFlightKind5Object(state), nullptr);
    EXPECT_EQ(state.currentSet->find(12)->flightKind(), 0);
    EXPECT_EQ(own->flightKind(), -1);
    // Player 1's character is linked to the companion.
    EXPECT_EQ(companion->findLinkedCharacter(state), other);
    EXPECT_EQ(own->findLinkedCharacter(state), nullptr);
    // A released character keeps nothing of it.
    own->release();
    EXPECT_TRUE(own->statuses.empty());
    EXPECT_EQ(own->gaugeKind, 0);
    EXPECT_EQ(own->firstPathValue(), -1);
    EXPECT_EQ(own->findItem(41), nullptr);
}

TEST(ClientStateQueriesTest, MapDataAndTheEventRowReplaceEachOther) {
    ClientBattleState state;
    state.setMapData(nullptr); // ignored
    EXPECT_EQ(state.mapData, nullptr);
    auto data = std::make_unique<BattleMapData>();
    data->layout = String("....");
    data->locationIndex = 3;
    state.setMapData(std::move(data));
    ASSERT_NE(state.mapData, nullptr);
    // No table of locations is loaded: the map data names no row, and the start's location is not used.
    EXPECT_EQ(state.getLocationRow(), nullptr);
    EXPECT_EQ(state.getLocationSubRow(), nullptr);
    EXPECT_EQ(state.sumOwnedCharacterValues(), 0);
}

TEST(ClientStateQueriesTest, TheSetStopsRunningWhenAStartSignalModeEndsItsRunningState) {
    // Each case decodes two snapshots into the shown set, the second with the given play-started bit.
    struct Case {
        int32_t mode;
        bool laterStarted;
        bool running;
        bool over;
    };
    const Case cases[] = {
        {5, false, false, true},   // the mode's running state ended
        {5, true, true, false},    //
        {22, false, false, true},  //
        {23, false, false, true},  //
        {0, false, true, false},   // modes without the bit always run
        {16, false, true, false},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClientBattleState state;
        state.gameMode = c.mode;
        ObjectSet::DecodeContext context;
        context.gameMode = c.mode;
        context.players = &state.players;
        BattleSnapshot snapshot;
        snapshot.playStarted = true;
        state.currentSet->fill(snapshot, 1, nullptr, context);
        EXPECT_TRUE(state.currentSet->running);
        snapshot.playStarted = c.laterStarted;
        state.currentSet->fill(snapshot, 2, nullptr, context);
        EXPECT_EQ(state.currentSet->running, c.running);
        EXPECT_EQ(state.isBattleOver(), c.over);
    }
}

} // namespace
} // namespace ql::test
