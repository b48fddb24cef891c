/*
 * Pins down how a text builder stores, grows and formats, including exact capacities after growth.
 * Each test appends to a fresh builder and compares the bytes over its reported length, so zero
 * bytes inside the text count too. The growth checks depend on the exact starting capacity and on
 * the order of appends. Two further tests cover number grouping and printf-style formatting into a
 * String.
 */
#include "core/StringBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace ql {
namespace {

std::string textOf(const StringBuilder& b) {
    return std::string(b.c_str(), static_cast<size_t>(b.length()));
}

TEST(StringBuilder, StartsEmptyWithItsCapacity) {
    StringBuilder plain;
    EXPECT_EQ(plain.length(), 0);
    EXPECT_EQ(plain.capacity(), 128);
    EXPECT_STREQ(plain.c_str(), "");
    // The growth checks below rely on this: a request for 10 starts them at capacity 16.
    EXPECT_EQ(StringBuilder(10).capacity(), 16);
    EXPECT_EQ(StringBuilder(100).capacity(), 102);
}

TEST(StringBuilder, GrowthRules) {
    StringBuilder b(10);
    b.append("01234567890123456789"); // 20 bytes into capacity 16
    // The old capacity and the appended length both enter the sum: 36 * 2 + 2 = 74.
    EXPECT_EQ(b.capacity(), (16 + 20) * 2 + 2);

    StringBuilder c(10);
    c.append("01234567890123"); // 14 bytes: length with terminator 15 of 16
    c.appendChar('x');
    // With 'x' the text and its terminator would fill exactly 16 bytes, yet the builder grows,
    // here to 36.
    EXPECT_EQ(c.capacity(), 16 * 2 + 4);
    EXPECT_EQ(textOf(c), "01234567890123x");

    StringBuilder d(10);
    d.append(12345); // fewer than 32 bytes free: grows before writing the digits
    EXPECT_EQ(d.capacity(), 16 * 2 + 64);

    StringBuilder e(10);
    e.ensureFree(40);
    EXPECT_EQ(e.capacity(), (40 + 16) * 2);
    StringBuilder f(10);
    f.ensureCapacity(100);
    // The result is 118 * 2 = 236, and the smaller request that follows must leave it there.
    EXPECT_EQ(f.capacity(), (100 + 16 - 1 + 3) * 2);
    f.ensureCapacity(10); // enough already
    EXPECT_EQ(f.capacity(), (100 + 16 - 1 + 3) * 2);
}

TEST(StringBuilder, ManyAppendsKeepEveryByte) {
    StringBuilder b(0);
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        b.append("ab");
        b.appendChar('c');
        b.append(i);
        expected += "abc" + std::to_string(i);
    }
    EXPECT_EQ(textOf(b), expected);
    EXPECT_EQ(b.c_str()[b.length()], 0);
}

TEST(StringBuilder, AppendsFromItsOwnBuffer) {
    StringBuilder b(0);
    b.append("0123456789");
    for (int i = 0; i < 4; ++i) {
        // The source lies in the buffer that growth replaces, so its bytes must be copied before
        // that buffer goes. The length runs 10, 20, 40, 80, 160.
        b.append(b.c_str(), b.length()); // doubles, growing each time
    }
    EXPECT_EQ(b.length(), 160);
    EXPECT_EQ(textOf(b).substr(150), "0123456789");
}

TEST(StringBuilder, AppendCodePoint) {
    struct Case {
        int32_t codePoint;
        const char* bytes;
    };
    // The values sit at the edges of the encoded lengths: 0x7FF is the last with two bytes, 0xFFFF
    // the last with three, 0x10FFFF the last with four. Zero appends nothing, not a zero byte.
    const Case cases[] = {
        {'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x20000, "\xF0\xA0\x80\x80"},     // the whole range up to U+10FFFF is encoded
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0, ""},
        {0xD800, "\xEF\xBF\xBD"},          // lone surrogates become U+FFFD
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, ""},                    // beyond Unicode: nothing
        {0x7FFFFFFF, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        StringBuilder b;
        b.appendCodePoint(c.codePoint);
        EXPECT_EQ(textOf(b), c.bytes) << std::hex << c.codePoint;
    }
}

TEST(StringBuilder, IntegersBoolsAndNull) {
    StringBuilder b;
    // INT_MIN and INT64_MIN have no positive counterpart in their type, so plain negation before
    // writing digits would overflow.
    b.append(0).appendChar(' ').append(-7).appendChar(' ').append(INT_MIN).appendChar(' ').append(INT_MAX);
    b.appendChar(' ').appendInt64(INT64_MIN).appendChar(' ').appendInt64(INT64_MAX);
    b.appendChar(' ').appendBool(true).appendChar(' ').appendBool(false);
    b.appendChar(' ').append(static_cast<const char*>(nullptr));
    EXPECT_EQ(textOf(b), "0 -7 -2147483648 2147483647 -9223372036854775808 9223372036854775807 true false (null)");
}

