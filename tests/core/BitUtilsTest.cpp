/*
 * Checks the low-level helpers for bits, integers, square roots, copies and colours, largely
 * through tables of inputs and expected results. Many of the results are limits that callers have
 * to know, such as 32-bit wraparound, 65535 as an overflow distance, and copies that run past the
 * requested count. The integer roots are also compared with floorSqrt(), an exact reference, and
 * isqrt64() is compared with isqrt() over samples of the int range.
 */
#include "core/BitUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace ql {
namespace {

int64_t floorSqrt(int64_t a) {
    // The floating-point root is only a first guess, which the two loops correct to the exact
    // floor. They multiply in 128 bits because near INT64_MAX the square of r + 1 does not fit 64:
    // 3037000500 squared is already too large.
    auto r = static_cast<int64_t>(std::sqrt(static_cast<long double>(a)));
    while (static_cast<__int128>(r) * r > a) {
        --r;
    }
    while (static_cast<__int128>(r + 1) * (r + 1) <= a) {
        ++r;
    }
    return r;
}

TEST(BitUtilsTest, PopCount) {
    EXPECT_EQ(popCount32(0xFFFFFFFFu), 32u);
    EXPECT_EQ(popCount32(0x80000001u), 2u);
    EXPECT_EQ(popCount32(0), 0u);
    EXPECT_EQ(popCount64(0), 0u);
    EXPECT_EQ(popCount64(0xFFFFFFFF00000001ull), 33u);
}

TEST(BitUtilsTest, MortonCodesRoundTrip) {
    uint32_t out = 0;
    // The first argument goes to the odd bits and the second to the even ones, so (1, 0) gives
    // binary 10.
    interleaveBits16(1, 0, out);
    EXPECT_EQ(out, 2u);
    interleaveBits16(0, 1, out);
    EXPECT_EQ(out, 1u);
    interleaveBits16(0x1FFFF, 0, out); // only the low 16 bits are used
    EXPECT_EQ(out, 0xAAAAAAAAu);

    uint32_t odd = 99, even = 99;
    deinterleaveBits16(3, odd, even);
    EXPECT_EQ(odd, 1u);
    EXPECT_EQ(even, 1u);
    interleaveBits16(0xBEEF, 0x1234, out);
    deinterleaveBits16(out, odd, even);
    EXPECT_EQ(odd, 0xBEEFu);
    EXPECT_EQ(even, 0x1234u);
}

TEST(BitUtilsTest, Rotations) {
    EXPECT_EQ(rotateLeft32(0x12345678, 0), 0x12345678);
    EXPECT_EQ(static_cast<uint32_t>(rotateLeft32(static_cast<int32_t>(0x80000001u), 1)), 0x00000003u);
    EXPECT_EQ(static_cast<uint32_t>(rotateLeft32(0x12345678, 8)), 0x34567812u);
    // The shifted value is not cut back to 32 bits: 0x80000001 moved by 1 is 0x100000002, and the
    // wrapped bit makes it 0x100000003. Only the low half is the rotated word.
    EXPECT_EQ(rotateLeft32In64(0x80000001ull, 1), 0x100000003ull);
    EXPECT_EQ(rotateLeft32In64(0x12345678ull, 0), 0x12345678ull);
    EXPECT_EQ(rotateLeft32In64(0x12345678ull, 32), 0x1234567812345678ull);
    EXPECT_EQ(static_cast<uint32_t>(rotateLeft32In64(0x12345678ull, 8)), 0x34567812u);
}

TEST(BitUtilsTest, PowersOfTwoAndWordCounts) {
    struct Case {
        int32_t x;
        bool power;
    };
    // INT_MIN has just its top bit set and so counts as a power of two; 0 has no bit set and does
    // not.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{6, false}, Case{1024, true}, Case{INT_MIN, true},
                          Case{-1, false}}) {
        EXPECT_EQ(isPowerOfTwo(c.x), c.power) << c.x;
    }
    struct Words {
        int32_t bits;
        int32_t words;
    };
    for (const Words& c : {Words{0, 0}, Words{1, 1}, Words{32, 1}, Words{33, 2}, Words{64, 2}}) {
        EXPECT_EQ(wordsForBits(c.bits), c.words) << c.bits;
    }
}

