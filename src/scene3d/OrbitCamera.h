#pragma once

#include <array>

#include "scene3d/Camera.h"

// The camera that looks at a target on the ground from a distance, tilted by a pitch about X and turned by
// a yaw about the world's Z (up) axis: the camera of the 3-D arena world and of the model views. It builds
// its projection (perspective or orthographic) and view from these few values, may choose near and far
// from the distance, keeps its target inside a bounds polygon with a rubber-band pull, runs timed moves,
// and turns one- and two-finger touches into drags, pinch zooms and inertia. Every setter ends with
// update(), so the matrices always match the parameters. Main thread only.

namespace ql {

// The squared screen distances (pixels) before a drag or a pinch starts when a camera's own threshold is
// 0 or less: these values squared.
extern float orbitDefaultDragDistance;  // 10
extern float orbitDefaultPinchDistance; // 8

// An object standing on the ground: its position and its footprint in cells (width along x, depth along y).
struct PlacedObject {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t width = 0;
    uint8_t depth = 0;
};

class OrbitCamera : public Camera {
public:
    struct TrackedTouch {
        TouchEvent state;
        float previousX = -1.0f;
        float previousY = -1.0f;
        int touchId = -1;
    };

    OrbitCamera(float width, float height, float targetX, float targetY);

    // Every field back to its initial value (matrices to identity), without updating.
    void reset();
    void setFitToShorterSide(bool value);
    void setDistance(float d);
    void setAngles(float pitch, float yaw);
    void setFov(float limit, float fov);
    void setTargetAndDistance(float x, float y, float z, float d);
    void setPerspective(bool value);
    // Recomputes rotation, projection, view, their inverses and the frustum.
    void update();
    // Starts a timed move to (x, y, z) at the distance, taking straight distance / speed seconds; a move to
    // the current target only stores the destination.
    void moveTo(float x, float y, float z, float distance, float speed);
    // Starts a 0.5 s move (mode 0) from the current target and distance to the object's footprint centre
    // (x + width / 2, y + depth / 2, and z when useHeight, else 0) at `toDistance` when above 0, else at the
    // current distance.
    OrbitCamera& focusOn(const PlacedObject& object, bool useHeight, float toDistance);
    static constexpr float kFocusSeconds = 0.5f;
    // Pulls the target back into the bounds polygon (rubber band while touched, decaying otherwise).
    void clampTargetToBounds(float dt);
    // The target that puts the ground anchor under the pixel.
    Vector3 dragTarget(float px, float py, float anchorX, float anchorY) const;
    // Changes the target's height keeping what is seen.
    void setTargetHeightKeepingView(float z);
    // (distance factor, vertical field of view in radians) of the current viewport and angles.
    std::array<float, 2> fovAndDistanceFactor() const;

    bool touchBegan(const TouchEvent& touch) override;
    bool touchMoved(const TouchEvent& touch) override;
    bool touchEnded(const TouchEvent& touch) override;
    void releaseTouch(int touchId) override;
    void cancelTouches() override;
    bool isTrackingTouch(int touchId) const override;

    // Anchors the touch at the target's height and tracks it; false when its pixel misses the ground.
    bool addTouch(const TouchEvent& touch);
    // One frame of gestures, inertia, spring-back, timed move and scroll pan; true when a drag or a pinch
    // started in it.
    bool updateGestures(float dt);
    void stepMove(float dt);
    void applyScrollPan(float dt);
    Vector2 touchCentroid() const;
    Vector3 anchorCentroid() const;
    // The slot of a tracked id; an untracked id is reported and gives 0.
    int touchIndex(int touchId) const;

    bool perspective = true;
    float fovLimitDegrees = 25.0f;
    float fovDegrees = 33.0f;
    float pitchDegrees = 45.0f;
    float yawDegrees = 45.0f;
    Vector3 target;
    float distance = 10.0f;
    float minDistance = 3.0f;
    float maxDistance = 200.0f;
    std::array<Vector2, 4> boundsPolygon{};
    int boundsPointCount = 0;
    float rubberBandFactor = 1.5f;
    int touchCount = 0;
    std::array<int, 2> touchIds{-1, -1};
    std::array<TrackedTouch, 2> touches{};
    std::array<Vector3, 2> touchAnchors{};
    float gestureTimer = 0.0f;
    bool dragging = false;
    bool pinching = false;
    Vector3 panVelocity;
    float velocityDamping = 0.9f;
    float dragThreshold = -1.0f;
    float pinchThreshold = -1.0f;
    Vector2 touchStart;
    Vector3 moveFromTarget;
    Vector3 moveToTarget;
    float moveFromDistance = 0.0f;
    float moveToDistance = 0.0f;
    float moveDuration = 0.0f;
    float moveElapsed = 0.0f;
    int32_t moveMode = 0; // 0: the eased move of stepMove
    bool moving = false;
    bool touchEnabled = true;
    bool pinchEnabled = true;
    Matrix4 distanceTranslation;
    Matrix4 rotation;
    Matrix4 targetTranslation;
    Matrix4 inverseOrbit;
    bool fitToShorterSide = true;
    bool autoNearFar = false;
    float depthBelowTarget = 0.0f;
    float depthAboveTarget = 0.0f;
    // Gesture state.
    std::array<Vector3, 4> velocitySamples{};
    int sampleIndex = 0;
    float settleTimer = 0.0f;
    bool zoomOutOnMove = false;
    Vector2 scrollInput;
    Vector2 scrollVelocity;

private:
    bool isTracked(int touchId) const;
    bool anchorTouch(int index);
    Vector3 meanDragTarget() const;
    float anchorScreenDistance() const;
    bool isSideCase() const;
};

} // namespace ql
