// Plane extraction, box, point and triangle tests against plane sets, and the cell visibility updater.

#include <gtest/gtest.h>

#include <vector>

#include "core/Log.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/Visibility.h"

namespace ql {
namespace {

// The unit cube's planes as the identity's six frustum planes: x, y, z in -1..1.
std::array<Plane3, 6> cube() {
    return frustumPlanesFromMatrix(Matrix4::identity());
}

TEST(Visibility, PlanesFromMatrixRows) {
    const Plane3 left = planeFromMatrix(Matrix4::identity(), 0);
    EXPECT_EQ(left.nx, 1.0f);
    EXPECT_EQ(left.d, 1.0f);
    const Plane3 other = planeFromMatrix(Matrix4::identity(), 9); // any other index: r3 + r0
    EXPECT_EQ(other.nx, 1.0f);
    const Plane3 far = planeFromMatrix(Matrix4::identity(), 5);
    EXPECT_EQ(far.nz, -1.0f);
    EXPECT_EQ(far.d, 1.0f);
}

TEST(Visibility, BoxAndPointTable) {
    const std::array<Plane3, 6> planes = cube();
    struct Case {
        const char* what;
        Box3 box;
        bool inside;
    };
    const Case cases[] = {
        {"inside", {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, true},
        {"straddling one plane", {0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f}, true},
        {"touching with distance exactly 0", {1.0f, 0.0f, 0.0f, 2.0f, 0.5f, 0.5f}, true},
        {"beyond a plane", {1.01f, 0.0f, 0.0f, 2.0f, 0.5f, 0.5f}, false},
        {"behind the far plane", {0.0f, 0.0f, 3.0f, 0.5f, 0.5f, 4.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxInsidePlanes(c.box, planes.data(), 6), c.inside);
    }
    EXPECT_TRUE(boxInsidePlanes(cases[3].box, planes.data(), 0));
    EXPECT_TRUE(boxInsideSidePlanes({0.0f, 0.0f, 5.0f, 0.5f, 0.5f, 6.0f}, Matrix4::identity())); // no near/far
    EXPECT_TRUE(pointInsidePlanes({1, 1, 1}, planes.data(), 6));
    EXPECT_FALSE(pointInsidePlanes({1.1f, 0, 0}, planes.data(), 6));
    EXPECT_TRUE(pointInsidePlanesWithMargin({1.1f, 0, 0}, planes.data(), 6, 0.2f));
    EXPECT_TRUE(pointOnPlane(planes[0], {-1, 3, 3}, 1e-6f));
    EXPECT_TRUE(pointInsideSidePlanes({0.5f, 0.5f, 9.0f}, Matrix4::identity()));
    EXPECT_FALSE(pointInsideSidePlanes({1.5f, 0.5f, 0.0f}, Matrix4::identity(), 0.4f));
}

TEST(Visibility, FrustumCornersRejectBoxesThePlanesAdmit) {
    // Planes that admit everything on the +x side of x = -1; corners spanning only x in -1..1.
    std::array<Plane3, 6> planes{};
    for (Plane3& p : planes) p = {1, 0, 0, 1};
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) corners[size_t(i)] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
    EXPECT_TRUE(boxInFrustum({0, 0, 0, 0.5f, 0.5f, 0.5f}, planes.data(), corners.data()));
    EXPECT_FALSE(boxInFrustum({5, 0, 0, 6, 0.5f, 0.5f}, planes.data(), corners.data()));

    Camera camera(100, 100);
    camera.projection = Matrix4::perspective(60, 1, 1, 100);
    camera.view = Matrix4::identity();
    camera.updateFrustum();
    EXPECT_TRUE(camera.containsPoint({0, 0, -10}));
    EXPECT_FALSE(camera.containsPoint({0, 0, 10}));
    EXPECT_TRUE(camera.containsPointWithMargin({0, 0, -0.9f}, 0.2f));
    EXPECT_TRUE(camera.intersectsBox({-1, -1, -11}, {1, 1, -9}));
    EXPECT_FALSE(camera.intersectsBox({-1, -1, 9}, {1, 1, 11}));
    Scene scene;
    EXPECT_FALSE(scene.containsPoint({0, 0, -10})); // no camera
    scene.camera = &camera;
    EXPECT_TRUE(scene.containsPoint({0, 0, -10}));
    EXPECT_TRUE(scene.containsPointWithMargin({0, 0, -0.9f}, 0.2f));
    EXPECT_FALSE(scene.intersectsBox({-1, -1, 9}, {1, 1, 11}));
    flipWorldY = true; // a box above the axis is mirrored below it, still in view
    EXPECT_TRUE(camera.intersectsBox({-1, 2, -11}, {1, 3, -9}));
    flipWorldY = false;
}

TEST(Visibility, TrianglesAndProjectedSize) {
    const std::array<Plane3, 6> planes = cube();
    EXPECT_TRUE(triangleVisible({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, planes.data()));
    EXPECT_FALSE(triangleVisible({0, 0, 0}, {0.5f, 0, 0}, {0.25f, 0, 0}, planes.data())); // collinear
    EXPECT_FALSE(triangleVisible({2, 0, 0}, {3, 0, 0}, {2, 1, 0}, planes.data()));        // all outside x = 1
    // Under an orthographic-like matrix with M[12] = M[13] = 0.5: extents 2 and 2 over |2 x 0.5 x 2 x 0.5|.
    Matrix4 m;
    m.m[12] = 0.5f;
    m.m[13] = 0.5f;
    EXPECT_NEAR(projectedBoxSize({0, 0, 0, 2, 2, 2}, m), 4.0f, 1e-5f);
    EXPECT_EQ(projectedBoxSize({0, 0, 0, 2, 2, 2}, Matrix4::identity()), 0.0f); // no division by zero
}

TEST(Visibility, ReadMatrixAndRotatedRectangle) {
    float next = 0.0f;
    const Matrix4 m = readMatrix4([&next] { return next++; });
    EXPECT_EQ(m.m[1], 4.0f); // row 1's first value lands in column 0
    EXPECT_EQ(m.m[12], 3.0f);
    RotatedRectangle rect;
    rect.angleDegrees = 90.0f;
    setRotatedRectangle(rect, 10, 0, 0, 0, 2, 1);
    EXPECT_EQ(rect.cornerCount, 4);
    EXPECT_NEAR(rect.corners[1][0], 10.0f, 1e-5f); // (2, 0) turned to (0, 2), moved by 10
    EXPECT_NEAR(rect.corners[1][1], 2.0f, 1e-5f);
}

TEST(CellVisibility, MovesPastTheThresholdShowAndHideItems) {
    const std::array<Plane3, 6> planes = cube();
    CellVisibility cells;
    cells.cellBoxes = {{-1, -1, -1, 1, 1, 1}};
    cells.itemBoxes = {{{0, 0, 0, 0.5f, 0.5f, 0.5f}, {5, 5, 5, 6, 6, 6}}};
    int shown = 0;
    int hidden = 0;
    cells.items = {{{[&] { ++shown; }, [&] { ++hidden; }}, {[&] { ++shown; }, [&] { ++hidden; }}}};
    float gx = 0.0f;
    const auto ground = [&gx](float& x, float& y) {
        x = gx;
        y = 0.0f;
        return true;
    };
    cells.update(planes.data(), 6, nullptr, 0, 10.0f, ground);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(cells.cellVisible[0], 1);
    // Moved by exactly the threshold: nothing happens even though the cell now fails.
    cells.cellBoxes[0] = {7, 7, 7, 8, 8, 8};
    cells.itemBoxes[0][0] = {7, 7, 7, 8, 8, 8};
    gx = 10.0f;
    cells.update(planes.data(), 6, nullptr, 0, 10.0f, ground);
    EXPECT_EQ(hidden, 0);
    // Further: the visible cell is tested again although its box fails, so its item is hidden.
    gx = 20.5f;
    cells.update(planes.data(), 6, nullptr, 0, 10.0f, ground);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(cells.cellVisible[0], 0);
    // No ground point: a debug line and nothing else.
    const int debug = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    cells.forceUpdate = true;
    cells.update(planes.data(), 6, nullptr, 0, 10.0f, [](float&, float&) { return false; });
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(getDebugLogCount() - debug, 1);
    EXPECT_TRUE(cells.forceUpdate);
}

} // namespace
} // namespace ql
