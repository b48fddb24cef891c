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
constexpr float kMinSegmentLengthSquared = 1e-6f;
constexpr int64_t kMaxSquarableDifference = 46340; // the largest integer whose square fits in int32

// Projects p onto the segment s-e (clamped to it) and returns the squared distance to the projection.
float projectOntoSegment(Vector2 p, Vector2 s, Vector2 e, Vector2& candidate) {
    const float dx = e.x - s.x;
    const float dy = e.y - s.y;
    const float dot = (p.x - s.x) * dx + (p.y - s.y) * dy;
    const float lengthSquared = dx * dx + dy * dy;
    float t;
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
    if (dx < -kMaxSquarableDifference || dx > kMaxSquarableDifference || dy < -kMaxSquarableDifference ||
        dy > kMaxSquarableDifference) {
        return INT32_MAX;
    }
    const int32_t dx2 = static_cast<int32_t>(dx * dx);
    const int32_t dy2 = static_cast<int32_t>(dy * dy);
    return dy2 < INT32_MAX - dx2 ? dx2 + dy2 : INT32_MAX;
}

// The float's bit pattern as an integer that orders like the float (-0 and +0 both give 0).
int64_t orderedBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (bits < 0) {
        bits = wrap(0x80000000u - static_cast<uint32_t>(bits));
    }
    return bits;
}

// Applies f to x and y of every processed vertex: at least the first four, all count when more.
template <typename F>
void forEachVertex(PointList& list, F&& f) {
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
    return (crossings & 1) != 0;
}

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
    return signOf(b.y - a.y);
}

int compareHullDescending(const Vector2& a, const Vector2& b) {
    if (a.x != b.x) {
        return signOf(b.x - a.x);
    }
    return signOf(a.y - b.y);
}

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
            if (bx * ay - by * ax > 0.0f) {
                break;
            }
            --k;
        }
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
    t = entryInside ? entry : exit;
    return entryInside || exitInside;
}

Box3& Box3::merge(const Box3& other) {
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
    float tmin = -kLargestFloat;
    float tmax = kLargestFloat;
    for (int axis = 0; axis < 3; ++axis) {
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
    const float m = std::fabs(b) > std::fabs(a) ? b : a;
    return std::fabs(difference / m) <= relativeTolerance;
}

bool equalWithinUlps(uint32_t maxUlps, float a, float b) {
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
    out.d = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    return out;
}

bool Plane3::isOnPositiveSide(const Plane3& plane, const float p[3]) {
    return plane.nx * p[0] + plane.ny * p[1] + plane.nz * p[2] > -plane.d;
}

} // namespace ql
