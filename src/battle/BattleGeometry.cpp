#include "battle/BattleGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/BitUtils.h"

namespace ql {

namespace {

using Wide = __int128;

int32_t clampedSquare(int32_t c) {
    return c * c;
}

// n / d truncated toward zero for d != 0, as an int32 (saturated).
int32_t truncatedQuotient(Wide n, Wide d) {
    const Wide q = n / d;
    if (q > INT32_MAX) {
        return INT32_MAX;
    }
    if (q < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(q);
}

} // namespace

void IntVector3::subtract(int32_t dx, int32_t dy, int32_t dz) {
    x = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(dx));
    y = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(dy));
    z = static_cast<int32_t>(static_cast<uint32_t>(z) - static_cast<uint32_t>(dz));
}

int32_t squaredDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
    constexpr int64_t kLimit = 46340;
    const int64_t dx = static_cast<int64_t>(x1) - x2;
    const int64_t dy = static_cast<int64_t>(y1) - y2;
    const int64_t dz = static_cast<int64_t>(z1) - z2;
    // Every difference is tested before any square is formed.
    if (dx < -kLimit || dx > kLimit || dy < -kLimit || dy > kLimit || dz < -kLimit || dz > kLimit) {
        return INT32_MAX;
    }
    const int32_t sx = clampedSquare(static_cast<int32_t>(dx));
    const int32_t sy = clampedSquare(static_cast<int32_t>(dy));
    if (sy >= INT32_MAX - sx) {
        return INT32_MAX;
    }
    const int32_t s = sx + sy;
    const int32_t sz = clampedSquare(static_cast<int32_t>(dz));
    if (sz >= INT32_MAX - s) {
        return INT32_MAX;
    }
    return s + sz;
}

int32_t IntVector3::distanceTo(const IntVector3& other) const {
    return isqrt(squaredDistanceTo(other));
}

int32_t IntVector3::distanceTo(int32_t px, int32_t py, int32_t pz) const {
    return isqrt(squaredDistanceTo(px, py, pz));
}

int32_t IntVector3::length() const {
    return isqrt(squaredLength());
}

int32_t IntVector3::setLength(int32_t n) {
    const int32_t len = length();
    if (len != 0) {
        x = truncatedQuotient(static_cast<Wide>(n) * x, len);
        y = truncatedQuotient(static_cast<Wide>(n) * y, len);
        z = truncatedQuotient(static_cast<Wide>(n) * z, len);
    }
    return len;
}

void IntVector3::divide(int32_t d) {
    if (d == 0) {
        x = y = z = 0;
        return;
    }
    x = truncatedQuotient(x, d);
    y = truncatedQuotient(y, d);
    z = truncatedQuotient(z, d);
}

bool IntVector3::isInBox(int32_t bx, int32_t by, int32_t bz, int32_t w, int32_t h, int32_t d) const {
    return bx <= x && static_cast<int64_t>(x) < static_cast<int64_t>(bx) + w && by <= y &&
           static_cast<int64_t>(y) < static_cast<int64_t>(by) + h && bz <= z &&
           static_cast<int64_t>(z) < static_cast<int64_t>(bz) + d;
}

