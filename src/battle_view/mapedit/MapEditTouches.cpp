/*
 * Turns one touch at a time into edits of the map, with dragState deciding what the touch means.
 * begin() records the press, update() counts its time and may turn a pending touch into a carry or
 * a paint, move() follows it, and end() or cancel() closes it through release(). A long press that
 * picks up or paints opens an undo step that stays open across frames until end() or cancel()
 * closes it, while a plain tap opens and closes its own. The map is changed only through the
 * controller; the view, which may be null, only shows ghosts and flashes.
 */
#include "battle_view/mapedit/MapEditTouches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileMapView.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"

namespace ql {

namespace {

// Null counts as not large, so selected and picked kinds can be passed in unchecked.
bool mapEditTouchesIsLarge(const TileKind* kind) {
    return kind != nullptr && isLargeChar(kind->symbol);
}

} // namespace

// A large kind is anchored at its top left cell, so the position is first moved back half a cell.
// At x = 700 a small kind gets column 700 / 300 = 2, a large one (700 - 150) / 300 = 1, the block
// over columns 1 and 2 whose centre is at 600.
bool MapEditTouches::cellForPosition(const MapEditController& editor, int32_t mapX, int32_t mapY, int32_t& column,
                                     int32_t& row) {
    const int32_t width = editor.width();
    const int32_t height = editor.height();
    const int32_t large = mapEditTouchesIsLarge(editor.selectedKind()) ? 1 : 0;
    // A large kind needs at least two columns and two rows. Leaving here also keeps the upper
    // bounds of the clamps below from falling under zero.
    if (width - large <= 0 || height - large <= 0) {
        return false;
    }
    // In 64 bits the half cell can be taken off any int32 position without overflow.
    int64_t x = mapX;
    int64_t z = mapY;
    if (large != 0) {
        x -= kUnitsPerCell / 2;
        z -= kUnitsPerCell / 2;
    }
    // Rounded towards zero as the position's cell, then kept inside the map.
    column = static_cast<int32_t>(std::clamp<int64_t>(x / kUnitsPerCell, 0, width - large - 1));
    row = static_cast<int32_t>(std::clamp<int64_t>(z / kUnitsPerCell, 0, height - large - 1));
    // The corners are the outer four rows within the outer seven columns. On a 50 x 50 map with a
    // small kind, row 1 at column 3 becomes row 4 and row 48 becomes row 45; the column stays as
    // it was.
    if (editor.gameMode() == 5 && (row <= 3 || row > height - large - 5) &&
        (column < 7 || column > width - large - 8)) {
        row = row <= 3 ? 4 : height - large - 5;
        // On a very low map row 4 does not exist: with three rows and a small kind it comes back
        // to row 2.
        row = std::clamp(row, 0, height - large - 1);
    }
    return true;
}

// From (0, 0) to (3, 1) the error starts at 2 * 1 - 3 = -1 and the result is (1, 0), (2, 1), (3,
// 1). The same cell twice gives an empty list, as the longer axis then has no steps.
std::vector<std::pair<int32_t, int32_t>> MapEditTouches::lineCells(int32_t fromColumn, int32_t fromRow,
                                                                   int32_t toColumn, int32_t toRow) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    // Widened before subtracting, since the distance between two int32 values may not fit in one.
    const int64_t dx = std::llabs(int64_t{toColumn} - fromColumn);
    const int64_t dy = std::llabs(int64_t{toRow} - fromRow);
    const int32_t sx = fromColumn < toColumn ? 1 : -1;
    const int32_t sy = fromRow < toRow ? 1 : -1;
    // Along the longer axis one cell a step; the other axis steps when the error has grown past zero.
    const bool alongColumns = dx >= dy;
    const int64_t major = alongColumns ? dx : dy;
    const int64_t minor = alongColumns ? dy : dx;
    int64_t error = 2 * minor - major;
    int32_t c = fromColumn;
    int32_t r = fromRow;
    for (int64_t i = 0; i < major; ++i) {
        if (error > 0) {
            (alongColumns ? r : c) += alongColumns ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (alongColumns ? c : r) += alongColumns ? sx : sy;
        cells.emplace_back(c, r);
    }
    return cells;
}

// Leaves out the starting cell, which the touch has already painted. The sum takes in symmetry
// copies, so it can exceed the number of cells on the line.
int32_t MapEditTouches::paintLine(MapEditController& editor, int32_t fromColumn, int32_t fromRow, int32_t toColumn,
                                  int32_t toRow) {
    int32_t placed = 0;
    for (const auto& [c, r] : lineCells(fromColumn, fromRow, toColumn, toRow)) {
        placed += editor.placeWithSymmetry(c, r);
    }
    return placed;
}

// dragState is not set here: release() and an idle update() are what return it to kPending.
// Clearing longPressDone_ gives the new touch its one long press.
void MapEditTouches::begin(float x, float y, int32_t column, int32_t row, bool viewOnly) {
    touchDown = true;
    hoverChanged = false;
    pressTime = 0.0f;
    longPressDone_ = false;
    startX_ = x;
    startY_ = y;
    if (viewOnly) {
        return;
    }
    lastColumn = column;
    lastRow = row;
}

void MapEditTouches::begin(const MapEditController& editor, TileMapView* view, float x, float y, int32_t column,
                           int32_t row, bool viewOnly) {
    begin(x, y, column, row, viewOnly);
    if (viewOnly || view == nullptr) {
        return;
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Each round starts again from the touched cell, because symmetricPosition() works on c
        // and r in place.
        int32_t c = column;
        int32_t r = row;
        if (!editor.symmetricPosition(i, c, r, false)) {
            continue;
        }
        const TileKind* kind = editor.kindAt(c, r);
        const TileCell* cell = editor.map().getCell(c, r);
        if (kind != nullptr && kind->viewFlag && cell != nullptr) {
            view->highlightCell(c, r, cell->hides, false);
        }
    }
}

// Returns true only when painting placed something. Carrying tiles moves ghosts alone, and the map
// changes when they are dropped.
bool MapEditTouches::move(MapEditController& editor, TileMapView* view, float x, float y, int32_t column, int32_t row,
                          bool viewOnly) {
    if (viewOnly || !touchDown) {
        return false;
    }
    const bool otherCell = column != lastColumn || row != lastRow;
    switch (dragState) {
    case kPending:
        // Each axis is tested by itself, so a move of 7 points both ways is still a tap. A camera
        // drag does not turn back into a tap when the finger returns.
        if (std::fabs(x - startX_) > kDragPoints || std::fabs(y - startY_) > kDragPoints) {
            dragState = kCameraDrag;
        }
        // Stays set once the touch has left its cell, which keeps update() from starting a long
        // press for the rest of this touch.
        hoverChanged = hoverChanged || otherCell;
        return false;
    case kCameraDrag:
        return false;
    case kMovingPicked: {
        bool anyLarge = false;
        for (int32_t i = 0; i < 4; ++i) {
            const PickedTile& tile = picked[static_cast<size_t>(i)];
            int32_t c = column;
            int32_t r = row;
            const bool large = mapEditTouchesIsLarge(tile.kind);
            if (tile.kind != nullptr && editor.symmetricPosition(i, c, r, large)) {
                anyLarge = anyLarge || large;
                if (view != nullptr) {
                    view->setGhostVisible(i, true);
                    // Offsets from a cell's corner to the tile's centre: half a cell for a single
                    // cell, a whole one for a 2x2 block. Column 2 gives 750 or 900.
                    const float s = anyLarge ? 300.0f : 150.0f;
                    view->moveGhost(i, static_cast<float>(c * kUnitsPerCell) + s, static_cast<float>(r * kUnitsPerCell) + s,
                                    anyLarge ? 350.0f : 150.0f);
                }
            } else if (view != nullptr) {
                // An empty slot or a copy without a valid position is only hidden; a later move
                // can show its ghost again.
                view->setGhostVisible(i, false);
            }
        }
        hoverChanged = hoverChanged || otherCell;
        return false;
    }
    case kPainting: {
        if (!otherCell) {
            return false;
        }
        int32_t placed = 0;
        // A neighbouring cell, diagonals included, is placed directly. A fast touch can skip cells
        // between two calls: from (2, 2) to (5, 2) the line fills columns 3, 4 and 5.
        if (std::abs(column - lastColumn) < 2 && std::abs(row - lastRow) < 2) {
            placed = editor.placeWithSymmetry(column, row);
        } else {
            placed = paintLine(editor, lastColumn, lastRow, column, row);
        }
        // Advances even when nothing could be placed, so the next stretch starts where the touch
        // is now.
        lastColumn = column;
        lastRow = row;
        hoverChanged = true;
        return placed > 0;
    }
    default:
        return false;
    }
}

// Empties the four slots. With `home` set the cell is ignored; otherwise a tile whose copy has no
// valid position, or which placeTile() refuses, goes back to the cell it came from.
bool MapEditTouches::dropPicked(MapEditController& editor, TileMapView* view, int32_t column, int32_t row, bool home) {
    bool changed = false;
    for (int32_t i = 0; i < 4; ++i) {
        PickedTile& tile = picked[static_cast<size_t>(i)];
        if (view != nullptr) {
            view->removeGhost(i);
        }
        if (tile.kind == nullptr) {
            continue;
        }
        int32_t c = column;
        int32_t r = row;
        const bool placed = !home && editor.symmetricPosition(i, c, r, mapEditTouchesIsLarge(tile.kind)) &&
                            editor.placeTile(tile.kind, c, r, tile.link, true, false);
        if (!placed) {
            editor.placeTile(tile.kind, tile.homeColumn, tile.homeRow, tile.link, false, false);
        }
        changed = true;
        // Clearing the slot keeps a second drop from placing the same tile again.
        tile = PickedTile{};
    }
    return changed;
}

bool MapEditTouches::end(MapEditController& editor, TileMapView* view, int32_t column, int32_t row, bool viewOnly) {
    bool changed = false;
    if (!viewOnly && touchDown) {
        // Still pending means a tap, however long it was held. The undo step is opened and closed
        // around the one placement.
        if (dragState == kPending) {
            editor.beginUndoStep();
            changed = editor.placeWithSymmetry(column, row) > 0;
            editor.endUndoStep();
        } else if (dragState == kMovingPicked) {
            changed = dropPicked(editor, view, column, row, false);
            editor.endUndoStep();
        } else if (dragState == kPainting) {
            // Painted cells were already reported by update() and move(), so only the step is
            // closed and `changed` stays false.
            editor.endUndoStep();
        }
        if (dragState != kCameraDrag) {
            editor.afterEdit();
        }
    }
    release();
    return changed;
}

// Goes by dragState and does not look at touchDown. A pending touch places nothing, carried tiles
// return home, and cells painted so far stay, as one finished undo step.
bool MapEditTouches::cancel(MapEditController& editor, TileMapView* view) {
    bool changed = false;
    if (dragState == kMovingPicked) {
        changed = dropPicked(editor, view, -1, -1, true);
        editor.endUndoStep();
        editor.afterEdit();
    } else if (dragState == kPainting) {
        editor.endUndoStep();
        editor.afterEdit();
    }
    release();
    return changed;
}

void MapEditTouches::endHandledByCamera() {
    touchDown = false;
    hoverChanged = false;
    pressTime = 0.0f;
}

// The picked slots and the last cell are left alone: dropPicked() empties the slots, and the next
// update() resets the cell.
void MapEditTouches::release() {
    dragState = kPending;
    touchDown = false;
    hoverChanged = false;
    pressTime = 0.0f;
}

bool MapEditTouches::update(MapEditController& editor, TileMapView* view, float dt, bool viewOnly) {
    if (!touchDown || viewOnly) {
        dragState = kPending;
        pressTime = 0.0f;
        lastColumn = lastRow = -1;
        return false;
    }
    pressTime += dt;
    // The press counts between 0.2 and 2 seconds. A first frame of 0.25 s fires at once, while one
    // of 2.5 s jumps past the window and this touch gets no long press.
    if (longPressDone_ || pressTime <= kLongPressSeconds || pressTime > kLongPressEndSeconds ||
        dragState != kPending || hoverChanged || lastColumn < 0 || lastRow < 0) {
        return false;
    }
    // Set before the attempt, so a press that finds nothing to pick is not tried again every
    // frame.
    longPressDone_ = true;
    return longPress(editor, view);
}

// Handles the pressed cell and its symmetric copies in turn, one slot each. Picking starts a
// carry; an empty first cell may start painting instead.
bool MapEditTouches::longPress(MapEditController& editor, TileMapView* view) {
    const TileKind* empty = editor.kinds().empty();
    bool changed = false;
    bool first = true;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t c = lastColumn;
        int32_t r = lastRow;
        if (!editor.symmetricPosition(i, c, r, false)) {
            continue;
        }
        // An empty cell right of, below, or diagonal to a 2x2 tile's anchor belongs to that tile.
        if (editor.kindAt(c, r) == empty) {
            // Pressing (5, 5) on a tile anchored at (4, 4) tries (4, 5) first, then finds the
            // anchor at (4, 4).
            const int32_t around[3][2] = {{c - 1, r}, {c - 1, r - 1}, {c, r - 1}};
            for (const auto& cell : around) {
                if (mapEditTouchesIsLarge(editor.kindAt(cell[0], cell[1]))) {
                    c = cell[0];
                    r = cell[1];
                    break;
                }
            }
        }
        const TileKind* kind = editor.kindAt(c, r);
        PickedTile& tile = picked[static_cast<size_t>(i)];
        if (kind != nullptr && kind != empty) {
            if (kind->symbol == tile_chars::kCorner) {
                // A corner cannot be carried: its slot is emptied and the remaining copies are
                // still looked at.
                tile = PickedTile{};
                continue;
            }
            // Home is the anchor found above, not necessarily the cell that was pressed.
            tile = PickedTile{kind, editor.linkAt(c, r), c, r};
            dragState = kMovingPicked;
            if (view != nullptr) {
                view->createGhost(i, kind, c, r);
            }
            // One step covers all the pickups and the later drop, so it is opened before the first
            // removal only.
            if (first) {
                editor.beginUndoStep();
                first = false;
            }
            // The tile leaves the map at once, so a later copy that leads to the same cell does
            // not pick it up twice.
            editor.placeTile(empty, c, r, -1, false, false);
            editor.afterEdit();
            changed = true;
            if (view != nullptr) {
                const bool large = mapEditTouchesIsLarge(kind);
                const float s = large ? 300.0f : 150.0f;
                view->moveGhost(i, static_cast<float>(c * kUnitsPerCell) + s, static_cast<float>(r * kUnitsPerCell) + s,
                                large ? 350.0f : 150.0f);
            }
        } else if (i == 0) {
            // Painting from an empty cell ends the pick; with nothing paintable selected the symmetric
            // cells may still hold tiles to pick up.
            if (editor.isPaintable(editor.selectedKind()) && editor.selectedKind() != nullptr) {
                // Reached only in the first round, so no pickup has opened a step yet. The pressed
                // cell is painted here, and move() carries on from it.
                dragState = kPainting;
                editor.beginUndoStep();
                changed = editor.placeWithSymmetry(lastColumn, lastRow) > 0;
                break;
            }
        }
    }
    return changed;
}

} // namespace ql
