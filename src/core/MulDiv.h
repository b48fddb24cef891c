#pragma once

#include <cstdint>

// Exact a × b / c in 32-bit arithmetic, and the integer point that the deterministic geometry around it
// passes along. Every platform gives the same results: no 64-bit or floating-point intermediate is used.
// Pure functions; safe on any thread.

namespace ql {

// A point (or a pair of ints) of integer geometry.
struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;

    void set(int32_t newX, int32_t newY) {
        x = newX;
        y = newY;
    }
    bool operator==(const IntPoint& other) const { return x == other.x && y == other.y; }
};

// The quotient of the exact product a × b by c, truncated toward zero (the sign is that of a × b × c).
// When the true quotient does not fit in 32 bits the result is its low 32 bits. A zero divisor is
// reported (reportError) and gives 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// For 0 <= a < c and 0 <= b < c: out.x = floor(a × b / c), out.y = a × b - out.x × c. Arguments outside
// that range are reported and give (0, 0).
void mulDivSmall(int32_t a, int32_t b, int32_t c, IntPoint& out);

// Squared distance of p to the segment ab, in 32-bit integers: with g = |ab|² and t = ap·ab, g = 0 or
// t <= 0 gives |ap|²; t < g gives |ap|² - mulDiv(t, t, g); otherwise |bp|². Squares of coordinates more
// than 46,340 apart do not fit and wrap around (defined, but meaningless).
int32_t segmentDistanceSquared(const IntPoint& a, const IntPoint& b, const IntPoint& p);

} // namespace ql
