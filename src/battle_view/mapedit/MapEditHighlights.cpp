/*
 * Turns the editor's state into tint, time and visibility of the view's cell visuals. update works
 * in a fixed order: renumbering, then the full pass when one is asked for, then the blinking,
 * which must come last because it writes over the tints of the full pass. Nothing here takes a
 * blink tint off a cell that is no longer marked except the next full pass, so a change of marks
 * needs refreshHighlights set.
 */
#include "battle_view/mapedit/MapEditHighlights.h"

#include <algorithm>
#include <cmath>

#include "battle/TileKind.h"
#include "battle_view/view/TileMapView.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"

namespace ql {

bool isBaseKind(const TileKind* kind) {
    if (kind == nullptr) {
        return false;
    }
    switch (kind->symbol) {
    case '1':
    case '2':
    case '6':
    case '7':
    case '8':
    case 'g': return true;
    default: return false;
    }
}

// Symmetry 2 draws the row axis, 1 the column axis, any other value both. A 60 x 60 map has c =
// 30, so rows 29 and 30 form the row axis; a 21 x 33 map uses the single row 16 and column 10.
bool MapEditHighlights::onFloorAxis(int32_t width, int32_t height, int32_t symmetry, int32_t column, int32_t row) {
    const int32_t c = width / 2;
    if (width == height) {
        const bool rowAxis = row == c || row + 1 == c;
        const bool columnAxis = column == c || column + 1 == c;
        return symmetry == 2 ? rowAxis : symmetry == 1 ? columnAxis : rowAxis || columnAxis;
    }
    const bool rowAxis = row == height / 2;
    const bool columnAxis = column == c;
    return symmetry == 2 ? rowAxis : symmetry == 1 ? columnAxis : rowAxis || columnAxis;
}

void MapEditHighlights::setFloorColour(TileMapVisual& visual, bool onAxis) const {
    visual.time = 0.0f;
    visual.visible = true;
    // Axis cells get 1.25 times the floor colour, capped at 255, the others two thirds: 92 becomes
    // 115 or 61.
    const auto bright = [](int32_t v) { return std::min(255, std::max(0, v * 100 / 80)); };
    // Multiplying by 0 drops the visual's own colours, so the added colour alone shows.
    visual.setTint({0, 0, 0}, onAxis ? std::array<int32_t, 3>{bright(floorR), bright(floorG), bright(floorB)}
                                     : std::array<int32_t, 3>{floorR * 2 / 3, floorG * 2 / 3, floorB * 2 / 3});
}

void MapEditHighlights::update(TileMapView& view, MapEditController& editor, bool viewOnly, float dt) {
    // A single NaN added to the sum would stay in it for good and spoil every later sine.
    blinkTime += std::isfinite(dt) ? dt : 0.0f;
    const float s = std::sin(10.0f * blinkTime);
    if (editor.numberedChanged() && !touchHeld) {
        const int32_t changed = editor.renumberTiles();
        renumbered += changed;
        // The renumbered tiles show their new numbers.
        if (changed > 0 && view.refreshEditorCells() < 0) {
            viewStale = true;
        }
    }
    // The view may still have the size of an earlier map, so only cells that both have are
    // visited.
    const int32_t width = std::min(editor.width(), view.width());
    const int32_t height = std::min(editor.height(), view.height());
    const TileKind* empty = editor.kinds().empty();
    if (refreshHighlights) {
        forbiddenCells = floorCells = 0;
        const TileKind* selected = pickedKind != nullptr ? pickedKind : editor.selectedKind();
        for (int32_t column = 0; column < width; ++column) {
            for (int32_t row = 0; row < height; ++row) {
                TileMapVisual* visual = view.layers().cellVisual(column, row);
                if (visual == nullptr) {
                    continue;
                }
                const TileKind* kind = editor.kindAt(column, row);
                if (kind == empty) {
                    // Tested before the floor colouring, so a forbidden cell on an axis is
                    // darkened and not coloured.
                    if (!viewOnly && selected != nullptr &&
                        isTileForbiddenAt(selected->symbol, column, row, editor.width(), editor.height(),
                                          editor.gameMode())) {
                        visual->time = 1.0f;
                        visual->visible = true;
                        visual->setTint({128, 128, 128}, {0, 0, 0});
                        ++forbiddenCells;
                    } else if (floorColouring && editor.partAt(column, row) == -1) {
                        setFloorColour(*visual, onFloorAxis(editor.width(), editor.height(), editor.symmetry(),
                                                            column, row));
                        ++floorCells;
                    } else {
                        visual->visible = false;
                    }
                } else {
                    if (viewOnly) {
                        view.layers().setCellLit(column, row,
                                                 viewColouring == 2   ? false
                                                 : viewColouring == 1 ? !isBaseKind(kind)
                                                                      : true);
                    }
                    visual->setTint({255, 255, 255}, {0, 0, 0});
                }
            }
        }
        // One pass per request; the two counts keep their values until the next one.
        refreshHighlights = false;
    }
    // Only the blinking is skipped: a requested full pass above still runs during painting.
    if (painting) {
        return; // marked cells keep their last tint while a line is painted
    }
    blinkingCells = 0;
    const auto blink = [&](int32_t index, const std::array<int32_t, 3>& times, const std::array<int32_t, 3>& plus) {
        // Mark indices come from the editor's own checks; any outside the view index nothing.
        if (editor.width() <= 0 || index < 0) {
            return;
        }
        const int32_t column = index % editor.width();
        const int32_t row = index / editor.width();
        if (column >= width || row >= height) {
            return;
        }
        TileMapVisual* visual = view.layers().cellVisual(column, row);
        if (visual == nullptr) {
            return;
        }
        // The full pass may have hidden this empty cell, and its blink would not be seen unless it
        // is shown again.
        if (editor.kindAt(column, row) == empty && editor.partAt(column, row) == -1) {
            visual->time = 1.0f;
            visual->visible = true;
        }
        visual->setTint(times, plus);
        ++blinkingCells;
    };
    for (const int32_t index : editor.marks()) {
        // The sine runs from -1 to 1, so the added red swings between 32 and 96.
        blink(index, {255, 128, 128}, {static_cast<int32_t>(s * 32.0f) + 64, 0, 0});
    }
    // Swings between 16 and 112, in step with the red.
    const int32_t white = static_cast<int32_t>(s * 48.0f) + 64;
    // Runs after the marks, so a cell in both lists blinks white and is counted twice.
    for (const int32_t index : editor.relatedCells()) {
        blink(index, {255, 255, 255}, {white, white, white});
    }
}

} // namespace ql
