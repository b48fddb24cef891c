/*
 * Checks the shortest text of floats and the decimal digits behind it. Tables of fixed values pin
 * the layout, that is, when a number is written plainly and when with an exponent. The numeric
 * checking sits in roundTrips, which the edge, random and exhaustive tests feed with raw bit
 * patterns, so that subnormals and direct neighbours can be reached.
 */
#include "core/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace ql {
namespace {

// The string is built from the returned length, so the check does not depend on a terminating null
// in the buffer.
std::string text(float value, bool exactIntegerText = false) {
    char buffer[kFloatTextCapacity];
    const int n = writeFloatShortest(value, buffer, exactIntegerText);
    return std::string(buffer, static_cast<size_t>(n));
}

// The text of bits must read back (correctly rounded) as the same bits, and its significant digits must be
// those of std::to_chars's shortest form (the nearest of the shortest candidates).
::testing::AssertionResult roundTrips(uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    // The flag may change the layout but not the value, so both forms must be read to their last
    // character and give the same bits, sign included.
    for (bool exact : {false, true}) {
        const std::string written = text(value, exact);
        float back = 0;
        const auto result = std::from_chars(written.data(), written.data() + written.size(), back);
        if (result.ec != std::errc() || result.ptr != written.data() + written.size() ||
            std::bit_cast<uint32_t>(back) != bits) {
            return ::testing::AssertionFailure() << std::hex << bits << " wrote " << written;
        }
    }
    char reference[64];
    const auto end = std::to_chars(reference, reference + sizeof reference, value, std::chars_format::scientific).ptr;
    // Collects the digits before the exponent, without sign or point: "1.23456e+02" gives
    // "123456".
    std::string digits;
    for (const char* p = reference; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits += *p;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const DecimalFloat decimal = floatToShortestDecimal(value);
    // The significand must carry neither a sign nor trailing zeros: for 1e10 it has to be 1, not
    // 10.
    if (std::to_string(decimal.significand) != digits) {
        return ::testing::AssertionFailure() << std::hex << bits << ": digits " << std::dec << decimal.significand
                                             << ", expected " << digits;
    }
    return ::testing::AssertionSuccess();
}

// Infinity and NaN have no digits for roundTrips to compare, and -0 is written "0", which reads
// back with other bits.
bool isFiniteNonZero(uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    return std::isfinite(value) && value != 0.0f;
}

TEST(FloatTextTest, LayoutOfTypicalValues) {
    // The exponent form has no decimal point: 1.5e-10 is 15 times 10^-11 and becomes "15e-11".
    // Neighbouring rows mark the switch on both sides: 1e10 is plain and 1e11 is not, 1.5e-9 is
    // plain and 1.5e-10 is not.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {1.0f, "1"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {0.5f, "0.5"},
        {1e-3f, "0.001"},
        {-2.5f, "-2.5"},
        {1e10f, "10000000000"},
        {1e11f, "1e11"},
        {1.5e-10f, "15e-11"}, // K = -11
        {1.5e-9f, "0.0000000015"}, // K = -10
        {1.5e-11f, "15e-12"},
        {123.456f, "123.456"},
        {0.3f, "0.3"},
        {16777216.0f, "16777216"},
        {3.0e9f, "3000000000"},
        {FLT_MAX, "34028235e31"},
        {FLT_MIN, "11754944e-45"},
        {std::bit_cast<float>(1u), "1e-45"},  // smallest subnormal
        {-0.0f, "0"},
        {0.0f, "0"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {NAN, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.value), c.expected) << c.value;
        EXPECT_EQ(std::string(String::fromFloat(c.value).c_str()), c.expected) << c.value;
    }
    EXPECT_EQ(std::string(formatFloatShortest(0.1f).c_str()), "0.1");
}

TEST(FloatTextTest, ExactIntegerTextUsesExponentFormWhenDigitsWouldDiffer) {
    // 1.2345679e10 is exactly 12345678848: "12345679000" would read as another integer.
    EXPECT_EQ(text(1.2345679e10f), "12345679000");
    EXPECT_EQ(text(1.2345679e10f, true), "12345679e3");
    // Values whose digits are exact stay plain.
    EXPECT_EQ(text(3.0e9f, true), "3000000000");
    EXPECT_EQ(text(100.0f, true), "100");
    // Not an integer, so the flag leaves the text as it is.
    EXPECT_EQ(text(0.25f, true), "0.25");
}

TEST(FloatTextTest, EdgeValuesRoundTrip) {
    std::vector<uint32_t> bits = {
        std::bit_cast<uint32_t>(FLT_MAX), std::bit_cast<uint32_t>(FLT_MIN), std::bit_cast<uint32_t>(FLT_TRUE_MIN),
        0x007FFFFFu, // largest subnormal
        0x00000001u, 0x00800001u, 0x7F7FFFFEu,
    };
    // Exponent field 255 is left out because it holds infinity and NaN. At e = 1 the lower
    // neighbour is 0x007FFFFF, a subnormal, so the step between the two ranges is covered too.
    for (uint32_t e = 1; e < 255; ++e) { // every power of two (the shorter-interval case) and its neighbours
        bits.push_back(e << 23);
        bits.push_back((e << 23) + 1);
        bits.push_back((e << 23) - 1);
    }
    for (uint32_t m = 1; m < (1u << 23); m <<= 1) { // subnormal powers of two
        bits.push_back(m);
    }
    for (uint32_t b : bits) {
        EXPECT_TRUE(roundTrips(b));
        // Setting the top bit repeats the check for the negative value.
        EXPECT_TRUE(roundTrips(b | 0x80000000u));
    }
}

TEST(FloatTextTest, RandomBitPatternsRoundTrip) {
    // The fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    int checked = 0;
    int failures = 0;
    while (checked < 3000000) {
        const uint32_t bits = static_cast<uint32_t>(random());
        if (!isFiniteNonZero(bits)) {
            continue;
        }
        // Only usable patterns count, so skipped ones do not reduce the 3000000 checks.
        ++checked;
        if (!roundTrips(bits)) {
            ADD_FAILURE() << roundTrips(bits).message();
            if (++failures > 10) {
                break;
            }
        }
    }
}

// Every one of the 2^32 patterns (about a minute on one core). Run it with
//   build/release/tests/core/core_tests --gtest_also_run_disabled_tests --gtest_filter='*AllFloats*'
TEST(FloatTextTest, DISABLED_AllFloatsRoundTrip) {
    int failures = 0;
    // The counter needs 64 bits: a 32-bit one would wrap from 0xFFFFFFFF to 0 and the loop would
    // not end.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; ++bits) {
        if (!isFiniteNonZero(static_cast<uint32_t>(bits))) {
            continue;
        }
        const auto result = roundTrips(static_cast<uint32_t>(bits));
        if (!result) {
            ADD_FAILURE() << result.message();
            if (++failures > 10) {
                return;
            }
        }
    }
}

} // namespace
} // namespace ql
