/*
 * Answers geometric queries by solving for parameters along lines and then testing their ranges.
 * The tapered capsule test builds on the others: it tries a flat disc at each end, then uses
 * closestPointsLineSegment for the side between them. Many range tests are written negated, so
 * that a NaN counts as a miss.
 */
#include "core/Intersections.h"

#include <cfloat>
#include <cmath>

namespace ql {

bool intersectPlanes(const Vector3& na, float da, const Vector3& nb, float db, Vector3& point, Vector3& direction) {
    const float e = na.dot(nb);
    if (!(std::fabs(e) < 0.999999f)) {
        return false;
    }
    const float q = 1.0f - e * e;
    // The point is sought as na * ka + nb * kb, which makes it the point of the line nearest the
    // origin. For planes x = 2 and y = 3 (da = -2, db = -3), e is 0, ka is 2 and kb is 3, giving
    // (2, 3, 0).
    const float ka = (e * db - da) / q;
    const float kb = (e * da - db) / q;
    point = na * ka + nb * kb;
    direction = na.cross(nb);
    direction.normalize();
    return true;
}

bool intersectSegmentPlane(const Plane3& plane, const Vector3& a, const Vector3& b, Vector3& point) {
    const Vector3 n = plane.normal();
    const float h = n.dot(a - b);
    if (!(std::fabs(h) >= 1e-4f)) {
        return false;
    }
    // h is the height of a above the plane minus that of b. With a at 3 and b at -1, h is 4 and t
    // is 0.75, measured from a.
    const float t = (n.dot(a) + plane.d) / h;
    if (!(t >= -1e-4f && t <= 1.0001f)) {
        return false;
    }
    point = a - (a - b) * t;
    return true;
}

bool intersectRayBox(const Vector3& o, const Vector3& v, const Vector3& min, const Vector3& max, float& t) {
    const float origin[3] = {o.x, o.y, o.z};
    const float direction[3] = {v.x, v.y, v.z};
    const float lows[3] = {min.x, min.y, min.z};
    const float highs[3] = {max.x, max.y, max.z};
    float tNear = -FLT_MAX;
    float tFar = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(direction[axis]) > 1e-5f) {
            const float t1 = (lows[axis] - origin[axis]) / direction[axis];
            const float t2 = (highs[axis] - origin[axis]) / direction[axis];
            // fmin and fmax order the two crossings whatever the sign of the direction. For bounds
            // 2 to 4, an origin at 6 moving by -1 gives t1 = 4 and t2 = 2, so entry is at 2.
            tNear = std::fmax(tNear, std::fmin(t1, t2));
            tFar = std::fmin(tFar, std::fmax(t1, t2));
        } else if (origin[axis] < lows[axis] || origin[axis] > highs[axis]) {
            return false;
        }
    }
    t = tNear;
    return tNear < tFar && tNear > 0.0f;
}

bool intersectRayBoxRecord(const Box3& box, const Vector3& o, const Vector3& v, float& t) {
    return intersectRayBox(o, v, box.minimum(), box.maximum(), t);
}

void closestPointsLineSegment(const Vector3& o, const Vector3& v, const Vector3& s0, const Vector3& s1, float& s,
                              float& u) {
    const Vector3 e = s1 - s0;
    const float r = v.dot(v);
    const float t = v.dot(o - s0);
    const float ee = e.dot(e);
    if (ee > 1e-6f) {
        const float b = v.dot(e);
        const float den = r * ee - b * b;
        const float m = e.dot(o - s0);
        // A zero den means the line and segment are parallel; s = 0 is then taken and u follows
        // from o.
        s = den == 0.0f ? 0.0f : (b * m - ee * t) / den;
        u = (m + b * s) / ee;
        // When u is clamped, s must be solved again for that end point. These branches divide by
        // r, so v must not be zero.
        if (u < 0.0f) {
            u = 0.0f;
            s = -t / r;
        } else if (u > 1.0f) {
            u = 1.0f;
            s = (b - t) / r;
        }
        return;
    }
    u = 0.0f;
    s = -t / r;
}

namespace {

bool intersectionsCapHit(const Vector3& o, const Vector3& v, const Vector3& centre, const Vector3& normal,
                         float radius) {
    if (!(radius > 0.001f)) {
        return false;
    }
    float t = 0.0f;
    if (!Plane3::intersectRay(o, v, Plane3::fromNormalAndPoint(normal, centre), t)) {
        return false;
    }
    return (o + v * t - centre).length() <= radius;
}

} // namespace

bool intersectRayTaperedCapsule(const Vector3& o, const Vector3& v, const Vector3& a, const Vector3& b, float rA,
                                float rB) {
    Vector3 axis = b - a;
    if (axis.normalize() == 0.0f) {
        return false;
    }
    if (intersectionsCapHit(o, v, a, -axis, rA) || intersectionsCapHit(o, v, b, axis, rB)) {
        return true;
    }
    float s = 0.0f;
    float u = 0.0f;
    closestPointsLineSegment(o, v, a, b, s, u);
    // A clamped u is exactly 0 or 1, an end already decided by the discs above.
    if (!(u > 0.0f && u < 1.0f)) {
        return false;
    }
    // The radius is interpolated at the nearest axis point: rA = 1, rB = 3 and u = 0.25 allow a
    // distance of 1.5.
    return (o + v * s - (a + (b - a) * u)).length() <= rA + (rB - rA) * u;
}

} // namespace ql
