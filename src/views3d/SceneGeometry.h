#pragma once

#include <cstdint>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector3.h"

// Small geometric operations of the 3-D views for picking, culling, placement and debugging: ray tests
// against triangles and spheres, box overlap and clamping, closest points of segments, 2-D helpers, and the
// debug line buffer. Stateless; nothing here reports errors.

namespace ql {

// Möller–Trumbore: true when the ray o + t d hits the triangle at t > 1e-5 (t receives it; 0 on a miss
// past the barycentric tests). A ray whose determinant lies within ±1e-5 (along the plane) misses.
bool intersectRayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& p0, const Vector3& p1,
                          const Vector3& p2, float& t);
// Conservative box/triangle overlap: the three axis tests and the triangle's plane against the box's
// corners; the nine edge-cross axes are not tested, so a triangle passing just outside a corner may count.
bool triangleOverlapsBox(const Box3& box, const Vector3& a, const Vector3& b, const Vector3& c);
// The same with the box given as its two corners (minimum, maximum).
bool triangleOverlapsBoxRecord(const Vector3 (&corners)[2], const Vector3& a, const Vector3& b, const Vector3& c);
// Parameters s (on p0 .. p1) and t (on q0 .. q1), each in 0 .. 1, of the closest points of two segments;
// a segment shorter than 1e-3 counts as its first point.
void closestPointsOnSegments3(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1, float& s,
                              float& t);
// The ray o + t d against the sphere: a hit when either crossing lies at t >= 0; t is the smaller crossing
// when `nearest`, else the larger (the smaller is negative from inside the sphere). No hit: t = 0.
bool intersectRaySphere(const Vector3& origin, const Vector3& direction, const Vector3& centre, float& t, bool nearest,
                        float radius);
// Touching boxes overlap.
bool boxesOverlap(const Box3& a, const Box3& b);
// The overlap box; Box3::empty() when the boxes are apart on any axis.
Box3 intersectBoxes(const Box3& a, const Box3& b);
// Each coordinate of box clamped to the limits' range on its axis.
void clampBoxInto(Box3& box, const Box3& limits);
// Component-wise 2-D min and max with the point.
void extendMinMax2(Vector2& minimum, Vector2& maximum, const Vector2& point);
// The projection parameter of point on the segment a .. b, kept to 0 .. 1.
float segmentParameter2(const Vector2& point, const Vector2& a, const Vector2& b);
// The signed area (positive counter-clockwise, y up) of the polygon; 0 below three points.
float polygonArea2(const Vector2* points, int32_t count);
// (axis x sin(h), cos(h)), h = half the angle in radians; the axis is used as given.
Quaternion quaternionFromAxisAngleDegrees(const Vector3& axis, float degrees);
// Column i = (vector i, w i).
Matrix4 matrixFromColumns4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3, float w0,
                           float w1, float w2, float w3);
// The view-space z of p under a view matrix (its third row: elements 2, 6, 10 and 14).
inline float viewDepth(const Matrix4& view, const Vector3& p) {
    return view.m[2] * p.x + view.m[6] * p.y + view.m[10] * p.z + view.m[14];
}
// The identity with the translation in elements 12, 13, 14.
inline Matrix4 translationMatrix(const Vector3& t) { return Matrix4::fromTranslation(t.x, t.y, t.z); }

// An integer triple: arena cells and logic positions.
struct Vector3i {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    Vector3i& multiply(const Vector3i& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    Vector3i& subtract(const Vector3i& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3i& scale(int32_t k) {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
    bool operator==(const Vector3i&) const = default;
};

// Width (axis 0) or height (axis 1) of the rectangle.
float rectExtent(const Rect& rect, int axis);
// The centre of the rectangle on the axis.
float rectCenter(const Rect& rect, int axis);
// A thrown object's height: a parabola a t (t - duration), 0 at both ends, over the straight line from start
// that changes by (end - start) / 300 (logic units to scene units) over the duration.
float arcHeight(float a, float duration, float t, float start, float end);

// Debug lines: pairs of coloured vertices up to a fixed capacity (16-bit count and capacity).
struct DebugLineVertex {
    Vector3 position;
    float rgba[4];
};
struct DebugLineBuffer {
    explicit DebugLineBuffer(uint16_t capacity) : capacity(capacity) { vertices.reserve(capacity); }
    uint16_t count() const { return static_cast<uint16_t>(vertices.size()); }
    uint16_t capacity;
    std::vector<DebugLineVertex> vertices;
};
// Appends p then q (red, half transparent) while there is room: a buffer with one free slot takes p only.
void addDebugLine(DebugLineBuffer& buffer, const Vector3& p, const Vector3& q);

} // namespace ql
