#pragma once

#include <cstdint>

#include "core/Matrix4.h"
#include "core/Rect.h"
#include "core/Vector3.h"

// Stateless 2-D and 3-D geometry: point in triangle, closest points, convex hull, segment against circle,
// ray against box, box union, overflow-safe integer distances, angle wrapping and tolerant float
// comparison. Nothing here allocates or reports errors; bounds (inclusive or strict), tie-breaks and
// saturation values are part of each function's contract. The matrix transform of point arrays lives with
// Matrix4 (core/Matrix4.h).

namespace ql {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float k) const { return {x * k, y * k}; }
    bool operator==(const Vector2& o) const = default;
    float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    // x * o.y - y * o.x.
    float cross(const Vector2& o) const { return x * o.y - y * o.x; }
    float length() const;
    // Divides by the length and returns it; (0, 0) exactly stays and gives 0.
    float normalize();
};

// Even-odd crossing test of a ray from p towards +x over the edges AB, BC, CA. An edge counts when exactly
// one end lies strictly above p.y and p.x is strictly left of the edge at that height, so points on the
// bottom and left edges of an upright triangle are inside and points on the others outside.
bool pointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c);
// p itself (distance 0) when pointInTriangle holds; otherwise the closest point on AB, BC, CA (earlier edge
// wins ties). Writes the point to out and returns the squared distance.
float closestPointOnTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, Vector2& out);
// Closest point on the closed outline through the n vertices, edges visited from (v[n-1], v[0]) on; only a
// strictly better candidate is written to out. n = 0 returns the largest finite float and leaves out as it was.
float closestPointOnPolygon(Vector2 p, const Vector2* vertices, uint32_t n, Vector2& out);

// Hull sort orders (qsort convention): x ascending with equal x by y descending, and the reverse.
int compareHullAscending(const Vector2& a, const Vector2& b);
int compareHullDescending(const Vector2& a, const Vector2& b);
enum class HullOrder { Ascending, Descending };
// Sorts the n points in the order and keeps, from the start of the array, the chain of strict left turns
// (points that would make a right turn or lie on a line are swapped behind it). Returns the index of the
// chain's last point; 1 when n < 3.
int32_t hullChain(Vector2* points, int32_t n, HullOrder order);
// Convex hull of the n points, in place: the array needs room for n + 1 points. The first result entries
// run counter-clockwise (y up) from the point of smallest x (largest y among equal x) along the lower
// chain and back along the upper one; the entry after them repeats the first. Collinear points are not
// hull vertices. n = 0 gives 0; one or two points give 2.
int32_t convexHull(Vector2* points, int32_t n);

// Segment a-b against the circle (centre, radius). t receives the entry parameter when it lies in [0, 1],
// else the exit parameter (0 when there is no intersection of the line, or the segment is shorter than
// 1e-3). True when either lies in [0, 1].
bool segmentCircleIntersection(Vector2 a, Vector2 b, Vector2 centre, float radius, float& t);

// Axis-aligned box; empty when min > max on all three axes.
struct Box3 {
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;

    // min = +largest float, max = -largest float on every axis: the first extended point sets both corners.
    static Box3 empty();
    static Box3 fromCorners(const Vector3& min, const Vector3& max) {
        return {min.x, min.y, min.z, max.x, max.y, max.z};
    }
    Vector3 minimum() const { return {minX, minY, minZ}; }
    Vector3 maximum() const { return {maxX, maxY, maxZ}; }
    bool isEmpty() const { return minX > maxX && minY > maxY && minZ > maxZ; }
    // min <= max on all three axes.
    bool isValid() const { return minX <= maxX && minY <= maxY && minZ <= maxZ; }
    // The union with other (a copy of other when this box is empty).
    Box3& merge(const Box3& other);
    // Component-wise minimum into min and maximum into max.
    Box3& extend(const Vector3& point);
    // The box of the eight corners transformed by m as (x, y, z, 1), each divided by its w.
    Box3& transform(const Matrix4& m);
    // Extends out (not reset first) by the eight corners transformed by m.transformPoint (no w division).
    void extendByTransformedBox(const Matrix4& m, Box3& out) const;
    // The corner i: bit 0 picks max x, bit 1 max y, bit 2 max z.
    Vector3 corner(int i) const {
        return {(i & 1) ? maxX : minX, (i & 2) ? maxY : minY, (i & 4) ? maxZ : minZ};
    }
};