TEST(StringBuilder, AppendsStringsRangesAndBytes) {
    const String hello("h\xC3\xA9llo");
    StringBuilder b;
    b.append(hello);
    b.appendChar('|');
    // The end index is exclusive: characters 1 and 2 are bytes 1 to 3, because U+00E9 takes two
    // bytes.
    b.appendRange(hello, 1, 3);  // characters: U+00E9, l
    b.appendChar('|');
    b.appendRange(hello, 3, 99); // to the end
    b.appendChar('|');
    b.appendRange(hello, 5, 9);  // nothing: start at the end
    b.appendRange(hello, 2, 2);  // nothing: empty range
    b.appendRange(hello, -4, 1); // a negative start counts from 0
    b.appendChar('|');
    // Here the same numbers are byte offsets, end exclusive, so only the two bytes of U+00E9 are
    // taken.
    b.appendBytes(hello, 1, 3);
    b.appendChar('|');
    b.appendBytes(hello, 4, 100); // clipped to the text
    b.appendBytes(hello, 6, 7);   // nothing
    EXPECT_EQ(textOf(b), "h\xC3\xA9llo|\xC3\xA9l|lo|h|\xC3\xA9|lo");

    const String withZero = String::fromBytes("a\0b", 3, -1);
    StringBuilder z;
    z.append(withZero); // every byte of the String, not just up to the zero
    EXPECT_EQ(z.length(), 3);
    EXPECT_EQ(textOf(z), std::string("a\0b", 3));
}

TEST(StringBuilder, SetLengthTruncatesOrPads) {
    StringBuilder b;
    b.append("abcdef");
    b.setLength(3);
    EXPECT_EQ(textOf(b), "abc");
    b.setLength(8);
    EXPECT_EQ(b.length(), 8);
    EXPECT_EQ(textOf(b), std::string("abc\0\0\0\0\0", 8));
    b.clear();
    EXPECT_EQ(b.length(), 0);
    StringBuilder small(0);
    small.setLength(500);
    // 500 bytes of text and one terminator need at least 501.
    EXPECT_GE(small.capacity(), 501);
    EXPECT_EQ(small.c_str()[499], 0);
}

TEST(StringBuilder, MovedFromBuilderStaysUsable) {
    StringBuilder a;
    a.append("text");
    StringBuilder b(std::move(a));
    EXPECT_EQ(textOf(b), "text");
    // The moved-from builder must be empty but able to allocate again, as the appends below
    // require.
    EXPECT_EQ(a.length(), 0); // NOLINT(bugprone-use-after-move)
    a.appendChar('x');
    a.append("yz");
    EXPECT_EQ(textOf(a), "xyz");
    b = std::move(a);
    // Move assignment replaces the earlier "text" instead of adding to it.
    EXPECT_EQ(textOf(b), "xyz");
    EXPECT_EQ(b.toString(), String("xyz"));
}

TEST(StringBuilder, CharAtIsSigned) {
    StringBuilder b;
    b.append("a\xC3");
    EXPECT_EQ(b.charAt(0), 'a');
    // The byte 0xC3 is 195, which as a signed 8-bit value is 195 - 256 = -61.
    EXPECT_EQ(b.charAt(1), -61);
}

TEST(TextFormatting, FormatNumber) {
    struct Case {
        int value;
        bool grouped;
        const char* text;
    };
    // The sign does not count as a digit: -100 gets no comma, while -1000 becomes -1,000.
    const Case cases[] = {
        {999, true, "999"},          {1000, true, "1,000"},         {1234567, true, "1,234,567"},
        {-100, true, "-100"},        {-1000, true, "-1,000"},       {0, true, "0"},
        {123456, true, "123,456"},   {1234567, false, "1234567"},   {INT_MIN, true, "-2,147,483,648"},
        {INT_MAX, true, "2,147,483,647"},
    };
    for (const Case& c : cases) {
        const String text = formatNumber(c.value, c.grouped);
        EXPECT_EQ(std::string(text.c_str(), static_cast<size_t>(text.length())), c.text) << c.value;
    }
}

TEST(TextFormatting, FormatToString) {
    // One decimal gives "3.1", and the zero flag fills it up to width 5 as "003.1".
    const String text = formatToString("%s=%05.1f", "x", 3.14159);
    EXPECT_EQ(text, String("x=003.1"));
}

} // namespace
} // namespace ql
