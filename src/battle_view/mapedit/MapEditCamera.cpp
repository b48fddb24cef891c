/*
 * Converts between screen points, camera units, cells and world units while the Scroller owns the
 * motion. setup comes first, as it fixes the scale that every conversion of a touch divides by.
 * Touches go into the scroller in camera units, update and touchMoved copy its position and zoom
 * back, and viewPlacement, lookedAtCell and worldFocus read those copies. The 3-D look made by
 * setupViewOnly is a separate set of values that never moves the scroller.
 */
#include "battle_view/mapedit/MapEditCamera.h"

#include <cmath>

namespace ql {

namespace {

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

void MapEditCamera::setup(int32_t width, int32_t height, float usable_width, float usable_height,
                          float points_per_cell, bool view_only) {
    // Zero, negative, NaN or infinite sizes become 1, so the scales stay above zero and the
    // divisions below are defined.
    usableWidth = usable_width > 0.0f && std::isfinite(usable_width) ? usable_width : 1.0f;
    usableHeight = usable_height > 0.0f && std::isfinite(usable_height) ? usable_height : 1.0f;
    pointsPerCell = points_per_cell >= 1.0f && std::isfinite(points_per_cell) ? points_per_cell : 1.0f;
    viewOnly = view_only;
    originX = kOrigin;
    originY = kOrigin;
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    halfWidth = width / 2;
    halfHeight = height / 2;
    const float worldWidth = static_cast<float>(width) * kWorldUnitsPerCell;
    const float worldHeight = static_cast<float>(height) * kWorldUnitsPerCell;
    // The view rectangle's corner: across, the map's centre; down, half a usable screen above it.
    const float viewWidth = usableWidth / scaleX();
    const float viewHeight = usableHeight / scaleY();
    // A map 21 cells wide is 6300 world units: 3150 × 0.16 + 250 puts x0 at 754.
    const float x0 = worldWidth / 2.0f * (kCellWidth / kWorldUnitsPerCell) + originX;
    const float y0 = worldHeight / 2.0f * (kCellHeight / kWorldUnitsPerCell) - usableHeight * 0.5f + originY;
    const float spanX = worldWidth + (width == 21 || width == 60 ? 3000.0f : 2700.0f);
    const float spanY = worldHeight + (width == 60 ? 3500.0f : width == 21 ? 4500.0f : 4000.0f);
    // The content: from the origin over the map and its margin; a map only shown reaches 4000 world units
    // further, from (-320, -240).
    float contentX = 0.0f;
    float contentY = 0.0f;
    // For 21 x 33 cells the spans are 9300 and 14400 world units, so the content is 1488 by 1728
    // camera units.
    float contentWidth = spanX * (kCellWidth / kWorldUnitsPerCell);
    float contentHeight = spanY * (kCellHeight / kWorldUnitsPerCell);
    if (viewOnly) {
        contentX = kViewOnlyContentX;
        contentY = kViewOnlyContentY;
        // The extra 4000 units are 640 across and 480 down, twice the negative start, so the
        // content grows equally on both sides.
        contentWidth = (spanX + 4000.0f) * (kCellWidth / kWorldUnitsPerCell);
        contentHeight = (spanY + 4000.0f) * (kCellHeight / kWorldUnitsPerCell);
    }
    viewLeft = x0;
    viewTop = y0;
    scroller.reset();
    // The scroller sees the screen in camera units at zoom 1, so that a drag keeps the map under the finger;
    // it starts at the centre of the view rectangle.
    scroller.setGeometry(viewWidth, viewHeight, contentX, contentY, contentWidth, contentHeight);
    scroller.setZoomLimits(kMinZoom, kMaxZoom);
    scroller.setElasticFactor(kEdgeFactor);
    scroller.setZoomEnabled(true);
    scroller.setDragEnabled(true);
    scroller.setAxisEnabled(0, true);
    scroller.setAxisEnabled(1, true);
    scroller.setPositionAndZoom(x0 + viewWidth / 2.0f, y0 + viewHeight / 2.0f, 1.0f);
    // Fills cameraX, cameraY and zoom at once, so they are valid before the first frame.
    update(0.0f);
}

void MapEditCamera::update(float dt) {
    // A negative or non-finite frame time steps the scroller by 0.
    scroller.update(finiteOr(dt, 0.0f) > 0.0f ? dt : 0.0f);
    cameraX = scroller.getX();
    cameraY = scroller.getY();
    zoom = scroller.getScale() > 0.0f ? scroller.getScale() : 1.0f;
}

// Aims at the cell's corner, not its middle: column 10 gives 10 × 48 + 250 = 730, which
// lookedAtCell turns back into 10.
void MapEditCamera::moveToCell(int32_t column, int32_t row, float target_zoom, float seconds) {
    scroller.animateOver(static_cast<float>(column) * kCellWidth + originX,
                         static_cast<float>(row) * kCellHeight + originY, target_zoom, seconds);
    // Written as a negation so that NaN also counts as an immediate move.
    if (!(seconds > 0.0f)) {
        update(0.0f);
    }
}

void MapEditCamera::lookedAtCell(int32_t& column, int32_t& row) const {
    // floor, not a plain cast: at cameraX 240 the quotient is about -0.2, which must give column
    // -1 and not 0.
    column = static_cast<int32_t>(std::floor((cameraX - originX) / kCellWidth));
    row = static_cast<int32_t>(std::floor((cameraY - originY) / kCellHeight));
}

void MapEditCamera::touchBegan(int32_t id, float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) {
        scroller.beginTouch(id, x / scaleX(), y / scaleY());
    }
    twoFingers_ = twoFingers_ || scroller.activeTouches() >= 2;
}

bool MapEditCamera::touchMoved(int32_t id, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y) || !scroller.holdsTouch(id)) {
        return false;
    }
    scroller.moveTouch(id, x / scaleX(), y / scaleY());
    // Read back here too, so the view follows the finger without waiting for the next update.
    cameraX = scroller.getX();
    cameraY = scroller.getY();
    zoom = scroller.getScale() > 0.0f ? scroller.getScale() : 1.0f;
    return scroller.isDragging() || scroller.isPinching();
}

