/*
 * Checks the camera maths against values worked out by hand: frustum corners and planes, rays
 * through pixels, hits on the ground, and the field of view read back from a projection. Some
 * tests fill a Camera and call its methods, while others pass matrices straight to the free ray
 * functions. World y mirroring is global state, so the tests that need it switch it on for one
 * scope only. The last test also changes the global log counters and the backtrace setting, and
 * puts them back at its end.
 */
#include "scene3d/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Log.h"

namespace ql {
namespace {

void expectNear3(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Turns the global flip on for a scope, and clears it even when a failed ASSERT returns early. The
// destructor writes false, not the earlier value, so an inner guard would also end the flip of an
// outer one.
struct FlipGuard {
    explicit FlipGuard(bool value) { flipWorldY = value; }
    ~FlipGuard() { flipWorldY = false; }
};

TEST(CameraTest, IdentityFrustumCornersAndInwardPlanes) {
    Camera camera(100, 100);
    camera.updateFrustum();
    // The order matters: the near face runs bottom-left, top-left, top-right, bottom-right, then
    // the far face repeats it. The next test relies on this for indices 0, 2 and 6.
    const Vector3 corners[8] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
    for (int i = 0; i < 8; ++i) {
        expectNear3(camera.frustumCorners[i], corners[i]);
    }
    // Left x = -1, right x = 1, bottom, top, near, far, each facing inwards.
    const Plane3 planes[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    // A point is inside when nx*x + ny*y + nz*z + d is not negative for all six planes. For x =
    // 1.5 the right plane gives -1.5 + 1 = -0.5, so the point is outside.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(camera.frustumPlanes[i].nx, planes[i].nx, 1e-6f) << i;
        EXPECT_NEAR(camera.frustumPlanes[i].ny, planes[i].ny, 1e-6f) << i;
        EXPECT_NEAR(camera.frustumPlanes[i].nz, planes[i].nz, 1e-6f) << i;
        EXPECT_NEAR(camera.frustumPlanes[i].d, planes[i].d, 1e-6f) << i;
    }
    EXPECT_TRUE(camera.frustumContains({0.5f, -0.5f, 0.9f}));
    EXPECT_FALSE(camera.frustumContains({1.5f, 0, 0}));
}

TEST(CameraTest, PerspectiveFrustumCornersLieOnTheNearAndFarPlanes) {
    Camera camera(200, 100);
    camera.projection = Matrix4::perspective(90, 2, 1, 10);
    camera.view = Matrix4::lookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    camera.updateFrustum();
    // Near face at z = 4 (1 in front of the eye), half height tan 45 = 1, half width 2.
    expectNear3(camera.frustumCorners[0], {-2, -1, 4});
    expectNear3(camera.frustumCorners[2], {2, 1, 4});
    // Far face, 10 from the eye: half height 10, half width 20, z = 5 - 10 = -5. The larger
    // coordinates get a looser tolerance.
    expectNear3(camera.frustumCorners[6], {20, 10, -5}, 1e-3f);
    EXPECT_TRUE(camera.frustumContains({0, 0, 0}));
    EXPECT_FALSE(camera.frustumContains({0, 0, 4.5f})); // before the near plane
    EXPECT_FALSE(camera.frustumContains({0, 0, -5.5f})); // past the far plane
}

TEST(CameraTest, ScreenRaysPerspectiveAndOrthographic) {
    const Matrix4 view = Matrix4::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    const Matrix4 perspective = Matrix4::perspective(90, 1, 1, 100);
    Vector3 origin, direction;
    screenRay(perspective, view, origin, direction, 100, 100, 50, 50);
    expectNear3(origin, {0, 0, 10});
    expectNear3(direction, {0, 0, -1});
    // Pixel y counts downwards, so row 0 is the top edge.
    screenRay(perspective, view, origin, direction, 100, 100, 100, 0); // top-right corner: 45 degrees both ways
    expectNear3(direction, Vector3{1, 1, -1} * (1 / std::sqrt(3.0f)));

    const Matrix4 ortho = Matrix4::orthographic(-5, 5, -5, 5, 1, 50);
    screenRay(ortho, view, origin, direction, 100, 100, 0, 100); // bottom-left
    // An orthographic ray starts on the near plane, z = 10 - 1 = 9, whereas the perspective ray
    // above starts at the eye.
    expectNear3(origin, {-5, -5, 9});
    expectNear3(direction, {0, 0, -1});
    // The projection decides: element 15 exactly 0 is perspective; below 1e-4 counts as perspective too
    // for screenRayForProjection.
    Matrix4 almost = perspective;
    almost.m[15] = 5e-5f;
    Vector3 o2, d2;
    // This variant takes the pixel first and the viewport size last, the reverse of screenRay.
    screenRayForProjection(almost, view, o2, d2, 50, 50, 100, 100);
    expectNear3(o2, {0, 0, 10});
    screenRayForProjection(ortho, view, o2, d2, 0, 100, 100, 100);
    expectNear3(o2, {-5, -5, 9});
}

TEST(CameraTest, ScreenToGroundHitsParallelAndFlipped) {
    const Matrix4 view = Matrix4::lookAt({0, -10, 10}, {0, 0, 0}, {0, 0, 1});
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 100);
    // 77 is a marker: a hit must overwrite it, and a miss must leave it alone.
    float x = 77, y = 77;
    ASSERT_TRUE(screenToGround(projection, view, x, y, 100, 100, 50, 50, 0));
    EXPECT_NEAR(x, 0, 1e-4f);
    EXPECT_NEAR(y, 0, 1e-4f);
    {
        // The centre ray falls from (0, -10, 10) by one unit of z per unit of y, so it reaches
        // height 2 at y = -2. The inner block ends the flip before the orthographic checks.
        FlipGuard flip(true);
        ASSERT_TRUE(screenToGround(projection, view, x, y, 100, 100, 50, 50, 2));
        EXPECT_NEAR(y, 2, 1e-4f); // the hit at y = -2, negated
    }
    // An orthographic camera looking along +x: its rays run parallel to the ground.
    const Matrix4 side = Matrix4::lookAt({0, 0, 5}, {10, 0, 5}, {0, 0, 1});
    const Matrix4 ortho = Matrix4::orthographic(-5, 5, -5, 5, 0, 50);
    x = y = 77;
    EXPECT_FALSE(screenToGround(ortho, side, x, y, 100, 100, 50, 20, 0));
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 77);
    // The ray of the centre pixel lies in the plane z = 5: the ray's origin.
    ASSERT_TRUE(screenToGround(ortho, side, x, y, 100, 100, 50, 50, 5));
    EXPECT_NEAR(x, 0, 1e-4f);
    EXPECT_NEAR(y, 0, 1e-4f);
}

TEST(CameraTest, CameraOwnRaysAndWorldToScreenRoundTrip) {
    Camera camera(320, 240);
    camera.projection = Matrix4::perspective(50, 320 / 240.0f, 1, 200);
    camera.view = Matrix4::lookAt({3, -20, 15}, {3, 0, 0}, {0, 0, 1});
    // The inverses are separate fields, set by hand here so that they match the two matrices
    // before the camera's own methods are used.
    camera.inverseProjection = camera.projection.inverted();
    camera.inverseView = camera.view.inverted();
    expectNear3(camera.eye(), {3, -20, 15});
    for (const auto& [wx, wy] : {std::pair{3.0f, 0.0f}, std::pair{-4.0f, 6.0f}, std::pair{10.0f, -3.0f}}) {
        float px = 0, py = 0;
        ASSERT_TRUE(camera.worldToScreen(px, py, wx, wy, 0));
        float gx = 0, gy = 0;
        ASSERT_TRUE(camera.screenToGround(gx, gy, px, py, 0));
        EXPECT_NEAR(gx, wx, 1e-3f);
        EXPECT_NEAR(gy, wy, 1e-3f);
        // Lasts until the end of the iteration, so the next point starts unflipped. Both
        // directions must apply the flip for y to return as it was passed: for wy = 6, -6 goes in
        // and -6 comes back.
        FlipGuard flip(true);
        ASSERT_TRUE(camera.worldToScreen(px, py, wx, -wy, 0));
        ASSERT_TRUE(camera.screenToGround(gx, gy, px, py, 0));
        EXPECT_NEAR(gy, -wy, 1e-3f);
    }
    float px = 0, py = 0;
    EXPECT_FALSE(camera.worldToScreen(px, py, 3, -40, 15)); // behind the eye
    Vector3 point{9, 9, 9};
    // The centre pixel looks along the line from the eye to (3, 0, 0), which meets the plane y = 0
    // there.
    EXPECT_TRUE(camera.screenToPlane(Plane3{0, 1, 0, 0}, point, 160, 120));
    EXPECT_NEAR(point.y, 0, 1e-4f);
}

TEST(CameraTest, FieldOfViewReadsTheProjectionsYScaleAndReportsOrthographicOnes) {
    struct Case {
        const char* what;
        Matrix4 projection;
        float degrees;
        int errors;
    };
    const Case cases[] = {
        {"the model viewport's 20 degrees", Matrix4::perspective(20.0f, 1.5f, 1.0f, 100.0f), 20.0f, 0},
        {"a wide 90 degrees", Matrix4::perspective(90.0f, 1.0f, 2.0f, 1000.0f), 90.0f, 0},
        {"a widened frustum keeps its y scale", Matrix4::perspectiveScaled(60.0f, 2.0f, 1.0f, 50.0f, 3.0f, 1.0f),
         60.0f, 0},
        // The identity is no perspective: reported, and its y scale of 1 gives 90 degrees.
        {"an orthographic identity", Matrix4{}, 90.0f, 1},
    };
    setErrorBacktraces(false);
    for (const Case& c : cases) {
        Camera camera(320, 240);
        camera.projection = c.projection;
        // Cleared for each case, so the count below belongs to this call alone.
        resetLogCounters();
        ::testing::internal::CaptureStdout();
        const float degrees = cameraFieldOfView(camera);
        ::testing::internal::GetCapturedStdout();
        EXPECT_NEAR(degrees, c.degrees, 1e-3f) << c.what;
        EXPECT_EQ(getErrorCount(), c.errors) << c.what;
    }
    // Keeps the error provoked on purpose out of the counts that later tests see.
    resetLogCounters();
    setErrorBacktraces(true);
}

} // namespace
} // namespace ql