TEST(BitUtilsTest, BitFields) {
    uint32_t word = 0x0F;
    // True sets the masked bits and false clears them: 0x0F becomes 0x3F, then 0x3C.
    EXPECT_EQ(assignBits(word, 0x30, true), &word);
    EXPECT_EQ(word, 0x3Fu);
    assignBits(word, 0x03, false);
    EXPECT_EQ(word, 0x3Cu);
    EXPECT_TRUE(hasAnyBit(word, 0x04));
    EXPECT_FALSE(hasAnyBit(word, 0x03));
    EXPECT_EQ(moveBit(0x80, 7, 0), 1u);
    EXPECT_EQ(moveBit(0x01, 0, 7), 0x80u);
    EXPECT_EQ(moveBit(0x01, 0, 8), 0u); // above bit 7 it is lost
    EXPECT_EQ(moveBit(0x7F, 7, 0), 0u);
    EXPECT_TRUE(isAligned4(8));
    EXPECT_FALSE(isAligned4(6));
    const uint32_t packed = (0x3FFu << 20) | (0x155u << 10) | 0x2AAu;
    EXPECT_EQ(unpack10Low(packed), 0x2AAu);
    EXPECT_EQ(unpack10Mid(packed), 0x155u);
    EXPECT_EQ(unpack10High(packed), 0x3FFu);
    // The low half is sign-extended, so the ones of -1 cover the whole high half.
    EXPECT_EQ(joinHighLow(1, -1), -1);
    EXPECT_EQ(joinHighLow(1, 2), 0x100000002);
    uint64_t swapped = 0;
    swapHalves(0x1122334455667788ull, swapped);
    EXPECT_EQ(swapped, 0x5566778811223344ull);
}

TEST(BitUtilsTest, IntegerArithmetic) {
    EXPECT_EQ(compare3(2, 1), 1);
    EXPECT_EQ(compare3(1, 2), -1);
    EXPECT_EQ(compare3(2, 2), 0);
    EXPECT_EQ(absDiff(-3, 4), 7);
    EXPECT_EQ(absDiff(INT_MAX, -1), INT_MIN); // wraps
    EXPECT_EQ(powInt(3, 4), 81);
    EXPECT_EQ(powInt(-7, 0), 1);
    // Only the low 32 bits of a power remain, so 2^31 shows as INT_MIN and 2^32 as 0.
    EXPECT_EQ(powInt(2, 31), INT_MIN);
    EXPECT_EQ(powInt(2, 32), 0);
    EXPECT_EQ(clampToByte(-5), 0);
    EXPECT_EQ(clampToByte(300), 255);
    EXPECT_EQ(clampToByte(77), 77);
    const int32_t reference = 10;
    EXPECT_TRUE(isWithin(&reference, 13, 3));
    EXPECT_TRUE(isWithin(&reference, 7, 3));
    EXPECT_FALSE(isWithin(&reference, 14, 3));
    const int32_t low = INT_MIN;
    // In 32 bits the difference of these two would wrap to 1 or -1 and pass as within 5.
    EXPECT_FALSE(isWithin(&low, INT_MAX, 5)); // no overflow
    uint32_t values[] = {5, 10, 3};
    // 5 and 10 lose 4 each, while 3 stops at 0 instead of wrapping to 4294967295.
    subtractFloorZero(4, values, 3);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 6u);
    EXPECT_EQ(values[2], 0u);
    EXPECT_EQ(minInt(3, -2), -2);
    EXPECT_EQ(maxInt(3, -2), 3);
    EXPECT_EQ(minInt64(INT64_MIN, 0), INT64_MIN);
    EXPECT_EQ(maxInt64(INT64_MAX, 0), INT64_MAX);
}

TEST(BitUtilsTest, ClampLetsLowWinWhenBoundsCross) {
    // 5 is both below the low bound 10 and above the high bound 0; the low bound decides.
    EXPECT_EQ(clamp(5, 10, 0), 10);
    EXPECT_EQ(clamp(-3, 0, 2), 0);
    EXPECT_EQ(clamp(7, 0, 2), 2);
    EXPECT_EQ(clamp(1, 0, 2), 1);
    EXPECT_EQ(min(4, 9), 4);
    EXPECT_EQ(max(4, 9), 9);
}

TEST(IsqrtTest, Cases) {
    struct Case {
        int a;
        int root;
    };
    // 2147395600 is 46340 squared, the largest square an int can hold, so the input one below it
    // must still give 46339.
    const Case cases[] = {{-5, -1},      {0, 0},         {1, 1},           {255, 15},     {256, 16},
                          {1023, 31},    {1024, 32},     {65535, 255},     {65536, 256},  {16777215, 4095},
                          {16777216, 4096}, {2147395599, 46339}, {2147395600, 46340},
                          {2147483646, 46340},
                          // Kept on purpose: callers take 65,535 as "too far".
                          {2147483647, 65535}};
    for (const Case& c : cases) {
        EXPECT_EQ(isqrt(c.a), c.root) << c.a;
    }
}

