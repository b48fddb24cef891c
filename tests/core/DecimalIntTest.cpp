/*
 * Checks reading a 32-bit integer from decimal text and writing a 64-bit one with its digits in
 * groups of three. Parsing is strict: a lone minus, a plus sign, spaces or trailing characters
 * make it fail, and a failed parse leaves the caller's value alone. Each text goes through both
 * the pointer-and-length form and the String form.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/DecimalInt.h"

namespace ql {
namespace {

TEST(DecimalIntTest, WholeTextsWithinTheInt32Range) {
    struct Case {
        std::string text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"007", true, 7},
        {"00000000000000000001", true, 1}, // leading zeros do not count against the range
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0}, // far past the range: no overflow on the way
        {"", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"1_000", false, 0},
        {"12abc", false, 0},
        {"--1", false, 0},
        {std::string("1\0" "2", 3), false, 0}, // an embedded NUL is not a digit
    };
    for (const Case& c : cases) {
        // 12345 is no row's value, so finding it afterwards shows that a refused text wrote
        // nothing.
        int32_t value = 12345;
        EXPECT_EQ(parseDecimalInt32(c.text.data(), static_cast<int>(c.text.size()), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
        int32_t fromString = 12345;
        EXPECT_EQ(parseDecimalInt32(String::fromBytes(c.text.data(), static_cast<int>(c.text.size()), -1), fromString),
                  c.ok)
            << c.text;
    }
    int32_t untouched = 9;
    // A length of 0 counts as empty text, whatever the pointer leads to.
    EXPECT_FALSE(parseDecimalInt32("123", 0, untouched)); // only the given length is read
    EXPECT_FALSE(parseDecimalInt32(nullptr, 3, untouched));
    EXPECT_EQ(untouched, 9);
}

// The separator is text of any length, even empty, and never follows the minus sign directly: -123
// stays whole. INT64_MIN is included because its magnitude doesn't fit an int64_t, so simply
// negating it would overflow.
TEST(DecimalIntTest, GroupDigitsPutsTheSeparatorBeforeEachThreeDigitsFromTheRight) {
    struct Case {
        int64_t number;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {0, ",", "0"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {1234567, ",", "1,234,567"},
        {123456, " ", "123 456"},
        {1234567, "", "1234567"},
        {9876543210LL, "&#8239;", "9&#8239;876&#8239;543&#8239;210"},
        {-123, ",", "-123"},
        {-1234, ",", "-1,234"},
        {INT64_MIN, ".", "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(groupDigits(c.number, String(c.separator)).c_str(), c.text) << c.number;
    }
}

} // namespace
} // namespace ql
