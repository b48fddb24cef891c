/*
 * Picks and instantiates the clip export that draws one map cell. A cell's code is resolved to its
 * table-27 row, the eight neighbours are compared with that row to form a mask, and a table
 * computed at compile time reduces the 256 masks to 47 pieces whose suffix completes the export
 * name. buildTileGraphic then tries names from the most specific to the most general and leaves
 * null when none exists. The kind index inside a grid holds unowned row pointers, so it has to be
 * forgotten when the tables are reloaded.
 */
#include "datatools/TileGraphic.h"

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RowFactory.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "datatools/TileGraphicTexts.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The build switch under which the map's properties rename tile exports and the special kind takes its
// alternate export; off in this client.
constexpr bool returnZero = false;

// Each label is itself a mask in which a set corner has both adjoining edges set, so reducedMask
// leaves it unchanged.
constexpr std::array<uint8_t, 47> kPieceLabels = {
    0x00, 0x02, 0x08, 0x0A, 0x0E, 0x20, 0x22, 0x28, 0x2A, 0x2E, 0x38, 0x3A, 0x3E, 0x80, 0x82, 0x83,
    0x88, 0x8A, 0x8B, 0x8E, 0x8F, 0xA0, 0xA2, 0xA3, 0xA8, 0xAA, 0xAB, 0xAE, 0xAF, 0xB8, 0xBA, 0xBB,
    0xBE, 0xBF, 0xE0, 0xE2, 0xE3, 0xE8, 0xEA, 0xEB, 0xEE, 0xEF, 0xF8, 0xFA, 0xFB, 0xFE, 0xFF};

constexpr uint8_t kFallbackPiece = 0xFF;

// A corner counts only when both edges beside it are set.
constexpr uint8_t reducedMask(uint8_t mask) {
    const bool left = mask & 0x80, up = mask & 0x20, right = mask & 0x08, down = mask & 0x02;
    // 0xAA keeps the four edge bits; the tests below add back the corners that count. For 0xE4 the
    // edges are left and up, so upper left (0x40) returns, lower right (0x04) is dropped, and the
    // result is 0xE0.
    uint8_t reduced = static_cast<uint8_t>(mask & 0xAA);
    if (left && up) {
        reduced |= mask & 0x40;
    }
    if (up && right) {
        reduced |= mask & 0x10;
    }
    if (right && down) {
        reduced |= mask & 0x04;
    }
    if (down && left) {
        reduced |= mask & 0x01;
    }
    return reduced;
}

// Only the first count entries of masks are used and the rest are zero, so a count larger than the
// list would remap mask 0x00 as well.
struct PieceOverride {
    uint8_t piece;
    uint8_t masks[15];
    int count;
};

// The masks whose piece is not their reduced mask.
constexpr PieceOverride kOverrides[] = {
    {0x02, {0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15, 0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55}, 15},
    {0x3E, {0x2B, 0x2F, 0x3B, 0x6B, 0x6F, 0x7A, 0x7B}, 7},
    {0x8F, {0x9A, 0x9B, 0x9E, 0xCA, 0xCB, 0xDA, 0xDB, 0xDE}, 8},
    {0xE3, {0xA6, 0xB2, 0xB6, 0xB7, 0xF2, 0xF6}, 6},
    {0xF8, {0xA9, 0xAC, 0xAD, 0xB9, 0xBC, 0xBD, 0xE9, 0xED}, 8},
};

constexpr std::array<uint8_t, 256> buildPieceTable() {
    std::array<uint8_t, 256> table{};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int mask = 0; mask < 256; ++mask) {
        table[static_cast<size_t>(mask)] = reducedMask(static_cast<uint8_t>(mask));
    }
    // Overrides are written last so that they replace the reduced value: mask 0x01, a lone corner,
    // reduces to 0x00 but ends up as piece 0x02.
    for (const PieceOverride& o : kOverrides) {
        for (int i = 0; i < o.count; ++i) {
            table[o.masks[i]] = o.piece;
        }
    }
    return table;
}

constexpr std::array<uint8_t, 256> kPieceOfMask = buildPieceTable();

