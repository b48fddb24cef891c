#pragma once

#include <array>

#include <cstdint>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "ui/Scroller.h"

// The map editor's pan-and-zoom camera. Its positions are camera units: a cell is 48 units wide and 36
// high, and the camera at (column × 48 + originX, row × 36 + originY) looks at that cell; the map's view is
// drawn with the camera's position at the centre of the usable screen and scaled by its zoom. A kinetic
// Scroller carries the drags, pinches and moves; its position and zoom are read back every frame. A map only
// shown also gets the fixed look of the tour camera (setupViewOnly). Main thread only.

namespace ql {

// World units per camera unit along a row (a cell is 300 world units and 48 camera units).
inline constexpr float cameraUnitsToWorld = 300.0f / 48.0f;

class MapEditCamera {
public:
    static constexpr float kCellWidth = 48.0f;
    static constexpr float kCellHeight = 36.0f;
    static constexpr float kOrigin = 250.0f;
    static constexpr float kMinZoom = 0.6f;
    static constexpr float kMaxZoom = 1.5f;
    static constexpr float kEdgeFactor = 0.2f;
    static constexpr int32_t kWorldUnitsPerCell = 300;

    // Sets the controller up for a map of width x height cells (W x H world units) seen on a usable screen
    // of the given size (points), drawn at `pointsPerCell` at zoom 1. The view rectangle has its corner at
    // (x0, y0) = ((W / 2) x 0.16 + originX, (H / 2) x 0.12 - usable height / 2 + originY) and the screen's
    // size; the content is (0, 0, W' x 0.16, H' x 0.12) with W' = W + 3000 when the map is 21 or 60 cells
    // wide, else W + 2700, and H' = H + 3500 when 60 wide, H + 4500 when 21 wide, else H + 4000; a map only
    // shown has the content (-320, -240, (W' + 4000) x 0.16, (H' + 4000) x 0.12). The camera starts at the
    // view rectangle's centre at zoom 1, panning both axes, zooming between kMinZoom and kMaxZoom.
    static constexpr float kViewOnlyContentX = -320.0f;
    static constexpr float kViewOnlyContentY = -240.0f;
    void setup(int32_t width, int32_t height, float usableWidth, float usableHeight, float pointsPerCell,
               bool viewOnly);
    // The controller's glide and animation, then cameraX, cameraY and zoom read back.
    void update(float dt);
    // Moves the camera to the cell with the zoom over `seconds` (at once for 0).
    void moveToCell(int32_t column, int32_t row, float zoom, float seconds);
    // The cell the camera looks at (rounded down; may lie outside the map near its edges).
    void lookedAtCell(int32_t& column, int32_t& row) const;

    // Touches in screen points. A move answers whether the camera now drags or pinches. An end answers
    // whether the camera handled the touch: it was one of two fingers held together (a pinch), so it
    // edits nothing; the answer holds for every finger of that gesture until the last one is lifted.
    void touchBegan(int32_t id, float x, float y);
    bool touchMoved(int32_t id, float x, float y);
    bool touchEnded(int32_t id);
    bool holdsTouch(int32_t id) const { return scroller.holdsTouch(id); }

    // Where the view goes on the usable screen: its top-left corner and points per cell.
    void viewPlacement(float& left, float& top, float& pointsPerCell) const;
    // The world position (300 units a cell) the camera looks at.
    Vector2 worldFocus() const;

    // The look of a map only shown: fov 20 and tilt 1 from 11500 + H in front of the map and 25000 high (a
    // tile set 60 wide: fov 30 from 8500 + H); a close-up: fov 35, tilt 0.3, from 1800 + H, 1500 high. The
    // turn is a quarter turn; the view matrix looks from (W / 2, d, h) towards (W / 2 - 500, d, h), up
    // along z, then turned by `tilt` and `turn` about the camera's own axes.
    void setupViewOnly(int32_t width, int32_t height, int32_t tileSetWidth, bool closeUp);
    // The depth range the view-only look is drawn with (world units; the eye stands up to 25000 high).
    static constexpr float kViewOnlyNear = 1000.0f;
    static constexpr float kViewOnlyFar = 80000.0f;
    // The three camera pairs of a map only shown's look: (fov, tilt), (distance, eyeHeight), (zoom, turn),
    // saved by setupViewOnly and put back (with the view matrix made again) by a touch that begins while
    // the map is only shown. The pan (the tour's) stays where it is.
    std::array<std::array<float, 2>, 3> savedPairs{};
    void saveViewPairs();
    void restoreViewPairs();

    Scroller scroller;
    float cameraX = 0.0f;
    float cameraY = 0.0f;
    float zoom = 1.0f;
    float originX = kOrigin;
    float originY = kOrigin;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    float viewLeft = 0.0f; // the view rectangle's corner (x0, y0) of the last setup
    float viewTop = 0.0f;
    float usableWidth = 0.0f;
    float usableHeight = 0.0f;
    float pointsPerCell = 1.0f;
    bool viewOnly = false;
    // The 3-D camera: field of view (degrees), tilt and turn (radians; an edited map: tilt 36, turn 0),
    // the eye's distance in front of the map and its height, and the view matrix.
    float fov = 20.0f;
    float tilt = 36.0f;
    float turn = 0.0f;
    // The look's second fixed angle (a quarter turn for a map only shown, like `turn`).
    float secondAngle = 0.0f;
    float distance = 0.0f;
    float eyeHeight = 0.0f;
    Vector3 eye;
    Vector3 target;
    Matrix4 viewMatrix;

private:
    // Two fingers were down together since the last time no finger was.
    bool twoFingers_ = false;
    // Screen points per camera unit at zoom 1, along x and y.
    float scaleX() const { return pointsPerCell / kCellWidth; }
    float scaleY() const { return pointsPerCell / kCellHeight; }
};

} // namespace ql