// The axis-aligned box of the count (at least 1) points; the centre is its middle and the radius half its
// diagonal.
void boundingSphereOfPoints(const Vector3* points, int32_t count, Vector3& center, float& radius);

// Slab test: true when the ray from origin along direction meets the box at a parameter >= 0 (bounds
// inclusive). A zero direction component needs the origin within that axis's bounds.
bool rayIntersectsBox(const Box3& box, const float origin[3], const float direction[3]);

// Saturating squared distance between integer points: INT32_MAX when a component difference lies outside
// [-46340, 46340] or the sum does not fit.
int32_t distanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// An integer point. Arithmetic wraps in 32-bit two's complement.
struct Point2i {
    int32_t x = 0;
    int32_t y = 0;

    int32_t distanceSquaredTo(int32_t px, int32_t py) const; // saturating, as distanceSquared
    int32_t lengthSquared() const;                           // saturating
    // Within the closed disc of the radius around (px, py); the radius is meant to be at most 46340.
    bool isWithinRadius(int32_t px, int32_t py, int32_t radius) const;
    bool isWithinRadius(const Point2i& centre, int32_t radius) const { return isWithinRadius(centre.x, centre.y, radius); }
    // Left and top edges inside, right and bottom edges outside.
    bool isInsideRect(int32_t rx, int32_t ry, int32_t width, int32_t height) const;

    Point2i& add(const Point2i& other);
    Point2i& subtract(const Point2i& other);
    Point2i& multiply(const Point2i& other); // component-wise
    Point2i& addXY(int32_t dx, int32_t dy);
    Point2i& subtractXY(int32_t dx, int32_t dy);
    Point2i& scale(int32_t k);
    // Truncates toward zero; a divisor of 0 gives (0, 0); INT32_MIN / -1 wraps to INT32_MIN.
    Point2i& divide(int32_t d);
};

// The angle brought into [-180, 180).
int32_t normalizeAngleDegrees(int32_t degrees);
// |a - b| < absoluteTolerance, else |(a - b) / m| <= relativeTolerance with m the larger magnitude of a, b.
bool nearlyEqual(float a, float b, float relativeTolerance, float absoluteTolerance);
// At most maxUlps representable floats apart (+0 and -0 are equal).
bool equalWithinUlps(uint32_t maxUlps, float a, float b);

// The first count vertices (at least four are always processed) of three floats each (x, y, z); the
// operations change x and y only.
struct PointList {
    int32_t count = 0;
    float* vertices = nullptr;

    void scale(float sx, float sy);
    void translate(float dx, float dy);
};

// The plane of the points p with n . p + d = 0. Normalised when |n| = 1; then distance() is signed.
struct Plane3 {
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;

