/*
 * Answers 2D and 3D geometry queries from their arguments alone, with no state kept between calls.
 * The triangle and polygon queries rest on two building blocks, an even-odd crossing test and a
 * clamped projection onto a segment, and their nearest-point forms return squared distances.
 * Integer points measure distance in 64 bits and cap it at INT32_MAX, while their other arithmetic
 * wraps. Ray and segment queries report t as a multiple of the direction given, and handle nearly
 * parallel input in a branch of its own to avoid dividing by almost zero.
 */
#include "core/Geometry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ql {

namespace {

constexpr float kLargestFloat = FLT_MAX;        // 3.4028235e38
// Compared with a squared length, so a segment shorter than 0.001 counts as a point.
constexpr float kMinSegmentLengthSquared = 1e-6f;
constexpr int64_t kMaxSquarableDifference = 46340; // the largest integer whose square fits in int32

// Projects p onto the segment s-e (clamped to it) and returns the squared distance to the projection.
float projectOntoSegment(Vector2 p, Vector2 s, Vector2 e, Vector2& candidate) {
    const float dx = e.x - s.x;
    const float dy = e.y - s.y;
    const float dot = (p.x - s.x) * dx + (p.y - s.y) * dy;
    const float lengthSquared = dx * dx + dy * dy;
    float t;
    // A segment whose ends coincide has dot = 0 and is settled here, so the division below never
    // sees a zero length.
    if (dot <= 0.0f) {
        t = 0.0f;
    } else if (dot >= lengthSquared) {
        t = 1.0f;
    } else {
        t = dot / lengthSquared;
    }
    candidate = Vector2{s.x + t * dx, s.y + t * dy};
    const float ox = p.x - candidate.x;
    const float oy = p.y - candidate.y;
    return ox * ox + oy * oy;
}

// Tells whether a ray from p towards +x crosses the edge u-v. An end exactly at p.y counts as
// below, so a vertex shared by two edges is not counted twice when the ray passes through it. A
// horizontal edge never counts, which also keeps u.y - v.y in the division from being zero.
bool edgeCrosses(Vector2 p, Vector2 u, Vector2 v) {
    if ((u.y > p.y) == (v.y > p.y)) {
        return false;
    }
    return p.x < v.x + (u.x - v.x) * (p.y - v.y) / (u.y - v.y);
}

int signOf(float difference) {
    return difference > 0.0f ? 1 : (difference < 0.0f ? -1 : 0);
}

int qsortHullAscending(const void* a, const void* b) {
    return compareHullAscending(*static_cast<const Vector2*>(a), *static_cast<const Vector2*>(b));
}

int qsortHullDescending(const void* a, const void* b) {
    return compareHullDescending(*static_cast<const Vector2*>(a), *static_cast<const Vector2*>(b));
}

// Wrapping 32-bit arithmetic through unsigned values.
int32_t wrap(uint32_t bits) {
    return static_cast<int32_t>(bits);
}

// Signed overflow is undefined in C++, so the sum is formed unsigned: INT32_MAX + 1 becomes
// INT32_MIN.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingSubtract(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrappingMultiply(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Differences are taken in 64 bits, so that points far apart never wrap into a small distance.
int32_t saturatingDistanceSquared(int64_t dx, int64_t dy) {
    // Checked before squaring: 46340 squared is 2147395600 and fits, 46341 squared is 2147488281
    // and does not.
    if (dx < -kMaxSquarableDifference || dx > kMaxSquarableDifference || dy < -kMaxSquarableDifference ||
        dy > kMaxSquarableDifference) {
        return INT32_MAX;
    }
    const int32_t dx2 = static_cast<int32_t>(dx * dx);
    const int32_t dy2 = static_cast<int32_t>(dy * dy);
    // Each square fits on its own but the sum may not, so the room left above dx2 is compared
    // first. For dx = dy = 40000 both squares are 1600000000 and the result is INT32_MAX.
    return dy2 < INT32_MAX - dx2 ? dx2 + dy2 : INT32_MAX;
}

// The float's bit pattern as an integer that orders like the float (-0 and +0 both give 0).
int64_t orderedBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Negative floats grow in bit pattern as they fall in value, so they are mirrored below zero.
    // For -1.0f, 0x80000000 - 0xBF800000 wraps to -0x3F800000, the exact negative of the bits of
    // 1.0f.
    if (bits < 0) {
        bits = wrap(0x80000000u - static_cast<uint32_t>(bits));
    }
    return bits;
}

