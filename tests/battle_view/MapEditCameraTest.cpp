#include "battle_view/mapedit/MapEditCamera.h"

#include <gtest/gtest.h>

#include <cmath>

// The map editor's camera: where it starts, how far its bounds let it go for each map size, a drag that
// keeps the map under the finger, and the fixed look of a map only shown.

namespace ql::test {
namespace {

// The cell under a screen point of the view placed by the camera.
void cellUnder(const MapEditCamera& camera, float x, float y, int32_t& column, int32_t& row) {
    float left = 0.0f, top = 0.0f, points = 1.0f;
    camera.viewPlacement(left, top, points);
    column = static_cast<int32_t>(std::floor((x - left) / points));
    row = static_cast<int32_t>(std::floor((y - top) / points));
}

// The view rectangle's corner is (x0, y0): across the map's centre, down half a usable screen above it; the
// camera starts at that rectangle's centre (kept inside the content), at zoom 1.
TEST(MapEditCameraTest, ItStartsAtTheViewRectanglesCentreAtZoomOne) {
    struct Case {
        int32_t width, height;
        float screenWidth, screenHeight;
        float startX; // the rectangle's centre, or the content's right end less half a screen
    };
    const Case cases[] = {
        {21, 33, 1024.0f, 576.0f, (21 * 300.0f + 3000.0f) * 0.16f - 512.0f}, // kept inside the content
        {21, 33, 400.0f, 300.0f, 10.5f * 48.0f + 250.0f + 200.0f},
        {60, 60, 1024.0f, 576.0f, 30.0f * 48.0f + 250.0f + 512.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " on " << c.screenWidth);
        MapEditCamera camera;
        camera.setup(c.width, c.height, c.screenWidth, c.screenHeight, MapEditCamera::kCellWidth, false);
        EXPECT_FLOAT_EQ(camera.originX, 250.0f);
        EXPECT_FLOAT_EQ(camera.originY, 250.0f);
        EXPECT_EQ(camera.halfWidth, c.width / 2);
        EXPECT_EQ(camera.halfHeight, c.height / 2);
        EXPECT_FLOAT_EQ(camera.viewLeft, c.width * 300.0f / 2.0f * 0.16f + 250.0f);
        EXPECT_FLOAT_EQ(camera.viewTop, c.height * 300.0f / 2.0f * 0.12f - c.screenHeight * 0.5f + 250.0f);
        EXPECT_FLOAT_EQ(camera.cameraX, c.startX);
        // Down, the rectangle's centre: the corner's row plus half the screen in camera units (a point is
        // 0.75 of a unit down).
        EXPECT_FLOAT_EQ(camera.cameraY, camera.viewTop + c.screenHeight * 0.75f / 2.0f);
        EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    }
    EXPECT_FLOAT_EQ(cameraUnitsToWorld, 6.25f);
}

// On a screen smaller than every map the bounds show: far to the top left the camera stops half a screen
// inside the content's corner, (0, 0) for an edited map and (-320, -240) for a map only shown; far to the
// bottom right half a screen inside its other end. The content is 3000 (21 or 60 wide) or 2700 world units
// wider than the map and 4500 (21 wide), 3500 (60 wide) or 4000 higher; a map only shown has 4000 more each
// way.
TEST(MapEditCameraTest, TheBoundsAreTheMapWithItsMargin) {
    struct Case {
        int32_t width, height;
        bool viewOnly;
        float extraX, extraY; // world units beyond the map
    };
    const Case cases[] = {
        {21, 33, false, 3000.0f, 4500.0f}, {60, 60, false, 3000.0f, 3500.0f}, {15, 15, false, 2700.0f, 4000.0f},
        {21, 33, true, 7000.0f, 8500.0f},  {15, 15, true, 6700.0f, 8000.0f},
    };
    const float screenWidth = 200.0f, screenHeight = 150.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.viewOnly ? " shown" : " edited"));
        MapEditCamera camera;
        camera.setup(c.width, c.height, screenWidth, screenHeight, MapEditCamera::kCellWidth, c.viewOnly);
        const float left = c.viewOnly ? -320.0f : 0.0f;
        const float top = c.viewOnly ? -240.0f : 0.0f;
        // Half a screen in camera units: 48 points a cell across, 48 down for 36.
        const float halfX = screenWidth / 2.0f;
        const float halfY = screenHeight * 0.75f / 2.0f;
        camera.moveToCell(-500, -500, 1.0f, 0.0f);
        EXPECT_NEAR(camera.cameraX, left + halfX, 0.01f);
        EXPECT_NEAR(camera.cameraY, top + halfY, 0.01f);
        camera.moveToCell(500, 500, 1.0f, 0.0f);
        EXPECT_NEAR(camera.cameraX, left + (c.width * 300.0f + c.extraX) * 0.16f - halfX, 0.01f);
        EXPECT_NEAR(camera.cameraY, top + (c.height * 300.0f + c.extraY) * 0.12f - halfY, 0.01f);
    }
}

