// Reads the input as a battle snapshot: byte 0 picks the game mode, byte 1 the map width class and which
// player slots carry a gadget, the rest is the bit stream. The reader must stop cleanly on any input;
// whatever it accepts must survive being written and read again with the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../battle/BattleTestSupport.h"
#include "FuzzSupport.h"
#include "battle/BattleSnapshot.h"
#include "battle/TileMap.h"
#include "core/BitStream.h"

namespace {

using namespace ql;

using ql::fuzz::check;

struct Fixture {
    TileKindSet kinds = test::testKinds();
    TileMap narrow;
    TileMap wide;
    ObjectRowCache rows;
    Fixture() {
        narrow.load(kinds, test::meadowText(), {}, 0);
        wide.load(kinds, test::openText(30, 12).replace(5, 1, "x"), {}, 0);
        // Rows of every kind and flag that changes a record's layout.
        for (int kind = 0; kind < 25; ++kind) {
            ObjectRow c = test::characterRow(kind, kind);
            c.hasAttack = kind % 3 != 0;
            c.speed = kind % 3 == 0 ? 0 : 500;
            c.lifeTime = kind % 4;
            c.largeHealth = kind % 5 == 1;
            c.kind15Flag = kind % 7 == 2;
            c.linkedRow = kind % 6 == 3;
            c.carryFlag = kind % 8 == 4;
            c.characterClass = kind % 14;
            c.meterKind = kind % 10;
            c.rangedColumn = kind % 2;
            c.specialFlag = kind % 9 == 0;
            c.twoHeading = kind % 4 == 1;
            c.headingRow = kind % 3 == 1;
            if (kind % 2 == 0) {
                c.abilities[0] = {20000001, kind % 3, kind == 0 ? 13 : 5, kind % 2, 1, kind % 4 == 0, kind % 3 == 0, 1};
                c.abilities[1] = {20000002, 2, 5, 0, kind % 2, true, true, 1};
            }
            rows.add(c);
            ObjectRow p = test::otherRow(6, kind, kind);
            p.offMap = kind % 2 == 0;
            p.hitTileFlag = kind % 3 == 0;
            p.aimed = kind % 4 < 2;
            p.hasLifetime = kind % 5 == 0;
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

Fixture& fixture() {
    static Fixture f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
        layout.slots.push_back({i, (data[1] >> (1 + i) & 1) != 0});
    }
    layout.localPlayerIndex = (data[1] >> 4) % 4 - 1;
    BitStream stream(data + 2, size - 2);
    BattleSnapshot snapshot;
    if (!decodeBattleSnapshot(stream, layout, f.rows, snapshot)) {
        check(snapshot.objects.empty() && snapshot.players.empty());
        return 0;
    }
    // Accepted: written again, the bytes read back to the same object ids and players.
    BitStream again(64);
    writeBattleSnapshot(again, snapshot, layout);
    if (layout.mode == 7) {
        writeSnapshotTrailer(again, snapshot.hasTrailer, snapshot.trailerX, snapshot.trailerY);
    }
    again.reset();
    BattleSnapshot second;
    check(decodeBattleSnapshot(again, layout, f.rows, second));
    check(second.objects.size() == snapshot.objects.size());
    for (size_t i = 0; i < second.objects.size(); ++i) {
        check(second.objects[i].id == snapshot.objects[i].id);
        check(second.objects[i].common.x == snapshot.objects[i].common.x);
    }
    check(second.players.size() == snapshot.players.size());
    return 0;
}
