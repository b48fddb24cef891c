#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ql {
namespace {

float verticalFovDegrees(const Matrix4& projection) {
    return 2.0f * std::atan(1.0f / projection.m[5]) * 180.0f / 3.1415927f;
}

TEST(TileMapViewCameraTest, FieldOfViewAndPixelScaleByScreenShape) {
    struct Case {
        float width, height;
        float fov, pixelScale;
    };
    const Case cases[] = {
        {1024, 576, 15.0f, 1.0f},
        {1024, 768, 19.91f, 1.0f},
        {576, 1024, 45.18f, 0.5625f},
        {2048, 1152, 15.0f, 2.0f},
        {2400, 1080, 15.0f, 1.875f}, // wider than 16:9: the height decides
    };
    for (const Case& c : cases) {
        TileMapView view;
        ASSERT_TRUE(view.updateCamera(c.width, c.height));
        EXPECT_NEAR(verticalFovDegrees(view.cameraProjection), c.fov, 0.01f) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(view.pixelScale, c.pixelScale);
    }
}

TEST(TileMapViewCameraTest, FollowsTheFocusAndProjectsItToTheCentre) {
    TileMapView view;
    const Vector2 focus{1600, 2400};
    view.focusObject = &focus;
    view.zoom = 1.0f;
    view.cameraPitchDegrees = 30.0f;
    ASSERT_TRUE(view.updateCamera(1024, 576));
    EXPECT_FLOAT_EQ(view.cameraTarget.x, 1600 / -0.16f);
    EXPECT_FLOAT_EQ(view.cameraTarget.y, 2400 / 0.12f - 280);
    const float d = (1.0f * -0.7f + 1.496f) * 18750;
    EXPECT_NEAR(view.cameraEye.z, d * std::cos(30 * 3.1415927f / 180), 0.5f);
    // The camera target (a world point, y negated by the mapping) lands in the screen's centre.
    float px = 0, py = 0;
    view.worldToScreen(static_cast<int32_t>(view.cameraTarget.x), static_cast<int32_t>(-view.cameraTarget.y), 0, px, py);
    EXPECT_NEAR(px, 512, 0.5f);
    EXPECT_NEAR(py, 288, 0.5f);
    // The inverse is kept with the product.
    const Matrix4 product = view.cameraViewProjection * view.cameraInverseViewProjection;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product.m[i], Matrix4{}.m[i], 1e-3f);
    }
}

// A screen point goes back through the camera onto the ground: the map point drawn there, for any
// focus, zoom and pitch; no ground point for a point that is not a number or a camera without an inverse.
TEST(TileMapViewCameraTest, AScreenPointGoesBackToTheGroundPointDrawnThere) {
    const struct {
        float focusX, focusY, zoom, pitch;
        int32_t mapX, mapY;
    } cases[] = {
        {0, 0, 1.0f, 40.0f, 0, 0},         {1600, 2400, 1.0f, 30.0f, -10000, -20000},
        {300, 600, 0.6f, 40.0f, -1500, -4000}, {-200, 900, 1.5f, 55.0f, 2000, -7000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mapX << ", " << c.mapY);
        TileMapView view;
        const Vector2 focus{c.focusX, c.focusY};
        view.focusObject = &focus;
        view.zoom = c.zoom;
        view.cameraPitchDegrees = c.pitch;
        ASSERT_TRUE(view.updateCamera(1024, 576));
        float px = 0, py = 0;
        view.worldToScreen(c.mapX, c.mapY, 0, px, py);
        ASSERT_TRUE(px > 0 && px < 1024 && py > 0 && py < 576) << px << " " << py;
        float gx = 0, gy = 0;
        ASSERT_TRUE(view.screenToGround(px, py, gx, gy));
        // Within a few units of 300 a tile (the screen point is a float of a point).
        EXPECT_NEAR(gx, static_cast<float>(c.mapX), 40.0f);
        EXPECT_NEAR(gy, static_cast<float>(c.mapY), 40.0f);
    }
    TileMapView view;
    ASSERT_TRUE(view.updateCamera(1024, 576));
    float gx = 7, gy = 8;
    EXPECT_FALSE(view.screenToGround(std::nanf(""), 10.0f, gx, gy));
    view.cameraLocked = true;
    view.cameraViewProjection = Matrix4::fromUniformScale(0.0f);
    EXPECT_FALSE(view.screenToGround(512.0f, 288.0f, gx, gy));
    EXPECT_EQ(gx, 7.0f);
    EXPECT_EQ(gy, 8.0f);
}

TEST(TileMapViewCameraTest, LockedCameraKeepsItsMatricesAndBehindPointsStayOffScreen) {
    TileMapView view;
    Vector2 focus{0, 0};
    view.focusObject = &focus;
    ASSERT_TRUE(view.updateCamera(1024, 576));
    const Matrix4 before = view.cameraViewProjection;
    view.cameraLocked = true;
    focus = {3000, 3000};
    ASSERT_TRUE(view.updateCamera(1024, 576));
    EXPECT_EQ(std::memcmp(before.m, view.cameraViewProjection.m, sizeof(before.m)), 0);

    // A point behind the eye lands on the border of the NDC square, never inside the screen.
    const Vector3 eye = view.cameraEye;
    const Vector3 behind = eye + (eye - view.cameraTarget) * 0.5f;
    float px = 0, py = 0;
    view.worldToScreen(static_cast<int32_t>(behind.x), static_cast<int32_t>(-behind.y), static_cast<int32_t>(behind.z),
                       px, py);
    const bool inside = px > 0.5f && px < 1023.5f && py > 0.5f && py < 575.5f;
    EXPECT_FALSE(inside) << px << ", " << py;
    EXPECT_FLOAT_EQ(TileMapView::unitsPerLogicX(2), 3.125f);
    EXPECT_FLOAT_EQ(TileMapView::unitsPerLogicY(1), 8.333333f);
    // An unknown screen (no stage yet) keeps the last size.
    ASSERT_TRUE(view.updateCamera(0, 0));
    EXPECT_EQ(view.screenWidth, 1024.0f);
}

} // namespace
} // namespace ql
