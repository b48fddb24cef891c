/*
 * Turns a caller's state word into draws, and integer vectors and angles into whole-degree
 * results, by table lookup. Nothing is kept here between calls: the generator's memory is the
 * state reference that next rewrites, so the order of draws on one word decides what each draw
 * returns. The angle functions fold their input into the first octant or quadrant, read a table,
 * then unfold; fixedCos and both rotations rest on fixedSin.
 */
#include "core/BattleRandom.h"

namespace ql {

namespace {

// atan(i / 128) in whole degrees (rounded to nearest), i = 0 .. 128.
constexpr int32_t kArcTangent[129] = {
    0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 11, 11,
    11, 12, 12, 13, 13, 14, 14, 14, 15, 15, 16, 16, 17, 17, 17, 18, 18, 19, 19, 19, 20, 20, 21, 21, 21, 22,
    22, 22, 23, 23, 24, 24, 24, 25, 25, 25, 26, 26, 27, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31,
    31, 32, 32, 32, 33, 33, 33, 34, 34, 34, 35, 35, 35, 35, 36, 36, 36, 37, 37, 37, 37, 38, 38, 38, 39, 39,
    39, 39, 40, 40, 40, 40, 41, 41, 41, 41, 42, 42, 42, 42, 43, 43, 43, 43, 44, 44, 44, 44, 45, 45, 45,
};

// T[small × 128 / large] for 0 <= small < large, or small <= large when equal is allowed.
int32_t arcTangentOf(int64_t small, int64_t large) {
    // The callers pass the smaller magnitude first and have ruled out (0, 0), so the divisor is
    // positive and the index stays within 0 .. 128.
    return kArcTangent[small * 128 / large];
}

// sin(i degrees) x 1024 rounded to nearest, i = 0 .. 90.
constexpr int32_t kSine[91] = {
    0,   18,  36,  54,  71,  89,  107, 125, 143, 160, 178, 195, 213, 230, 248, 265, 282, 299, 316,
    333, 350, 367, 384, 400, 416, 433, 449, 465, 481, 496, 512, 527, 543, 558, 573, 587, 602, 616,
    630, 644, 658, 672, 685, 698, 711, 724, 737, 749, 761, 773, 784, 796, 807, 818, 828, 839, 849,
    859, 868, 878, 887, 896, 904, 912, 920, 928, 935, 943, 949, 956, 962, 968, 974, 979, 984, 989,
    994, 998, 1002, 1005, 1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024,
};

// Widened before negating, because the magnitude of -2^31 does not fit int32_t.
int64_t magnitude(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v); }

} // namespace

int32_t BattleRandom::next(int32_t& state, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    uint32_t s = static_cast<uint32_t>(state);
    // Zero is a fixed point of the xor and shift steps, so without this swap the sequence would be
    // stuck at 0.
    if (s == 0) {
        s = 0xFFFFFFFFu;
    }
    s ^= s << 13;
    // For a negative state the shift fills with ones, which a logical shift would not; changing it
    // alters the sequence. As an example, state 1 becomes 270369, and n = 10 then returns 9.
    s ^= static_cast<uint32_t>(static_cast<int32_t>(s) >> 17); // arithmetic shift
    s ^= s << 5;
    state = static_cast<int32_t>(s);
    const uint32_t magnitude = state < 0 ? 0u - s : s;
    return static_cast<int32_t>(magnitude % static_cast<uint32_t>(n));
}

int32_t fixedAtan2(int32_t x, int32_t y) {
    if (x == 0 && y == 0) {
        return 0;
    }
    const int64_t fx = magnitude(x);
    const int64_t fy = magnitude(y);
    // Each quadrant divides the shorter side by the longer and adds to or subtracts from the
    // nearest axis: (1, 2) takes 90 - 27 = 63. Just below the positive x axis the table can give
    // 0, so the last case wraps 360 to 0.
    if (x > 0 && y >= 0) {
        return fy < fx ? arcTangentOf(fy, fx) : 90 - arcTangentOf(fx, fy);
    }
    if (x <= 0 && y > 0) {
        return fx < fy ? 90 + arcTangentOf(fx, fy) : 180 - arcTangentOf(fy, fx);
    }
    if (x < 0 && y <= 0) {
        return fy < fx ? 180 + arcTangentOf(fy, fx) : 270 - arcTangentOf(fx, fy);
    }
    // x >= 0 and y < 0
    return fx < fy ? 270 + arcTangentOf(fx, fy) : (360 - arcTangentOf(fy, fx)) % 360;
}

int32_t angleDifference(int32_t a, int32_t b) {
    int64_t d = (static_cast<int64_t>(a) - b) % 360;
    if (d < 0) {
        d += 360;
    }
    // Taking the short way round: 350 and 10 differ by 340, which becomes -20 and returns 20.
    if (d >= 180) {
        d -= 360;
    }
    return static_cast<int32_t>(d < 0 ? -d : d);
}

int32_t fixedSin(int32_t degrees) {
    int32_t a = degrees % 360;
    if (a < 0) {
        a += 360;
    }
    if (a <= 90) {
        return kSine[a];
    }
    if (a < 180) {
        return kSine[180 - a];
    }
    if (a <= 270) {
        return -kSine[a - 180];
    }
    return -kSine[360 - a];
}

// The sum is made in 64 bits so that degrees near the int32_t maximum cannot overflow.
int32_t fixedCos(int32_t degrees) { return fixedSin(static_cast<int32_t>((static_cast<int64_t>(degrees) + 90) % 360)); }

int32_t fixedRotate(int32_t x, int32_t y, int32_t degrees) {
    // Unsigned products make overflow wrap instead of being undefined. At 0 degrees this returns
    // y, while fixedRotateSecond returns x.
    const uint32_t sum = static_cast<uint32_t>(x) * static_cast<uint32_t>(fixedSin(degrees)) +
                         static_cast<uint32_t>(y) * static_cast<uint32_t>(fixedCos(degrees));
    return static_cast<int32_t>(sum) / 1024;
}

int32_t fixedRotateSecond(int32_t x, int32_t y, int32_t degrees) {
    const uint32_t difference = static_cast<uint32_t>(x) * static_cast<uint32_t>(fixedCos(degrees)) -
                                static_cast<uint32_t>(y) * static_cast<uint32_t>(fixedSin(degrees));
    return static_cast<int32_t>(difference) / 1024;
}

} // namespace ql
