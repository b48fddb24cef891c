/*
 * Draws a small picture of a tile grid out of clip symbols and lets its tiles grow in from the
 * centre outwards. ArenaMinimap::create walks the grid once per layer and gets its symbols from
 * two callbacks, one by export name and one by cell. Tile symbols start at scale zero and are
 * grown by update, while markers have their full size from the start. Track is pieced together
 * from neighbouring cells, with names that depend on the side trackSide finds. popInMapMinimap
 * runs the whole chain for a TileMap and plays the growth to its end.
 */
#include "battle_view/view/Minimap.h"

#include <algorithm>
#include <cmath>

#include "ui/RewardClips.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "core/Easing.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/ResourceRegistry.h"
#include "datatools/TileGraphic.h"
#include "datatools/TileGraphicTexts.h"

namespace ql {

namespace {

// Cells with this code form the track. The end code below closes a track and also marks the symbol
// cells of modes 2, 11, 16 and 17.
constexpr int32_t kMinimapTrack = 'b';
constexpr int32_t kMinimapEnd = '8';
// Left, up, right, down: the order neighbours are tried in.
constexpr int32_t kMinimapStepX[4] = {-1, 0, 1, 0};
// Rows count downwards, so -1 is up. The index is shared with the X array and has meaning of its
// own: placeTrack takes steps 0 and 2 as horizontal.
constexpr int32_t kMinimapStepY[4] = {0, -1, 0, 1};

// The export of a special tile character in the mode; empty when the character shows nothing.
String minimapSpecialExport(int32_t code, int32_t mode) {
    // Most codes look the same in every mode; 'g' and 'm' show something only in the modes tested
    // here. The export name ends in the code itself, so 'G' gives "minimap_special_G" and differs
    // from 'g'.
    switch (code) {
    case 'G': case 'H': case 'K': case 'L': case 'O': case 'P': case 'U': case 'Z':
    case 'c': case 'd': case 'e': case 'f': case 'y': case 'v': {
        const char tail[2] = {static_cast<char>(code), 0};
        String name("minimap_special_");
        name += tail;
        return name;
    }
    case 'g':
        if (mode == 27) return String("minimap_special_g_mode27");
        if (mode == 29) return String("minimap_special_g_mode29");
        return String();
    case 'm':
        return mode == 29 ? String("minimap_special_m") : String();
    default:
        return String();
    }
}

// create leaves out the floor square under such a wall.
bool minimapIsCoveringWall(const Table27Data* kind) {
    // A wall (the kind's movement-blocking flag) with the first cover flag set and the second clear.
    return kind != nullptr && kind->flag1 && kind->getFlag6() && !kind->getFlag7();
}

// The bounds test comes first, so callers can ask for neighbours beyond the edge and simply get
// false.
bool minimapCellIs(const TileCodeGrid& grid, int32_t column, int32_t row, int32_t code) {
    return grid.contains(column, row) && grid.getCode(column, row) == code;
}

// One walk of trackSide: the row of the '8' reached, or -1.
int32_t minimapWalkToEnd(const TileCodeGrid& grid, int32_t column, int32_t row, int32_t excludedStep,
                         int32_t* firstStep) {
    // A position no neighbour can have, so the first step rules out no cell as the one just left.
    int32_t prevX = -1000;
    int32_t prevY = -1000;
    // A closed loop of track never reaches an end: stop after visiting every cell once.
    const int64_t limit = static_cast<int64_t>(grid.getWidth()) * grid.getHeight() + 1;
    // The walk never backtracks: at a fork it takes the first fitting neighbour in step order and
    // stays with it. That is why trackSide may need a second walk in another direction.
    for (int64_t steps = 0; steps < limit; ++steps) {
        if (grid.getCode(column, row) == kMinimapEnd) return row;
        // Reaching the left edge ends the walk without a result, though a walk may start there.
        if (column == 0 && steps > 0) return -1;
        int32_t next = -1;
        for (int32_t i = 0; i < 4; ++i) {
            // The exclusion holds for the first step only; after that, just the cell the walk came
            // from is barred.
            if (steps == 0 && i == excludedStep) continue;
            const int32_t nx = column + kMinimapStepX[i];
            const int32_t ny = row + kMinimapStepY[i];
            if (nx == prevX && ny == prevY) continue;
            if (minimapCellIs(grid, nx, ny, kMinimapTrack) || minimapCellIs(grid, nx, ny, kMinimapEnd)) {
                next = i;
                break;
            }
        }
        if (next < 0) return -1;
        // Tells the caller which way this walk set out. It stays unwritten when the start cell has
        // no track neighbour, which trackSide reads as no second way to try.
        if (steps == 0 && firstStep != nullptr) *firstStep = next;
        prevX = column;
        prevY = row;
        column += kMinimapStepX[next];
        row += kMinimapStepY[next];
    }
    return -1;
}

} // namespace

// The child list holds raw pointers to symbols that owned_ destroys, so the children are detached
// before the members go.
ArenaMinimap::~ArenaMinimap() {
    removeAllChildren();
}

// The count applies to the top and the bottom alike: a grid of 40 rows in mode 22 shows rows 8 to
// 31.
int32_t ArenaMinimap::topSkipForMode(int32_t mode) {
    if (mode == 22) return 8;
    if (mode == 23) return 4;
    return 0;
}

// Ownership goes to owned_, while the child list and one of the two symbol lists keep the raw
// pointer. The tile flag picks the list and thereby decides whether update animates the symbol. A
// null symbol is ignored, so callers can pass on whatever a maker returned.
DisplayObject* ArenaMinimap::adopt(std::unique_ptr<DisplayObject> symbol, float x, float y, bool tile) {
    if (!symbol) return nullptr;
    DisplayObject* raw = symbol.get();
    raw->setScale(symbolScale_);
    raw->setPosition(x, y);
    addChild(raw);
    owned_.push_back(std::move(symbol));
    (tile ? tileSymbols_ : markerSymbols_).push_back(raw);
    return raw;
}

// An empty name stands for "nothing here", so callers need not test the optional names of a tile
// set or team.
DisplayObject* ArenaMinimap::place(const String& exportName, float x, float y, bool tile) {
    if (exportName.isEmpty() || !makeSymbol_) return nullptr;
    return adopt(makeSymbol_(exportName), x, y, tile);
}

std::unique_ptr<ArenaMinimap> ArenaMinimap::create(const MinimapTileSet& tileSet, int32_t mode,
                                                   const TileCodeGrid& grid, float pixelWidth, float pixelHeight,
                                                   float symbolSize, const MinimapSymbolMaker& makeSymbol,
                                                   const MinimapTileSelector& selectTile) {
    // The result is never null. A grid or symbol size that is not positive gives a map without
    // symbols, which counts as done at its first update.
    std::unique_ptr<ArenaMinimap> map(new ArenaMinimap());
    map->makeSymbol_ = makeSymbol;
    map->layoutWidth_ = grid.getWidth();
    map->layoutHeight_ = grid.getHeight();
    map->pixelWidth_ = pixelWidth;
    map->pixelHeight_ = pixelHeight;
    map->topSkip_ = topSkipForMode(mode);
    const int32_t width = grid.getWidth();
    const int32_t height = grid.getHeight();
    if (width <= 0 || height <= 0 || symbolSize <= 0.0f) return map;
    const float cell = pixelWidth / static_cast<float>(width);
    map->cellSize_ = cell;
    // Symbols are drawn for cells of symbolSize units. With 20 columns on 200 pixels a cell is 10
    // wide, and a symbol size of 20 gives scale 0.5.
    map->symbolScale_ = cell / symbolSize;
    const int32_t skip = map->topSkip_;
    const int32_t firstRow = skip;
    // The maximum keeps the range empty when the skipped rows overlap: 10 rows in mode 22 give 8
    // to 8 instead of 8 to 2.
    const int32_t endRow = std::max(firstRow, height - skip);
    const float visibleHeight = static_cast<float>(height - 2 * skip);
    auto cx = [cell](float c) { return cell * c; };
    // Moves the first shown row to the top: in mode 23, row 4 lands at y 0.
    auto cy = [cell, skip](float r) { return cell * (r - static_cast<float>(skip)); };

    // Floor squares on the cells of even parity.
    for (int32_t r = firstRow; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            // Squares fall where row plus column is even, which makes a checkerboard; covering
            // walls get none.
            if (((r + c) & 1) != 0 || minimapIsCoveringWall(grid.getTileKind(c, r))) continue;
            map->place(String(minimap_exports::kFloor), cx(c), cy(r), true);
        }
    }
    // Goal markers of modes 11 and 22.
    if (mode == 11) {
        // Mode 11 skips no rows, so the full grid height is the bottom edge.
        map->place(String("minimap_goal_bottom"), cx(width / 2), cell * height, false);
        map->place(String("minimap_goal_top"), cx(width / 2), 0.0f, false);
    } else if (mode == 22) {
        const float y = cell * visibleHeight / 2.0f;
        map->place(String("minimap_side_left"), 0.0f, y, false);
        map->place(String("minimap_side_right"), cx(width), y, false);
    }
    // Special tiles, at the cell's lower-right corner ('v' at its top-left corner).
    for (int32_t r = firstRow; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int32_t code = grid.getCode(c, r);
            const String name = minimapSpecialExport(code, mode);
            if (name.isEmpty()) continue;
            // The other special symbols are placed at the start of the next column and row, which
            // is this cell's lower-right corner.
            if (code == 'v') map->place(name, cx(c), cy(r), true);
            else map->place(name, cx(c + 1), cy(r + 1), true);
        }
    }
    // Tiles.
    for (int32_t r = firstRow; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int32_t code = grid.getCode(c, r);
            if (code == 'a') {
                const Table27Data* kind = grid.getTileKind(c, r);
                // Tries the tile set's own version of the export first and falls back to the
                // common one without the prefix.
                auto prefixed = [&](const String& tail) {
                    String name = tileSet.prefix;
                    name += tail;
                    std::unique_ptr<DisplayObject> symbol = makeSymbol(name);
                    return symbol ? std::move(symbol) : makeSymbol(tail);
                };
                // Looking only up and right places each link between two walls once, from the
                // lower or the left one. The test against firstRow keeps a wall from linking to a
                // skipped row. The links are added before the wall's own symbol.
                if (r > firstRow && grid.getCode(c, r - 1) == code)
                    map->adopt(prefixed(String(minimap_exports::kUpperSuffix)), cx(c), cy(r), true);
                if (minimapCellIs(grid, c + 1, r, code))
                    map->adopt(prefixed(String(minimap_exports::kRightSuffix)), cx(c), cy(r), true);
                if (kind != nullptr && !kind->getModelName().isEmpty())
                    map->adopt(prefixed(kind->getModelName()), cx(c), cy(r), true);
            } else if (selectTile) {
                map->adopt(selectTile(c, r, grid), cx(c), cy(r), true);
            }
        }
    }
    // Team markers: the first 999 cells of '1' and of '2'.
    String teamOne;
    String teamTwo;
    float teamTwoShift = 0.0f;
    // A name left empty draws nothing for that team: modes 6 or 8 show only the '1' cells, modes
    // 12 and 13 neither. The shift moves team two's symbol half a cell right, so with cells of 10
    // a '2' in column 4 is placed at x 45.
    switch (mode) {
    case 6: case 9: case 14: case 15: case 28:
        teamOne = minimap_exports::kTeamOneFirst;
        break;
    case 8: case 29: case 30:
        teamOne = minimap_exports::kTeamOneSecond;
        break;
    case 10: case 18:
        teamOne = minimap_exports::kTeamOneSecond;
        teamTwo = mode == 18 ? minimap_exports::kTeamTwoMode18 : minimap_exports::kTeamTwoMode10;
        teamTwoShift = cell / 2.0f;
        break;
    case 12: case 13:
        break;
    case 7:
        teamOne = minimap_exports::kTeamOneFirst;
        teamTwo = minimap_exports::kTeamTwoMode7;
        teamTwoShift = cell / 2.0f;
        break;
    default:
        teamOne = minimap_exports::kTeamOneSecond;
        teamTwo = minimap_exports::kTeamTwoOther;
        break;
    }
    int32_t ones = 0;
    int32_t twos = 0;
    for (int32_t r = firstRow; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int32_t code = grid.getCode(c, r);
            if (code == '1' && ones < 999) {
                ++ones;
                map->place(teamOne, cx(c), cy(r), true);
            } else if (code == '2' && twos < 999) {
                ++twos;
                map->place(teamTwo, cx(c) + teamTwoShift, cy(r), true);
            }
        }
    }
    // Mode markers.
    auto nthCell = [&grid, width, height](int32_t code, int32_t n, int32_t& c, int32_t& r) {
        // Counts matches from zero in reading order, so n = 1 finds the second one. The counter
        // moves only on a matching code, because the comparison before it cuts the test short. c
        // and r stay untouched when there are too few matches.
        int32_t seen = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (grid.getCode(x, y) == code && seen++ == n) {
                    c = x;
                    r = y;
                    return true;
                }
            }
        }
        return false;
    };
    auto aboveCell = [&](const String& name, int32_t c, int32_t r, bool tile) {
        // Centred on the column and a tenth of a cell above its top edge: with cells of 10 and no
        // skipped rows, column 4, row 3 gives (45, 29).
        map->place(name, cell * (static_cast<float>(c) + 0.5f), cy(static_cast<float>(r) - 0.1f), tile);
    };
    switch (mode) {
    case 0:
        map->place(tileSet.centreSymbol, cell * width / 2.0f, cell * height / 2.0f, true);
        break;
    case 2: case 11: case 16: {
        // Mode 2 uses the tile set's one symbol for both cells, while modes 11 and 16 have a first
        // and a second export. A grid with a single '8' gets only the first.
        const String first = mode == 2 ? tileSet.modeSymbol
                             : String(mode == 11 ? "minimap_ball_first" : "minimap_flag_first");
        const String second = mode == 2 ? tileSet.modeSymbol
                              : String(mode == 11 ? "minimap_ball_second" : "minimap_flag_second");
        int32_t c = 0;
        int32_t r = 0;
        if (nthCell(kMinimapEnd, 0, c, r)) aboveCell(first, c, r, true);
        if (nthCell(kMinimapEnd, 1, c, r)) aboveCell(second, c, r, true);
        break;
    }
    case 3: case 14:
        // cx also serves for the row here and in mode 5: these modes skip no rows, so it gives the
        // same result as cy.
        map->place(String("minimap_centre"), cx(width / 2), cx(height / 2), true);
        break;
    case 5:
        map->place(tileSet.centreSymbol, cell * width / 2.0f, cell * height / 2.0f, true);
        // Fixed places, column 6 in rows 2 and 30, whatever the size of the grid.
        map->place(tileSet.sideSymbolA, cx(6), cx(2), false);
        map->place(tileSet.sideSymbolB, cx(6), cx(30), false);
        break;
    case 8: {
        int32_t c = 0;
        int32_t r = 0;
        if (nthCell('5', 0, c, r)) aboveCell(tileSet.modeSymbol, c, r, true);
        break;
    }
    case 17:
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (grid.getCode(x, y) == kMinimapEnd) aboveCell(String("minimap_point"), x, y, true);
        break;
    case 21: case 23:
        // Uses the height without the skipped rows, so the symbol is centred on what is shown and
        // not on the whole grid.
        map->place(String("minimap_centre"), cx(width / 2), cell * visibleHeight / 2.0f, true);
        break;
    case 22: {
        const float y = cell * visibleHeight / 2.0f;
        map->place(String("minimap_centre"), cx(width / 2), y, true);
        map->place(String("minimap_side_marker_left"), cell, y, false);
        map->place(String("minimap_side_marker_right"), cx(width - 1), y, false);
        break;
    }
    case 26:
        // Needs the cell size, scale, skip and symbol maker stored above, since placeTrack reads
        // them from the map.
        map->placeTrack(grid);
        break;
    default:
        break;
    }
    // Done last, because adopt gives each symbol its full scale. Markers are not in this list and
    // stay visible throughout.
    for (DisplayObject* symbol : map->tileSymbols_) symbol->setScale(0.0f);
    // Starting below zero holds even a symbol at the very centre back for a moment.
    map->timer_ = -0.05f;
    return map;
}

