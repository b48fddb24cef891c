// Plays the input as a stream of snapshot messages through the client battle state: byte 0 picks the game
// mode, byte 1 the map width class, the player slots with a gadget and the local player (as the snapshot
// reader's own fuzz target reads them); then per message a tick step, a frame time and a length-prefixed snapshot body. The
// bodies are read by the battle library's snapshot reader into the shown sets, blended and predicted. Any
// input must leave the state within its bounds and the sets consistent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "../battle/BattleTestSupport.h"
#include "FuzzSupport.h"
#include "battle/BattleSnapshot.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/BitStream.h"
#include "net/BattleMessages.h"

namespace {

using namespace ql;

using ql::fuzz::check;

// Each run builds a ClientBattleState, feeds it messages cut from the input and checks it after
// each one. The Fixture holds what the runs share: two maps and the row tables, built once. The
// test installs a decoder that turns a message's bytes into an ObjectSet, then for each message
// calls addSnapshot, the state's update and the visuals' update, in that order, before checkSet
// and checkQueries look at the result.
struct Fixture {
    // Declared before the maps that load from it, so it is constructed before them and destroyed
    // after them.
    TileKindSet kinds = test::testKinds();
    TileMap narrow;
    TileMap wide;
    ObjectRowCache rows;
    Fixture() {
        narrow.load(kinds, test::meadowText(), {}, 0);
        wide.load(kinds, test::openText(30, 12).replace(5, 1, "x"), {}, 0);
        // Different divisors mix the flags so that they do not all change together: row 6 has no
        // attack and no speed but gets abilities, while row 7 has an attack and speed but gets
        // none here.
        for (int kind = 0; kind < 25; ++kind) {
            ObjectRow c = test::characterRow(kind, kind);
            c.hasAttack = kind % 3 != 0;
            c.speed = kind % 3 == 0 ? 0 : 500;
            if (kind % 2 == 0) {
                c.abilities[0].globalId = 20000001;
                c.abilities[0].type = kind % 3;
                c.abilities[0].kind = kind == 0 ? 13 : 5;
                c.abilities[0].chargeColumn = kind % 2;
                c.abilities[0].chargeFlag = kind % 4 == 0;
                c.abilities[0].uses = 1 + kind % 3;
                c.abilities[1].globalId = 20000002;
                c.abilities[1].kind = 5;
                c.abilities[1].chargeColumn = 1;
                c.abilities[1].hasVariant = true;
                c.abilities[1].uses = 1;
            }
            rows.add(c);
            ObjectRow p = test::otherRow(6, kind, kind);
            p.hitTileFlag = kind % 3 == 0;
            p.aimed = kind % 4 < 2;
            p.directionMode = kind % 4;
            rows.add(p);
            ObjectRow t2 = test::otherRow(17, kind, kind);
            t2.modeColumn = kind % 9;
            t2.shapeColumn = kind % 5;
            rows.add(t2);
        }
        for (int kind = 0; kind < 50; ++kind) {
            ObjectRow t3 = test::otherRow(18, kind, kind);
            t3.coarsePosition = kind % 4 == 0;
            rows.add(t3);
        }
    }
};

// Built on the first call, which LLVMFuzzerInitialize makes, so no input pays for loading the maps
// and rows.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Checks that a set is consistent in itself: entries are non-null, point back to the very set that
// holds them and are no longer marked new. The back pointer is compared by address, so an object
// moved to another set without updating it fails here.
void checkSet(const ObjectSet& set) {
    std::unordered_set<int32_t> ids;
    for (const auto& object : set.objects) {
        check(object != nullptr && object->set == &set && !object->isNew);
        // insert reports false in second when the id is already there, so two objects with one id
        // fail.
        check(ids.insert(object->id).second);
        check(object->kind() >= 0 && object->kind() <= 3);
    }
}

// The view's queries on the shown objects stay within their bounds.
void checkQueries(const ClientBattleState& state) {
    for (const auto& object : state.currentSet->objects) {
        // The results of these four lookups are dropped: any answer will do, and the calls are
        // made only to run them on whatever owners and links the input produced.
        object->findOwnersMainCharacter(state);
        object->findOwnersCategory18Character(state);
        object->findOwnersFlightKind5Object(state);
        object->findLinkedCharacter(state);
        const ClientCharacterObject* c = asCharacter(object.get());
        if (c == nullptr) {
            continue;
        }
        check(static_cast<int32_t>(c->statuses.size()) <= ClientCharacterObject::kMaxStatuses);
        check(static_cast<int32_t>(c->pathPoints.size()) <= ClientCharacterObject::kMaxPathPoints);
        check(static_cast<int32_t>(c->items.size()) <= ClientCharacterObject::kMaxItems);
        check(c->gaugeSetUp);
        check(c->statusCount4() >= 0 && c->firstOtherStatus() >= -1);
        check(c->rageLevel >= 0 && c->rageLevel <= 2 && c->colourIndex >= 0 && c->colourIndex <= 3);
        const int32_t next = c->ticksToNextCharge(state);
        check(next >= 0 && next <= 200000);
        c->hiddenRange(state.player(c->ownerIndex));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Comes before fixture() so that anything printed while the maps load is silenced too.
    ql::fuzz::silenceStandardOutput();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    Fixture& f = fixture();
    SnapshotLayout layout;
    layout.mode = data[0] % 32;
    layout.wideMap = (data[1] & 1) != 0;
    layout.map = layout.wideMap ? &f.wide : &f.narrow;
    for (int i = 0; i < 3; ++i) {
        // Bits 1 to 3 of byte 1 belong to slots 0 to 2: 0x0A has bits 1 and 3 set, which flags
        // slots 0 and 2.
        layout.slots.push_back({i, (data[1] >> (1 + i) & 1) != 0});
    }
    // Gives -1 to 2, where -1 matches none of the three slots: 0x30 gives 2 and 0x00 gives -1.
    layout.localPlayerIndex = (data[1] >> 4) % 4 - 1;

    ClientBattleState state;
    state.setGameMode(layout.mode);
    state.resetPlayers(3);
    for (int i = 0; i < 3; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i % 2;
        // Owner stats that set up gauges of several kinds, and items for the main characters.
        entry->stats = {{60 + 6 * i, 3 + i}, {101, 2}};
        entry->itemIds = {i + 1, i + 2};
        entry->extraCharges = i;
        entry->chargeReduction = 100 * i;
        state.appendPlayer(std::move(entry));
    }
    // Declared after the state, so it is destroyed before the set it was built on.
    BattleVisualRegistry visuals(*state.currentSet);
    // The captures are references. layout and the fixture are set up before the state and outlive
    // it, so the decoder can be called for as long as the state exists.
    state.setDecoder([&](const Message24109& message, ObjectSet& set, bool apply) {
        BitStream stream(reinterpret_cast<const uint8_t*>(message.snapshot.bytes.get()),
                         static_cast<size_t>(message.snapshot.length));
        SnapshotLayout l = layout;
        BattleSnapshot snapshot;
        // Returning before fill leaves the set as it was when a body is refused.
        if (!decodeBattleSnapshot(stream, l, f.rows, snapshot)) {
            return false;
        }
        ObjectSet::DecodeContext context;
        context.gameMode = layout.mode;
        context.mapWidth = layout.map->width();
        context.players = &state.players;
        set.fill(snapshot, message.tick, snapshot.players.empty() ? nullptr : &snapshot.players.front(), context);
        // Without apply only the set is filled, and the state's players stay untouched.
        if (apply) {
            state.applySnapshotPlayers(snapshot, l);
        }
        return true;
    });

    size_t at = 2;
    int32_t tick = 0;
    float time = 0.0f;
    // A message needs its three header bytes; one or two left over at the end are ignored.
    while (at + 3 <= size) {
        // The step is signed: 0xFF moves the tick back by one, so repeated, late and negative
        // ticks all occur.
        tick += static_cast<int8_t>(data[at]);
        const float dt = static_cast<float>(data[at + 1]) / 1000.0f;
        const size_t length = data[at + 2];
        at += 3;
        // at never passes size here, so the subtraction cannot wrap. A length of 200 with 10 bytes
        // left takes 10, which gives the reader a body cut short.
        const size_t take = length < size - at ? length : size - at;
        auto message = std::make_unique<Message24109>(0, tick, 0, 0, 0, false);
        if (take > 0) {
            message->snapshot.assign(reinterpret_cast<const char*>(data + at), static_cast<int32_t>(take));
        }
        at += take;
        state.addSnapshot(std::move(message));
        time += dt;
        state.update(time, dt);
        visuals.update(dt);
        // Also true for 0 and negative multiples: tick -10 sets a pending move to -370, -110, off
        // the map.
        if (tick % 5 == 0) {
            state.setPendingMove(tick * 37, tick * 11);
            state.selectNextWatchedPlayer(tick % 2 == 0);
        }
        check(state.bufferedCount() <= ClientBattleState::kMaxSnapshots);
        check(state.laterWeight() >= 0 && state.laterWeight() <= 1000);
        // Holds only once visuals.update has run after state.update, since the shown set may have
        // gained or lost objects in between.
        check(visuals.liveVisuals() == state.currentSet->size());
        checkSet(*state.currentSet);
        checkSet(*state.earlierSet);
        checkSet(*state.laterSet);
        checkQueries(state);
        check(state.watchedPlayerIndex >= -1 && state.watchedPlayerIndex < 3);
        state.getTeamScore(0);
        state.localRankByScoreAndTime();
        state.playbackDelay();
    }
    return 0;
}
