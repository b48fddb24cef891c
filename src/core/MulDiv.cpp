#include "core/MulDiv.h"

#include "core/Log.h"

namespace ql {

namespace {

constexpr const char kMulDivSmallRange[] = "mulDivSmall: arguments outside 0 <= a, b < c";

struct QuotientRemainder {
    uint32_t quotient;
    uint32_t remainder;
};

// floor(a × b / c) and the remainder, for a < c and b < c (c <= 2^31). Every intermediate stays below 2^32:
// the quotient is below c and the remainder below c, and t + c - r' below 2c.
QuotientRemainder mulDivSmallUnsigned(uint32_t a, uint32_t b, uint32_t c) {
    if (a == 0 || b == 0) {
        return {0, 0};
    }
    const uint32_t d = a < b ? a : b;
    const uint32_t m = a < b ? b : a;
    const uint32_t e = c / d; // >= 1 because d < c
    const uint32_t f = c % d;
    if (e >= m) {
        // d × m <= d × e <= c.
        if (m == e && f == 0) {
            return {1, 0};
        }
        return {0, m * d};
    }
    // m = g × e + (m mod e); d × m = g × c - g × f + d × (m mod e).
    const uint32_t g = m / e;
    const QuotientRemainder inner = mulDivSmallUnsigned(g, f, c);
    const uint32_t t = d * (m - g * e);
    if (t < inner.remainder) {
        return {g - inner.quotient - 1, t + c - inner.remainder};
    }
    return {g - inner.quotient, t - inner.remainder};
}

uint32_t mulDivMagnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

} // namespace

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) [[unlikely]] {
        return 0; // a zero divisor gives 0, quietly
    }
    // floor(|a| × |b| / |c|) with the sign applied afterwards; a quotient that does not fit wraps to its low
    // 32 bits. |a| × |b| < 2^62, so the 64-bit product is exact and every platform gives the same result.
    const uint64_t product = uint64_t{mulDivMagnitude(a)} * mulDivMagnitude(b);
    const uint32_t quotient = static_cast<uint32_t>(product / mulDivMagnitude(c));
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    return static_cast<int32_t>(negative ? 0u - quotient : quotient);
}

void mulDivSmall(int32_t a, int32_t b, int32_t c, IntPoint& out) {
    if (a < 0 || b < 0 || a >= c || b >= c) {
        reportError(kMulDivSmallRange, true);
        out.set(0, 0);
        return;
    }
    const QuotientRemainder r =
        mulDivSmallUnsigned(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    out.set(static_cast<int32_t>(r.quotient), static_cast<int32_t>(r.remainder));
}

int32_t segmentDistanceSquared(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    // 32-bit wrapping arithmetic throughout (unsigned, so that wrapping is defined).
    const uint32_t abx = static_cast<uint32_t>(b.x) - static_cast<uint32_t>(a.x);
    const uint32_t aby = static_cast<uint32_t>(b.y) - static_cast<uint32_t>(a.y);
    const uint32_t apx = static_cast<uint32_t>(p.x) - static_cast<uint32_t>(a.x);
    const uint32_t apy = static_cast<uint32_t>(p.y) - static_cast<uint32_t>(a.y);
    const int32_t g = static_cast<int32_t>(abx * abx + aby * aby);
    const int32_t t = static_cast<int32_t>(apx * abx + apy * aby);
    const int32_t ap2 = static_cast<int32_t>(apx * apx + apy * apy);
    if (g == 0 || t <= 0) {
        return ap2;
    }
    if (t < g) {
        return static_cast<int32_t>(static_cast<uint32_t>(ap2) - static_cast<uint32_t>(mulDiv(t, t, g)));
    }
    const uint32_t bpx = static_cast<uint32_t>(p.x) - static_cast<uint32_t>(b.x);
    const uint32_t bpy = static_cast<uint32_t>(p.y) - static_cast<uint32_t>(b.y);
    return static_cast<int32_t>(bpx * bpx + bpy * bpy);
}

} // namespace ql
