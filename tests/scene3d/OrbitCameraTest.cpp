#include "scene3d/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "scene3d/ModelHolder.h"

namespace ql {
namespace {

TouchEvent touchAt(int id, float x, float y) {
    TouchEvent t;
    t.touchId = id;
    t.x = t.previousX = t.startX = x;
    t.y = t.previousY = t.startY = y;
    return t;
}

TEST(OrbitCameraTest, ConstructionLooksAtTheTargetFromTheDistance) {
    OrbitCamera camera(400, 300, 5, -3);
    EXPECT_EQ(camera.target, (Vector3{5, -3, 0}));
    EXPECT_EQ(camera.nearDistance, 2.0f);
    EXPECT_EQ(camera.farDistance, 1000.0f);
    for (const OrbitCamera::TrackedTouch& record : camera.touches) {
        EXPECT_EQ(record.touchId, -1);
        EXPECT_EQ(record.state.x, -1.0f); // free slots hold no position
        EXPECT_EQ(record.previousX, -1.0f);
    }
    // The target projects to the viewport's centre.
    float px = 0, py = 0;
    ASSERT_TRUE(camera.worldToScreen(px, py, 5, -3, 0));
    EXPECT_NEAR(px, 200, 1e-2f);
    EXPECT_NEAR(py, 150, 1e-2f);
    // The centre pixel's ground point is the target again.
    float gx = 0, gy = 0;
    ASSERT_TRUE(camera.screenToGround(gx, gy, 200, 150, 0));
    EXPECT_NEAR(gx, 5, 1e-3f);
    EXPECT_NEAR(gy, -3, 1e-3f);
    // Without automatic near and far they stay whatever the distance.
    camera.setDistance(150);
    EXPECT_EQ(camera.nearDistance, 2.0f);
    EXPECT_EQ(camera.farDistance, 1000.0f);
}

TEST(OrbitCameraTest, OrthographicBoxFollowsTheShorterSideAndPitch) {
    OrbitCamera camera(200, 100, 0, 0);
    camera.setAngles(60, 0);
    camera.setDistance(10);
    camera.setPerspective(false);
    // Width 200 x 5 / 100 = 10 and height 5: the projection scales x by 2 / 10 and y by 2 / 5.
    EXPECT_NEAR(camera.projection.m[0], 0.2f, 1e-5f);
    EXPECT_NEAR(camera.projection.m[5], 0.4f, 1e-5f);
    EXPECT_EQ(camera.distanceTranslation.m[14], 0.0f);
    camera.setFitToShorterSide(false); // now not the side case: size = distance, s = 200
    EXPECT_NEAR(camera.projection.m[0], 0.2f, 1e-5f);
    EXPECT_NEAR(camera.projection.m[5], 0.4f, 1e-5f);
}

TEST(OrbitCameraTest, AutomaticNearFarBracketsTheVisibleSlab) {
    OrbitCamera camera(100, 100, 0, 0);
    camera.setAngles(40, 0);
    camera.setDistance(40);
    camera.autoNearFar = true;
    camera.depthBelowTarget = 1;
    camera.depthAboveTarget = 2;
    camera.update();
    camera.update();
    const float depth = std::fabs(camera.distanceTranslation.m[14]);
    EXPECT_NE(camera.nearDistance, 2.0f);
    EXPECT_NE(camera.farDistance, 1000.0f);
    EXPECT_GE(camera.nearDistance, 1.0f);
    EXPECT_LT(camera.nearDistance, depth);
    EXPECT_GT(camera.farDistance, depth);
    // The projection uses them: the target (at the depth) lies between the clip planes.
    const Vector4 clip = (camera.projection * camera.view).transformVector4Copy({0, 0, 0, 1});
    EXPECT_GT(clip.z / clip.w, -1.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
}

TEST(OrbitCameraTest, BoundsClampRubberBandAndDecay) {
    OrbitCamera camera(100, 100, 0, 0);
    camera.boundsPolygon = {Vector2{0, 0}, Vector2{10, 0}, Vector2{10, 10}, Vector2{0, 10}};
    camera.boundsPointCount = 4;
    camera.target = {5, 5, 0};
    camera.update();
    const Matrix4 viewBefore = camera.view;
    camera.pitchDegrees = 70; // an update would show in the view
    camera.clampTargetToBounds(0.016f);
    EXPECT_EQ(camera.target, (Vector3{5, 5, 0}));
    EXPECT_EQ(std::memcmp(camera.view.m, viewBefore.m, sizeof(viewBefore.m)), 0); // no update either

    camera.pitchDegrees = 45;
    camera.target = {14, 5, 0};
    camera.touchCount = 1;
    camera.clampTargetToBounds(0.016f);
    EXPECT_NEAR(camera.target.x, 10 + (std::sqrt(4.5625f) - 0.75f) * 1.5f, 1e-4f); // 2.08 outside
    camera.touchCount = 0;

    struct Case {
        float dt;
        float outside;  // before
        float expected; // after
    };
    const float k = 6.0f * (0.014983333f / 0.016f + 0.108333334f);
    const Case cases[] = {
        {0.016f, 4, (k - 1) * 4 / k},
        {0.0005f, 4, 4},   // too short a frame: unchanged
        {0.016f, 0.005f, 0}, // within 0.01: snapped onto the edge
    };
    for (const Case& c : cases) {
        camera.target = {10 + c.outside, 5, 0};
        camera.clampTargetToBounds(c.dt);
        EXPECT_NEAR(camera.target.x, 10 + c.expected, 1e-4f);
    }
    // The inertia keeps only its part along the edge.
    camera.target = {12, 5, 0};
    camera.panVelocity = {3, 2, 0.5f};
    camera.clampTargetToBounds(0.016f);
    EXPECT_NEAR(camera.panVelocity.x, 0, 1e-6f);
    EXPECT_NEAR(camera.panVelocity.y, 2, 1e-6f);
    EXPECT_EQ(camera.panVelocity.z, 0.5f);
}

TEST(OrbitCameraTest, TimedMoveEasesAndLifts) {
    OrbitCamera camera(100, 100, 0, 0);
    camera.moveTo(0, 0, 0, 50, 10);
    EXPECT_FALSE(camera.moving); // already there: only the destination is stored
    camera.zoomOutOnMove = true;
    camera.moveTo(300, 0, 0, 10, 100);
    ASSERT_TRUE(camera.moving);
    EXPECT_FLOAT_EQ(camera.moveDuration, 3.0f);
    // t = 0.5 at elapsed = (1 - sqrt(0.5)) x 3: the lift of 50 times 4 t (1 - t) = 1.
    camera.stepMove((1 - std::sqrt(0.5f)) * 3);
    EXPECT_NEAR(camera.target.x, 150, 1e-2f);
    EXPECT_NEAR(camera.distance, 10 + 50, 1e-2f);
    camera.stepMove(10);
    EXPECT_FALSE(camera.moving);
    EXPECT_EQ(camera.target, (Vector3{300, 0, 0}));
    EXPECT_EQ(camera.distance, 10.0f);
}

// A focus on a placed object heads for its footprint's centre in 0.5 s; the height only when asked, the
// distance only when one above 0 is given.
TEST(OrbitCameraTest, FocusOnAPlacedObjectMovesToItsFootprintCentre) {
    struct Case {
        bool useHeight;
        float distance;
        Vector3 target;
        float toDistance;
    };
    const PlacedObject object{10.0f, 20.0f, 3.0f, 4, 3};
    for (const Case& c : {Case{false, 0.0f, {12.0f, 21.5f, 0.0f}, 10.0f}, Case{true, 25.0f, {12.0f, 21.5f, 3.0f}, 25.0f},
                          Case{true, -1.0f, {12.0f, 21.5f, 3.0f}, 10.0f}}) {
        OrbitCamera camera(100, 100, 1, 2);
        camera.setDistance(10.0f);
        camera.moveElapsed = 0.2f;
        EXPECT_EQ(&camera.focusOn(object, c.useHeight, c.distance), &camera);
        ASSERT_TRUE(camera.moving);
        EXPECT_EQ(camera.moveFromTarget, (Vector3{1, 2, 0}));
        EXPECT_EQ(camera.moveFromDistance, 10.0f);
        EXPECT_EQ(camera.moveToTarget, c.target);
        EXPECT_EQ(camera.moveToDistance, c.toDistance);
        EXPECT_EQ(camera.moveDuration, 0.5f);
        EXPECT_EQ(camera.moveElapsed, 0.0f);
        EXPECT_EQ(camera.moveMode, 0);
        camera.stepMove(1.0f);
        EXPECT_EQ(camera.target, c.target);
    }
}

TEST(OrbitCameraTest, TouchBookkeeping) {
    OrbitCamera camera(400, 300, 0, 0);
    EXPECT_TRUE(camera.touchBegan(touchAt(7, 200, 150)));
    EXPECT_EQ(camera.touchCount, 1);
    EXPECT_FALSE(camera.touchBegan(touchAt(7, 210, 150))); // already tracked: nothing changes
    EXPECT_EQ(camera.touchCount, 1);
    EXPECT_TRUE(camera.touchBegan(touchAt(8, 100, 100)));
    EXPECT_EQ(camera.touchCount, 2);
    EXPECT_TRUE(camera.touchBegan(touchAt(9, 50, 50))); // a third: consumed, not tracked
    EXPECT_EQ(camera.touchCount, 2);

    camera.touchEnabled = false;
    EXPECT_FALSE(camera.touchMoved(touchAt(7, 1, 1)));
    EXPECT_EQ(camera.touches[0].state.x, 200.0f);
    camera.touchEnabled = true;
    EXPECT_TRUE(camera.touchMoved(touchAt(7, 220, 160)));
    EXPECT_EQ(camera.touches[0].state.x, 220.0f);
    EXPECT_FLOAT_EQ(camera.gestureTimer, 0.02f);

    camera.dragging = true;
    const Vector3 secondAnchor = camera.touchAnchors[1];
    EXPECT_TRUE(camera.touchEnded(touchAt(7, 0, 0)));
    EXPECT_EQ(camera.touchCount, 1);
    EXPECT_EQ(camera.touchIds[0], 8); // the second moved into the first slot
    EXPECT_EQ(camera.touchIds[1], -1);
    EXPECT_EQ(camera.touches[0].previousX, 100.0f);
    EXPECT_NEAR(camera.touchAnchors[0].x, secondAnchor.x, 1e-3f); // re-taken under the same pixel
    EXPECT_FALSE(camera.isTrackingTouch(7));
    EXPECT_TRUE(camera.isTrackingTouch(8));
    EXPECT_FALSE(camera.touchEnded(touchAt(7, 0, 0)));
    camera.cancelTouches();
    EXPECT_EQ(camera.touchCount, 0);

    const int errors = getErrorCount();
    EXPECT_EQ(camera.touchIndex(42), 0);
    EXPECT_EQ(getErrorCount(), errors + 1);
}

TEST(OrbitCameraTest, DragMovesTheGroundWithTheFingerAndReleaseKeepsDecayingVelocity) {
    OrbitCamera camera(400, 300, 0, 0);
    camera.setAngles(50, 30);
    camera.setDistance(30);
    ASSERT_TRUE(camera.touchBegan(touchAt(1, 200, 150)));
    float ax = 0, ay = 0;
    ASSERT_TRUE(camera.screenToGround(ax, ay, 200, 150, 0));
    TouchEvent moved = touchAt(1, 260, 180);
    moved.previousX = 200;
    moved.previousY = 150;
    camera.touchMoved(moved);
    camera.gestureTimer = 0;
    EXPECT_TRUE(camera.updateGestures(0.016f)); // the drag starts
    EXPECT_TRUE(camera.dragging);
    moved.x = 300;
    camera.touchMoved(moved);
    camera.gestureTimer = 0;
    EXPECT_FALSE(camera.updateGestures(0.016f));
    // The anchor stays under the finger.
    float px = 0, py = 0;
    camera.worldToScreen(px, py, camera.touchAnchors[0].x, camera.touchAnchors[0].y, 0);
    EXPECT_NEAR(px, 300, 0.05f);
    EXPECT_NEAR(py, 180, 0.05f);

    camera.velocitySamples = {Vector3{1, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 0, 0}};
    camera.touchEnded(moved);
    const float x0 = camera.target.x;
    camera.updateGestures(0.016f);
    EXPECT_NEAR(camera.target.x - x0, 1.0f, 1e-4f);
    camera.updateGestures(0.016f);
    EXPECT_NEAR(camera.target.x - x0, 1.9f, 1e-4f);
    for (int i = 0; i < 40; ++i) {
        camera.updateGestures(0.016f);
    }
    EXPECT_EQ(camera.panVelocity, (Vector3{}));
}

TEST(OrbitCameraTest, SpringBackPastTheDistanceLimits) {
    OrbitCamera camera(100, 100, 0, 0);
    camera.distance = 250;
    float previous = 250;
    for (int i = 0; i < 200 && camera.distance != 200; ++i) {
        camera.updateGestures(0.01f);
        ASSERT_LT(camera.distance, previous);
        ASSERT_GE(camera.distance, 200);
        previous = camera.distance;
    }
    EXPECT_EQ(camera.distance, 200.0f);
    camera.distance = 1;
    camera.updateGestures(0.03f);
    EXPECT_NEAR(camera.distance, 1 + 2 / 0.3f * 0.03f, 1e-5f);
}

TEST(OrbitCameraTest, PinchZoomsAndKeepsOnlyPartOfTheExcess) {
    OrbitCamera camera(400, 300, 0, 0);
    camera.setAngles(50, 0);
    camera.setDistance(30);
    camera.maxDistance = 31;
    ASSERT_TRUE(camera.touchBegan(touchAt(1, 150, 150)));
    ASSERT_TRUE(camera.touchBegan(touchAt(2, 250, 150)));
    // The fingers close from 100 to 40 pixels: the pinch starts, anchored where the fingers are now.
    TouchEvent a = touchAt(1, 180, 150);
    a.previousX = 150;
    TouchEvent b = touchAt(2, 220, 150);
    b.previousX = 250;
    camera.touchMoved(a);
    camera.touchMoved(b);
    EXPECT_TRUE(camera.updateGestures(0.016f));
    EXPECT_TRUE(camera.pinching);
    EXPECT_FLOAT_EQ(camera.distance, 30.0f);
    // Closing to 10 pixels would need a distance far past the limit: the search stops at 1.1 x 31 and
    // only 20 % of the change remains.
    a.x = 195;
    b.x = 205;
    camera.touchMoved(a);
    camera.touchMoved(b);
    EXPECT_FALSE(camera.updateGestures(0.016f));
    const float searched = 34.1f - 4.1f / 1024;
    EXPECT_NEAR(camera.distance, 30 * ((searched / 30 - 1) * 0.2f + 1), 0.01f);
    EXPECT_LE(camera.distance, 31 * 1.1f);
    EXPECT_FLOAT_EQ(camera.settleTimer, 0.1f);
    // Opening them again zooms in, by at most a factor 1.4 in one update; the anchors move apart.
    const float before = camera.distance;
    a.x = 150;
    b.x = 250;
    camera.touchMoved(a);
    camera.touchMoved(b);
    camera.updateGestures(0.016f);
    EXPECT_LT(camera.distance, before);
    EXPECT_GE(camera.distance, before / 1.4f - 1e-3f);
    float ax = 0, ay = 0, bx = 0, by = 0;
    camera.worldToScreen(ax, ay, camera.touchAnchors[0].x, camera.touchAnchors[0].y, 0);
    camera.worldToScreen(bx, by, camera.touchAnchors[1].x, camera.touchAnchors[1].y, 0);
    EXPECT_GT(bx - ax, 40.0f);
}

TEST(OrbitCameraTest, TargetHeightKeepsTheView) {
    OrbitCamera camera(300, 200, 4, 2);
    camera.setAngles(40, 20);
    camera.setDistance(25);
    const Vector3 eye = camera.eye();
    const Matrix4 view = camera.view;
    camera.setTargetHeightKeepingView(3);
    EXPECT_GT(camera.target.z, 0.5f); // moved along the line of sight, upwards
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(camera.view.m[i], view.m[i], 1e-4f) << i;
    }
    const Vector3 after = camera.eye();
    EXPECT_NEAR(after.x, eye.x, 1e-3f);
    EXPECT_NEAR(after.y, eye.y, 1e-3f);
    EXPECT_NEAR(after.z, eye.z, 1e-3f);
}

TEST(OrbitCameraTest, ScrollPanMovesTheTargetAndSettles) {
    OrbitCamera camera(400, 300, 0, 0);
    camera.setAngles(45, 0);
    camera.scrollInput = {0.5f, 0};
    camera.applyScrollPan(0.016f);
    EXPECT_EQ(camera.scrollInput, (Vector2{}));
    EXPECT_GT(camera.scrollVelocity.x, 0.0f);
    EXPECT_GT(camera.target.x, 0.0f); // moved towards the pixel right of the centre
    for (int i = 0; i < 200; ++i) {
        camera.applyScrollPan(0.016f);
    }
    EXPECT_EQ(camera.scrollVelocity, (Vector2{}));
}

TEST(ModelViewportCameraTest, EachFrameStepsTheCameraAndFitsTheShadowToItsView) {
    ModelViewport viewport;
    viewport.setViewportSize(400, 300);
    EXPECT_EQ(viewport.camera->viewportWidth, 400.0f);
    viewport.camera->moveTo(20, 0, 0, 15, 100);
    viewport.update(0.1f);
    EXPECT_GT(viewport.camera->target.x, 0.0f); // the timed move advanced
    EXPECT_LT(viewport.camera->target.x, 20.0f);
    // The ground under the view's centre lies inside the fitted light volume.
    float gx = 0, gy = 0;
    ASSERT_TRUE(viewport.camera->screenToGround(gx, gy, 200, 150, 0));
    const Vector3 ndc = viewport.shadow.lightViewProjection.transformPoint({gx, gy, 0});
    EXPECT_LE(std::fabs(ndc.x), 1.0f);
    EXPECT_LE(std::fabs(ndc.y), 1.0f);
    EXPECT_LE(std::fabs(ndc.z), 1.0001f);
    const Matrix4 vp = viewport.cameraViewProjection();
    EXPECT_NE(std::memcmp(vp.m, Matrix4{}.m, sizeof(vp.m)), 0);
    viewport.setViewportSize(0, 10); // ignored
    EXPECT_EQ(viewport.camera->viewportWidth, 400.0f);
}

} // namespace
} // namespace ql