void ArenaMinimap::placeTrack(const TileCodeGrid& grid) {
    // The flags name the sides that must have track; further neighbours do not rule a piece out.
    // The anchor is the corner of the cell, in cells, where the symbol's origin goes.
    struct Piece {
        bool left, up, right, down;
        const char* name;
        int32_t rotation;
        int32_t anchorX, anchorY;
    };
    // The first match wins, so the pieces with two sides must stand before the ends with one. A
    // cell with track above, below and to the left takes the upright straight. Turning swings a
    // symbol out of its cell and the anchor brings it back: at 90 degrees it extends left of its
    // origin, so the origin moves one cell right.
    static constexpr Piece kPieces[] = {
        {false, true, false, true, minimap_exports::kTrackStraight, 90, 1, 0},
        {true, false, true, false, minimap_exports::kTrackStraight, 0, 0, 0},
        {true, true, false, false, minimap_exports::kTrackCorner, 0, 0, 0},
        {false, true, true, false, minimap_exports::kTrackCorner, 90, 1, 0},
        {false, false, true, true, minimap_exports::kTrackCorner, 180, 1, 1},
        {true, false, false, true, minimap_exports::kTrackCorner, 270, 0, 1},
        {false, false, true, false, minimap_exports::kTrackEnd, 0, 0, 0},
        {false, false, false, true, minimap_exports::kTrackEnd, 90, 1, 0},
        {true, false, false, false, minimap_exports::kTrackEnd, 180, 1, 1},
        {false, true, false, false, minimap_exports::kTrackEnd, 270, 0, 1},
    };
    const int32_t width = grid.getWidth();
    const int32_t height = grid.getHeight();
    const int32_t endRow = std::max(topSkip_, height - topSkip_);
    auto placeTurned = [this](const String& name, float anchorX, float anchorY, int32_t degrees) {
        // Passed as a marker, so the track has its full size at once and update never rescales it,
        // which could upset the turned matrix.
        DisplayObject* symbol = place(name, cellSize_ * anchorX, cellSize_ * (anchorY - static_cast<float>(topSkip_)),
                                      false);
        if (symbol == nullptr) return;
        const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
        // Starts from the current matrix to keep the position place has set. The four factors are
        // overwritten, so the symbol scale has to be multiplied in again.
        Matrix2x3 m = symbol->getMatrix();
        const float cosine = static_cast<float>(std::cos(radians)) * symbolScale_;
        const float sine = static_cast<float>(std::sin(radians)) * symbolScale_;
        m.a = cosine;
        m.b = sine;
        m.c = -sine;
        m.d = cosine;
        symbol->setMatrix(m);
    };
    auto sideSuffix = [&grid](int32_t c, int32_t r) {
        // Only a result of 0 counts as bottom. Track that leads to no end gives -1 and is named as
        // top.
        return String(trackSide(grid, c, r) != 0 ? minimap_exports::kTrackTop : minimap_exports::kTrackBottom);
    };
    for (int32_t r = topSkip_; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (grid.getCode(c, r) != kMinimapTrack) continue;
            // An '8' does not count as a neighbour here, so the track cell next to one can get an
            // end piece.
            const bool left = minimapCellIs(grid, c - 1, r, kMinimapTrack);
            const bool up = minimapCellIs(grid, c, r - 1, kMinimapTrack);
            const bool right = minimapCellIs(grid, c + 1, r, kMinimapTrack);
            const bool down = minimapCellIs(grid, c, r + 1, kMinimapTrack);
            const Piece* chosen = nullptr;
            for (const Piece& piece : kPieces) {
                if ((!piece.left || left) && (!piece.up || up) && (!piece.right || right) && (!piece.down || down)) {
                    chosen = &piece;
                    break;
                }
            }
            // A track cell without track neighbours uses the side's name alone, as a whole export
            // and not as a suffix.
            if (chosen == nullptr) {
                placeTurned(sideSuffix(c, r), static_cast<float>(c), static_cast<float>(r), 0);
                continue;
            }
            String name(chosen->name);
            name += sideSuffix(c, r);
            placeTurned(name, static_cast<float>(c + chosen->anchorX), static_cast<float>(r + chosen->anchorY),
                        chosen->rotation);
        }
    }
    // End caps: from every '8' two cells along the track.
    for (int32_t r = topSkip_; r < endRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (grid.getCode(c, r) != kMinimapEnd) continue;
            int32_t x = c;
            int32_t y = r;
            int32_t prevX = -1000;
            int32_t prevY = -1000;
            int32_t lastStep = -1;
            int32_t steps = 0;
            // With an '8' at column 3 and track to its right, the two steps reach column 5, and
            // the cap goes there.
            for (; steps < 2; ++steps) {
                int32_t next = -1;
                for (int32_t i = 0; i < 4; ++i) {
                    const int32_t nx = x + kMinimapStepX[i];
                    const int32_t ny = y + kMinimapStepY[i];
                    if (nx == prevX && ny == prevY) continue;
                    if (minimapCellIs(grid, nx, ny, kMinimapTrack)) {
                        next = i;
                        break;
                    }
                }
                if (next < 0) break;
                prevX = x;
                prevY = y;
                x += kMinimapStepX[next];
                y += kMinimapStepY[next];
                lastStep = next;
            }
            // Track shorter than two cells from this end gets no cap.
            if (steps < 2) continue;
            String name(minimap_exports::kTrackCap);
            name += sideSuffix(x, y);
            // The direction of the second step decides the turn, so a track that bends after its
            // first cell has its cap turned to suit the bend.
            const bool horizontal = lastStep == 0 || lastStep == 2;
            placeTurned(name, static_cast<float>(x), static_cast<float>(y), horizontal ? 0 : 270);
        }
    }
}