    Vector3 normal() const { return {nx, ny, nz}; }
    // (n, -(n . p)) and (n, -s); n is used as given.
    static Plane3 fromNormalAndPoint(const Vector3& n, const Vector3& p) { return {n.x, n.y, n.z, -n.dot(p)}; }
    static Plane3 fromNormalAndDistance(const Vector3& n, float s) { return {n.x, n.y, n.z, -s}; }
    // Through a, b, c with n = (a - b) x (a - c), or (a - c) x (a - b) when reversed, normalised unless
    // degenerate.
    static Plane3 fromPoints(const Vector3& a, const Vector3& b, const Vector3& c, bool reversed);
    // Divides all four by |n| when it exceeds 1e-4; whether it did.
    bool normalize();
    float distance(const Vector3& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
    // The parameter t of o + t v on the plane (may be negative). A ray within 1e-5 of parallel hits with
    // t = 0 only when o lies within 1e-5 of the plane; otherwise false and t is not written.
    static bool intersectRay(const Vector3& o, const Vector3& v, const Plane3& plane, float& t);

    // The plane with normal n (used unchanged, not normalised) through p, written to out.
    static Plane3& throughPoint(Plane3& out, const float p[3], const float n[3]);
    // Strictly on the side the normal points to (a point on the plane gives false).
    static bool isOnPositiveSide(const Plane3& plane, const float p[3]);
};

// The frustum of a view-projection matrix: the corners (near face then far face, each (-1,-1), (-1,+1),
// (+1,+1), (+1,-1) in NDC) through its inverse, and the planes left, right, bottom, top, near, far
// (row 3 plus and minus rows 0, 1, 2), normalised, facing inwards.
void frustumOfViewProjection(const Matrix4& viewProjection, Vector3 corners[8], Plane3 planes[6]);

// The ground-plane geometry of the 3-D scene: segments are start and end points, polygons and polylines
// arrays of count points. Out-parameters are written only where a function says so.

// Parameters s on p1-q1 and t on p2-q2 (both in 0 .. 1) of the closest pair of points of the two segments.
void closestPointsOnSegments(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2, float& s, float& t);
// Whether segments a0-a1 and b0-b1 meet; t is the parameter on A of the meeting point (the start of the
// overlap, at least 0, for collinear segments).
bool intersectSegments(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, float& t);
// Rays o1 + t d1 and o2 + u d2 meet with t, u >= 0 (t written); parallel rays meet at t = 0 when o2 lies
// on the first ray's line.
bool intersectRays(Vector2 o1, Vector2 d1, Vector2 o2, Vector2 d2, float& t);
// Ray o + t d against the segment: a hit counts only within a quarter of the segment's length on either
// side of its midpoint.
bool intersectRaySegment(Vector2 o, Vector2 d, Vector2 start, Vector2 end, float& t);
// Even-odd crossing test over the closed outline; an empty polygon contains nothing.
bool pointInPolygon(Vector2 p, const Vector2* points, int32_t count);
// p itself (0 returned) when pointInPolygon holds, otherwise closestPointOnPolygon's point and squared
// distance.
float closestPointInPolygon(Vector2 p, const Vector2* points, int32_t count, Vector2& out);
// Cyrus-Beck clipping of start-end against the convex polygon (counter-clockwise with y up): tEnter and
// tExit are the parameters of the part inside; the edge indices (of the edge's first point) where the
// segment enters and leaves are written when given and when such an edge limits it. False when the
// segment misses the polygon; an empty polygon gives true with 0 and 1.
bool clipSegmentToPolygon(Vector2 start, Vector2 end, const Vector2* polygon, int32_t count, float& tEnter,
                          float& tExit, int32_t* enterEdge = nullptr, int32_t* exitEdge = nullptr);
// The summed length of the count - 1 segments.
float polylineLength(const Vector2* points, int32_t count);
// The point at an arc length along the polyline (clamped to its ends); the tangent, when asked, is the
// vector of the segment it lies on (not normalised).
Vector2 pointAlongPolyline(const Vector2* points, int32_t count, float distance, Vector2* tangent = nullptr);
// Ritter's approximate smallest circle around the count (at least 1) points.
void boundingCircleOfPoints(const Vector2* points, int32_t count, Vector2& center, float& radius);
// Distance of (x, y) to the rectangle (0 inside or on it).
float distancePointToRect(const Rect& rect, float x, float y);
// (cos sx, sin sy, -sin sx, cos sy).
void rotationScale2x2(float radians, float sx, float sy, float out[4]);
// The point of the infinite line a0-a1 that lies on the line b0-b1 (parallel lines divide by zero).
Vector2 lineIntersection2D(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1);

} // namespace ql