bool segmentIntersection(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                         int32_t y3, IntPoint& out) {
    const Wide dx = static_cast<Wide>(x1) - x0;
    const Wide dy = static_cast<Wide>(y1) - y0;
    Wide den = (static_cast<Wide>(x2) - x3) * dy + (static_cast<Wide>(y3) - y2) * dx;
    if (den == 0) {
        return false;
    }
    Wide mNum = (static_cast<Wide>(x0) - x2) * (static_cast<Wide>(y2) - y3) +
                (static_cast<Wide>(x3) - x2) * (static_cast<Wide>(y0) - y2);
    Wide lNum = (static_cast<Wide>(y0) - y2) * dx - dy * (static_cast<Wide>(x0) - x2);
    // The integer products, then the two fractions and the point in single precision.
    const float fden = static_cast<float>(den);
    const float m = static_cast<float>(mNum) / fden;
    const float l = static_cast<float>(lNum) / fden;
    if (!(l >= 0.0f && l <= 1.0f && m >= 0.0f && m <= 1.0f)) {
        return false;
    }
    const auto truncated = [](float v) {
        const double t = std::trunc(static_cast<double>(v));
        return static_cast<int32_t>(std::clamp(t, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    };
    const float px = m * static_cast<float>(dx);
    const float py = m * static_cast<float>(dy);
    out.x = truncated(px + static_cast<float>(x0));
    out.y = truncated(py + static_cast<float>(y0));
    return true;
}

int32_t segmentRectangleSide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top,
                             int32_t right, int32_t bottom, IntPoint& out) {
    struct Side {
        int32_t ax, ay, bx, by, number;
    };
    const Side sides[4] = {
        {left, top, right, top, 1},
        {left, top, left, bottom, 3},
        {right, bottom, left, bottom, 4},
        {right, bottom, right, top, 2},
    };
    // The nearest crossing to (x0, y0); the top side, tested first, only within 999,999,999 (squared).
    int64_t best = 999999999;
    int32_t result = 0;
    out.set(-1, -1);
    for (const Side& side : sides) {
        IntPoint p;
        if (!segmentIntersection(x0, y0, x1, y1, side.ax, side.ay, side.bx, side.by, p)) {
            continue;
        }
        const int64_t ddx = static_cast<int64_t>(p.x) - x0;
        const int64_t ddy = static_cast<int64_t>(p.y) - y0;
        const int64_t d = ddx * ddx + ddy * ddy;
        if (result == 0 ? (side.number != 1 || d < best) : d < best) {
            best = d;
            result = side.number;
            out = p;
        }
    }
    return result;
}

bool segmentHitsBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    const int32_t xa = std::max(left, std::min(x0, x1));
    const int32_t xb = std::min(right, std::max(x0, x1));
    if (xb < xa) {
        return false;
    }
    // The line's slope and offset in double precision, each end truncated: a sum that lands a hair below a
    // whole number counts as the number below. The comparison stays in double, so a steep line far out of
    // range never overflows an integer.
    double ya = y0;
    double yb = y1;
    if (x1 != x0) {
        const double s = (static_cast<double>(y1) - y0) / (static_cast<double>(x1) - x0);
        const double m = y0 - s * x0;
        ya = std::trunc(s * xa + m);
        yb = std::trunc(m + s * xb);
    }
    return std::min<double>(bottom, std::max(ya, yb)) >= std::max<double>(top, std::min(ya, yb));
}

bool segmentCircleHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t r,
                      IntPoint& out) {
    // Plain multiplies and adds, one rounding each: the same bits on every compiler that does not fuse
    // them (the build does not ask for fused multiply-add).
    const float px = static_cast<float>(int64_t{x0} - cx) * 0.01f;
    const float py = static_cast<float>(int64_t{y0} - cy) * 0.01f;
    const float dx = static_cast<float>(int64_t{x1} - x0) * 0.01f;
    const float dy = static_cast<float>(int64_t{y1} - y0) * 0.01f;
    const float rr = static_cast<float>(r) * 0.01f;
    const float a = dx * dx + dy * dy;
    const float b = 2.0f * (px * dx + py * dy);
    const float c = px * px + py * py - rr * rr;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f || a <= 0.0f) {
        return false; // no crossing, or no segment at all
    }
    const double root = std::sqrt(static_cast<double>(disc));
    double t = (-static_cast<double>(b) - root) / (2.0 * a);
    if (t < 0.0 || t > 1.0) {
        t = (-static_cast<double>(b) + root) / (2.0 * a);
        if (t < 0.0 || t > 1.0) {
            return false;
        }
    }
    out.x = static_cast<int32_t>(x0 + static_cast<int64_t>(static_cast<double>(dx) * t * 100.0));
    out.y = static_cast<int32_t>(y0 + static_cast<int64_t>(static_cast<double>(dy) * t * 100.0));
    return true;
}

int32_t approxLength(int32_t dx, int32_t dy) {
    const int64_t a = std::llabs(dx);
    const int64_t b = std::llabs(dy);
    const int64_t big = a > b ? a : b;
    const int64_t small = a > b ? b : a;
    const int64_t r = big + small * 53 / 128;
    return r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}

int32_t scaleToLength(int32_t& dx, int32_t& dy, int32_t length) {
    const int64_t square = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    const auto len = static_cast<int32_t>(isqrt64(square));
    if (len != 0) {
        dx = truncatedQuotient(static_cast<Wide>(dx) * length, len);
        dy = truncatedQuotient(static_cast<Wide>(dy) * length, len);
    }
    return len;
}

int32_t saturatedSquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return squaredDistance(x1, y1, 0, x2, y2, 0);
}

} // namespace ql