// Each tile waits 0.003 on the timer for every pixel between its position and the centre. One 100
// pixels away begins at 0.3 and is full at 1.3, so the growth spreads outwards. The timer advances
// by speed_ times dt, which makes these values seconds only at a speed of 1.
void ArenaMinimap::update(float dt) {
    timer_ += speed_ * dt;
    const float centreX = pixelWidth_ / 2.0f;
    const float centreY = pixelHeight_ / 2.0f;
    static const BackEasing kMinimapEasing;
    bool all = true;
    for (DisplayObject* symbol : tileSymbols_) {
        const float dx = symbol->getX() - centreX;
        const float dy = symbol->getY() - centreY;
        const float e = std::clamp(timer_ - 0.003f * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        // Tiles whose turn has not come keep the zero scale from create. The easing result is a
        // share of the full size, hence the factor.
        if (e > 0.0001f) symbol->setScale(kMinimapEasing.easeOut(e, 0.0f, 1.0f, 1.0f) * symbolScale_);
        if (e < 1.0f) all = false;
    }
    // done_ is set only once the farthest tile has reached its end, and nothing here clears it
    // again.
    if (all) done_ = 1;
}

// Gives 1 when the track leads to an end in the upper half, 0 for the lower half and -1 when no
// end is found or the cell lies outside the grid.
int32_t trackSide(const TileCodeGrid& grid, int32_t column, int32_t row) {
    if (!grid.contains(column, row)) return -1;
    int32_t firstStep = -1;
    int32_t endRow = minimapWalkToEnd(grid, column, row, -1, &firstStep);
    // The first walk may have run into the left edge, a dead end or a loop, so the second sets out
    // another way.
    if (endRow < 0 && firstStep >= 0) endRow = minimapWalkToEnd(grid, column, row, firstStep, nullptr);
    if (endRow < 0) return -1;
    // The middle row counts as upper: with 21 rows the limit is 10, so an end in row 10 gives 1
    // and one in row 11 gives 0.
    return endRow <= grid.getHeight() / 2 ? 1 : 0;
}

// The mode decides first; the entry type and hasQ matter only for modes not listed. Among those,
// type 18 goes before hasQ, so an entry with both gets frame 8.
int32_t minimapFrameFor(int32_t mode, int32_t entryType, bool hasQ) {
    switch (mode) {
    case 6: case 8: case 9: case 10: case 14: case 15: case 28: case 29: case 30:
        return 2;
    case 5:
        return 3;
    case 11:
        return 4;
    case 22:
        return 7;
    case 23:
        return 6;
    default:
        break;
    }
    if (entryType == 18) return 8;
    if (hasQ) return 5;
    return 1;
}

TileCodeGrid minimapGridOf(const TileMap& map) {
    TileCodeGrid grid(map.width(), map.height());
    for (int32_t r = 0; r < map.height(); ++r) {
        for (int32_t c = 0; c < map.width(); ++c) {
            const TileCell* cell = map.cellAtIndex(c + r * map.width());
            // The base tile is preferred over the cell's current one when both are set. A cell
            // with neither becomes '.', the code tileGraphicMinimapSelector draws nothing for.
            const TileKind* kind = cell != nullptr ? (cell->baseTile != nullptr ? cell->baseTile : cell->tile) : nullptr;
            grid.setCode(c, r, kind != nullptr ? kind->symbol : '.');
        }
    }
    return grid;
}

MinimapSymbolMaker mainClipMinimapSymbols() {
    // Exports the file lacks are skipped without a report: tile sets name exports of their own that a
    // clip file may not have.
    const ClipFile* file = findClipFile(String(kRewardClipFile), "the arena minimap");
    // The function keeps the file as a raw pointer, so the clip file has to stay loaded for as
    // long as the maker is used. A missing file makes every request return null, which adopt
    // ignores.
    return [file](const String& name) -> std::unique_ptr<DisplayObject> {
        if (file == nullptr || !file->hasExport(name)) return nullptr;
        return createClipFromExport(nullptr, 0, name, -1);
    };
}

MinimapTileSelector tileGraphicMinimapSelector(const String& prefix) {
    // Without the tile clip file loaded no kind has a symbol: ask nothing rather than report every cell.
    if (ResourceRegistry::instance().getPayloadObjectQuiet(tile_texts::tileClipFile) == nullptr) return {};
    // The prefix is captured by value, so the selector can outlive the caller's string. Returning
    // an empty function above is what create tests for before it asks for tiles.
    return [prefix](int32_t column, int32_t row, const TileCodeGrid& grid) -> std::unique_ptr<DisplayObject> {
        const Table27Data* kind = grid.getTileKind(column, row);
        if (kind == nullptr || kind->getSymbol() == '.') return nullptr;
        std::unique_ptr<DisplayObject> graphic;
        buildTileGraphic(column, row, kind, graphic, prefix, grid.getWidth(), grid.getHeight(), nullptr, grid, 0);
        return graphic;
    };
}

// A null tile set gives a default-made set, so callers need no test of their own.
MinimapTileSet minimapTileSetOf(const Table47Data* tileSet) {
    MinimapTileSet symbols;
    if (tileSet == nullptr) return symbols;
    symbols.prefix = tileSet->getMinimapPrefix();
    symbols.centreSymbol = tileSet->getMinimapCentre();
    symbols.modeSymbol = tileSet->getMinimapModeSymbol();
    symbols.sideSymbolA = tileSet->getMinimapSideA();
    symbols.sideSymbolB = tileSet->getMinimapSideB();
    return symbols;
}

std::unique_ptr<ArenaMinimap> popInMapMinimap(const TileMap& map, int32_t mode, float pixelWidth, int32_t* frames,
                                              const Table47Data* tileSet) {
    const TileCodeGrid grid = minimapGridOf(map);
    // Keeps the cells square: 20 columns by 30 rows on 200 pixels give a height of 300. The test
    // avoids a division by zero for a map without columns.
    const float pixelHeight = grid.getWidth() > 0 ? pixelWidth * grid.getHeight() / grid.getWidth() : 0.0f;
    const MinimapTileSet symbols = minimapTileSetOf(tileSet);
    std::unique_ptr<ArenaMinimap> minimap = ArenaMinimap::create(symbols, mode, grid, pixelWidth, pixelHeight, 20.0f,
                                                                 mainClipMinimapSymbols(),
                                                                 tileGraphicMinimapSelector(symbols.prefix));
    int32_t shown = 0;
    // Runs the growth in steps of a sixtieth of a second until it is done. The limit of 600 steps,
    // ten seconds of play, ends the loop even if the timer does not get far enough. frames
    // receives the number of steps taken.
    while (!minimap->done() && shown < 600) {
        minimap->update(1.0f / 60.0f);
        ++shown;
    }
    if (frames != nullptr) *frames = shown;
    return minimap;
}

} // namespace ql
