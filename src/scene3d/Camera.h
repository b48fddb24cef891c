#pragma once

#include <array>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "ui/TouchDispatcher.h"

// The base of the 3-D cameras: projection and view with their inverses, the viewport in pixels, near and
// far, and the frustum (six inward planes for culling, eight world corners for fitting shadow volumes); and
// the screen-to-world rays that picking, touches and ground placement use. Pixels have their origin at the
// viewport's top-left with y down; NDC runs -1 .. +1 with y up. Main thread only.

namespace ql {

// Mirrors the world's Y axis between the logic frame and the display frame: the operations that say so
// negate a Y coordinate while it is set. Off unless a view turns it on.
extern bool flipWorldY;

class Camera {
public:
    Camera(float width, float height);
    virtual ~Camera() = default;

    // The touch operations a camera may consume (true: consumed); the base consumes nothing.
    virtual bool touchBegan(const TouchEvent& /*touch*/) { return false; }
    virtual bool touchMoved(const TouchEvent& /*touch*/) { return false; }
    virtual bool touchEnded(const TouchEvent& /*touch*/) { return false; }
    virtual void releaseTouch(int /*touchId*/) {}
    virtual void cancelTouches() {}
    virtual bool isTrackingTouch(int /*touchId*/) const { return false; }

    // After projection and view changed: the corners (near face then far face, each (-1,-1), (-1,+1),
    // (+1,+1), (+1,-1) in NDC) and the planes left, right, bottom, top, near, far of projection x view.
    void updateFrustum();
    // The pixel's ray through the camera's own inverses (orthographic when element 15 of the projection is
    // not 0) against the plane; the hit point, y negated under flipWorldY. False (point untouched) on a miss.
    bool screenToPlane(const Plane3& plane, Vector3& point, float px, float py) const;
    // The same against the plane z = height, writing x and y.
    bool screenToGround(float& x, float& y, float px, float py, float height) const;
    // The pixel of a world point (y negated under flipWorldY first); true when it lies in front (w > 1e-6).
    // The outputs are written in any case.
    bool worldToScreen(float& x, float& y, float wx, float wy, float wz) const;
    // The eye: the translation of inverseView.
    Vector3 eye() const { return {inverseView.m[12], inverseView.m[13], inverseView.m[14]}; }
    // Whether the point lies inside all six frustum planes.
    bool frustumContains(const Vector3& p) const;
    // The culling forms (the point or box mirrored in y first under flipWorldY): inside all six planes, or
    // within `margin` of them; a box inside the planes and overlapping the corners' box.
    bool containsPoint(const Vector3& p) const;
    bool containsPointWithMargin(const Vector3& p, float margin) const;
    bool intersectsBox(const Vector3& min, const Vector3& max) const;

    Matrix4 projection;
    Matrix4 inverseProjection;
    Matrix4 view;
    Matrix4 inverseView;
    float viewportWidth;
    float viewportHeight;
    float nearDistance = 2.0f;
    float farDistance = 1000.0f;
    std::array<Plane3, 6> frustumPlanes{};
    std::array<Vector3, 8> frustumCorners{};
};

// The camera's vertical field of view in degrees: 2 x atan(1 / focal length), the focal length being the
// projection's y scale (element 5). A camera whose projection is not perspective (element 15 not 0) is
// reported as an error first; the value is still computed from its y scale.
float cameraFieldOfView(const Camera& camera);

// The ray of a pixel from inverse matrices: perspective (from the eye) or orthographic (from the near plane).
void screenRayPerspective(const Matrix4& inverseProjection, const Matrix4& inverseView, Vector3& origin,
                          Vector3& direction, float px, float py, float width, float height);
void screenRayOrthographic(const Matrix4& inverseProjection, const Matrix4& inverseView, Vector3& origin,
                           Vector3& direction, float px, float py, float width, float height);
// From the matrices themselves (inverted here). screenRay picks orthographic when element 15 of the
// projection is not 0 and takes the viewport size before the pixel; screenRayForProjection takes
// |element 15| < 1e-4 as perspective.
void screenRay(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction, float width,
               float height, float px, float py);
void screenRayPerspectiveFromMatrices(const Matrix4& projection, const Matrix4& view, Vector3& origin,
                                      Vector3& direction, float px, float py, float width, float height);
void screenRayOrthographicFromMatrices(const Matrix4& projection, const Matrix4& view, Vector3& origin,
                                       Vector3& direction, float px, float py, float width, float height);
void screenRayForProjection(const Matrix4& projection, const Matrix4& view, Vector3& origin, Vector3& direction,
                            float px, float py, float width, float height);
// The pixel's ray against the ground z = height with matrices given by the caller; x, y of the hit (y
// negated under flipWorldY), untouched on a miss.
bool screenToGround(const Matrix4& projection, const Matrix4& view, float& x, float& y, float width, float height,
                    float px, float py, float height3d);

} // namespace ql