TEST(MapEditCameraTest, ADragKeepsTheMapUnderTheFingerAndMovesAreTimed) {
    MapEditCamera camera;
    camera.setup(21, 33, 1024.0f, 576.0f, MapEditCamera::kCellWidth, false);
    int32_t column = 0, row = 0;
    cellUnder(camera, 500.0f, 300.0f, column, row);
    // Within the drag threshold nothing moves; past it the map follows the finger.
    camera.touchBegan(1, 500.0f, 300.0f);
    EXPECT_FALSE(camera.touchMoved(1, 504.0f, 300.0f));
    EXPECT_TRUE(camera.touchMoved(1, 500.0f, 300.0f - 96.0f));
    int32_t movedColumn = 0, movedRow = 0;
    cellUnder(camera, 500.0f, 300.0f - 96.0f, movedColumn, movedRow);
    EXPECT_EQ(movedColumn, column);
    EXPECT_EQ(movedRow, row);
    camera.touchEnded(1);
    EXPECT_FALSE(camera.holdsTouch(1));
    // A timed move reaches its cell and zoom when its time is up, not before.
    camera.moveToCell(10, 10, 1.3f, 0.5f);
    camera.update(0.25f);
    EXPECT_GT(camera.cameraY, 10 * 36.0f + 250.0f + 1.0f);
    camera.update(0.3f);
    EXPECT_NEAR(camera.cameraY, 10 * 36.0f + 250.0f, 0.01f);
    EXPECT_NEAR(camera.zoom, 1.3f, 0.001f);
    camera.lookedAtCell(column, row);
    EXPECT_EQ(row, 10);
    float left = 0.0f, top = 0.0f, points = 0.0f;
    camera.viewPlacement(left, top, points);
    EXPECT_NEAR(points, 48.0f * 1.3f, 0.01f);
}

TEST(MapEditCameraTest, EveryFingerOfATwoFingerZoomIsHandledByTheCameraAndALoneTouchIsNot) {
    MapEditCamera camera;
    camera.setup(21, 33, 1024.0f, 576.0f, MapEditCamera::kCellWidth, false);
    // A lone touch, held still or dragged, is left to the editor.
    camera.touchBegan(1, 500.0f, 300.0f);
    EXPECT_FALSE(camera.touchEnded(1));
    camera.touchBegan(1, 500.0f, 300.0f);
    camera.touchMoved(1, 500.0f, 200.0f);
    EXPECT_FALSE(camera.touchEnded(1));
    // Two fingers down together: both lifts are the camera's, whichever goes first.
    camera.touchBegan(1, 400.0f, 300.0f);
    camera.touchBegan(2, 600.0f, 300.0f);
    camera.touchMoved(2, 604.0f, 300.0f);
    EXPECT_TRUE(camera.touchEnded(2));
    EXPECT_TRUE(camera.touchEnded(1));
    // Once no finger is down, the next lone touch is the editor's again.
    camera.touchBegan(3, 500.0f, 300.0f);
    EXPECT_FALSE(camera.touchEnded(3));
}

TEST(MapEditCameraTest, AMapOnlyShownHasTheTourLook) {
    struct Case {
        int32_t tileSetWidth;
        bool closeUp;
        float fov, tilt, distance, height;
    };
    const int32_t height = 33;
    const Case cases[] = {
        {21, false, 20.0f, 1.0f, -11500.0f - height * 300.0f, 25000.0f},
        {60, false, 30.0f, 1.0f, -8500.0f - height * 300.0f, 25000.0f},
        {21, true, 35.0f, 0.3f, -1800.0f - height * 300.0f, 1500.0f},
        {60, true, 35.0f, 0.3f, -1800.0f - height * 300.0f, 1500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tileSetWidth << (c.closeUp ? " close" : " far"));
        MapEditCamera camera;
        camera.setupViewOnly(21, height, c.tileSetWidth, c.closeUp);
        EXPECT_FLOAT_EQ(camera.fov, c.fov);
        EXPECT_FLOAT_EQ(camera.tilt, c.tilt);
        EXPECT_FLOAT_EQ(camera.turn, 1.5707964f);
        EXPECT_FLOAT_EQ(camera.distance, c.distance);
        EXPECT_FLOAT_EQ(camera.eyeHeight, c.height);
        EXPECT_FLOAT_EQ(camera.eye.x, 21 * 300.0f / 2.0f);
        // The view matrix takes the eye to the origin, whatever the turn and tilt.
        const Vector3 atEye = camera.viewMatrix.transformPoint(camera.eye);
        EXPECT_NEAR(atEye.x, 0.0f, 0.5f);
        EXPECT_NEAR(atEye.y, 0.0f, 0.5f);
        EXPECT_NEAR(atEye.z, 0.0f, 0.5f);
        // The look is kept: changed afterwards, it comes back whole, with its view matrix.
        const Matrix4 kept = camera.viewMatrix;
        camera.fov = 50.0f;
        camera.tilt = 0.0f;
        camera.distance = 0.0f;
        camera.eyeHeight = 0.0f;
        camera.zoom = 1.4f;
        camera.cameraX = 77.0f;
        camera.restoreViewPairs();
        EXPECT_FLOAT_EQ(camera.fov, c.fov);
        EXPECT_FLOAT_EQ(camera.tilt, c.tilt);
        EXPECT_FLOAT_EQ(camera.distance, c.distance);
        EXPECT_FLOAT_EQ(camera.eyeHeight, c.height);
        EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
        EXPECT_FLOAT_EQ(camera.cameraX, 77.0f); // the pan stays
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.viewMatrix.m[i], kept.m[i], 1e-3f) << i;
    }
}

} // namespace
} // namespace ql::test
