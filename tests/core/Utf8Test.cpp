#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/StringBuilder.h"

namespace ql {
namespace {

const uint8_t* bytesOf(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

int countOf(const char* text) {
    return countUtf8Characters(bytesOf(text), static_cast<int>(std::strlen(text)));
}

TEST(Utf8Decoder, EveryScalarValueRoundTrips) {
    // Encode each scalar value and decode it back; surrogates are not scalar values.
    for (int32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        char buffer[6];
        const int length = encodeUtf8(c, buffer);
        if (c == 0xFFFE || c == 0xFFFF) {
            ASSERT_EQ(length, -1);
            continue;
        }
        int position = 0;
        ASSERT_EQ(utf8::decodeNext(bytesOf(buffer), length, position), c);
        ASSERT_EQ(position, length);
        ASSERT_EQ(countUtf8Characters(bytesOf(buffer), length), 1);
    }
}

TEST(Utf8Decoder, RejectsWhatIsNotUtf8) {
    struct Case {
        const char* bytes;
        int consumed; // bytes taken by the first character
    };
    const Case cases[] = {
        {"\xC0\x80", 1},         // C0 never starts a character
        {"\xE0\x80\x80", 2},     // overlong three-byte form
        {"\xED\xA0\x80", 2},     // an encoded surrogate
        {"\xF4\x90\x80\x80", 2}, // above U+10FFFF
        {"\xF8\x88\x80\x80", 1}, // five-byte lead
        {"\xBF", 1},             // lone continuation byte
        {"\xC3\x41", 2},         // the byte that rejects is consumed with the sequence
    };
    for (const Case& c : cases) {
        int position = 0;
        EXPECT_EQ(utf8::decodeNext(bytesOf(c.bytes), static_cast<int>(std::strlen(c.bytes)), position),
                  utf8::kReplacementCharacter);
        EXPECT_EQ(position, c.consumed);
    }
    int position = 0;
    EXPECT_EQ(utf8::decodeNext(bytesOf("\xE2\x82"), 2, position), utf8::kReplacementCharacter); // cut off
    EXPECT_EQ(position, 2);
}

TEST(Utf8Count, CharactersFollowTheRunningAutomaton) {
    struct Case {
        const char* bytes;
        int count;
    };
    const Case cases[] = {
        {"", 0},
        {"\xC3\xA9" "A", 2},
        {"\x80" "A", 2},
        {"\x80", 1},
        {"\xE2\x82", 0},                 // a sequence cut off by the end is not counted
        {"abcdefghijklmnopqrstuvwxyz", 26}, // word-at-a-time path
        {"abcdefgh\xC3\xA9ijklmnop", 17},
        {"\xFF" "abcdefghijk", 12},      // after a rejection every byte counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countOf(c.bytes), c.count) << c.bytes;
    }
    EXPECT_EQ(countUtf8Characters(bytesOf("abc\0def"), 7), 3); // stops at a zero byte
    EXPECT_EQ(countUtf8Characters(bytesOf("abcdefghij"), 4), 4);
    EXPECT_EQ(countUtf8Characters(nullptr, 4), 0);
}

TEST(Utf8Count, Utf16Units) {
    EXPECT_EQ(countUtf16Units(bytesOf("\xC3\xA9"), 2), 1);
    EXPECT_EQ(countUtf16Units(bytesOf("\x80"), 1), 1);
    EXPECT_EQ(countUtf16Units(bytesOf("ab"), 2), 2);
    EXPECT_EQ(countUtf16Units(bytesOf("\xF0\x9F\x98\x80"), 4), 2);
    EXPECT_EQ(countUtf16Units(bytesOf("abcdefghij\xF0\x9F\x98\x80xyz\xE2"), 18), 16);
    EXPECT_EQ(countUtf16Units(bytesOf("ab"), 0), 0);
    EXPECT_EQ(countUtf16Units(bytesOf("ab"), -3), 0);
}

TEST(Utf8ViewTest, AsciiSearchStopsAtZeroByte) {
    const char bytes[] = "ab\0cd";
    Utf8View view(bytes, 5);
    EXPECT_EQ(view.characterCount(), 2);
    EXPECT_EQ(view.indexOf('b', 0), 1);
    EXPECT_EQ(view.indexOf('d', 0), -1); // nothing after the zero byte is found
    EXPECT_EQ(view.indexOf(0, 0), -1);
    Utf8View ascii("abcabc", 6);
    EXPECT_EQ(ascii.indexOf('c', 0), 2);
    EXPECT_EQ(ascii.indexOf('c', 3), 5);
    EXPECT_EQ(ascii.indexOf('c', 6), -1);
    EXPECT_EQ(ascii.indexOf('a', -5), 0);
    EXPECT_EQ(ascii.indexOf('z', 0), -1);
}

TEST(Utf8ViewTest, CachedSearchGivesTheSameAnswersInAnyOrder) {
    // x U+00E9 y U+00E9 y U+00E9
    const char text[] = "x\xC3\xA9y\xC3\xA9y\xC3\xA9";
    const int length = static_cast<int>(std::strlen(text));
    Utf8View fresh(text, length);
    std::vector<int> expected;
    for (int start = 0; start < 7; ++start) {
        Utf8View once(text, length);
        expected.push_back(once.indexOf(0xE9, start));
    }
    EXPECT_EQ(expected, (std::vector<int>{1, 1, 3, 3, 5, 5, -1}));
    Utf8View reused(text, length);
    for (int start : {0, 2, 4, 6, 5, 3, 1, 0}) {
        EXPECT_EQ(reused.indexOf(0xE9, start), expected[static_cast<size_t>(start)]) << start;
    }
}

TEST(Utf8ViewTest, ByteOffsets) {
    const char text[] = "h\xC3\xA9llo";
    Utf8View view(text, 6);
    EXPECT_EQ(view.byteOffsetOf(0, 0, 0), 0);
    EXPECT_EQ(view.byteOffsetOf(2, 0, 0), 3);
    EXPECT_EQ(view.byteOffsetOf(5, 0, 0), 6); // the end
    EXPECT_EQ(view.byteOffsetOf(6, 0, 0), -1);
    EXPECT_EQ(view.byteOffsetOf(4, 2, 3), 5); // from a known position
    EXPECT_EQ(view.byteOffsetOf(2, 2, 6), 6);
    EXPECT_EQ(view.byteOffsetOf(3, 2, 6), -1);
    EXPECT_EQ(view.byteOffsetOf(2, 2, 9), 9);
    EXPECT_EQ(view.byteOffsetOf(1, 0, -1), -1);
}

TEST(Utf8Helpers, HexDigitsAndLetters) {
    EXPECT_EQ(hexDigitValue('0'), 0);
    EXPECT_EQ(hexDigitValue('9'), 9);
    EXPECT_EQ(hexDigitValue('a'), 10);
    EXPECT_EQ(hexDigitValue('f'), 15);
    EXPECT_EQ(hexDigitValue('F'), 15);
    const int before = getErrorCount();
    EXPECT_EQ(hexDigitValue('F'), 15);
    EXPECT_EQ(getErrorCount(), before);
    EXPECT_EQ(hexDigitValue('g'), 0); // any other character is reported and gives 0
    EXPECT_EQ(hexDigitValue(0x10030), 0);
    EXPECT_EQ(getErrorCount() - before, 2);
    EXPECT_TRUE(isDecimalDigit('7'));
    EXPECT_FALSE(isDecimalDigit('a'));
    EXPECT_FALSE(isDecimalDigit(0x100 + '7'));
    EXPECT_EQ(letterFromIndex(0), 'A');
    EXPECT_EQ(letterFromIndex(2), 'C');
    EXPECT_EQ(letterFromIndex(25), 'Z');
    EXPECT_EQ(letterFromIndex(256), 'A'); // wraps within 8 bits
}

TEST(Utf8Helpers, EncodeUtf8) {
    struct Case {
        int64_t codePoint;
        int length;
        const char* bytes;
    };
    const Case cases[] = {
        {0x41, 1, "A"},
        {0xE9, 2, "\xC3\xA9"},
        {0x1F600, 4, "\xF0\x9F\x98\x80"},
        {0x1FFFFF, 4, "\xF7\xBF\xBF\xBF"},
        {0x200000, 5, "\xF8\x88\x80\x80\x80"},
        {0x4000000, 6, "\xFC\x84\x80\x80\x80\x80"},
        {0x7FFFFFFF, 6, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0xD800, -1, ""},
        {0xDFFF, -1, ""},
        {0xFFFE, -1, ""},
        {0xFFFF, -1, ""},
        {-1, -1, ""},
        {0x80000000LL, -1, ""},
    };
    for (const Case& c : cases) {
        char buffer[6] = {};
        const int length = encodeUtf8(c.codePoint, buffer);
        EXPECT_EQ(length, c.length) << std::hex << c.codePoint;
        if (length > 0) {
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.bytes);
        } else {
            EXPECT_EQ(buffer[0], 0); // nothing written
        }
    }
}

} // namespace
} // namespace ql