// Every mask lands on one of the 47 labels.
constexpr bool piecesAreLabels() {
    for (uint8_t piece : kPieceOfMask) {
        bool found = false;
        for (uint8_t label : kPieceLabels) {
            found = found || label == piece;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
// Stops the build when an override names a piece outside the list, for which pieceSuffixes would
// hold no text.
static_assert(piecesAreLabels(), "a neighbour mask maps outside the 47 pieces");

// Indexed directly by piece label, so 47 of the 256 strings are filled and the others stay empty.
// Label 0x8F gives "_8F": the high four bits pick the first digit, the low four the second.
struct PieceSuffixes {
    String byPiece[256];
    PieceSuffixes() {
        static const char kHex[] = "0123456789ABCDEF";
        for (uint8_t label : kPieceLabels) {
            const char digits[3] = {kHex[label >> 4], kHex[label & 0xF], '\0'};
            byPiece[label] = String(tile_texts::kTilePieceSuffixStart) + digits;
        }
    }
};

const PieceSuffixes& pieceSuffixes() {
    static const PieceSuffixes suffixes;
    return suffixes;
}

// The prefixes are tested in order and the first match wins. The strings are static because the
// function returns a reference to one of them.
const String& specialExportName(const Table27Data& kind) {
    static const String prefix1(tile_texts::specialTilePrefix1);
    static const String prefix2(tile_texts::specialTilePrefix2);
    static const String prefix3(tile_texts::specialTilePrefix3);
    static const String export1(tile_texts::specialTileExport1);
    static const String export1Alt(tile_texts::specialTileExport1Alt);
    static const String export2(tile_texts::specialTileExport2);
    static const String export3(tile_texts::specialTileExport3);
    static const String none;
    const String& text = kind.getText9();
    if (text.startsWith(prefix1)) {
        return returnZero ? export1Alt : export1;
    }
    if (text.startsWith(prefix2)) {
        return export2;
    }
    if (text.startsWith(prefix3)) {
        return export3;
    }
    return none;
}

} // namespace

// ---- TileCodeGrid ----

TileCodeGrid::TileCodeGrid(int32_t width, int32_t height, int32_t fill)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

int32_t TileCodeGrid::getCode(int32_t column, int32_t row) const {
    if (!contains(column, row)) {
        return 0;
    }
    // Cells lie row after row: in a grid 10 wide, column 3 of row 2 is index 23. Widening to
    // size_t before multiplying keeps large grids from overflowing int32_t.
    return cells_[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width_)];
}

// Changing a code needs no forgetTileKinds, since the kind index is keyed by symbol and not by
// cell.
void TileCodeGrid::setCode(int32_t column, int32_t row, int32_t code) {
    if (contains(column, row)) {
        cells_[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width_)] = code;
    }
}

Table27Data* TileCodeGrid::getTileKind(int32_t column, int32_t row) const {
    if (!contains(column, row)) {
        reportError(String::format(tile_texts::kCellOutsideGrid, column, row, width_, height_));
        return nullptr;
    }
    if (!kindsIndexed_) {
        // Set before the table is examined, so an absent table is not looked up again for each
        // cell; the cells use the fallback row until forgetTileKinds is called.
        kindsIndexed_ = true;
        kindBySymbol_.clear();
        DataTable* table = DataTables::getTable(27);
        // The row class is compared first because the casts below are unchecked; the fallback row
        // gets the same test.
        if (table != nullptr && table->getRowClassId() == rowClassId<Table27Data>()) {
            const int count = table->rowCount();
            kindBySymbol_.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                auto* kind = static_cast<Table27Data*>(table->rowAt(i));
                if (kind != nullptr) {
                    kindBySymbol_.emplace(kind->getSymbol(), kind); // the first row of a symbol stays
                }
            }
        }
    }
    auto it = kindBySymbol_.find(getCode(column, row));
    if (it != kindBySymbol_.end()) {
        return it->second;
    }
    GameData* fallback = DataTables::getCachedRow38();
    if (fallback == nullptr || fallback->getTable() == nullptr ||
        fallback->getTable()->getRowClassId() != rowClassId<Table27Data>()) {
        return nullptr;
    }
    return static_cast<Table27Data*>(fallback);
}

