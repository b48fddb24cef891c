/*
 * Checks three ways of reading text from a byte stream: a counted string returned as a String, the
 * same form copied into a caller's buffer, and zero-terminated text. Tables pair raw bytes with
 * the expected text, return value, failure flag and, in two of them, the final position. Each row
 * gets a fresh stream, so a failure in one cannot affect the next.
 */
#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ql {
namespace {

using Bytes = std::vector<uint8_t>;

ByteStream streamOf(const Bytes& bytes) {
    return ByteStream(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(ByteStreamTextReadersTest, String16ReadsItsCountOrFailsWithoutPassingTheEnd) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
        bool failed;
        int32_t position; // after the read
    };
    // The count is two bytes, high byte first, and counts bytes rather than characters. In the
    // plain row, 2 + 3 leaves the position at 5, before 'z'. A count past the end gives no partial
    // text and stops at the end: 5, not 2 + 4 = 6.
    const Case cases[] = {
        {"plain", {0, 3, 'a', 'b', 'c', 'z'}, "abc", false, 5},
        {"empty", {0, 0, 'z'}, "", false, 2},
        {"utf-8 bytes", {0, 2, 0xC3, 0xA9}, "\xC3\xA9", false, 4},
        {"count past the end", {0, 4, 'a', 'b', 'c'}, "", true, 5},
        {"count of 65535 on a short file", {0xFF, 0xFF, 'a'}, "", true, 3},
        {"half a count", {0}, "", true, 1},
        {"nothing", {}, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream stream = streamOf(c.bytes);
        const String text = stream.readString16();
        // Building from the explicit length also checks length(), which c_str() alone would not.
        EXPECT_EQ(std::string(text.c_str(), static_cast<size_t>(text.length())), c.text);
        EXPECT_EQ(stream.hasFailed(), c.failed);
        EXPECT_EQ(stream.getPosition(), c.position);
    }
}

TEST(ByteStreamTextReadersTest, String16IntoCopiesOnlyWhatFitsWithItsTerminator) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t capacity;
        // Includes the terminator, so empty text returns 1 and 0 means nothing was copied.
        int32_t result;
        const char* copied; // null: the destination is untouched
        bool failed;
    };
    // Text fits when count + 1 is at most the capacity: 4 + 1 fits in 5, 5 + 1 does not. Lack of
    // room does not fail the stream; missing input does.
    const Case cases[] = {
        {"fits with room", {0, 3, 'a', 'b', 'c'}, 8, 4, "abc", false},
        {"fits exactly with its terminator", {0, 4, 'a', 'b', 'c', 'd'}, 5, 5, "abcd", false},
        {"five bytes into five", {0, 5, 'a', 'b', 'c', 'd', 'e'}, 5, 0, nullptr, false},
        {"empty text", {0, 0}, 1, 1, "", false},
        {"no room at all", {0, 0}, 0, 0, nullptr, false},
        {"count past the end", {0, 9, 'a', 'b'}, 16, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream stream = streamOf(c.bytes);
        char destination[16];
        std::memset(destination, '#', sizeof destination);
        EXPECT_EQ(stream.readString16Into(destination, c.capacity), c.result);
        if (c.copied != nullptr) {
            EXPECT_STREQ(destination, c.copied);
        } else {
            EXPECT_EQ(destination[0], '#');
        }
        EXPECT_EQ(stream.hasFailed(), c.failed);
    }
}

TEST(ByteStreamTextReadersTest, A16BitTextThatDoesNotFitIsSkippedSoTheNextFieldStaysInStep) {
    // The first text needs 6 bytes with its terminator but the buffer has 4. All 2 + 5 bytes must
    // still be consumed, or the next count would be taken from the letters.
    ByteStream stream = streamOf({0, 5, 'a', 'b', 'c', 'd', 'e', 0, 2, 'o', 'k'});
    char small[4] = {};
    EXPECT_EQ(stream.readString16Into(small, sizeof small), 0);
    EXPECT_EQ(std::string(stream.readString16().c_str()), "ok");
    EXPECT_FALSE(stream.hasFailed());
}

TEST(ByteStreamTextReadersTest, CStringStopsAtItsTerminatorItsLimitOrTheEnd) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Excludes the terminator: a limit of 3 can write 4 bytes.
        int32_t maxLength;
        int32_t result;
        const char* copied;
        bool failed;
        int32_t position;
    };
    // A terminator is consumed but not counted in the result. Running out of input fails the
    // stream yet keeps the bytes already read, unlike the counted readers.
    const Case cases[] = {
        {"terminated", {'a', 'b', 0, 'z'}, 8, 2, "ab", false, 3},
        {"empty", {0, 'z'}, 8, 0, "", false, 1},
        {"limit reached first", {'a', 'b', 'c', 'd', 0}, 3, 3, "abc", false, 3},
        {"limit of zero reads nothing", {'a', 0}, 0, 0, nullptr, false, 0},
        {"unterminated at the end", {'a', 'b'}, 8, 2, "ab", true, 2},
        {"nothing", {}, 8, 0, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream stream = streamOf(c.bytes);
        char destination[16];
        std::memset(destination, '#', sizeof destination);
        EXPECT_EQ(stream.readCString(destination, c.maxLength), c.result);
        if (c.copied != nullptr) {
            EXPECT_STREQ(destination, c.copied);
        } else {
            EXPECT_EQ(destination[0], '#');
        }
        EXPECT_EQ(stream.hasFailed(), c.failed);
        EXPECT_EQ(stream.getPosition(), c.position);
    }
}

TEST(ByteStreamTextReadersTest, AFailedStreamGivesNothingMore) {
    ByteStream stream = streamOf({0, 9, 'a', 0, 2, 'o', 'k'});
    EXPECT_TRUE(stream.readString16().isEmpty());
    EXPECT_TRUE(stream.hasFailed());
    char destination[8] = {'#'};
    EXPECT_EQ(stream.readString16Into(destination, sizeof destination), 0);
    EXPECT_TRUE(stream.readString16().isEmpty());
    // Even after failure, a nonzero limit leaves an empty string, replacing the '#'.
    EXPECT_EQ(stream.readCString(destination, 4), 0);
    EXPECT_STREQ(destination, "");
}

} // namespace
} // namespace ql
