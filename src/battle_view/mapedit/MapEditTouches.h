#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// The map editor's touches on the edited map, without drawing: a tap places the selected tile (with the
// editor's symmetry copies); a touch that moves more than kDragPoints first is a camera drag and edits
// nothing; a press held past kLongPressSeconds picks up the tiles under it and its symmetric copies
// (shown as ghosts while the touch moves, dropped where it ends or put back home), or on an empty cell
// starts painting when the selected kind is paintable: the cells the touch then crosses are painted along
// a line. A map that is only shown takes no edits. Main thread only.

namespace ql {

class MapEditController;
class TileMapView;
struct TileKind;

class MapEditTouches {
public:
    enum DragState : int32_t { kPending = 0, kCameraDrag = 1, kMovingPicked = 2, kPainting = 3 };
    static constexpr float kDragPoints = 10.0f;
    static constexpr float kLongPressSeconds = 0.2f;
    static constexpr float kLongPressEndSeconds = 2.0f;
    static constexpr int32_t kUnitsPerCell = 300;

    struct PickedTile {
        const TileKind* kind = nullptr;
        int32_t link = -1;
        int32_t homeColumn = -1;
        int32_t homeRow = -1;
    };

    // The cell of a map position (units) for the editor's selected kind, always inside the map: a 2x2
    // kind takes the block whose centre is nearest; in mode 5 the corner areas push the row out. False
    // (the cell untouched) for a map without cells.
    static bool cellForPosition(const MapEditController& editor, int32_t mapX, int32_t mapY, int32_t& column,
                                int32_t& row);
    // The cells of a line from one cell to another, without the first and with the last (Bresenham).
    static std::vector<std::pair<int32_t, int32_t>> lineCells(int32_t fromColumn, int32_t fromRow, int32_t toColumn,
                                                              int32_t toRow);

    // A touch at screen point (x, y) over the cell. Each returns whether the edited map changed.
    void begin(float x, float y, int32_t column, int32_t row, bool viewOnly);
    // The same on the editor's map: unless the map is only shown, the touched cell and its symmetric
    // copies whose kind lights up when touched flash in the view (longer where the cell hides).
    void begin(const MapEditController& editor, TileMapView* view, float x, float y, int32_t column, int32_t row,
               bool viewOnly);
    bool move(MapEditController& editor, TileMapView* view, float x, float y, int32_t column, int32_t row,
              bool viewOnly);
    bool end(MapEditController& editor, TileMapView* view, int32_t column, int32_t row, bool viewOnly);
    // The touch is gone without an end: picked tiles go back home.
    bool cancel(MapEditController& editor, TileMapView* view);
    // The camera took the touch's end (a finger of a two-finger zoom): nothing is edited and the drag
    // state, carried tiles included, stays; only the press is over.
    void endHandledByCamera();
    // The frame step: the long press of a held touch.
    bool update(MapEditController& editor, TileMapView* view, float dt, bool viewOnly);
    // Places the selected kind along the line (with symmetry); returns the tiles placed.
    int32_t paintLine(MapEditController& editor, int32_t fromColumn, int32_t fromRow, int32_t toColumn,
                      int32_t toRow);

    int32_t dragState = kPending;
    bool touchDown = false;
    bool hoverChanged = false;
    float pressTime = 0.0f;
    int32_t lastColumn = -1;
    int32_t lastRow = -1;
    std::array<PickedTile, 4> picked{};

    // The touch is over: no drag, no press.
    void release();

private:
    bool longPress(MapEditController& editor, TileMapView* view);
    bool dropPicked(MapEditController& editor, TileMapView* view, int32_t column, int32_t row, bool home);

    float startX_ = 0.0f;
    float startY_ = 0.0f;
    bool longPressDone_ = false;
};

} // namespace ql