// Applies f to x and y of every processed vertex: at least the first four, all count when more.
template <typename F>
void forEachVertex(PointList& list, F&& f) {
    // Vertices are three floats apart and the third is left alone. The storage must hold four
    // vertices even when count is smaller, since four are always touched.
    const int32_t n = list.count > 4 ? list.count : 4;
    for (int32_t i = 0; i < n; ++i) {
        float* vertex = list.vertices + 3 * i;
        f(vertex[0], vertex[1]);
    }
}

} // namespace

bool pointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    int crossings = 0;
    crossings += edgeCrosses(p, a, b) ? 1 : 0;
    crossings += edgeCrosses(p, b, c) ? 1 : 0;
    crossings += edgeCrosses(p, c, a) ? 1 : 0;
    // An odd number of crossings means inside, so the winding of a, b, c does not matter.
    return (crossings & 1) != 0;
}

// Returns the squared distance, 0 with out = p when p is inside. Otherwise the nearest of the
// three edge projections wins, and on a tie the edge tested first is kept.
float closestPointOnTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, Vector2& out) {
    if (pointInTriangle(p, a, b, c)) {
        out = p;
        return 0.0f;
    }
    Vector2 best;
    float bestScore = projectOntoSegment(p, a, b, best);
    const Vector2 edges[2][2] = {{b, c}, {c, a}};
    for (const auto& edge : edges) {
        Vector2 candidate;
        const float score = projectOntoSegment(p, edge[0], edge[1], candidate);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    out = best;
    return bestScore;
}

// Measures to the outline only, so a point inside also gets its nearest point on an edge. Starting
// from the last vertex includes the closing edge. With no vertices the result is the largest float
// and out is not written.
float closestPointOnPolygon(Vector2 p, const Vector2* vertices, uint32_t n, Vector2& out) {
    float bestScore = kLargestFloat;
    if (n == 0) {
        return bestScore;
    }
    Vector2 previous = vertices[n - 1];
    for (uint32_t i = 0; i < n; ++i) {
        Vector2 candidate;
        const float score = projectOntoSegment(p, previous, vertices[i], candidate);
        if (score < bestScore) {
            bestScore = score;
            out = candidate;
        }
        previous = vertices[i];
    }
    return bestScore;
}

int compareHullAscending(const Vector2& a, const Vector2& b) {
    if (a.x != b.x) {
        return signOf(a.x - b.x);
    }
    // On equal x the higher y comes first. The descending order is the exact reverse of this one,
    // so the point that ends the first chain of convexHull also starts the second.
    return signOf(b.y - a.y);
}

int compareHullDescending(const Vector2& a, const Vector2& b) {
    if (a.x != b.x) {
        return signOf(b.x - a.x);
    }
    return signOf(a.y - b.y);
}

// Sorts the points and builds one side of the hull in place. points[0..k] is the chain so far, and
// the returned k is the index of its last point, so the count leaves that point out and convexHull
// can use it as the start of the next chain.
int32_t hullChain(Vector2* points, int32_t n, HullOrder order) {
    if (n > 1) {
        std::qsort(points, static_cast<size_t>(n), sizeof(Vector2),
                   order == HullOrder::Ascending ? qsortHullAscending : qsortHullDescending);
    }
    if (n < 3) {
        return 1;
    }
    int32_t k = 1;
    for (int32_t i = 2; i < n; ++i) {
        const Vector2 next = points[i];
        while (k >= 1) {
            const float ax = points[k - 1].x - points[k].x;
            const float ay = points[k - 1].y - points[k].y;
            const float bx = next.x - points[k].x;
            const float by = next.y - points[k].y;
            // Keeps points[k] only where the chain turns left (with y up): (0,0), (1,0), (2,1)
            // gives 1 and stays. Points on a straight line give 0 and are dropped. The loop stops
            // at k = 0, so the first point is never removed.
            if (bx * ay - by * ax > 0.0f) {
                break;
            }
            --k;
        }
        // Swapping instead of overwriting keeps the dropped points in the array, where the second
        // chain of convexHull still needs them.
        std::swap(points[k + 1], points[i]);
        ++k;
    }
    return k;
}

int32_t convexHull(Vector2* points, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    const int32_t lower = hullChain(points, n, HullOrder::Ascending);
    // The second chain has to end where the first began, so the start is copied behind the last
    // point: the array needs room for n + 1. For the unit square the first chain gives (0,1),
    // (0,0) and stops at (1,0), the second gives (1,0), (1,1) and stops at the copy, so 2 + 2 = 4
    // corners are returned.
    points[n] = points[0];
    const int32_t upper = hullChain(points + lower, n - lower + 1, HullOrder::Descending);
    return lower + upper;
}

bool segmentCircleIntersection(Vector2 a, Vector2 b, Vector2 centre, float radius, float& t) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float qa = dx * dx + dy * dy;
    if (std::fabs(qa) < kMinSegmentLengthSquared) {
        t = 0.0f;
        return false;
    }
    // Coefficients of qa*t^2 + qb*t + qc = 0, the condition that a + t*(b - a) lies on the circle.
    // From (0,0) to (10,0) with centre (5,0) and radius 2 they are 100, -100 and 21, giving entry
    // 0.3 and exit 0.7.
    const float qb = 2.0f * (dx * (a.x - centre.x) + dy * (a.y - centre.y));
    const float qc = (centre.x * centre.x + centre.y * centre.y) + (a.x * a.x + a.y * a.y) -
                     2.0f * (a.x * centre.x + a.y * centre.y) - radius * radius;
    const float discriminant = qb * qb - 4.0f * qa * qc;
    if (discriminant < 0.0f) {
        t = 0.0f;
        return false;
    }
    const float root = std::sqrt(discriminant);
    const float exit = (root - qb) / (2.0f * qa);
    const float entry = (-qb - root) / (2.0f * qa);
    const bool entryInside = entry >= 0.0f && entry <= 1.0f;
    const bool exitInside = exit >= 0.0f && exit <= 1.0f;
    // The entry is preferred; the exit serves a segment that starts inside the circle. A segment
    // wholly inside has neither root in 0..1 and gives false, though t is still written.
    t = entryInside ? entry : exit;
    return entryInside || exitInside;
}