TEST(IsqrtTest, RoundsDownAcrossTheWholeRange) {
    // Every value below 2^20 and a stride through the rest of the positive range.
    for (int a = 0; a < (1 << 20); ++a) {
        ASSERT_EQ(isqrt(a), floorSqrt(a)) << a;
    }
    // INT_MAX is left out because isqrt() gives 65535 there while the exact root is 46340.
    // Checking a - 1 as well covers the value just before each sample.
    for (int64_t a = 1 << 20; a < INT_MAX; a += 9973) {
        ASSERT_EQ(isqrt(static_cast<int>(a)), floorSqrt(a)) << a;
        ASSERT_EQ(isqrt(static_cast<int>(a) - 1), floorSqrt(a - 1)) << a - 1;
    }
}

TEST(Isqrt64Test, CasesAndAgreementWithIsqrt) {
    struct Case {
        int64_t a;
        int64_t root;
    };
    const Case cases[] = {{-5, -1}, {0, 0}, {1, 1}, {255, 15}, {65535, 255}, {2147483646, 46340}, {2147483647, 46340},
                          {int64_t(1) << 40, int64_t(1) << 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(isqrt64(c.a), c.root) << c.a;
    }
    // INT_MAX is excluded here too: isqrt64() gives 46340 for it, isqrt() 65535.
    for (int64_t a = 0; a < INT_MAX; a += 7919) {
        ASSERT_EQ(isqrt64(a), isqrt(static_cast<int>(a))) << a;
    }
}

TEST(Isqrt64Test, LargeValuesStayCloseAboveTheRoot) {
    const int64_t values[] = {int64_t(1) << 50, (int64_t(1) << 62) + 12345, INT64_MAX};
    for (int64_t a : values) {
        const int64_t r = isqrt64(a);
        const int64_t exact = floorSqrt(a);
        // For these inputs the result may be up to 8 above the exact root but not below it, so its
        // square can exceed the input.
        EXPECT_GE(r, exact) << a;
        EXPECT_LE(r, exact + 8) << a;
    }
}

TEST(IntDistanceTest, Cases) {
    const int origin[2] = {0, 0};
    const int shifted[2] = {-10, 20};
    EXPECT_EQ(intDistance(origin, 3, 4), 5);
    EXPECT_EQ(intDistance(shifted, -7, 24), 5);
    // 46341 squared is 2147488281, above INT_MAX, so one long side is enough to give 65535.
    EXPECT_EQ(intDistance(origin, 46341, 0), 65535);
    EXPECT_EQ(intDistance(origin, 0, -46341), 65535);
    // Each square fits an int, but their sum of 3200000000 does not.
    EXPECT_EQ(intDistance(origin, 40000, 40000), 65535);
    EXPECT_EQ(intDistance(origin, 46340, 0), 46340);
    const int far[2] = {INT_MIN, 0};
    EXPECT_EQ(intDistance(far, INT_MAX, 0), 65535); // the difference does not overflow
}

TEST(BitUtilsTest, FloatHelpers) {
    float v = 1.0f;
    EXPECT_FALSE(countDown(v, 0.5f));
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_TRUE(countDown(v, 0.75f));

    float s = 2.0f;
    scaleWithDeadZone(s, 0.25f, 0.5f); // exactly the threshold: kept
    EXPECT_FLOAT_EQ(s, 0.5f);
    // 0.5 * 0.5 = 0.25 lies under the threshold, so the value becomes 0 instead of a small
    // remainder.
    scaleWithDeadZone(s, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.0f);

    struct Case {
        float x;
        uint16_t fixed;
    };
    // The low end is 1, not 0. Values outside 0 to 1 land on the nearer end, and NaN on the low
    // one.
    const Case cases[] = {{0.0f, 1}, {0.5f, 1024}, {1.0f, 2047}, {-1.0f, 1}, {1e30f, 2047},
                          {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Case& c : cases) {
        uint16_t out = 0;
        unitToFixed11(out, c.x);
        EXPECT_EQ(out, c.fixed) << c.x;
    }
}

TEST(BitUtilsTest, CopiesRoundUpToWholeWords) {
    uint8_t source[16];
    for (int i = 0; i < 16; ++i) {
        source[i] = static_cast<uint8_t>(i + 1);
    }
    uint8_t destination[16] = {};
    // Five bytes are copied as two whole words, so eight are read and written and both buffers
    // need room for the rounded size.
    CopyPositions after = copyBytesRoundedUp(destination, source, int32_t(5));
    EXPECT_EQ(after.source, source + 8);
    EXPECT_EQ(destination[7], 8);
    EXPECT_EQ(destination[8], 0);
    std::memset(destination, 0, sizeof destination);
    after = copyBytesRoundedUp(destination, source, int32_t(-3));
    EXPECT_EQ(after.source, source);
    EXPECT_EQ(destination[0], 0);
    after = copyBytesRoundedUp(destination, source, uint32_t(0));
    EXPECT_EQ(after.source, source);

    uint32_t words[4] = {};
    EXPECT_EQ(copyWordsRoundedUp(words, source + 1, 1), words + 1);
    EXPECT_EQ(words[1], 0u);
    uint32_t expected;
    std::memcpy(&expected, source + 1, 4);
    EXPECT_EQ(words[0], expected);
    EXPECT_EQ(copyWordsRoundedUp(words, source, 0), words);

    uint8_t blocks[32] = {};
    copyBlocks16(blocks, source, 1);
    EXPECT_EQ(std::memcmp(blocks, source, 16), 0);
    EXPECT_EQ(blocks[16], 0);
}

TEST(BitUtilsTest, BackwardCopyMovesOverlappingBytesUp) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 0, 0, 0};
    // Bytes 0 to 4 go to 2 to 6, last one first. Going forward would overwrite the 3 before it was
    // read and give 1, 2, 1, 2, 1, 2, 1.
    copyBytesBackward(bytes, 2, bytes, 0, 5);
    const uint8_t expected[8] = {1, 2, 1, 2, 3, 4, 5, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    copyBytesBackward(bytes, 0, bytes, 1, 0);
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
}

TEST(ColourTest, PackingClampsComponentsToTheUnitRange) {
    struct Case {
        float r, g, b, a;
        uint32_t argb;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Components are scaled by 255 and cut, not rounded: 0.5 gives 127 (7F) and 0.25 gives 63
    // (3F). NaN packs as 0.
    const Case cases[] = {
        {1, 0, 0, 1, 0xFFFF0000u},
        {0.5f, 0.25f, 1, 0, 0x007F3FFFu},
        // Out of range: clamped instead of spilling into the neighbouring channel.
        {2, 0, 0, 1, 0xFFFF0000u},
        {-1, 1.5f, nan, 1, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packArgb(c.r, c.g, c.b, c.a), c.argb);
        EXPECT_EQ(packArgbRecord(ColorFloats{c.r, c.g, c.b, c.a}), c.argb);
    }
}

TEST(ColourTest, UnpackingAndChannelSwaps) {
    float out[4];
    unpackArgb255(0x80FF4000u, out);
    EXPECT_EQ(out[0], 255.0f);
    EXPECT_EQ(out[1], 64.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 128.0f);
    // Here the lowest byte comes out first, so 0x33 = 51 lands second as 51 / 255 = 0.2.
    unpackBytes01(0xFF0033FFu, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    EXPECT_EQ(swapRedBlue(0x11223344u), 0x11443322u);
    // Full red alone gives 76 (4C) in all three colour channels, and alpha is kept.
    EXPECT_EQ(toGreyscale(0x80FF0000u), 0x804C4C4Cu);
    EXPECT_EQ(toGreyscale(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(ColourTest, GradientLookup) {
    ColorGradient empty;
    EXPECT_EQ(empty.colorAt(5), 0xFFFFFFFFu);

    ColorGradient ramp;
    ramp.stops = {{0, 0x00000000u, 0}, {10, 0x000000FFu, 0}};
    struct Case {
        int32_t position;
        uint32_t color;
    };
    // Halfway is 127.5, cut to 7F. Positions beyond either end take the colour of the end stop.
    const Case cases[] = {{-100, 0x00000000u}, {0, 0x00000000u}, {5, 0x0000007Fu}, {10, 0x000000FFu},
                          {INT_MAX, 0x000000FFu}};
    for (const Case& c : cases) {
        EXPECT_EQ(ramp.colorAt(c.position), c.color) << c.position;
    }

    // Every byte is interpolated on its own, between the two stops around the position.
    ColorGradient three;
    three.stops = {{0, 0xFF000000u, 0}, {100, 0x00FF0000u, 7}, {200, 0x0000FF00u, 0}};
    // 150 is halfway between the last two stops: red falls from 255 to 127 while green rises from
    // 0 to 127.
    EXPECT_EQ(three.colorAt(150), 0x007F7F00u);
    EXPECT_EQ(three.colorAt(100), 0x00FF0000u);
}

} // namespace
} // namespace ql