// ---- pieces ----

uint8_t neighbourMask(int32_t column, int32_t row, const Table27Data* kind, int32_t width, int32_t height,
                      const TileCodeGrid& grid) {
    struct Neighbour {
        int dc, dr;
        uint8_t bit;
    };
    static constexpr Neighbour kNeighbours[8] = {
        {-1, 0, 0x80}, {-1, -1, 0x40}, {0, -1, 0x20}, {1, -1, 0x10},
        {1, 0, 0x08},  {1, 1, 0x04},   {0, 1, 0x02},  {-1, 1, 0x01},
    };
    uint8_t mask = 0;
    for (const Neighbour& n : kNeighbours) {
        // Computed in 64 bits so that a neighbour of a cell at the int32_t limit cannot overflow.
        // The bounds are the width and height passed in, not the grid's own; if they exceed the
        // grid, getTileKind reports the cell and returns null.
        const int64_t c = static_cast<int64_t>(column) + n.dc;
        const int64_t r = static_cast<int64_t>(row) + n.dr;
        if (c < 0 || c >= width || r < 0 || r >= height) {
            mask |= n.bit;
        } else if (grid.getTileKind(static_cast<int32_t>(c), static_cast<int32_t>(r)) == kind) {
            // Kinds are compared as row pointers, so two different codes that both resolve to the
            // fallback row count as the same surface.
            mask |= n.bit;
        }
    }
    return mask;
}

uint8_t tilePieceOfMask(uint8_t mask) {
    return kPieceOfMask[mask];
}

const std::array<uint8_t, 47>& tilePieceLabels() {
    return kPieceLabels;
}

const String& tilePieceSuffix(uint8_t piece) {
    return pieceSuffixes().byPiece[piece];
}

void buildTileGraphic(int32_t column, int32_t row, const Table27Data* kind, std::unique_ptr<DisplayObject>& graphic,
                      const String& prefix, int32_t width, int32_t height, const Table47Data* mapRow,
                      const TileCodeGrid& grid, int32_t depth) {
    if (kind == nullptr || kind->getKindName().isEmpty()) {
        return;
    }
    const String& kindName = kind->getKindName();

    // The special kind ignores neighbours and prefix: its export follows from Text9 alone.
    if (kindName.equals(tile_texts::specialTileKindName)) {
        ClipFile* clip = findClipFile(tile_texts::tileClipFile);
        const String& name = specialExportName(*kind);
        if (clip != nullptr && clip->hasExport(name)) {
            graphic = createExportedClip(tile_texts::tileClipFile, name.c_str());
        } else {
            graphic.reset();
        }
        return;
    }

    const String stem = prefix + kindName;
    // With prefix "winter_", KindName "Grass" and mask 0x9A (left, upper right, right, down) the
    // piece is 0x8F, so the first name tried is "winter_Grass_8F_tile".
    String name = stem + tilePieceSuffix(tilePieceOfMask(neighbourMask(column, row, kind, width, height, grid)));
    ClipFile* clip = findClipFile(tile_texts::tileClipFile);
    if (clip == nullptr) {
        graphic.reset();
        return;
    }
    // The full piece is tried before the prefix is given up, so a map's own style is preferred to
    // the exact shape.
    if (!clip->hasExport(name + tile_texts::tileExportTail)) {
        name = stem + tilePieceSuffix(kFallbackPiece);
    }
    String full = name + tile_texts::tileExportTail;
    if (returnZero && mapRow != nullptr && mapRow->hasProperty(full)) {
        full = mapRow->getProperty(full);
    }
    if (clip->hasExport(full)) {
        graphic = createExportedClip(tile_texts::tileClipFile, full.c_str());
    } else if (depth < 1) {
        // The retry recomputes the same piece without the prefix: "Grass_8F_tile", then
        // "Grass_FF_tile". The raised depth ends the recursion after this one step.
        buildTileGraphic(column, row, kind, graphic, String(), width, height, mapRow, grid, depth + 1);
    } else {
        // Clears any graphic the caller passed in, so a cell does not keep the picture of its
        // former kind.
        graphic.reset();
    }
}

} // namespace ql
