#include "core/MulDiv.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "core/Log.h"

namespace ql {
namespace {

// The true quotient, truncated toward zero, reduced to its low 32 bits.
int32_t referenceMulDiv(int32_t a, int32_t b, int32_t c) {
    const __int128 quotient = static_cast<__int128>(a) * b / c;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(quotient)));
}

TEST(MulDivTest, Examples) {
    struct Case {
        int32_t a, b, c, expected;
    };
    const Case cases[] = {
        {100000, 100000, 100000, 100000}, // the product does not fit in 32 bits
        {-7, 3, 2, -10},
        {7, -3, -2, 10},
        {7, 3, -2, -10},
        {-7, -3, 2, 10},
        {0, 12345, 7, 0},
        {46341, 46341, 46341, 46341},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MIN, 1, INT_MIN, 1},
        {INT_MAX, 2, 3, 1431655764},
        {INT_MAX, INT_MAX, 1, 1},     // 2^62 - 2^32 + 1: only the low 32 bits remain
        {INT_MIN, -1, 1, INT_MIN},    // 2^31 wraps to -2^31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), referenceMulDiv(c.a, c.b, c.c));
    }
}

TEST(MulDivTest, ZeroDivisorGivesZeroWithoutAReport) {
    const int before = getErrorCount();
    EXPECT_EQ(mulDiv(5, 7, 0), 0);
    EXPECT_EQ(mulDiv(INT_MIN, INT_MIN, 0), 0);
    EXPECT_EQ(getErrorCount() - before, 0);
}

TEST(MulDivTest, AgreesWith128BitArithmetic) {
    std::mt19937_64 generator(20240611);
    // Values from the whole range, from small ranges and next to the powers of two, so that every branch
    // (a or b at least the divisor, both below it, products near the divisor) is met often.
    auto pick = [&generator]() -> int32_t {
        switch (generator() % 4) {
        case 0:
            return static_cast<int32_t>(static_cast<uint32_t>(generator()));
        case 1:
            return static_cast<int32_t>(generator() % 2001) - 1000;
        case 2: {
            const int shift = static_cast<int>(generator() % 31);
            const int32_t near = static_cast<int32_t>((1u << shift) + static_cast<uint32_t>(generator() % 5) - 2u);
            return generator() % 2 ? near : -near;
        }
        default:
            return static_cast<int32_t>(generator() % 200001) - 100000;
        }
    };
    for (int i = 0; i < 300000; ++i) {
        const int32_t a = pick();
        const int32_t b = pick();
        int32_t c = pick();
        if (c == 0) {
            c = 1;
        }
        ASSERT_EQ(mulDiv(a, b, c), referenceMulDiv(a, b, c)) << a << " * " << b << " / " << c;
    }
}

TEST(MulDivTest, SmallQuotientAndRemainder) {
    IntPoint out;
    mulDivSmall(3, 4, 12, out);
    EXPECT_EQ(out, (IntPoint{1, 0}));
    mulDivSmall(3, 4, 13, out);
    EXPECT_EQ(out, (IntPoint{0, 12}));
    mulDivSmall(0, 9, 10, out);
    EXPECT_EQ(out, (IntPoint{0, 0}));

    std::mt19937 generator(7);
    for (int i = 0; i < 100000; ++i) {
        const int32_t c = static_cast<int32_t>(generator() % INT_MAX) + 1;
        const int32_t a = static_cast<int32_t>(generator() % static_cast<uint32_t>(c));
        const int32_t b = static_cast<int32_t>(generator() % static_cast<uint32_t>(c));
        mulDivSmall(a, b, c, out);
        const int64_t product = static_cast<int64_t>(a) * b;
        ASSERT_EQ(out.x, product / c) << a << " " << b << " " << c;
        ASSERT_EQ(out.y, product % c) << a << " " << b << " " << c;
    }
}

TEST(MulDivTest, SmallArgumentsOutsideTheirRangeAreReported) {
    const int before = getErrorCount();
    IntPoint out{9, 9};
    mulDivSmall(5, 5, 3, out); // a and b must lie below c
    EXPECT_EQ(out, (IntPoint{0, 0}));
    mulDivSmall(-1, 2, 3, out);
    mulDivSmall(1, 2, 0, out);
    EXPECT_EQ(getErrorCount() - before, 3);
}

TEST(MulDivTest, SegmentDistanceSquared) {
    const IntPoint a{0, 0};
    const IntPoint b{10, 0};
    EXPECT_EQ(segmentDistanceSquared(a, b, IntPoint{5, 3}), 9);   // beside the segment
    EXPECT_EQ(segmentDistanceSquared(a, b, IntPoint{-3, 4}), 25); // before a
    EXPECT_EQ(segmentDistanceSquared(a, b, IntPoint{13, 4}), 25); // beyond b
    EXPECT_EQ(segmentDistanceSquared(a, a, IntPoint{3, 4}), 25);  // a point segment

    // Against the exact distance: the integer form is the true squared distance rounded up.
    std::mt19937 generator(3);
    for (int i = 0; i < 20000; ++i) {
        auto coordinate = [&generator]() { return static_cast<int32_t>(generator() % 401) - 200; };
        const IntPoint p0{coordinate(), coordinate()};
        const IntPoint p1{coordinate(), coordinate()};
        const IntPoint p{coordinate(), coordinate()};
        const int64_t gx = p1.x - p0.x, gy = p1.y - p0.y, px = p.x - p0.x, py = p.y - p0.y;
        const int64_t g = gx * gx + gy * gy;
        const int64_t t = px * gx + py * gy;
        const int64_t ap2 = px * px + py * py;
        int64_t expected;
        if (g == 0 || t <= 0) {
            expected = ap2;
        } else if (t >= g) {
            const int64_t qx = p.x - p1.x, qy = p.y - p1.y;
            expected = qx * qx + qy * qy;
        } else {
            expected = ap2 - (t * t) / g; // ceil(ap2 - t²/g)
        }
        ASSERT_EQ(segmentDistanceSquared(p0, p1, p), expected);
    }
}

} // namespace
} // namespace ql