bool MapEditCamera::touchEnded(int32_t id) {
    if (scroller.holdsTouch(id)) {
        scroller.endTouch(id);
    }
    // Taken before the flag is cleared, so the last finger of a pinch still gets true; a single
    // touch after it gets false.
    const bool handled = twoFingers_;
    if (scroller.activeTouches() == 0) {
        twoFingers_ = false;
    }
    return handled;
}

void MapEditCamera::viewPlacement(float& left, float& top, float& points) const {
    points = pointsPerCell * zoom;
    // With 400 usable points, 40 points per cell, zoom 1 and cameraX 730, left is 200 - 10 × 40 =
    // -200: column 10 starts at mid-screen.
    left = usableWidth * 0.5f - (cameraX - originX) / kCellWidth * points;
    top = usableHeight * 0.5f - (cameraY - originY) / kCellHeight * points;
}

Vector2 MapEditCamera::worldFocus() const {
    return {(cameraX - originX) * cameraUnitsToWorld,
            (cameraY - originY) * (static_cast<float>(kWorldUnitsPerCell) / kCellHeight)};
}

void MapEditCamera::setupViewOnly(int32_t width, int32_t height, int32_t tileSetWidth, bool closeUp) {
    const float w = static_cast<float>(width > 0 ? width : 0) * kWorldUnitsPerCell;
    const float h = static_cast<float>(height > 0 ? height : 0) * kWorldUnitsPerCell;
    fov = 20.0f;
    tilt = 1.0f;
    distance = -11500.0f - h;
    if (tileSetWidth == 60) {
        fov = 30.0f;
        distance = -8500.0f - h;
    }
    eyeHeight = 25000.0f;
    // Comes after the tile set's choice because the close-up overrides its fov and distance.
    if (closeUp) {
        tilt = 0.3f;
        fov = 35.0f;
        distance = -1800.0f - h;
        eyeHeight = 1500.0f;
    }
    turn = 1.5707964f;
    secondAngle = 1.5707964f;
    eye = {w / 2.0f, distance, eyeHeight};
    target = {w / 2.0f - 500.0f, distance, eyeHeight};
    viewMatrix = Matrix4::axisAngle({1.0f, 0.0f, 0.0f}, tilt) * Matrix4::axisAngle({0.0f, 1.0f, 0.0f}, turn) *
                 Matrix4::lookAt(eye, target, {0.0f, 0.0f, 1.0f});
    saveViewPairs();
}

void MapEditCamera::saveViewPairs() {
    savedPairs = {{{fov, tilt}, {distance, eyeHeight}, {zoom, turn}}};
}

void MapEditCamera::restoreViewPairs() {
    fov = savedPairs[0][0];
    tilt = savedPairs[0][1];
    distance = savedPairs[1][0];
    eyeHeight = savedPairs[1][1];
    // Holds only until the next update or touch move, which reads the zoom from the scroller
    // again.
    zoom = savedPairs[2][0];
    turn = savedPairs[2][1];
    eye.y = target.y = distance;
    eye.z = target.z = eyeHeight;
    viewMatrix = Matrix4::axisAngle({1.0f, 0.0f, 0.0f}, tilt) * Matrix4::axisAngle({0.0f, 1.0f, 0.0f}, turn) *
                 Matrix4::lookAt(eye, target, {0.0f, 0.0f, 1.0f});
}

} // namespace ql