Box3& Box3::merge(const Box3& other) {
    // An empty box has no extent to combine, so the other box is taken whole.
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    minX = std::fmin(minX, other.minX);
    minY = std::fmin(minY, other.minY);
    minZ = std::fmin(minZ, other.minZ);
    maxX = std::fmax(maxX, other.maxX);
    maxY = std::fmax(maxY, other.maxY);
    maxZ = std::fmax(maxZ, other.maxZ);
    return *this;
}

bool rayIntersectsBox(const Box3& box, const float origin[3], const float direction[3]) {
    const float mins[3] = {box.minX, box.minY, box.minZ};
    const float maxs[3] = {box.maxX, box.maxY, box.maxZ};
    // Range of t in which the ray is between the planes of all axes handled so far. Each axis
    // narrows it, and the box is missed once it is empty or lies wholly behind the origin.
    float tmin = -kLargestFloat;
    float tmax = kLargestFloat;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these two faces never crosses them, so only its origin decides.
        // Dividing here could give 0/0, which is not a number.
        if (direction[axis] == 0.0f) {
            if (origin[axis] < mins[axis] || origin[axis] > maxs[axis]) {
                return false;
            }
            continue;
        }
        const float t1 = (mins[axis] - origin[axis]) / direction[axis];
        const float t2 = (maxs[axis] - origin[axis]) / direction[axis];
        tmin = std::fmax(tmin, t1 < t2 ? t1 : t2);
        tmax = std::fmin(tmax, t1 < t2 ? t2 : t1);
        if (tmin > tmax || tmax < 0.0f) {
            return false;
        }
    }
    return true;
}

int32_t distanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return saturatingDistanceSquared(int64_t{x2} - x1, int64_t{y2} - y1);
}

int32_t Point2i::distanceSquaredTo(int32_t px, int32_t py) const {
    return saturatingDistanceSquared(int64_t{px} - x, int64_t{py} - y);
}

int32_t Point2i::lengthSquared() const {
    return saturatingDistanceSquared(x, y);
}

