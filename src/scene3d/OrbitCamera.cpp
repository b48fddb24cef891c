/*
 * Turns a target point, a distance and two angles into camera matrices, and moves those values
 * through touches, scrolling, inertia and timed moves. Touch events only record finger state;
 * updateGestures() reads it once per frame and solves for the target, and in a pinch also the
 * distance, that keep the grabbed ground points under the fingers. Such solving reads the matrices
 * of the last update(), so update() has to run between changing a parameter and the next ray or
 * projection. stepMove() and applyScrollPan() change parameters without rebuilding the matrices
 * and leave that to updateGestures(). Tracked touches fill the slots from 0 up to touchCount
 * without gaps.
 */
#include "scene3d/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace ql {

float orbitDefaultDragDistance = 10.0f;
float orbitDefaultPinchDistance = 8.0f;

namespace {

constexpr float kOrbitPi = 3.1415927f;

// The ground point of a pixel without the flipWorldY mirroring (the camera's own frame).
bool orbitUnflippedGround(const Matrix4& projection, const Matrix4& view, float width, float height, float px,
                          float py, float z, float& x, float& y) {
    // The matrices come in as arguments because update() casts these rays with a trial projection,
    // before the camera's own matrices are rebuilt.
    Vector3 origin;
    Vector3 direction;
    screenRay(projection, view, origin, direction, width, height, px, py);
    float t = 0.0f;
    if (!Plane3::intersectRay(origin, direction, Plane3{0.0f, 0.0f, 1.0f, -z}, t)) {
        return false;
    }
    x = origin.x + direction.x * t;
    y = origin.y + direction.y * t;
    return true;
}

// A camera's own threshold is taken as already squared, while the default is a length squared
// here: 10 becomes 100.
float orbitThreshold(float own, float defaultDistance) {
    return own > 0.0f ? own : defaultDistance * defaultDistance;
}

} // namespace

OrbitCamera::OrbitCamera(float width, float height, float targetX, float targetY) : Camera(width, height) {
    // reset() leaves identity matrices and the target at the origin, so the target is set after it
    // and update() comes last.
    reset();
    target = {targetX, targetY, 0.0f};
    update();
}

void OrbitCamera::reset() {
    projection = inverseProjection = view = inverseView = Matrix4{};
    perspective = true;
    fovLimitDegrees = 25.0f;
    fovDegrees = 33.0f;
    pitchDegrees = 45.0f;
    yawDegrees = 45.0f;
    target = {};
    distance = 10.0f;
    minDistance = 3.0f;
    maxDistance = 200.0f;
    boundsPolygon = {};
    boundsPointCount = 0;
    rubberBandFactor = 1.5f;
    touchCount = 0;
    touchIds = {-1, -1};
    touches = {};
    for (TrackedTouch& record : touches) {
        // -1 marks a slot without a touch position, the same value releaseTouch() writes back.
        record.state.x = record.state.y = record.state.previousX = record.state.previousY = -1.0f;
    }
    touchAnchors = {};
    gestureTimer = 0.0f;
    dragging = false;
    pinching = false;
    panVelocity = {};
    velocityDamping = 0.9f;
    dragThreshold = -1.0f;
    pinchThreshold = -1.0f;
    touchStart = {};
    moveFromTarget = moveToTarget = {};
    moveFromDistance = moveToDistance = moveDuration = moveElapsed = 0.0f;
    moving = false;
    touchEnabled = true;
    pinchEnabled = true;
    distanceTranslation = rotation = targetTranslation = inverseOrbit = Matrix4{};
    fitToShorterSide = true;
    autoNearFar = false;
    depthBelowTarget = 0.0f;
    velocitySamples = {};
    sampleIndex = 0;
    settleTimer = 0.0f;
    zoomOutOnMove = false;
    scrollInput = {};
    scrollVelocity = {};
}

void OrbitCamera::setFitToShorterSide(bool value) {
    fitToShorterSide = value;
    update();
}

void OrbitCamera::setDistance(float d) {
    distance = d;
    update();
}

void OrbitCamera::setAngles(float pitch, float yaw) {
    pitchDegrees = pitch;
    yawDegrees = yaw;
    update();
}

