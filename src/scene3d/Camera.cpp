/*
 * Turns pixels into world rays and ground points, turns world points into pixels, and tests points
 * against the view frustum. The Camera methods work from the stored matrices and the free
 * functions from matrices the caller passes, and both go through the same ray builders and the
 * same plane hit. The stored state has to agree: updateFrustum() refreshes planes and corners from
 * projection and view but leaves the two inverses alone, and screenToPlane() reads those inverses.
 */
#include "scene3d/Camera.h"

#include <cmath>

#include "core/Log.h"

namespace ql {

bool flipWorldY = false;

Camera::Camera(float width, float height) : viewportWidth(width), viewportHeight(height) {}

void Camera::updateFrustum() { frustumOfViewProjection(projection * view, frustumCorners.data(), frustumPlanes.data()); }

// One negative plane distance rejects the point, so a point exactly on a plane counts as inside.
// The point is tested as given, without the mirroring of flipWorldY.
bool Camera::frustumContains(const Vector3& p) const {
    for (const Plane3& plane : frustumPlanes) {
        if (plane.distance(p) < 0.0f) {
            return false;
        }
    }
    return true;
}

namespace {

void cameraPixelRay(const Matrix4& projection, const Matrix4& inverseProjection, const Matrix4& inverseView,
                    Vector3& origin, Vector3& direction, float px, float py, float width, float height) {
    // A perspective projection has 0 in element 15, because its w comes from depth; an
    // orthographic one has 1 there.
    if (projection.m[15] != 0.0f) {
        screenRayOrthographic(inverseProjection, inverseView, origin, direction, px, py, width, height);
    } else {
        screenRayPerspective(inverseProjection, inverseView, origin, direction, px, py, width, height);
    }
}

bool cameraRayOnPlane(const Vector3& origin, const Vector3& direction, const Plane3& plane, Vector3& point) {
    float t = 0.0f;
    if (!Plane3::intersectRay(origin, direction, plane, t)) {
        return false;
    }
    point = origin + direction * t;
    // Mirrored only after the hit is found: ray and plane are both in the display frame, and just
    // the result changes frame.
    if (flipWorldY) {
        point.y = -point.y;
    }
    return true;
}

} // namespace

bool Camera::screenToPlane(const Plane3& plane, Vector3& point, float px, float py) const {
    Vector3 origin;
    Vector3 direction;
    cameraPixelRay(projection, inverseProjection, inverseView, origin, direction, px, py, viewportWidth,
                   viewportHeight);
    return cameraRayOnPlane(origin, direction, plane, point);
}

bool Camera::screenToGround(float& x, float& y, float px, float py, float height) const {
    Vector3 point;
    // Normal +z with constant -height: a height of 5 gives the plane z - 5 = 0.
    if (!screenToPlane(Plane3{0.0f, 0.0f, 1.0f, -height}, point, px, py)) {
        return false;
    }
    x = point.x;
    y = point.y;
    return true;
}

bool Camera::worldToScreen(float& x, float& y, float wx, float wy, float wz) const {
    // Mirroring before the projection undoes what screenToPlane() does to its hit, so a point
    // found there maps back to its pixel.
    const Vector4 v = (projection * view).transformVector4Copy({wx, flipWorldY ? -wy : wy, wz, 1.0f});
    x = (v.x / v.w + 1.0f) * viewportWidth * 0.5f;
    y = (1.0f - v.y / v.w) * viewportHeight * 0.5f;
    // The quotients above mean a pixel only when this is true; behind the eye w is negative and
    // the position comes out mirrored.
    return v.w > 1e-6f;
}

void screenRayPerspective(const Matrix4& inverseProjection, const Matrix4& inverseView, Vector3& origin,
                          Vector3& direction, float px, float py, float width, float height) {
    // With width 800, pixel 600 gives 2 * 600 / 800 - 1 = 0.5. The y form is subtracted from 1
    // because pixels count downwards.
    const float x = 2.0f * px / width - 1.0f;
    const float y = 1.0f - 2.0f * py / height;
    const Vector4 q = inverseProjection.transformVector4Copy({x, y, -1.0f, 1.0f});
    // Only q.x and q.y are used, as offsets at view depth -1; w = 0 keeps the eye's translation
    // out of the direction.
    const Vector4 d = inverseView.transformVector4Copy({q.x, q.y, -1.0f, 0.0f});
    direction = d.xyz();
    direction.normalize();
    origin = inverseView.transformPoint({0.0f, 0.0f, 0.0f});
}

void screenRayOrthographic(const Matrix4& inverseProjection, const Matrix4& inverseView, Vector3& origin,
                           Vector3& direction, float px, float py, float width, float height) {
    const Matrix4 m = inverseView * inverseProjection;
    const float x = 2.0f * px / width - 1.0f;
    const float y = 1.0f - 2.0f * py / height;
    const Vector3 nearPoint = m.transformPoint({x, y, -1.0f});
    const Vector3 farPoint = m.transformPoint({x, y, 1.0f});
    origin = nearPoint;
    direction = farPoint - nearPoint;
    direction.normalize();
}

void screenRayPerspectiveFromMatrices(const Matrix4& projection, const Matrix4& view, Vector3& origin,
                                      Vector3& direction, float px, float py, float width, float height) {
    screenRayPerspective(projection.inverted(), view.inverted(), origin, direction, px, py, width, height);
}

void screenRayOrthographicFromMatrices(const Matrix4& projection, const Matrix4& view, Vector3& origin,
                                       Vector3& direction, float px, float py, float width, float height) {
    screenRayOrthographic(projection.inverted(), view.inverted(), origin, direction, px, py, width, height);
}

void screenRay(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction, float width,
               float height, float px, float py) {
    cameraPixelRay(projection, projection.inverted(), view.inverted(), origin, direction, px, py, width, height);
}

void screenRayForProjection(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction,
                            float px, float py, float width, float height) {
    // The tolerance absorbs rounding noise: 0.00005 in element 15 is perspective here but
    // orthographic in screenRay().
    if (std::fabs(projection.m[15]) < 1e-4f) {
        screenRayPerspectiveFromMatrices(projection, view, origin, direction, px, py, width, height);
    } else {
        screenRayOrthographicFromMatrices(projection, view, origin, direction, px, py, width, height);
    }
}

bool screenToGround(const Matrix4& projection, const Matrix4& view, float& x, float& y, float width, float height,
                    float px, float py, float height3d) {
    Vector3 origin;
    Vector3 direction;
    screenRay(projection, view, origin, direction, width, height, px, py);
    Vector3 point;
    if (!cameraRayOnPlane(origin, direction, Plane3{0.0f, 0.0f, 1.0f, -height3d}, point)) {
        return false;
    }
    x = point.x;
    y = point.y;
    return true;
}

float cameraFieldOfView(const Camera& camera) {
    if (camera.projection.m[15] != 0.0f) {
        reportError("cameraFieldOfView: the camera's projection is not perspective", true);
    }
    constexpr float kCameraPi = 3.1415927f;
    // A y scale of 1 gives 2 * atan(1) = 90 degrees, a y scale of 2 about 53.
    return 2.0f * std::atan(1.0f / camera.projection.m[5]) * 180.0f / kCameraPi;
}

} // namespace ql
