#pragma once

// Small fixtures of the battle tests: tile kinds of a test arena, map texts, object rows and a battle with
// players on a map.

#include <memory>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleSnapshot.h"
#include "core/BitStream.h"
#include "battle/CharacterObject.h"
#include "battle/ObjectRow.h"
#include "battle/TileKind.h"

namespace ql::test {

// '.' ground, '#' wall, 'w' water (low obstacle), 'b' bush (hides), 'x' crate (destructible, regrows in
// 2 s), 's' special blocking, 'c'..'f' teleporters.
inline TileKindSet testKinds() {
    TileKindSet kinds;
    TileKind ground;
    kinds.add(ground);
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = wall.blocksLines = true;
    kinds.add(wall);
    TileKind water;
    water.symbol = 'w';
    water.blocksMovement = true;
    kinds.add(water);
    TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    kinds.add(bush);
    TileKind crate;
    crate.symbol = 'x';
    crate.blocksMovement = crate.blocksLines = crate.destructible = true;
    crate.regrowSeconds = 2;
    kinds.add(crate);
    TileKind special;
    special.symbol = 's';
    special.blocksMovement = special.specialObstacle = true;
    kinds.add(special);
    for (char t : {'c', 'd', 'e', 'f'}) {
        TileKind teleporter;
        teleporter.symbol = t;
        kinds.add(teleporter);
    }
    return kinds;
}

// A text of width x height ground cells.
inline std::string openText(int width, int height) {
    std::string line(static_cast<size_t>(width), '.');
    std::string text;
    for (int r = 0; r < height; ++r) {
        text += line + "\n";
    }
    return text;
}

// The 21 x 33 arena of the sample data (content/data/table55.csv, meadow_layout).
inline std::string meadowText() {
    return "#####################\n"
           "#...................#\n"
           "#.....2...2...2.....#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#..c................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...bb.........bb...#\n"
           "#...................#\n"
           "#.w...............w.#\n"
           "#.w...............w.#\n"
           "#.......xx0xx.......#\n"
           "#.w...............w.#\n"
           "#.w...............w.#\n"
           "#...................#\n"
           "#...bb.........bb...#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#................c..#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#...................#\n"
           "#.....1...1...1.....#\n"
           "#...................#\n"
           "#####################\n";
}

inline ObjectRow characterRow(int rowIndex, int kind = 0, int speed = 600, int hitpoints = 3000) {
    ObjectRow row;
    row.globalId = 16 * 1000000 + rowIndex;
    row.kind = kind;
    row.speed = speed;
    row.hitpoints = hitpoints;
    row.radius = 120;
    row.rangeSubTiles = 20;
    row.hasAttack = true;
    return row;
}

inline ObjectRow otherRow(int table, int rowIndex, int kind = 0) {
    ObjectRow row;
    row.globalId = table * 1000000 + rowIndex;
    row.kind = kind;
    return row;
}

inline std::unique_ptr<BattlePlayer> makePlayer(int team, bool bot, const ObjectRow* character) {
    Loadout loadout;
    loadout.character = character;
    return std::make_unique<BattlePlayer>(0, String("p"), -1, team, -1, loadout, bot);
}

// The snapshot the battle writes for its player 0 at its tick (with the mode-and-leader value given), read
// back as that player's client reads it; false when it does not decode.
inline bool snapshotSeenByFirstPlayer(Battle& battle, ObjectRowCache& rows, BattleSnapshot& out,
                                      int64_t modeAndLeader = 0) {
    BitStream stream(1500);
    encodeBattleSnapshot(battle.objects, stream, battle.tileMap, battle.getPlayer(0), battle.playerList(), nullptr,
                         battle.tick, 0, modeAndLeader);
    stream.reset();
    return decodeBattleSnapshot(stream, snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0), rows,
                                out);
}

} // namespace ql::test