void OrbitCamera::setFov(float limit, float fov) {
    fovLimitDegrees = limit;
    fovDegrees = fov;
    update();
}

void OrbitCamera::setTargetAndDistance(float x, float y, float z, float d) {
    target = {x, y, z};
    distance = d;
    update();
}

void OrbitCamera::setPerspective(bool value) {
    perspective = value;
    update();
}

// True when the side to fit is the viewport's height: a landscape viewport fitted to the shorter
// side, or a portrait one fitted to the longer. A square viewport is never a side case.
bool OrbitCamera::isSideCase() const {
    return (fitToShorterSide && viewportHeight < viewportWidth) || (!fitToShorterSide && viewportWidth < viewportHeight);
}

// The first value is negative and turns `distance` into the camera's z translation, so `distance`
// measures a span of the scene and not the camera's own length to the target. The field of view is
// capped by the limit, which applies to the height in the side case and to the width otherwise.
std::array<float, 2> OrbitCamera::fovAndDistanceFactor() const {
    const float aspect = viewportWidth / viewportHeight;
    const float fov = fovDegrees * kOrbitPi / 180.0f;
    const float limit = fovLimitDegrees * kOrbitPi / 180.0f;
    if (isSideCase()) {
        // m[10] is the cosine of the pitch; the clamp keeps rounding just past 1 from making acos
        // return NaN.
        const float tilt = std::acos(std::clamp(rotation.m[10], -1.0f, 1.0f));
        const float v = fov <= aspect * limit ? fov / aspect : limit;
        // Law of sines in the triangle of camera, target and a ground point half of `distance`
        // from the target on the camera's side, which lands on the viewport's edge. With fov 33,
        // limit 25, aspect 16/9 and pitch 45, v is about 18.6 degrees and the factor about -2.5,
        // so distance 10 puts the camera about 25 units away.
        const float factor = -0.5f * std::sin(kOrbitPi - v / 2.0f - (1.5707964f - tilt)) / std::sin(v / 2.0f);
        return {factor, v};
    }
    const bool withinLimit = fov <= limit / aspect;
    // In a portrait viewport of aspect 0.5 the limit over the aspect is 50 degrees, so fov 33
    // stays whole and u is 16.5 degrees, a factor of about -3.4. In a square one 33 exceeds 25,
    // and both angles become 25.
    const float u = withinLimit ? aspect * fov : limit;
    return {-1.0f / std::tan(u), withinLimit ? fov : limit / aspect};
}