bool Point2i::isWithinRadius(int32_t px, int32_t py, int32_t radius) const {
    const int64_t dx = int64_t{px} - x;
    const int64_t dy = int64_t{py} - y;
    // This square test also rejects every point for a negative radius, and it bounds dx and dy so
    // that the squares below fit in 64 bits.
    if (std::llabs(dx) > radius || std::llabs(dy) > radius) {
        return false;
    }
    const int64_t radiusSquared = int64_t{radius} * radius;
    if (radius <= 32766) {
        return dx * dx + dy * dy <= radiusSquared;
    }
    return saturatingDistanceSquared(dx, dy) <= radiusSquared;
}

bool Point2i::isInsideRect(int32_t rx, int32_t ry, int32_t width, int32_t height) const {
    // The left and top edges belong to the rectangle, the right and bottom ones do not. The far
    // edges are summed in 64 bits so that a large rx + width cannot wrap, and a zero or negative
    // size contains nothing.
    return rx <= x && x < int64_t{rx} + width && ry <= y && y < int64_t{ry} + height;
}

Point2i& Point2i::add(const Point2i& other) {
    return addXY(other.x, other.y);
}

Point2i& Point2i::subtract(const Point2i& other) {
    return subtractXY(other.x, other.y);
}

Point2i& Point2i::multiply(const Point2i& other) {
    x = wrappingMultiply(x, other.x);
    y = wrappingMultiply(y, other.y);
    return *this;
}

Point2i& Point2i::addXY(int32_t dx, int32_t dy) {
    x = wrappingAdd(x, dx);
    y = wrappingAdd(y, dy);
    return *this;
}

Point2i& Point2i::subtractXY(int32_t dx, int32_t dy) {
    x = wrappingSubtract(x, dx);
    y = wrappingSubtract(y, dy);
    return *this;
}

Point2i& Point2i::scale(int32_t k) {
    x = wrappingMultiply(x, k);
    y = wrappingMultiply(y, k);
    return *this;
}

Point2i& Point2i::divide(int32_t d) {
    // Division by zero is defined here as the zero point instead of trapping.
    if (d == 0) {
        x = 0;
        y = 0;
    } else if (d == -1) {
        x = wrappingSubtract(0, x); // INT32_MIN / -1 does not fit: it wraps instead of trapping
        y = wrappingSubtract(0, y);
    } else {
        x /= d;
        y /= d;
    }
    return *this;
}

int32_t normalizeAngleDegrees(int32_t degrees) {
    // The remainder takes the sign of degrees, hence the shift into 0..359 before the upper half
    // is folded down. The result is in -180..179: 180 becomes -180, and -190 becomes 170.
    int32_t r = degrees % 360;
    if (r < 0) {
        r += 360;
    }
    if (r > 179) {
        r -= 360;
    }
    return r;
}

bool nearlyEqual(float a, float b, float relativeTolerance, float absoluteTolerance) {
    const float difference = a - b;
    if (std::fabs(difference) < absoluteTolerance) {
        return true;
    }
    // The relative test divides by the larger magnitude, so swapping a and b gives the same
    // answer. The absolute test above must catch two zeros, for which this would be 0/0.
    const float m = std::fabs(b) > std::fabs(a) ? b : a;
    return std::fabs(difference / m) <= relativeTolerance;
}

bool equalWithinUlps(uint32_t maxUlps, float a, float b) {
    // Neighbouring floats differ by 1 here, also across zero, where both zeros map to 0. The
    // difference of two 32-bit values needs the 64-bit type.
    const int64_t difference = orderedBits(a) - orderedBits(b);
    const uint64_t distance = static_cast<uint64_t>(difference < 0 ? -difference : difference);
    return distance <= maxUlps;
}

void PointList::scale(float sx, float sy) {
    forEachVertex(*this, [sx, sy](float& x, float& y) {
        x *= sx;
        y *= sy;
    });
}

void PointList::translate(float dx, float dy) {
    forEachVertex(*this, [dx, dy](float& x, float& y) {
        x += dx;
        y += dy;
    });
}

Plane3& Plane3::throughPoint(Plane3& out, const float p[3], const float n[3]) {
    out.nx = n[0];
    out.ny = n[1];
    out.nz = n[2];
    // Chosen so that n . p + d = 0 for the given point. The normal is stored as passed, without
    // scaling to unit length.
    out.d = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    return out;
}

