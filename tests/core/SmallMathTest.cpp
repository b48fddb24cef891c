/*
 * Checks integer helpers at the points where plain int32_t arithmetic would overflow or wrap, next
 * to ordinary values. The tables pair inputs with hand-computed results, and failures print the
 * inputs of the row.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/SmallMath.h"

namespace ql {
namespace {

TEST(SmallMath, LowerCounters) {
    // Each counter becomes counter - n, held between 0 and INT_MAX. With n = INT_MIN, -1 gives
    // exactly INT_MAX, 0 would give one more and is capped, and INT_MIN gives 0.
    const struct {
        int32_t n;
        int32_t before[4];
        int32_t after[4];
    } cases[] = {
        {3, {10, 3, 2, 0}, {7, 0, 0, 0}},
        {0, {5, 0, -4, INT_MAX}, {5, 0, 0, INT_MAX}}, // a negative counter is raised to 0
        {INT_MAX, {INT_MAX, 1, 0, INT_MAX - 1}, {0, 0, 0, 0}},
        {-5, {1, INT_MAX - 2, INT_MIN, 0}, {6, INT_MAX, 0, 5}}, // a negative n raises, without overflow
        {INT_MIN, {0, -1, INT_MAX, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX, 0}},
    };
    for (const auto& c : cases) {
        Array<int32_t> counters;
        for (int32_t v : c.before) {
            counters.add(v);
        }
        lowerCounters(counters, c.n);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(counters[i], c.after[i]) << "n " << c.n << " counter " << i;
        }
    }
    Array<int32_t> none;
    lowerCounters(none, 1);
    EXPECT_TRUE(none.isEmpty());
}

TEST(SmallMath, Floors) {
    // The result is n - 1 but at least 25: 26 gives 25, and 25 would give 24 and is raised.
    // INT_MIN must not wrap to a large positive number.
    const struct {
        int32_t n;
        int32_t expected;
    } previous[] = {{100, 99}, {26, 25}, {25, 25}, {0, 25}, {INT_MIN, 25}, {INT_MAX, INT_MAX - 1}};
    for (const auto& c : previous) {
        EXPECT_EQ(previousAtLeast25(c.n), c.expected) << c.n;
    }

    // The floor applies after the subtraction: 3 - 10 is -7, which floor 0 raises to 0 and floor
    // -20 lets through.
    const struct {
        int32_t a, c, floor, expected;
    } differences[] = {
        {10, 3, 0, 7},
        {3, 10, 0, 0},
        {3, 10, -20, -7},
        {INT_MIN, 1, -5, -5},         // the difference saturates instead of wrapping to INT_MAX
        {INT_MAX, -1, 0, INT_MAX},    // saturates upward
        {INT_MIN, 1, INT_MIN, INT_MIN},
    };
    for (const auto& c : differences) {
        EXPECT_EQ(differenceAtLeast(c.a, c.c, c.floor), c.expected) << c.a << " - " << c.c;
    }
}

TEST(SmallMath, RatioBucket) {
    // The expected values follow 3 * value / divisor, cut to 0..2, with 0 for divisor 0. 3 of 7
    // gives 9 / 7 = 1. INT_MAX / 3 times 3 is 2147483646, just under the divisor, so 0; tripling
    // INT_MAX itself needs more than 32 bits.
    const struct {
        int32_t value, divisor, expected;
    } cases[] = {
        {5, 0, 0},          {0, 7, 0},      {2, 7, 0},  // 6 / 7
        {3, 7, 1},          {5, 7, 2},      {7, 7, 2},  {100, 7, 2},
        {-3, 7, 0},         {-1, -1, 2},    {1, -1, 0}, {-3, -9, 1},
        {INT_MAX, 1, 2},    {INT_MIN, -1, 2}, {INT_MIN, 1, 0},
        {INT_MAX, INT_MAX, 2}, {INT_MAX / 3, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ratioBucket(c.value, c.divisor), c.expected) << c.value << " / " << c.divisor;
    }
}

TEST(SmallMath, Clamp64KeepsTheFull64BitRange) {
    const struct {
        int64_t v, lo, hi, expected;
    } cases[] = {
        {5, 0, 10, 5},
        {-1, 0, 10, 0},
        {11, 0, 10, 10},
        {INT64_MIN, -3, 3, -3},
        {INT64_MAX, -3, 3, 3},
        {int64_t{INT32_MAX} + 1, INT32_MIN, INT32_MAX, INT32_MAX}, // past 32 bits: not wrapped
        {7, 10, 0, 10}, // lo above hi: lo is tested first
        {-7, 10, 0, 10},
    };
    // Narrowing 2147483648 to 32 bits before comparing would give INT32_MIN instead of the
    // expected INT32_MAX.
    for (const auto& c : cases) {
        EXPECT_EQ(clamp64(c.v, c.lo, c.hi), c.expected) << c.v << " in [" << c.lo << ", " << c.hi << "]";
    }
}

} // namespace
} // namespace ql