void OrbitCamera::update() {
    const float w = viewportWidth;
    const float h = viewportHeight;
    const float aspect = w / h;
    rotation = Matrix4::rotationDegrees({1, 0, 0}, pitchDegrees) * Matrix4::rotationDegrees({0, 0, 1}, yawDegrees);
    if (perspective) {
        const std::array<float, 2> fd = fovAndDistanceFactor();
        if (autoNearFar) {
            // Reads the translation of the previous update(), so this has to stay above the line
            // that replaces it. The result is a first estimate that stands whenever the border
            // rays below give nothing usable.
            const float previous = std::fabs(distanceTranslation.m[14]);
            const float e = 115.0f / (aspect * aspect) + 230.0f;
            nearDistance = std::max(previous - e, 10.0f);
            farDistance = previous + e;
        }
        distanceTranslation = Matrix4::fromTranslation(0.0f, 0.0f, distance * fd[0]);
        const float vfovDegrees = fd[1] * 180.0f / kOrbitPi;
        if (autoNearFar) {
            // A trial projection with a very wide depth range, used only to cast rays through the
            // middle of the two horizontal viewport borders and find the ground they meet. Its own
            // near and far never reach the final projection.
            const Matrix4 wide = Matrix4::perspective(vfovDegrees, aspect, 1.0f, 100000.0f);
            const Matrix4 orbit = distanceTranslation * rotation;
            float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
            if (orbitUnflippedGround(wide, orbit, w, h, w / 2.0f, 0.0f, target.z - depthBelowTarget, ax, ay) &&
                orbitUnflippedGround(wide, orbit, w, h, w / 2.0f, h, target.z + depthAboveTarget, bx, by)) {
                // View-space depths, negative in front of the camera. With a = -100 and b = -50:
                // k1 = -2, k2 = -100, n = 33.3 and f = 100, so the far plane falls on the deeper
                // point and the near plane in front of the closer one. The margin of 6.7 then
                // widens the range to 26.7..106.7.
                const float a = orbit.transformPoint({ax, ay, 0.0f}).z;
                const float b = orbit.transformPoint({bx, by, 0.0f}).z;
                const float k1 = -a / (a - b);
                const float k2 = -b * k1;
                const float n = k2 / (k1 - 1.0f);
                const float f = k2 * n / (k2 + 2.0f * n);
                const float margin = (f - n) * 0.1f;
                // A degenerate pair of border rays (equal depths) gives no usable range: keep the first estimate.
                if (std::isfinite(n) && std::isfinite(f) && n - margin < f + margin) {
                    nearDistance = std::max(n - margin, 1.0f);
                    farDistance = f + margin;
                }
            }
        }
        projection = Matrix4::perspective(vfovDegrees, aspect, nearDistance, farDistance);
    } else {
        // Without perspective, moving the camera back would not change the size of anything, so
        // `distance` sets the extent of the projection instead. For a 200 x 100 viewport, distance
        // 10 and pitch 45 the side case gives size 7.07: half extents of 7.07 by 3.54. The near
        // plane is -farDistance, which keeps things behind the view origin visible.
        distanceTranslation = Matrix4{};
        const float s = fitToShorterSide ? std::min(w, h) : std::max(w, h);
        const float size = isSideCase() ? distance * std::cos(pitchDegrees * kOrbitPi / 180.0f) : distance;
        projection = Matrix4::orthographic(-0.5f * w * size / s, 0.5f * w * size / s, -0.5f * h * size / s,
                                           0.5f * h * size / s, -farDistance, farDistance);
    }
    inverseProjection = projection.inverted();
    targetTranslation = Matrix4::fromTranslation(-target.x, flipWorldY ? target.y : -target.y, -target.z);
    const Matrix4 orbit = distanceTranslation * rotation;
    view = orbit * targetTranslation;
    inverseView = view.inverted();
    // Leaves the target's translation out, so rays made with it start in a frame centred on the
    // target; dragTarget() depends on that.
    inverseOrbit = orbit.inverted();
    updateFrustum();
}

void OrbitCamera::moveTo(float x, float y, float z, float toDistance, float speed) {
    moveToTarget = {x, y, z};
    const float straight = (moveToTarget - target).length();
    // A zero length would give a zero duration and nothing to ease, so no move starts.
    if (straight > 0.0f) {
        moveFromDistance = distance;
        moveFromTarget = target;
        moveToDistance = toDistance;
        moveElapsed = 0.0f;
        moveDuration = straight / speed;
        moving = true;
    }
}

OrbitCamera& OrbitCamera::focusOn(const PlacedObject& object, bool useHeight, float toDistance) {
    moveFromTarget = target;
    moveFromDistance = distance;
    moveToTarget = {object.x + static_cast<float>(object.width) * 0.5f, object.y + static_cast<float>(object.depth) * 0.5f,
                    useHeight ? object.z : 0.0f};
    moveToDistance = toDistance > 0.0f ? toDistance : distance;
    moveDuration = kFocusSeconds;
    moveElapsed = 0.0f;
    moveMode = 0;
    // Unlike moveTo(), this also starts when the target is already there, so a change of distance
    // alone is eased too; the fixed duration needs no path length.
    moving = true;
    return *this;
}