bool Plane3::isOnPositiveSide(const Plane3& plane, const float p[3]) {
    // Strict comparison: a point on the plane itself is not on the positive side.
    return plane.nx * p[0] + plane.ny * p[1] + plane.nz * p[2] > -plane.d;
}

} // namespace ql

namespace ql {

float Vector2::length() const { return std::sqrt(x * x + y * y); }

float Vector2::normalize() {
    // A zero vector stays zero and reports length 0, which avoids 0/0; otherwise the length before
    // scaling is returned.
    if (x == 0.0f && y == 0.0f) {
        return 0.0f;
    }
    const float size = length();
    x /= size;
    y /= size;
    return size;
}

Box3 Box3::empty() {
    // Minimum above maximum on each axis, so the first point passed to extend becomes both
    // corners.
    return {kLargestFloat, kLargestFloat, kLargestFloat, -kLargestFloat, -kLargestFloat, -kLargestFloat};
}

Box3& Box3::extend(const Vector3& point) {
    minX = std::fmin(minX, point.x);
    minY = std::fmin(minY, point.y);
    minZ = std::fmin(minZ, point.z);
    maxX = std::fmax(maxX, point.x);
    maxY = std::fmax(maxY, point.y);
    maxZ = std::fmax(maxZ, point.z);
    return *this;
}

Box3& Box3::transform(const Matrix4& m) {
    // The corners must come from a copy, because the box is reset before it is rebuilt around the
    // eight transformed corners. Dividing by w lets a perspective matrix be used, provided no
    // corner ends with w = 0.
    const Box3 source = *this;
    *this = empty();
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = source.corner(i);
        Vector4 v = m.transformVector4Copy({c.x, c.y, c.z, 1.0f});
        extend({v.x / v.w, v.y / v.w, v.z / v.w});
    }
    return *this;
}

// Grows out without resetting it, so several boxes can be gathered into one; the caller supplies
// the starting box.
void Box3::extendByTransformedBox(const Matrix4& m, Box3& out) const {
    for (int i = 0; i < 8; ++i) {
        out.extend(m.transformPoint(corner(i)));
    }
}

void boundingSphereOfPoints(const Vector3* points, int32_t count, Vector3& center, float& radius) {
    // Reads points[0] at once, so count must be at least 1. The sphere surrounds the bounding box
    // and is not always the smallest one: (0,0,0) and (2,4,4) give centre (1,2,2) and radius 3.
    Box3 box = Box3::fromCorners(points[0], points[0]);
    for (int32_t i = 1; i < count; ++i) {
        box.extend(points[i]);
    }
    center = (box.minimum() + box.maximum()) * 0.5f;
    radius = ((box.maximum() - box.minimum()) * 0.5f).length();
}

Plane3 Plane3::fromPoints(const Vector3& a, const Vector3& b, const Vector3& c, bool reversed) {
    // Swapping the two factors of the cross product flips the normal, so reversed makes the plane
    // face the other way.
    Vector3 n = reversed ? (a - c).cross(a - b) : (a - b).cross(a - c);
    n.normalize();
    return fromNormalAndPoint(n, a);
}

void frustumOfViewProjection(const Matrix4& viewProjection, Vector3 corners[8], Plane3 planes[6]) {
    // The corners come from mapping the clip-space cube back through the inverse, so the matrix
    // must be invertible. Corners 0-3 lie at depth -1 and 4-7 at depth 1, each four going round in
    // the same order.
    Matrix4 inverse = viewProjection;
    inverse.invert();
    static constexpr float kGeometryFrustumCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 8; ++i) {
        const float* xy = kGeometryFrustumCorners[i % 4];
        const Vector4 v = inverse.transformVector4Copy({xy[0], xy[1], i < 4 ? -1.0f : 1.0f, 1.0f});
        corners[i] = {v.x / v.w, v.y / v.w, v.z / v.w};
    }
    const float* m = viewProjection.m;
    for (int axis = 0; axis < 3; ++axis) {
        // A point is in view when -w <= x <= w, that is w + x >= 0 and w - x >= 0, and likewise
        // for y and z. Adding or subtracting a matrix row to or from the w row (elements 3, 7, 11,
        // 15) therefore gives planes whose normals point into the frustum, stored in pairs per
        // axis.
        Plane3 plus{m[3] + m[axis], m[7] + m[4 + axis], m[11] + m[8 + axis], m[15] + m[12 + axis]};
        Plane3 minus{m[3] - m[axis], m[7] - m[4 + axis], m[11] - m[8 + axis], m[15] - m[12 + axis]};
        plus.normalize();
        minus.normalize();
        planes[2 * axis] = plus;
        planes[2 * axis + 1] = minus;
    }
}

