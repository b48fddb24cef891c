#pragma once

#include <cstdint>
#include <deque>

#include "core/String.h"

// The kinds of tile of an arena, as the simulation reads them: the roles of a table-27 row (Table27Data)
// copied into a plain record once, so the map asks plain fields in its inner loops. TileKindSet holds the
// kinds of one data set with the empty kind that broken cells and unknown symbols show.
//
// Column roles of table 27: Flag1 blocks movement, Flag2 blocks lines, Flag3 hides, Flag4 destructible,
// Flag5 special obstacle, Flag7 restores its base tile, Flag6 the view flag; Int1 lifetime in ticks,
// Int2 regrow seconds, Int3 kind number, Int4 hazard, Int5 line inset, Int6 the view value.

namespace ql {

class GameData;
class Table27Data;

struct TileKind {
    int32_t symbol = '.';
    bool blocksMovement = false;
    bool blocksLines = false;
    bool destructible = false;
    bool specialObstacle = false;
    bool restoresBase = false;
    bool hides = false;
    bool viewFlag = false;
    int32_t regrowSeconds = 0;
    int32_t lifetimeTicks = 0;
    int32_t kindNumber = 0;
    int32_t lineInset = 0;
    int32_t hazard = 0;
    int32_t viewValue = 0;
    // The map editor reaches the kind by its symbol (kinds of the fixed map characters need no flag).
    bool placeable = false;
    // Table 27 Flag9 soft (a shot that breaks soft tiles breaks it), Flag10 spreading (such a shot stops on
    // it as on any wall), Flag11 near-centre (a shot it stops records whether it struck near the middle).
    bool soft = false;
    bool spreading = false;
    bool nearCentre = false;
    const GameData* row = nullptr; // the table-27 row, when the kind came from one

    bool isLowObstacle() const { return blocksMovement && !blocksLines && !destructible; }
    bool isSolidWall() const { return blocksMovement && blocksLines && !destructible; }
    bool isOpenSpecial() const { return specialObstacle && !blocksMovement && !blocksLines; }
    bool isSpecialBlocking() const { return specialObstacle && (blocksMovement || blocksLines); }
};

TileKind tileKindFromRow(const Table27Data& row);
// The debug text of a kind: its symbol and int fields, "tile 'W': kind 3, lifetime 0, ...".
String describeTileRecord(const TileKind& kind);

class TileKindSet {
public:
    TileKindSet();
    // Every row of table 27 in row order. The empty kind is the kind of the cached empty-tile row (cached
    // row 38; without it the first kind with the symbol '.'), the special kind that of cached row 39.
    static TileKindSet fromTables();

    // Adds a kind; the pointer stays valid as long as the set.
    const TileKind* add(const TileKind& kind);
    // The first kind with the symbol; null when none.
    const TileKind* bySymbol(int32_t symbol) const;
    // The first kind with the symbol that the map editor may place; null when none.
    const TileKind* placeableBySymbol(int32_t symbol) const;
    // The first kind with the kind number; null when none.
    const TileKind* byKindNumber(int32_t number) const;
    const TileKind* empty() const { return empty_; }
    // The second cached kind (the one isSpecialTileNear looks for); null until set.
    const TileKind* special() const { return special_; }
    void setSpecial(const TileKind* kind) { special_ = kind; }
    int32_t count() const { return static_cast<int32_t>(kinds_.size()); }

private:
    std::deque<TileKind> kinds_;
    const TileKind* empty_ = nullptr;
    const TileKind* special_ = nullptr;
    bool emptyFromData_ = false;
};

} // namespace ql
