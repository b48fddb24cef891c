#pragma once

#include <cstdint>

// The rules of arena map characters shared by the map checker, the repair of map texts and the map
// editor: which characters a game mode allows, which characters stand for 2x2 tiles, and where a tile may
// stand. Every cell of a map text is one character; kWallSymbol stands for "any wall" in the position
// rules.

namespace ql {

class TileKindSet;
struct TileKind;

namespace tile_chars {
constexpr int32_t kEmpty = '.';
constexpr int32_t kOne = '1';
constexpr int32_t kTwo = '2';
constexpr int32_t kFour = '4';
constexpr int32_t kSix = '6';
constexpr int32_t kSeven = '7';
constexpr int32_t kEight = '8';
constexpr int32_t kBlock = 'K'; // the block kind; 'G', 'H', 'L', 'O', 'P', 'U', 'Z' are its turned forms
constexpr int32_t kNumbered = 'g';
constexpr int32_t kV = 'v';
constexpr int32_t kY = 'y';
constexpr int32_t kW = 'W';
constexpr int32_t kCorner = 'J';
constexpr int32_t kWallSymbol = -1;
} // namespace tile_chars

// Largest map a map text may describe (texts come from other players).
constexpr int32_t kMaxMapSide = 128;
constexpr int32_t kMaxMapCells = 16384;

// 'G', 'H', 'K', 'L', 'O', 'P', 'U', 'Z'.
bool isBlockChar(int32_t c);
// 'c', 'd', 'e', 'f'.
bool isPairedChar(int32_t c);
// The 2x2 characters: the block letters, the paired characters and 'y'.
bool isLargeChar(int32_t c);

// Whether a game mode accepts the character; characters without a fixed rule need a kind of that symbol
// in `kinds` (null: refused).
bool isTileAllowedInMode(int32_t c, int32_t mode, const TileKindSet* kinds);

// Whether a tile of character `c` (kWallSymbol: a wall) may not stand at (column, row) of a width x height
// map in the mode.
bool isTileForbiddenAt(int32_t c, int32_t column, int32_t row, int32_t width, int32_t height, int32_t mode);

// Whether (column, row) lies in one of the four 7 x 4 corner areas of a mode-5 map.
bool isCornerArea(int32_t column, int32_t row, int32_t width, int32_t height);

// The orientation (link) a block letter stands for: 'K' 0, then 'G' 1, 'H' 2, 'L' 3, 'O' 4, 'P' 5,
// 'U' 6, 'Z' 7; -1 for every other character.
int32_t linkForLetter(int32_t c);
// The character that writes a tile of symbol `symbol` with its link (a block's orientation picks its
// letter; link 0 or out of range writes 'K').
int32_t tileCharFor(int32_t symbol, int32_t link);

// Whether the character is one of the fixed map characters (the kinds the map rules name), which stand for
// their kinds whatever the kinds' placeable flag says.
bool isFixedTileChar(int32_t c);
// The kind of a map character: the block letters share the block kind; any other character that is not a
// fixed one gives its first placeable kind ('J' and, with `includeUnplaceable`, any kind of the symbol);
// unknown characters give the empty kind.
const TileKind* tileKindForChar(const TileKindSet& kinds, int32_t c, bool includeUnplaceable = false);
// Whether the kind is a wall for the map rules (it blocks movement).
bool isWallKind(const TileKind* kind);
// The first kind of the data with exactly this symbol (no block letter folding); the empty kind when none.
const TileKind* tileKindByCode(const TileKindSet& kinds, int32_t code);
// The character a tile of the kind with its link is written as in a map text.
int32_t tileKindToChar(const TileKind* kind, int32_t link);
bool isLargeTileKind(const TileKind* kind);
bool isPairedTileKind(const TileKind* kind);
bool isKindJ(const TileKind* kind);
// The game modes whose '8' and '5' cells keep builders off them and their four neighbours.
bool isGuardCellMode(int32_t gameMode);

} // namespace ql
