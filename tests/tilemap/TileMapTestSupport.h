#pragma once

// Small fixtures of the arena map tests: the tile kinds of a test data set and map texts built from rows.

#include <string>
#include <vector>

#include "battle/TileKind.h"

namespace ql::test {

// '.' ground, '#' wall, 'K' block (wall), 'c'..'f' paired tiles, 'y', 'W', 'g', 'v', '1', '2', '4', '6',
// '7', '8', 'J' (corner filler, wall), 'b' bush (placeable).
inline TileKindSet tileMapKinds() {
    TileKindSet kinds;
    kinds.add(TileKind{});
    auto add = [&](int symbol, bool wall) {
        TileKind kind;
        kind.symbol = symbol;
        kind.blocksMovement = wall;
        kind.blocksLines = wall;
        kind.placeable = true;
        kinds.add(kind);
    };
    add('#', true);
    add('K', true);
    add('J', true);
    for (int s : {'c', 'd', 'e', 'f', 'y', 'W', 'g', 'v', '1', '2', '4', '6', '7', '8', 'b'}) {
        add(s, false);
    }
    return kinds;
}

// A map text: header, width, height, then the rows, each ended by '\n'.
inline std::string mapText(const std::vector<std::string>& rows, int header = 0) {
    std::string text = std::to_string(header) + "\n" + std::to_string(rows.empty() ? 0 : rows[0].size()) + "\n" +
                       std::to_string(rows.size()) + "\n";
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// width x height rows of '.'.
inline std::vector<std::string> emptyRows(int width, int height) {
    return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
}

// A valid 9 x 11 three-against-three map: '1' along the top left, '2' along the bottom right.
inline std::vector<std::string> teamRows() {
    std::vector<std::string> rows = emptyRows(9, 11);
    rows[0] = "111......";
    rows[10] = "......222";
    return rows;
}

} // namespace ql::test