bool Plane3::normalize() {
    Vector4 v{nx, ny, nz, d};
    // Works on a copy, so the plane keeps its old values when it cannot be normalized.
    if (!v.normalizePlane()) {
        return false;
    }
    *this = {v.x, v.y, v.z, v.w};
    return true;
}

bool Plane3::intersectRay(const Vector3& o, const Vector3& v, const Plane3& plane, float& t) {
    const float denominator = plane.normal().dot(v);
    if (std::fabs(denominator) > 1e-5f) {
        // t may be negative: the plane is then behind o, and the caller must check the sign if
        // only hits ahead count.
        t = -(plane.d + plane.normal().dot(o)) / denominator;
        return true;
    }
    // Parallel to the plane: an origin lying in it, within 1e-5, counts as a hit at once.
    if (std::fabs(plane.distance(o)) <= 1e-5f) {
        t = 0.0f;
        return true;
    }
    return false;
}

namespace {

float geometryClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

void closestPointsOnSegments(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2, float& s, float& t) {
    constexpr float eps = 1e-6f;
    const Vector2 d1 = q1 - p1;
    const Vector2 d2 = q2 - p2;
    const Vector2 r = p1 - p2;
    const float a = d1.dot(d1);
    const float e = d2.dot(d2);
    const float f = d2.dot(r);
    // Segments of almost no length are handled as points first, because a and e are divisors
    // below.
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
        return;
    }
    if (a <= eps) {
        s = 0.0f;
        t = geometryClamp01(f / e);
        return;
    }
    const float c = d1.dot(r);
    if (e <= eps) {
        t = 0.0f;
        s = geometryClamp01(-c / a);
        return;
    }
    const float b = d1.dot(d2);
    const float denom = a * e - b * b;
    // Best s on the endless second line, clamped to the first segment. Parallel segments have no
    // single best pair, so s = 0 is taken and t follows from it.
    s = denom != 0.0f ? geometryClamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    // Clamping t moves the point on the second segment, so s must be found again for that end.
    // With (0,0)-(10,0) and (4,2)-(8,6), s is 0.2 and t is -0.5; t becomes 0 and s becomes 0.4,
    // the point right below (4,2).
    if (t < 0.0f) {
        t = 0.0f;
        s = geometryClamp01(-c / a);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = geometryClamp01((b - c) / a);
    }
}

bool intersectSegments(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, float& t) {
    const Vector2 dA = a1 - a0;
    const Vector2 dB = b1 - b0;
    const Vector2 r = a0 - b0;
    const float h = dA.cross(dB);
    if (std::fabs(h) >= 1e-6f) {
        const float tA = dB.cross(r) / h;
        const float tB = dA.cross(r) / h;
        if (tA >= 0.0f && tA <= 1.0f && tB >= 0.0f && tB <= 1.0f) {
            t = tA;
            return true;
        }
        return false;
    }
    // Parallel here. A nonzero cross product with the offset means two separate lines that never
    // meet.
    if (dA.cross(r) != 0.0f || dB.cross(r) != 0.0f) {
        return false;
    }
    if (dA.dot(dA) == 0.0f || dB.dot(dB) == 0.0f) {
        t = 0.0f;
        return false;
    }
    float u0, u1;
    // Expresses both ends of the second segment as parameters along the first, dividing by a
    // component known to be nonzero.
    if (dA.x != 0.0f) {
        u0 = (b0.x - a0.x) / dA.x;
        u1 = (b1.x - a0.x) / dA.x;
    } else {
        u0 = (b0.y - a0.y) / dA.y;
        u1 = (b1.y - a0.y) / dA.y;
    }
    const float lo = std::fmin(u0, u1);
    const float hi = std::fmax(u0, u1);
    if (hi < 0.0f || lo > 1.0f) {
        return false;
    }
    // The overlap starts at the later of the two beginnings: parameters 0.4 and 2.0 give t = 0.4,
    // and -0.5 and 0.3 give t = 0.
    t = std::fmax(lo, 0.0f);
    return true;
}

