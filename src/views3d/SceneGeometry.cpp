/*
 * Works out hits, overlaps, nearest points, areas and small transforms in plain float arithmetic,
 * each function from its arguments alone, with no state kept between calls. Results come back by
 * value or through reference parameters; triangleOverlapsBoxRecord only repacks its input for
 * triangleOverlapsBox. Degenerate input such as parallel rays, zero-length segments or touching
 * boxes is mostly settled by an early return or a clamp placed before the division it would upset.
 * addDebugLine is the one function that grows a container, the buffer its caller passes in.
 */
#include "views3d/SceneGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ql {

bool intersectRayTriangle(const Vector3& o, const Vector3& d, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          float& t) {
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const Vector3 p = d.cross(e2);
    const float det = e1.dot(p);
    // Both signs of det pass, so the triangle is hit from either side. This return and the two
    // barycentric ones leave t unwritten, so a caller must check the result before reading t.
    if (det > -1e-5f && det < 1e-5f) {
        return false;
    }
    const Vector3 s = o - p0;
    // Dividing by det before the range test makes the test independent of det's sign. With o =
    // (0.25, 0.25, 1), d = (0, 0, -1) and the triangle (0,0,0), (1,0,0), (0,1,0), det is 1, u and
    // v are 0.25 and t is 1.
    const float u = s.dot(p) / det;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const Vector3 q = s.cross(e1);
    const float v = d.dot(q) / det;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    t = e2.dot(q) / det;
    if (t > 1e-5f) {
        return true;
    }
    t = 0.0f;
    return false;
}

bool triangleOverlapsBox(const Box3& box, const Vector3& a, const Vector3& b, const Vector3& c) {
    const float lo[3] = {box.minX, box.minY, box.minZ};
    const float hi[3] = {box.maxX, box.maxY, box.maxZ};
    const Vector3* v[3] = {&a, &b, &c};
    for (int axis = 0; axis < 3; ++axis) {
        auto coord = [axis](const Vector3& p) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); };
        const float smallest = std::min({coord(a), coord(b), coord(c)});
        const float largest = std::max({coord(a), coord(b), coord(c)});
        // The comparisons are strict, so a triangle that just touches a face goes on to the plane
        // test.
        if (smallest > hi[axis] || largest < lo[axis]) {
            return false;
        }
    }
    // A triangle with no area gives n = 0; every projection below is then 0, the two intervals
    // meet, and the axis tests alone decide.
    const Vector3 n = (b - a).cross(c - a);
    float boxLo = FLT_MAX, boxHi = -FLT_MAX;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose the maximum on x, y and z: corner 5 is (max x, min y,
        // max z).
        const Vector3 p{(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        const float k = n.dot(p);
        boxLo = std::min(boxLo, k);
        boxHi = std::max(boxHi, k);
    }
    float triLo = FLT_MAX, triHi = -FLT_MAX;
    // In exact arithmetic the three values are equal, since n is perpendicular to the triangle;
    // the interval takes in their rounding differences.
    for (const Vector3* p : v) {
        const float k = n.dot(*p);
        triLo = std::min(triLo, k);
        triHi = std::max(triHi, k);
    }
    return !(triHi < boxLo || boxHi < triLo);
}

bool triangleOverlapsBoxRecord(const Vector3 (&corners)[2], const Vector3& a, const Vector3& b, const Vector3& c) {
    return triangleOverlapsBox(Box3::fromCorners(corners[0], corners[1]), a, b, c);
}

void closestPointsOnSegments3(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1, float& s,
                              float& t) {
    const Vector3 d1 = p1 - p0;
    const Vector3 d2 = q1 - q0;
    const Vector3 r = p0 - q0;
    const float a = d1.dot(d1);
    const float e = d2.dot(d2);
    const float f = d2.dot(r);
    if (a <= 1e-6f && e <= 1e-6f) {
        s = t = 0.0f;
        return;
    }
    if (a <= 1e-6f) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
        return;
    }
    const float c = d1.dot(r);
    if (e <= 1e-6f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
        return;
    }
    const float b = d1.dot(d2);
    const float denom = a * e - b * b;
    // Parallel segments with denom 0 have no single closest pair, so s starts at 0 and t follows
    // from it.
    s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    t = (b * s + f) / e;
    // When t leaves 0 .. 1 it is pinned and s is solved again for that end, as the earlier s
    // belonged to another t. For (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s is clamped from 1.5 to 1,
    // t comes out -0.5 and becomes 0, and s is again 1.
    if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
}

bool intersectRaySphere(const Vector3& o, const Vector3& d, const Vector3& centre, float& t, bool nearest,
                        float radius) {
    const Vector3 m = o - centre;
    const float A = d.dot(d);
    const float B = 2.0f * d.dot(m);
    const float C = m.dot(m) - radius * radius;
    const float disc = B * B - 4.0f * A * C;
    // A ray that only grazes the sphere (disc 0) misses. A zero direction also gives disc 0, which
    // keeps the divisions by A away from zero. From the origin along +z to a sphere of radius 1 at
    // z = 5, disc is 4 and the crossings are 4 and 6.
    if (disc > 0.0f) {
        const float root = std::sqrt(disc);
        const float t1 = (-B - root) / (2.0f * A);
        const float t2 = (root - B) / (2.0f * A);
        if (t1 >= 0.0f || t2 >= 0.0f) {
            t = nearest ? std::min(t1, t2) : std::max(t1, t2);
            return true;
        }
    }
    t = 0.0f;
    return false;
}

