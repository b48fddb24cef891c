/*
 * Keeps what a grid cell shows apart from what the layout gave it, so that a broken cell can
 * return to its base kind. Kind changes go through setTile, which refreshes the copied fields and,
 * where blocking is involved, the masks. destroy shows the empty kind and starts the countdowns,
 * and restore brings the base kind back.
 */
#include "battle/TileCell.h"

#include "battle/TileMap.h"

namespace ql {

void TileCell::init(const TileKind* kind, int32_t newColumn, int32_t newRow, TileMap* newMap) {
    solidMask = lowMask = specialMask = rectMask = 0;
    regrowTicks = 0;
    regrowSecondsLeft = 0.0f;
    lifetimeLeft = 0;
    map = newMap;
    // The map must be set by now, because setTile compares the kind with the map's empty kind.
    setBaseTile(kind);
    column = newColumn;
    row = newRow;
}

void TileCell::setBaseTile(const TileKind* kind) {
    setTile(kind);
    baseTile = kind;
    // These three follow the base kind, so they keep their values while the cell is broken.
    regrows = kind != nullptr && kind->regrowSeconds > 0;
    openSpecial = kind != nullptr && kind->isOpenSpecial();
    changeable = kind != nullptr && (kind->destructible || kind->isSpecialBlocking());
}

void TileCell::setTile(const TileKind* kind) {
    const TileKind* old = tile;
    tile = kind;
    owner = -1;
    hides = kind != nullptr && kind->hides;
    viewFlag = kind != nullptr && kind->viewFlag;
    symbolV = kind != nullptr && kind->symbol == 'v';
    // Compared by address: a kind with equal fields is not the empty one, and without a map no
    // cell counts as empty.
    empty = kind != nullptr && map != nullptr && map->kinds() != nullptr && kind == map->kinds()->empty();
    lifetimeLeft = kind != nullptr ? kind->lifetimeTicks : 0;
    hazard = kind != nullptr ? kind->hazard : 0;
    viewValue = kind != nullptr ? kind->viewValue : 0;
    if (old == nullptr || old->blocksMovement || (kind != nullptr && kind->blocksMovement)) {
        resetMasks();
    }
}

void TileCell::resetMasks() {
    solidMask = lowMask = specialMask = 0;
    if (tile == nullptr || !tile->blocksMovement) {
        return;
    }
    // Only one mask is filled, and the low test comes first: a special obstacle that is also low
    // goes into lowMask.
    if (tile->isLowObstacle()) {
        lowMask = kFullMask;
    } else if (tile->specialObstacle) {
        specialMask = kFullMask;
    } else {
        solidMask = kFullMask;
    }
}

void TileCell::reset() {
    *this = TileCell();
}

void TileCell::destroy() {
    const TileKind* emptyKind = map != nullptr && map->kinds() != nullptr ? map->kinds()->empty() : nullptr;
    setTile(emptyKind);
    // Taken from the base kind, since the shown kind is already the empty one. At 20 ticks a
    // second, 5 seconds give 100 ticks.
    regrowTicks = baseTile != nullptr ? baseTile->regrowSeconds * 20 : 0;
    regrowSecondsLeft = baseTile != nullptr ? static_cast<float>(baseTile->regrowSeconds) : 0.0f;
    if (map != nullptr) {
        map->removePlacedCell(this);
    }
}

bool TileCell::restore() {
    if (!empty) {
        return false;
    }
    setTile(baseTile);
    return true;
}

bool TileCell::isDestroyable(int32_t mode) const {
    if (tile == nullptr || !tile->blocksMovement) {
        return false;
    }
    return (mode == 0 && tile->destructible) || tile->isSpecialBlocking();
}

} // namespace ql