bool intersectRays(Vector2 o1, Vector2 d1, Vector2 o2, Vector2 d2, float& t) {
    const float denominator = d1.cross(d2);
    Vector2 w = o2 - o1;
    if (std::fabs(denominator) > 1e-6f) {
        const float tt = w.cross(d2) / denominator;
        const float u = w.cross(d1) / denominator;
        if (tt >= 0.0f && u >= 0.0f) {
            t = tt;
            return true;
        }
        return false;
    }
    // Scaled to unit length so that the test below depends on the direction to o2 and not on how
    // far away it is.
    w.normalize();
    if (std::fabs(w.cross(d2)) <= 1e-6f) {
        t = 0.0f;
        return true;
    }
    return false;
}

bool intersectRaySegment(Vector2 o, Vector2 d, Vector2 start, Vector2 end, float& t) {
    const Vector2 h = (end - start) * 0.5f;
    const Vector2 mid = start + h;
    const float halfLength = h.length();
    Vector2 u = h;
    u.normalize();
    Vector2 q = mid - o;
    const float du = d.cross(u);
    if (std::fabs(du) > 1e-6f) {
        // A negative value puts the crossing behind the ray's origin.
        const float tt = q.cross(u) / du;
        if (tt < 0.0f) {
            return false;
        }
        const float s = q.cross(d) / du;
        if (std::fabs(s) <= halfLength / 2.0f) {
            t = tt;
            return true;
        }
        return false;
    }
    q.normalize();
    if (std::fabs(q.cross(u)) <= 1e-6f) {
        t = 0.0f;
        return true;
    }
    return false;
}

bool pointInPolygon(Vector2 p, const Vector2* points, int32_t count) {
    bool inside = false;
    for (int32_t i = 0, j = count - 1; i < count; j = i++) {
        const Vector2 pi = points[i];
        const Vector2 pj = points[j];
        // The first test requires the ends to lie on different sides of p.y, so pj.y - pi.y cannot
        // be zero in the second. Each crossing to the right of p flips the answer, which suits
        // either winding and concave outlines.
        if ((p.y < pj.y) != (p.y < pi.y) && p.x < pi.x + (p.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y)) {
            inside = !inside;
        }
    }
    return inside;
}

float closestPointInPolygon(Vector2 p, const Vector2* points, int32_t count, Vector2& out) {
    if (pointInPolygon(p, points, count)) {
        out = p;
        return 0.0f;
    }
    // A negative count is turned into 0 before the unsigned conversion, where it would become a
    // huge number of vertices.
    return closestPointOnPolygon(p, points, count > 0 ? static_cast<uint32_t>(count) : 0u, out);
}

bool clipSegmentToPolygon(Vector2 start, Vector2 end, const Vector2* polygon, int32_t count, float& tEnter,
                          float& tExit, int32_t* enterEdge, int32_t* exitEdge) {
    // Narrows the range 0..1 edge by edge, which requires a convex polygon with its interior to
    // the left of each edge (counter-clockwise with y up). For the square (0,0), (10,0), (10,10),
    // (0,10), the segment (-5,5)-(15,5) enters at 0.25 through edge 3 and leaves at 0.75 through
    // edge 1. An edge is numbered by its first vertex.
    tEnter = 0.0f;
    tExit = 1.0f;
    const Vector2 direction = end - start;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t previous = i == 0 ? count - 1 : i - 1;
        const Vector2 c = polygon[previous];
        const Vector2 e = polygon[i] - c;
        const float denominator = e.cross(direction);
        const float numerator = e.cross(start - c);
        if (std::fabs(denominator) < 1e-6f) {
            // The segment runs along this edge: outside it nothing can remain, inside it the edge
            // sets no limit.
            if (numerator < 0.0f) {
                return false;
            }
            continue;
        }
        const float t = numerator / -denominator;
        if (denominator > 0.0f) {
            if (t > tEnter) {
                tEnter = t;
                // Written only when an edge really moves the limit, so a segment starting inside
                // leaves enterEdge as the caller set it; exitEdge behaves the same at the far end.
                if (enterEdge != nullptr) {
                    *enterEdge = previous;
                }
            }
            if (tEnter > tExit) {
                return false;
            }
        } else {
            if (t < tExit) {
                tExit = t;
                if (exitEdge != nullptr) {
                    *exitEdge = previous;
                }
            }
            if (tExit < tEnter) {
                return false;
            }
        }
    }
    return true;
}

