/*
 * Decides which map characters a mode accepts and where they may stand, and converts between
 * characters, tile kinds and links. The functions keep no state, and the block tests all rest on
 * linkForLetter and its letter table. Acceptance and position are separate questions: 'J' passes
 * isTileAllowedInMode in every mode, while isTileForbiddenAt confines it to the corner areas of
 * mode 5.
 */
#include "tilemap/TileRules.h"

#include "battle/TileKind.h"

namespace ql {

namespace {

constexpr char kBlockLetters[] = "KGHLOPUZ"; // index = link

} // namespace

bool isBlockChar(int32_t c) {
    return linkForLetter(c) >= 0;
}

bool isPairedChar(int32_t c) {
    return c >= 'c' && c <= 'f';
}

bool isLargeChar(int32_t c) {
    return isBlockChar(c) || isPairedChar(c) || c == tile_chars::kY;
}

bool isTileAllowedInMode(int32_t c, int32_t mode, const TileKindSet* kinds) {
    using namespace tile_chars;
    // Settled before the switch and without the kinds, so mode 5 refuses these even when the data
    // has a placeable kind of that symbol.
    if (isBlockChar(c) || isPairedChar(c) || c == kW) {
        return mode != 5;
    }
    switch (c) {
    case kTwo: return mode != 6;
    case kFour: return mode == 6 || mode == 9;
    case kSix:
    case kSeven: return mode == 5;
    case kEight: return mode == 2 || mode == 11 || mode == 17;
    case kOne:
    case kNumbered:
    case kCorner:
    case kV:
    case kY:
    case kEmpty: return true;
    default: break;
    }
    // c > 0 keeps kWallSymbol (-1) and zero out of the symbol lookup; both are refused.
    return kinds != nullptr && c > 0 && kinds->placeableBySymbol(c) != nullptr;
}

bool isFixedTileChar(int32_t c) {
    using namespace tile_chars;
    switch (c) {
    case kEmpty:
    case kOne:
    case kTwo:
    case kFour:
    case kSix:
    case kSeven:
    case kEight:
    case kNumbered:
    case kV:
    case kY:
    case kW:
    case kCorner: return true;
    default: return isBlockChar(c) || isPairedChar(c);
    }
}

bool isCornerArea(int32_t column, int32_t row, int32_t width, int32_t height) {
    // Only the inner limits are tested, so the cell must already be on the map. At a width of 14
    // or less every column passes, as 0 to 6 and 7 to 13 meet.
    const bool rowIn = row <= 3 || row >= height - 4;
    const bool columnIn = column <= 6 || column >= width - 7;
    return rowIn && columnIn;
}

bool isTileForbiddenAt(int32_t c, int32_t column, int32_t row, int32_t width, int32_t height, int32_t mode) {
    using namespace tile_chars;
    if (c == kEmpty) {
        return false;
    }
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    // A square around the centre cell: near(2) covers 5 x 5 cells, near(1) 3 x 3. Width 10 gives
    // cx 5, so near(1) spans columns 4 to 6.
    const auto near = [&](int32_t reach) {
        const int32_t dx = column - cx;
        const int32_t dy = row - cy;
        return dx >= -reach && dx <= reach && dy >= -reach && dy <= reach;
    };
    switch (mode) {
    case 0:
        if (near(2)) {
            return true;
        }
        break;
    case 2:
        if (c == kEight && (column == 0 || row == 0 || column == width - 1 || row == height - 1)) {
            return true;
        }
        break;
    case 3:
    case 5:
        if (near(1)) {
            return true;
        }
        break;
    case 11:
        // These two cells take '8' or stay empty; the return skips the row limits below.
        if (column == 13 && (row == 3 || row == 35)) {
            return c != kEight;
        }
        // With height 39, cy is 19: '1' needs row 19 or more, '2' row 19 or less, 'g' rows 15 to
        // 23.
        if ((c == kOne && row < cy) || (c == kTwo && row > cy) || (c == kNumbered && (row < cy - 4 || row > cy + 4))) {
            return true;
        }
        break;
    case 17:
        if (c == kEight && (column < 3 || row < 3 || column > width - 4 || row > height - 4)) {
            return true;
        }
        break;
    default: break;
    }
    if ((isBlockChar(c) || isPairedChar(c)) &&
        (column == 0 || row == 0 || column == width - 1 || row == height - 1)) {
        return true;
    }
    if (c == kCorner) {
        return mode != 5 || !isCornerArea(column, row, width, height);
    }
    return false;
}

int32_t linkForLetter(int32_t c) {
    // The bound of 8 leaves out the string's closing zero, so character 0 gives -1 and not link 8.
    for (int32_t i = 0; i < 8; ++i) {
        if (kBlockLetters[i] == c) {
            return i;
        }
    }
    return -1;
}

int32_t tileCharFor(int32_t symbol, int32_t link) {
    if (isBlockChar(symbol)) {
        // The letter passed in does not matter, only the link: 'G' with link 3 writes 'L'.
        return link >= 1 && link <= 7 ? kBlockLetters[link] : tile_chars::kBlock;
    }
    return symbol;
}

const TileKind* tileKindForChar(const TileKindSet& kinds, int32_t c, bool includeUnplaceable) {
    // Folding comes first, so a turned block is looked up as 'K', which counts as fixed and
    // ignores the placeable flag.
    if (isBlockChar(c)) {
        c = tile_chars::kBlock;
    }
    const TileKind* kind =
        isFixedTileChar(c) || includeUnplaceable ? kinds.bySymbol(c) : kinds.placeableBySymbol(c);
    return kind != nullptr ? kind : kinds.empty();
}

bool isWallKind(const TileKind* kind) {
    return kind != nullptr && kind->blocksMovement;
}

const TileKind* tileKindByCode(const TileKindSet& kinds, int32_t code) {
    const TileKind* kind = kinds.bySymbol(code);
    return kind != nullptr ? kind : kinds.empty();
}

int32_t tileKindToChar(const TileKind* kind, int32_t link) {
    return kind != nullptr ? tileCharFor(kind->symbol, link) : tile_chars::kEmpty;
}

bool isLargeTileKind(const TileKind* kind) {
    return kind != nullptr && isLargeChar(kind->symbol);
}

bool isPairedTileKind(const TileKind* kind) {
    return kind != nullptr && isPairedChar(kind->symbol);
}

bool isKindJ(const TileKind* kind) {
    return kind != nullptr && kind->symbol == tile_chars::kCorner;
}

bool isGuardCellMode(int32_t gameMode) {
    return gameMode == 2 || gameMode == 8 || gameMode == 11;
}

} // namespace ql
