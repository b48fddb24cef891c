#pragma once

#include <cstdint>

// The map editor's per-frame tinting of the cell visuals of its TileMapView.
//
// When a refresh is asked (after a placement, a selection or a panel change), every cell with a visual is
// tinted once: an empty cell where the selected kind may not stand is darkened (shown, time 1, multiply
// 128), else, with floor colouring on, the floor shows the symmetry axes in the arena's floor colour, else
// the empty cell's visual is hidden; a cell holding a tile is shown untinted and, in a map only shown,
// lit by the view-colouring choice. Every frame (except while painting) the marked invalid cells blink red
// and the cells related to them blink white, with s = sin(10 × the summed frame time). An edit that
// removed or replaced a numbered tile has the others numbered again (MapEditController::renumberTiles)
// before the tint.

namespace ql {

class MapEditController;
class TileMapView;
struct TileKind;
struct TileMapVisual;

// The start characters ('1', '2', '6', '7', '8') and the numbered tile ('g').
bool isBaseKind(const TileKind* kind);

struct MapEditHighlights {
    float blinkTime = 0.0f;
    bool refreshHighlights = true;
    bool floorColouring = false;
    // In a map only shown: 2 nothing lit, 1 the base kinds unlit, anything else everything lit.
    int32_t viewColouring = 0;
    int32_t floorR = 41;
    int32_t floorG = 92;
    int32_t floorB = 41;
    bool painting = false;
    // Counts of the last full pass, and of the last frame's blinking cells.
    int32_t forbiddenCells = 0;
    int32_t floorCells = 0;
    int32_t blinkingCells = 0;
    int32_t renumbered = 0;
    // Set by the mode each frame: a touch is down or its cell just changed (numbered tiles are numbered
    // again only once it is lifted, so that a carried tile keeps its number), and the kind of the first
    // picked-up tile while one is carried (the forbidden cells are those of that kind then).
    bool touchHeld = false;
    const TileKind* pickedKind = nullptr;
    // Numbered tiles got new numbers but the view could not show them cell by cell: the view is to be
    // built again (the mode does it and clears the mark).
    bool viewStale = false;

    // Steps the tint; numbered tiles are numbered again first when an edit changed them.
    void update(TileMapView& view, MapEditController& editor, bool viewOnly, float dt);
    // Whether the cell lies on a symmetry axis drawn by the floor colouring (c = width / 2; a square map's
    // axes are two cells wide when they fall between cells).
    static bool onFloorAxis(int32_t width, int32_t height, int32_t symmetry, int32_t column, int32_t row);
    void setFloorColour(TileMapVisual& visual, bool onAxis) const;
};

} // namespace ql