bool boxesOverlap(const Box3& a, const Box3& b) {
    return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY && a.minZ <= b.maxZ &&
           a.maxZ >= b.minZ;
}

Box3 intersectBoxes(const Box3& a, const Box3& b) {
    if (a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY || a.minZ > b.maxZ ||
        b.minZ > a.maxZ) {
        return Box3::empty();
    }
    // Boxes that only touch give a box of no thickness: 0 .. 2 and 2 .. 5 on an axis give 2 .. 2.
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::max(a.minZ, b.minZ),
            std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY), std::min(a.maxZ, b.maxZ)};
}

void clampBoxInto(Box3& box, const Box3& limits) {
    // std::clamp needs its low bound not above its high one, so limits given the wrong way round
    // shrink to their minimum. A box wholly outside flattens onto the nearer face: 7 .. 9 within 0
    // .. 5 becomes 5 .. 5.
    box.minX = std::clamp(box.minX, limits.minX, std::max(limits.minX, limits.maxX));
    box.maxX = std::clamp(box.maxX, limits.minX, std::max(limits.minX, limits.maxX));
    box.minY = std::clamp(box.minY, limits.minY, std::max(limits.minY, limits.maxY));
    box.maxY = std::clamp(box.maxY, limits.minY, std::max(limits.minY, limits.maxY));
    box.minZ = std::clamp(box.minZ, limits.minZ, std::max(limits.minZ, limits.maxZ));
    box.maxZ = std::clamp(box.maxZ, limits.minZ, std::max(limits.minZ, limits.maxZ));
}

void extendMinMax2(Vector2& minimum, Vector2& maximum, const Vector2& p) {
    minimum.x = std::min(minimum.x, p.x);
    minimum.y = std::min(minimum.y, p.y);
    maximum.x = std::max(maximum.x, p.x);
    maximum.y = std::max(maximum.y, p.y);
}

float segmentParameter2(const Vector2& point, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const float dot = (point - a).dot(ab);
    // A segment of no length has dot 0 and leaves here, before the division by its squared length.
    if (dot <= 0.0f) {
        return 0.0f;
    }
    const float squared = ab.dot(ab);
    if (dot >= squared) {
        return 1.0f;
    }
    return dot / squared;
}

float polygonArea2(const Vector2* points, int32_t count) {
    if (points == nullptr || count < 3) {
        return 0.0f;
    }
    float sum = 0.0f;
    // Sums the signed triangles fanned out from points[0]; negative ones cancel the excess, so
    // concave outlines work too. The unit square gives 1 + 1, halved to 1.
    for (int32_t i = 1; i + 1 < count; ++i) {
        sum += (points[i] - points[0]).cross(points[i + 1] - points[0]);
    }
    return sum * 0.5f;
}

Quaternion quaternionFromAxisAngleDegrees(const Vector3& axis, float degrees) {
    // Half the angle in radians: 90 degrees gives about 0.785, so sine and cosine are both about
    // 0.707. An axis that is not of unit length gives a quaternion that is not either.
    const float h = degrees * 3.1415927f / 180.0f * 0.5f;
    const float s = std::sin(h);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Matrix4 matrixFromColumns4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3, float w0,
                           float w1, float w2, float w3) {
    Matrix4 out;
    const Vector3* columns[4] = {&c0, &c1, &c2, &c3};
    const float w[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; ++i) {
        out.m[4 * i] = columns[i]->x;
        out.m[4 * i + 1] = columns[i]->y;
        out.m[4 * i + 2] = columns[i]->z;
        out.m[4 * i + 3] = w[i];
    }
    return out;
}

float rectExtent(const Rect& rect, int axis) { return axis == 0 ? rect.right - rect.left : rect.bottom - rect.top; }

float rectCenter(const Rect& rect, int axis) {
    return axis == 0 ? rect.left + (rect.right - rect.left) * 0.5f : rect.top + (rect.bottom - rect.top) * 0.5f;
}

float arcHeight(float a, float duration, float t, float start, float end) {
    // A negative a lifts the path between its ends: a = -0.001, duration 1000 and t = 500 add 250.
    // duration divides, so it must not be 0.
    return a * t * (t - duration) + start + ((end - start) / 300.0f) * t / duration;
}

void addDebugLine(DebugLineBuffer& buffer, const Vector3& p, const Vector3& q) {
    for (const Vector3* v : {&p, &q}) {
        // Tested before each vertex, which also keeps the size within the 16 bits that count()
        // returns.
        if (buffer.count() >= buffer.capacity) {
            return;
        }
        buffer.vertices.push_back(DebugLineVertex{*v, {1.0f, 0.0f, 0.0f, 0.5f}});
    }
}

} // namespace ql