// Does nothing without a polygon or while the target is inside it. Otherwise the target is placed
// on the line from the closest polygon point c through its present position, at `overshoot` from
// c, and the matrices are rebuilt.
void OrbitCamera::clampTargetToBounds(float dt) {
    if (boundsPointCount <= 0) {
        return;
    }
    const int count = std::min(boundsPointCount, static_cast<int>(boundsPolygon.size()));
    const Vector2 here{target.x, target.y};
    if (pointInPolygon(here, boundsPolygon.data(), count)) {
        return;
    }
    Vector2 c;
    const float sq = closestPointInPolygon(here, boundsPolygon.data(), count, c);
    // sq is a squared distance, so this snaps a target less than 0.01 outside straight onto the
    // border and avoids dividing by a tiny dist below.
    if (sq < 1e-4f) {
        target.x = c.x;
        target.y = c.y;
    } else {
        const Vector2 d = here - c;
        const float dist = std::sqrt(sq);
        float overshoot;
        if (touchCount > 0) {
            // Grows like a square root, so the pull resists more the further the finger goes, and
            // is 0 at dist 0 because 0.75 squared is 0.5625. With factor 1.5, a target 1 unit
            // outside stays 0.75 outside.
            overshoot = (std::sqrt(dist + 0.5625f) - 0.75f) * rubberBandFactor;
        } else {
            if (panVelocity.x * panVelocity.x + panVelocity.y * panVelocity.y + panVelocity.z * panVelocity.z > 1e-4f) {
                // d points out of the polygon, so this is the direction along the border. Keeping
                // only that part of the velocity lets inertia slide along the edge instead of
                // pushing outwards against the spring-back.
                Vector2 edge{d.y, -d.x};
                edge.normalize();
                const float along = panVelocity.x * edge.x + panVelocity.y * edge.y;
                panVelocity.x = edge.x * along;
                panVelocity.y = edge.y * along;
            }
            if (dist <= 0.01f) {
                overshoot = 0.0f;
            } else if (dt <= 0.001f) {
                // A frame this short holds the target where it is and keeps dt = 0 out of the
                // division below.
                overshoot = dist;
            } else {
                // The share of the overshoot left after this frame is (k - 1) / k. At dt = 1/60, k
                // is about 6.04 and 83% remains; at dt = 0.1, k is about 1.55 and 35% remains.
                // Beyond roughly a quarter of a second k falls under 1 and the target lands on the
                // border at once.
                const float k = 6.0f * (0.014983333f / dt + 0.108333334f);
                overshoot = k >= 1.0f ? (k - 1.0f) * dist / k : 0.0f;
            }
        }
        const Vector2 pulled = c + d * (overshoot / dist);
        target.x = pulled.x;
        target.y = pulled.y;
    }
    update();
}

// The ray is cast relative to the target, so its hit on z = 0 is the pixel's offset from the
// target at the target's own height. Taking that offset from the anchor gives the new target:
// anchor (10, 5) and offset (2, 1) give (8, 4), or (8, 6) with flipWorldY. The present x and y of
// the target do not enter, and a ray that misses the plane returns the target unchanged.
Vector3 OrbitCamera::dragTarget(float px, float py, float anchorX, float anchorY) const {
    Vector3 origin;
    Vector3 direction;
    if (projection.m[15] != 0.0f) {
        screenRayOrthographic(inverseProjection, inverseOrbit, origin, direction, px, py, viewportWidth, viewportHeight);
    } else {
        screenRayPerspective(inverseProjection, inverseOrbit, origin, direction, px, py, viewportWidth, viewportHeight);
    }
    float t = 0.0f;
    if (!Plane3::intersectRay(origin, direction, Plane3{0.0f, 0.0f, 1.0f, 0.0f}, t)) {
        return target;
    }
    const float x = origin.x + direction.x * t;
    const float y = origin.y + direction.y * t;
    return {anchorX - x, flipWorldY ? anchorY + y : anchorY - y, target.z};
}

void OrbitCamera::setTargetHeightKeepingView(float z) {
    // Both values must be copied before the first update(), which overwrites the view they are
    // compared with.
    const Matrix4 before = view;
    const Vector3 old = target;
    target.z = z;
    update();
    const Matrix4 s = before * targetTranslation.inverted() * rotation.inverted();
    // update() multiplies `distance` by this factor to get the z translation, so dividing the
    // wanted translation by it gives the distance back.
    distance = s.m[14] / fovAndDistanceFactor()[0];
    update();
    const Matrix4 t = rotation.inverted() * distanceTranslation.inverted() * before;
    // With rotation and distance fixed, what remains of the old view is a translation by the
    // negated target; y keeps its sign under flipWorldY, as in update().
    target = {-t.m[12], flipWorldY ? t.m[13] : -t.m[13], -t.m[14]};
    update();
    const float dy = flipWorldY ? -(target.y - old.y) : target.y - old.y;
    for (int i = 0; i < touchCount; ++i) {
        touchAnchors[i] += Vector3{target.x - old.x, dy, target.z - old.z};
    }
}

