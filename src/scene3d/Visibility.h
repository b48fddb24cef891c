#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "scene3d/Camera.h"

// Culling with planes taken from view-projection matrices: plane extraction, tests of boxes, points and
// triangles against plane sets, a projected-size estimate for dropping tiny shadow casters, the camera forms
// of the tests and a two-level visibility updater for grouped items. A point with signed distance 0 or more
// is inside a plane. Pure functions except CellVisibility; main thread.

namespace ql {

// Plane `index` of column-major M, unnormalised, from its rows r0..r3: 1: r3 - r0; 2: r3 + r1; 3: r3 - r1;
// 4: r3 + r2; 5: r3 - r2; any other index: r3 + r0.
Plane3 planeFromMatrix(const Matrix4& m, int index);
// The six frustum planes (left, right, bottom, top, near, far) of any matrix, normalised.
std::array<Plane3, 6> frustumPlanesFromMatrix(const Matrix4& m);

// False as soon as a plane has the box's furthest corner along its normal behind it; true for no planes.
bool boxInsidePlanes(const Box3& box, const Plane3* planes, size_t count);
// The same against the side planes 0..3 of M (no near and far).
bool boxInsideSidePlanes(const Box3& box, const Matrix4& m);
// The six planes, then an overlap with the box of the eight frustum corners on all three axes (the planes
// alone admit boxes beyond the corners near the frustum's edges).
bool boxInFrustum(const Box3& box, const Plane3* planes, const Vector3* corners);
// The box's extents along the normals of planes 1 and 2 of M, multiplied, over |2 M[13] x 2 M[12]|; 0 when
// that divisor is 0.
float projectedBoxSize(const Box3& box, const Matrix4& m);

bool pointInsidePlanes(const Vector3& p, const Plane3* planes, size_t count);
bool pointInsidePlanesWithMargin(const Vector3& p, const Plane3* planes, size_t count, float margin);
bool pointOnPlane(const Plane3& plane, const Vector3& p, float tolerance);
bool pointInsideSidePlanes(const Vector3& p, const Matrix4& m, float margin = 0.0f);
// False when all three corners lie behind one plane, or the triangle is degenerate (|(b-a) x (c-a)|^2 < 1e-7).
bool triangleVisible(const Vector3& a, const Vector3& b, const Vector3& c, const Plane3* planes);

// Sixteen floats read in order as rows, transposed into the column-major layout.
Matrix4 readMatrix4(const std::function<float()>& readFloat);

// A rectangle turned by `angleDegrees` about z: its four corners (left, bottom), (right, bottom),
// (right, top), (left, top), each rotated about the origin then moved by the offset.
struct RotatedRectangle {
    float angleDegrees = 0.0f;
    int32_t cornerCount = 0;
    std::array<std::array<float, 2>, 4> corners{};
};
void setRotatedRectangle(RotatedRectangle& record, float offsetX, float offsetY, float left, float bottom, float right,
                         float top);

// Items grouped in cells: when the camera's ground point has moved further than a threshold, every cell
// that passes (or was visible) has its items shown or hidden by their own boxes.
class CellVisibility {
public:
    struct Item {
        std::function<void()> show;
        std::function<void()> hide;
    };
    // `groundPoint` gives the reference point (the ground under the screen's top-left pixel); false when it
    // cannot be computed.
    void update(const Plane3* planesA, size_t countA, const Plane3* planesB, size_t countB, float threshold,
                const std::function<bool(float& x, float& y)>& groundPoint);

    bool forceUpdate = false;
    bool enabled = true;
    std::vector<Box3> cellBoxes;
    std::vector<uint8_t> cellVisible;
    std::vector<std::vector<Box3>> itemBoxes;
    std::vector<std::vector<uint8_t>> itemShown;
    std::vector<std::vector<Item>> items;
    std::array<float, 2> lastPoint{3.4028235e38f, 3.4028235e38f};
};

} // namespace ql
