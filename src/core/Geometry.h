#pragma once

#include <cstdint>

// Stateless 2-D and 3-D geometry: point in triangle, closest points, convex hull, segment against circle,
// ray against box, box union, overflow-safe integer distances, angle wrapping and tolerant float
// comparison. Nothing here allocates or reports errors; bounds (inclusive or strict), tie-breaks and
// saturation values are part of each function's contract. The matrix transform of point arrays lives with
// Matrix4 (core/Matrix4.h).

namespace ql {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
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

    bool isEmpty() const { return minX > maxX && minY > maxY && minZ > maxZ; }
    // The union with other (a copy of other when this box is empty).
    Box3& merge(const Box3& other);
};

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

// The plane of the points p with n . p + d = 0.
struct Plane3 {
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;

    // The plane with normal n (used unchanged, not normalised) through p, written to out.
    static Plane3& throughPoint(Plane3& out, const float p[3], const float n[3]);
    // Strictly on the side the normal points to (a point on the plane gives false).
    static bool isOnPositiveSide(const Plane3& plane, const float p[3]);
};

} // namespace ql