bool OrbitCamera::isTracked(int touchId) const {
    for (int i = 0; i < touchCount && i < 2; ++i) {
        if (touchIds[i] == touchId) {
            return true;
        }
    }
    return false;
}

int OrbitCamera::touchIndex(int touchId) const {
    for (int i = 0; i < touchCount && i < 2; ++i) {
        if (touchIds[i] == touchId) {
            return i;
        }
    }
    reportError("orbit camera: the touch is not tracked", true);
    return 0;
}

// Ties the finger to the ground now under it. On a miss the old anchor stays as it was.
bool OrbitCamera::anchorTouch(int index) {
    float x = 0.0f;
    float y = 0.0f;
    if (!screenToGround(x, y, touches[index].state.x, touches[index].state.y, target.z)) {
        return false;
    }
    touchAnchors[index] = {x, y, target.z};
    return true;
}

// Writes the slot only after the ground hit succeeded, so a failure leaves the tracked touches
// untouched.
bool OrbitCamera::addTouch(const TouchEvent& touch) {
    if (touchCount >= 2) {
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    if (!screenToGround(x, y, touch.x, touch.y, target.z)) {
        return false;
    }
    touchIds[touchCount] = touch.touchId;
    touches[touchCount] = TrackedTouch{touch, touch.previousX, touch.previousY, touch.touchId};
    touchAnchors[touchCount] = {x, y, target.z};
    ++touchCount;
    return true;
}

bool OrbitCamera::touchBegan(const TouchEvent& touch) {
    if (isTracked(touch.touchId)) {
        return false;
    }
    if (touchCount > 0) {
        if (touchCount > 1 || !touchEnabled) {
            return true;
        }
        // The first finger may have moved since it landed, so its anchor is renewed before a
        // second one joins. If it no longer hits the ground, the second finger is not tracked, yet
        // the event still returns true.
        if (pinchEnabled && !anchorTouch(0)) {
            return true;
        }
    } else {
        if (!touchEnabled) {
            return true;
        }
        gestureTimer = 0.0f;
        panVelocity = {};
        velocitySamples = {};
    }
    if (addTouch(touch)) {
        // Taken again for each finger added, because the centroid jumps when one joins: (100, 100)
        // and (300, 100) give (200, 100). Against the old start that jump would pass for a drag.
        touchStart = touchCentroid();
        moving = false;
    }
    return true;
}

bool OrbitCamera::touchMoved(const TouchEvent& touch) {
    if (touchCount == 0 || !isTracked(touch.touchId) || !touchEnabled) {
        return false;
    }
    moving = false;
    TrackedTouch& record = touches[touchIndex(touch.touchId)];
    record.state = touch;
    record.touchId = touch.touchId;
    // For the next 0.02 s updateGestures() ignores nearly motionless frames, so frames that fall
    // between two move events do not dilute the release velocity.
    gestureTimer = 0.02f;
    return true;
}

bool OrbitCamera::touchEnded(const TouchEvent& touch) {
    if (touchCount == 0 || !isTracked(touch.touchId)) {
        return false;
    }
    releaseTouch(touch.touchId);
    return true;
}

void OrbitCamera::releaseTouch(int touchId) {
    if (!isTracked(touchId)) {
        return;
    }
    const int index = touchIndex(touchId);
    const int before = touchCount;
    TrackedTouch cleared;
    cleared.state.x = cleared.state.y = -1.0f;
    cleared.state.previousX = cleared.state.previousY = -1.0f;
    touches[index] = cleared;
    touchIds[index] = -1;
    // The second touch moves down to keep the slots without gaps. Its anchor is not moved along;
    // during a drag it is taken anew below, and otherwise when a drag starts.
    if (index == 0) {
        touchIds[0] = touchIds[1];
        touches[0] = touches[1];
        touchIds[1] = -1;
        touches[1] = cleared;
    }
    --touchCount;
    if (before == 2) {
        touches[0].previousX = touches[0].state.x;
        touches[0].previousY = touches[0].state.y;
    }
    if (touchCount == 1 && dragging) {
        float x = 0.0f;
        float y = 0.0f;
        // Without a fresh anchor the target would jump when two fingers become one, since slot 0
        // still holds the anchor of the finger that was there before.
        if (screenToGround(x, y, touches[0].state.x, touches[0].state.y, target.z)) {
            touchAnchors[0] = {x, y, target.z};
        }
    }
}

void OrbitCamera::cancelTouches() {
    while (touchCount > 0) {
        // Goes from the last slot down, so no touch has to shift. `dragging` stays set, and the
        // next updateGestures() without touches ends the drag.
        releaseTouch(touchIds[touchCount - 1]);
    }
}

// A finger that is down but has not yet passed a threshold does not count, so a plain tap gives
// false.
bool OrbitCamera::isTrackingTouch(int touchId) const { return (dragging || pinching) && isTracked(touchId); }

Vector2 OrbitCamera::touchCentroid() const {
    Vector2 sum;
    for (int i = 0; i < touchCount; ++i) {
        sum = sum + Vector2{touches[i].state.x, touches[i].state.y};
    }
    return touchCount > 0 ? sum * (1.0f / static_cast<float>(touchCount)) : sum;
}

Vector3 OrbitCamera::anchorCentroid() const {
    Vector3 sum;
    for (int i = 0; i < touchCount; ++i) {
        sum += touchAnchors[i];
    }
    return touchCount > 0 ? sum * (1.0f / static_cast<float>(touchCount)) : sum;
}

// Two fingers rarely agree on one target, so their two answers are averaged. Needs both slots
// filled.
Vector3 OrbitCamera::meanDragTarget() const {
    const Vector3 a = dragTarget(touches[0].state.x, touches[0].state.y, touchAnchors[0].x, touchAnchors[0].y);
    const Vector3 b = dragTarget(touches[1].state.x, touches[1].state.y, touchAnchors[1].x, touchAnchors[1].y);
    return (a + b) * 0.5f;
}

float OrbitCamera::anchorScreenDistance() const {
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    worldToScreen(ax, ay, touchAnchors[0].x, touchAnchors[0].y, touchAnchors[0].z);
    worldToScreen(bx, by, touchAnchors[1].x, touchAnchors[1].y, touchAnchors[1].z);
    return Vector2{ax - bx, ay - by}.length();
}

bool OrbitCamera::updateGestures(float dt) {
    settleTimer = std::max(settleTimer - dt, 0.0f);
    if (moving) {
        stepMove(dt);
        scrollInput = {};
        scrollVelocity = {};
    } else {
        applyScrollPan(dt);
    }
    const bool wasDragging = dragging;
    const bool wasPinching = pinching;
    const int n = touchCount;
    const Vector3 startTarget = target;
    if (n == 0) {
        if (wasDragging) {
            dragging = false;
            // The samples are target changes per frame, so the velocity is in units per frame and
            // is added below without dt. Slots not written since the drag began are zero and lower
            // the mean.
            panVelocity = (velocitySamples[0] + velocitySamples[1] + velocitySamples[2] + velocitySamples[3]) * 0.25f;
        }
        if (distance < minDistance) {
            // At dt = 1/60 this closes 1/18 of the gap: from 2.1 towards 3 it adds 0.05. The test
            // after it also catches a long frame that overshoots the limit.
            distance += (minDistance - distance) / 0.3f * dt;
            if (distance > minDistance - 1e-4f) {
                distance = minDistance;
            }
        } else if (distance > maxDistance) {
            // Three times as fast as the return from below the minimum: at dt = 1/60 it closes a
            // sixth of the gap, so 220 with a maximum of 200 drops by 3.3.
            distance += (distance - maxDistance) / -0.100000024f * dt;
            if (distance < maxDistance + 1e-4f) {
                distance = maxDistance;
            }
        }
        target += panVelocity;
        panVelocity *= velocityDamping;
        // Stops inertia under 0.1 units per frame. A start of 1 with damping 0.9 gets there after
        // 22 frames.
        if (panVelocity.lengthSquared() < 0.01f) {
            panVelocity = {};
        }
        pinching = false;
        if (wasPinching) {
            settleTimer = 0.1f;
        }
        update();
        clampTargetToBounds(dt);
        return false;
    }
    bool started = false;
    if (!dragging) {
        const Vector2 moved = touchStart - touchCentroid();
        // The comparison is strict: a centroid moved by (6, 8) gives exactly 100 and does not yet
        // start a drag at the default threshold.
        if (moved.dot(moved) > orbitThreshold(dragThreshold, orbitDefaultDragDistance) && touchEnabled) {
            bool all = true;
            for (int i = 0; i < n; ++i) {
                // anchorTouch() stands first so that it runs for every finger even after one has
                // failed. Anchoring afresh here keeps the target from jumping by the distance
                // covered before the threshold.
                all = anchorTouch(i) && all;
            }
            if (all) {
                dragging = true;
                started = true;
            }
        }
    }
    if (n == 2) {
        if (!pinching && pinchEnabled) {
            const float a = Vector2{touches[0].state.previousX - touches[1].state.previousX,
                                    touches[0].state.previousY - touches[1].state.previousY}.length();
            const float b = Vector2{touches[0].state.x - touches[1].state.x, touches[0].state.y - touches[1].state.y}.length();
            // Compares the finger spacing before and after the latest move events, not since
            // landing. A running drag turns into a pinch at once.
            if ((a - b) * (a - b) > orbitThreshold(pinchThreshold, orbitDefaultPinchDistance) || dragging) {
                const bool first = anchorTouch(0);
                const bool second = anchorTouch(1);
                if (first && second) {
                    dragging = pinching = true;
                    started = true;
                }
            }
            gestureTimer = 0.0f;
            panVelocity = {};
            velocitySamples = {};
        }
        if (pinching) {
            // s is the finger spacing on screen and p the spacing of their anchors as currently
            // drawn; the distance is searched until both agree.
            const float s = Vector2{touches[0].state.x - touches[1].state.x, touches[0].state.y - touches[1].state.y}.length();
            const float d0 = distance;
            target = meanDragTarget();
            update();
            float p = anchorScreenDistance();
            float hi, lo;
            // Fingers wider apart than their anchors need a closer camera, so the present distance
            // is the upper end of the search; otherwise it is the lower end. Distance 14 searches
            // 10..14 and tries 12 first. The divisors also limit how much one frame can zoom.
            if (s > p) {
                hi = distance;
                lo = distance / 1.4f;
            } else if (s < p) {
                lo = distance;
                hi = distance / 0.75f;
            } else {
                hi = 10.0f;
                lo = 0.01f;
            }
            lo = std::max(lo, minDistance * 0.7f);
            hi = std::min(hi, maxDistance * 1.1f);
            // Bisection that ends within half a pixel, after 10 trials or when the bracket is
            // under 0.001.
            for (int evaluations = 0; std::fabs(p - s) > 0.5f;) {
                distance = (hi + lo) / 2.0f;
                // Two updates per trial: the first gives meanDragTarget() the rays of the new
                // distance, the second lets the anchors be measured with the new target.
                update();
                target = meanDragTarget();
                update();
                p = anchorScreenDistance();
                if (++evaluations >= 10) {
                    break;
                }
                if (s > p) {
                    hi = distance;
                } else if (s < p) {
                    lo = distance;
                } else {
                    break;
                }
                if (std::fabs(lo - hi) < 0.001f) {
                    break;
                }
            }
            if ((distance > d0 && distance > maxDistance) || (distance < d0 && distance < minDistance)) {
                // Past a limit only a fifth of the relative change is kept: from 200 to 210 with a
                // maximum of 200 becomes 202.
                distance = d0 * ((distance / d0 - 1.0f) * 0.2f + 1.0f);
            }
            distance = std::max(std::min(distance, maxDistance * 1.1f), minDistance * 0.7f);
            // For 0.1 s no velocity samples are taken, so the target shift caused by zooming does
            // not turn into inertia.
            settleTimer = 0.1f;
            clampTargetToBounds(dt);
        }
    } else if (n == 1) {
        if (pinching) {
            pinching = false;
            settleTimer = 0.1f;
        }
        if (dragging) {
            const Vector2 c = touchCentroid();
            const Vector3 a = anchorCentroid();
            target = dragTarget(c.x, c.y, a.x, a.y);
            update();
            clampTargetToBounds(dt);
        }
    }
    if (dragging) {
        const Vector3 change = target - startTarget;
        // Once the finger has rested longer than gestureTimer, zero changes are recorded too, so
        // holding still before release leaves no inertia.
        if (settleTimer == 0.0f && (gestureTimer == 0.0f || change.lengthSquared() >= 0.001f)) {
            velocitySamples[sampleIndex] = change;
            sampleIndex = (sampleIndex + 1) % 4;
        }
    } else {
        velocitySamples = {};
    }
    if (!started) {
        gestureTimer = std::max(gestureTimer - dt, 0.0f);
        return false;
    }
    return true;
}

void OrbitCamera::stepMove(float dt) {
    moveElapsed += dt;
    // Tested before the division, so a zero duration ends here, and the end values are set
    // exactly.
    if (moveElapsed >= moveDuration) {
        moveElapsed = 0.0f;
        moving = false;
        target = moveToTarget;
        distance = moveToDistance;
        return;
    }
    const float remaining = 1.0f - moveElapsed / moveDuration;
    // Fast start, slow end: halfway through the time, t is already 0.75.
    const float t = 1.0f - remaining * remaining;
    target = moveFromTarget + (moveToTarget - moveFromTarget) * t;
    distance = moveFromDistance + (moveToDistance - moveFromDistance) * t;
    if (zoomOutOnMove) {
        const float m = (moveToTarget - moveFromTarget).length();
        const float lift = m < 40.0f ? 0.0f : (m > 200.0f ? 50.0f : (m - 40.0f) / 160.0f * 50.0f);
        // 4t(1 - t) is 0 at both ends and 1 at t = 0.5, so the lift does not change the final
        // distance. A path of 120 units has a lift of 25, which at t = 0.75 adds 18.75.
        distance += t * 4.0f * (1.0f - t) * lift;
    }
}

void OrbitCamera::applyScrollPan(float dt) {
    const float k = (scrollInput.x != 0.0f || scrollInput.y != 0.0f) ? 10.0f : 5.0f;
    // b is the smoothing divisor: each frame covers 1/b of the way to the input. At dt = 1/60 it
    // is about 10 while there is input and about 5 without, so scrolling stops faster than it
    // builds up.
    const float b = k * ((1.0f / k) * 0.68f - 0.005f + ((1.0f / k) * -0.0115f + 0.0169f) / dt);
    const auto smooth = [&](float input, float& smoothed) {
        if (std::fabs(smoothed - input) <= 0.01f) {
            smoothed = input;
        } else if (dt <= 0.001f) {
            // unchanged
        } else if (b < 1.0f) {
            smoothed = input;
        } else {
            smoothed = (input + smoothed * (b - 1.0f)) / b;
        }
    };
    smooth(scrollInput.x, scrollVelocity.x);
    smooth(scrollInput.y, scrollVelocity.y);
    // Input lasts a single frame, so it has to be set again before every updateGestures() for
    // scrolling to go on.
    scrollInput = {};
    if (scrollVelocity.x != 0.0f || scrollVelocity.y != 0.0f) {
        // Moves fewer pixels when far away, where a pixel covers more ground. Velocity 1 at dt =
        // 1/60 shifts 6.7 pixels at distance 25 and 3.3 at distance 100.
        const float f = std::sqrt(1.0f / distance);
        float x = 0.0f;
        float y = 0.0f;
        if (screenToGround(x, y, viewportWidth * 0.5f + scrollVelocity.x * 2000.0f * dt * f,
                           viewportHeight * 0.5f + scrollVelocity.y * 2000.0f * dt * f, target.z)) {
            target.x = x;
            target.y = y;
        } else {
            scrollVelocity = {};
        }
    }
}

} // namespace ql