float polylineLength(const Vector2* points, int32_t count) {
    float total = 0.0f;
    for (int32_t i = 1; i < count; ++i) {
        total += (points[i] - points[i - 1]).length();
    }
    return total;
}

// Distances before the start or past the end stop at the first or last point. The tangent is the
// whole segment vector, not a unit one.
Vector2 pointAlongPolyline(const Vector2* points, int32_t count, float distance, Vector2* tangent) {
    if (count <= 0) {
        if (tangent != nullptr) {
            *tangent = {};
        }
        return {};
    }
    if (count == 1) {
        if (tangent != nullptr) {
            *tangent = {};
        }
        return points[0];
    }
    if (distance <= 0.0f) {
        if (tangent != nullptr) {
            *tangent = points[1] - points[0];
        }
        return points[0];
    }
    float start = 0.0f;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vector2 segment = points[i + 1] - points[i];
        const float length = segment.length();
        // A zero-length segment can never satisfy this, so the division by length is sound. Along
        // (0,0), (3,0), (3,4), distance 5 falls in the second segment at (5 - 3) / 4 = 0.5, the
        // point (3,2).
        if (start <= distance && distance < start + length) {
            if (tangent != nullptr) {
                *tangent = segment;
            }
            return points[i] + segment * ((distance - start) / length);
        }
        start += length;
    }
    if (tangent != nullptr) {
        *tangent = points[count - 1] - points[count - 2];
    }
    return points[count - 1];
}

void boundingCircleOfPoints(const Vector2* points, int32_t count, Vector2& center, float& radius) {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x < points[minX].x) minX = i;
        if (points[i].x > points[maxX].x) maxX = i;
        if (points[i].y < points[minY].y) minY = i;
        if (points[i].y > points[maxY].y) maxY = i;
    }
    const Vector2 dx = points[maxX] - points[minX];
    const Vector2 dy = points[maxY] - points[minY];
    int32_t low = minX, high = maxX;
    // Starts from the more distant of the two extreme pairs, which leaves less growing to do. At
    // least one point is required.
    if (dy.dot(dy) > dx.dot(dx)) {
        low = minY;
        high = maxY;
    }
    center = (points[low] + points[high]) * 0.5f;
    radius = (points[high] - center).length();
    for (int32_t i = 0; i < count; ++i) {
        const Vector2 offset = points[i] - center;
        const float squared = offset.dot(offset);
        if (squared > radius * radius) {
            const float d = std::sqrt(squared);
            // The new circle just covers the old one and the point. With radius 2 and a point at
            // distance 4, the radius becomes 3 and the centre moves 1 towards the point. Points
            // already covered stay covered, so one pass is enough, though the circle may be larger
            // than necessary.
            const float grown = (radius + d) * 0.5f;
            center = center + offset * ((d - grown) / d);
            radius = grown;
        }
    }
}

float distancePointToRect(const Rect& rect, float x, float y) {
    // Clamping gives the nearest point of the rectangle, so a point inside it has distance 0.
    const float dx = x - std::fmin(std::fmax(x, rect.left), rect.right);
    const float dy = y - std::fmin(std::fmax(y, rect.top), rect.bottom);
    return std::sqrt(dx * dx + dy * dy);
}

void rotationScale2x2(float radians, float sx, float sy, float out[4]) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Read as two columns, the matrix rotates first and then scales the resulting x by sx and y by
    // sy.
    out[0] = c * sx;
    out[1] = s * sy;
    out[2] = -s * sx;
    out[3] = c * sy;
}

Vector2 lineIntersection2D(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1) {
    // Treats both pairs as endless lines, so s may fall outside 0..1. The caller must rule out
    // parallel lines, whose divisor is zero.
    const float s = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) /
                    ((b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y));
    return a0 + (a1 - a0) * s;
}

} // namespace ql
