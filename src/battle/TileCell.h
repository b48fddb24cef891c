#pragma once

#include <cstdint>

#include "battle/TileKind.h"

// One cell of the arena grid: the kind it shows, the kind the layout gave it, and the sub-tile masks of
// what blocks movers of each size class. Bit (sx + 3 sy + 9 k) of a mask stands for sub-tile (sx, sy) of
// the cell for size class k (0 small, 1 medium, 2 large).

namespace ql {

class TileMap;

class TileCell {
public:
    static constexpr uint64_t kFullMask = 0x7FFFFFFFFFFFull;

    // Empty masks and countdowns, the map, then the base kind, column and row.
    void init(const TileKind* kind, int32_t column, int32_t row, TileMap* map);
    // Shows the kind and makes it the base kind (regrows, open special, changeable from it).
    void setBaseTile(const TileKind* kind);
    // Shows the kind: owner -1, the copied fields; the masks are reset when the old kind blocked
    // movement (or there was none) or the new one blocks.
    void setTile(const TileKind* kind);
    // The masks of this cell alone from its current kind (rectMask untouched).
    void resetMasks();
    // Back to the empty state (no kinds, no masks).
    void reset();

    // Breaks the cell: the empty kind shows and the regrow countdown starts.
    void destroy();
    // Shows the base kind again when the cell is empty; true when it did.
    bool restore();
    // Whether the passage fix may break the cell in the mode: its current kind blocks movement and, in mode
    // 0, is destructible or special blocking; in any other mode special blocking.
    bool isDestroyable(int32_t mode) const;

    const TileKind* tile = nullptr;
    const TileKind* baseTile = nullptr;
    uint64_t solidMask = 0;
    uint64_t lowMask = 0;
    uint64_t specialMask = 0;
    uint64_t rectMask = 0;
    int32_t regrowTicks = 0;
    float regrowSecondsLeft = 0.0f; // the presentation's own countdown (TileMap::updateRegrowTimers)
    int32_t column = 0;
    int32_t row = 0;
    bool hides = false;
    bool viewFlag = false;
    bool changeable = false;
    bool symbolV = false;
    bool empty = false;
    bool regrows = false;
    bool openSpecial = false;
    int32_t lifetimeLeft = 0;
    TileMap* map = nullptr;
    int32_t owner = -1;
    int32_t hazard = 0;
    int32_t viewValue = 0;
};

} // namespace ql
