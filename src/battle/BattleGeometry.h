#pragma once

#include <cstdint>

#include "core/MulDiv.h"

// Integer geometry of the battle: rectangles and 3-vectors, segment crossings and the small length
// helpers. Exact integer arithmetic (128-bit intermediates where products can grow), so every device and
// compiler gives the same points. Pure functions; safe on any thread.

namespace ql {

struct IntRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    // x0 <= x < x1 and y0 <= y < y1.
    bool contains(int32_t x, int32_t y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
    bool containsRect(const IntRect& other) const {
        return other.x0 >= x0 && other.y0 >= y0 && other.x1 <= x1 && other.y1 <= y1;
    }
    bool operator==(const IntRect&) const = default;
};

// The guarded squared distance of two points: dx² + dy² + dz² when every difference lies within
// -46,340..46,340 and the sum stays below 2,147,483,647, else exactly 2,147,483,647. Differences are taken
// without wrapping, so points too far apart for 32 bits also give the fixed answer. Symmetric.
int32_t squaredDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);

struct IntVector3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    IntVector3() = default;
    IntVector3(int32_t xValue, int32_t yValue, int32_t zValue) : x(xValue), y(yValue), z(zValue) {}
    bool operator==(const IntVector3&) const = default;

    int32_t squaredDistanceTo(const IntVector3& other) const { return squaredDistanceTo(other.x, other.y, other.z); }
    int32_t squaredDistanceTo(int32_t px, int32_t py, int32_t pz) const { return squaredDistance(px, py, pz, x, y, z); }
    int32_t squaredLength() const { return squaredDistance(0, 0, 0, x, y, z); }
    // isqrt of the guarded square: at most 46,340 when no guard fired, exactly 65,535 when one did.
    int32_t distanceTo(const IntVector3& other) const;
    int32_t distanceTo(int32_t px, int32_t py, int32_t pz) const;

    void subtract(int32_t dx, int32_t dy, int32_t dz);
    // isqrt of squaredLength (65,535 when the guard fired).
    int32_t length() const;
    // Scales to length n; returns the old length (the zero vector stays).
    int32_t setLength(int32_t n);
    // c / d per component, truncated toward zero; 0 when d is 0, -c when d is -1 (INT32_MIN, whose negation
    // does not fit, gives INT32_MAX).
    void divide(int32_t d);
    // bx <= x < bx + w, by <= y < by + h and bz <= z < bz + d, the far faces reckoned without wrapping.
    bool isInBox(int32_t bx, int32_t by, int32_t bz, int32_t w, int32_t h, int32_t d) const;
};

// Crossing of segment P (x0, y0)-(x1, y1) with segment Q (x2, y2)-(x3, y3): true when both parameters lie
// in [0, 1], with out = the crossing on P, each coordinate truncated toward zero. Parallel segments (zero
// denominator) do not cross.
bool segmentIntersection(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                         int32_t y3, IntPoint& out);

// The side of the rectangle that the segment meets nearest to its start: 1 top (y = top), 2 right,
// 3 left, 4 bottom, with the meeting point in out; 0 and out = (-1, -1) when it misses. The sides are
// tried top, left, bottom, right; only a strictly nearer crossing replaces an earlier one.
int32_t segmentRectangleSide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top,
                             int32_t right, int32_t bottom, IntPoint& out);

// The first point where the segment (x0, y0)-(x1, y1) enters the circle of radius r around (cx, cy): the
// quadratic is solved in single precision on coordinates scaled by 0.01 (the roots in double precision);
// the nearer root is taken when it lies in [0, 1], else the farther one. out = start + the step x t,
// truncated. False (out untouched) when neither root lies on the segment.
bool segmentCircleHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t r,
                      IntPoint& out);

// Whether the segment passes through the box [left, right] x [top, bottom] (edges included).
bool segmentHitsBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);

// max(|dx|, |dy|) + min(|dx|, |dy|) x 53 / 128.
int32_t approxLength(int32_t dx, int32_t dy);
// Scales (dx, dy) to `length` when its isqrt length L is not 0; returns L.
int32_t scaleToLength(int32_t& dx, int32_t& dy, int32_t length);
// dx² + dy², saturated at 2,147,483,647 (also when |dx| or |dy| exceeds 46,340).
int32_t saturatedSquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
constexpr int32_t tileCentre(int32_t t) { return t * 300 + 150; }
// The tile (column or row) of a position in units: position / 300, truncating.
constexpr int32_t tileOfUnits(int32_t position) { return position / 300; }

} // namespace ql
