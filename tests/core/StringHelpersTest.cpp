/*
 * Checks small text and byte helpers: decimal parsing, Base64, an owning byte array, line
 * measuring, tag removal and truth texts. Most tests run a table of inputs through one function
 * and compare the result as bytes. The byte array test is one sequence instead: its objects pass
 * through copy, adopt and move, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ByteArray.h"
#include "core/String.h"
#include "core/TextCodecs.h"
#include "core/TextLines.h"

namespace ql {
namespace {

std::string textOf(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

TEST(TextCodecs, ParseDecimalInt64) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // A minus is accepted while the value is still zero, so "--7" gives -7 and "0-5" gives -5;
    // after a nonzero value it ends the number, so "12-3" gives 12. The longest text is 2^64 + 1
    // and wraps to 1.
    const Case cases[] = {
        {"-42abc", -42}, {"12-3", 12}, {"--7", -7}, {"0-5", -5}, {"", 0}, {"x", 0}, {"-12x", -12},
        {"9223372036854775807", INT64_MAX}, {"007", 7},
        {"18446744073709551617", 1}, // wraps in 64 bits, without undefined behaviour
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimalInt64(c.text), c.value) << c.text;
    }
    EXPECT_EQ(parseDecimalInt64(nullptr), 0);
}

TEST(TextCodecs, Base64) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    // The test vectors of the Base64 standard.
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(std::strlen(c.bytes));
        // The filler '#' is not zero, so a terminator the encoder failed to write would not go
        // unnoticed.
        std::string out(static_cast<size_t>(base64EncodedSize(n)), '#');
        const int written = encodeBase64(out.data(), reinterpret_cast<const uint8_t*>(c.bytes), n);
        // The returned count includes the terminating zero, as does the size function.
        EXPECT_EQ(written, base64EncodedSize(n)) << c.bytes;
        EXPECT_EQ(out.c_str(), std::string(c.text));
    }
    // Each started group of 3 bytes gives 4 characters, plus the terminator: 4 bytes make 2
    // groups, so 2 * 4 + 1 = 9.
    EXPECT_EQ(base64EncodedSize(0), 1);
    EXPECT_EQ(base64EncodedSize(1), 5);
    EXPECT_EQ(base64EncodedSize(3), 5);
    EXPECT_EQ(base64EncodedSize(4), 9);
}

TEST(ByteArrayTest, CopyAdoptAndReplace) {
    ByteArray unset;
    // -1 marks an array that never held bytes, while an empty one has length 0; both have null
    // data.
    EXPECT_EQ(unset.length(), -1);
    EXPECT_EQ(unset.data(), nullptr);

    // A null source overrides the given length of 5.
    ByteArray fromNull(static_cast<const char*>(nullptr), 5);
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_EQ(fromNull.data(), nullptr);

    char source[] = "bytes";
    ByteArray copied(source, 5, false);
    EXPECT_NE(copied.data(), source);
    EXPECT_EQ(std::string(copied.data(), 5), "bytes");

    // Ownership passes to the array, so the test itself never deletes this buffer.
    char* owned = new char[3]{'a', 'b', 'c'};
    ByteArray adopted(owned, 3, true);
    EXPECT_EQ(adopted.data(), owned);
    adopted.adopt(new char[2]{'x', 'y'}, 2); // frees the first buffer (checked by the sanitizer build)
    EXPECT_EQ(std::string(adopted.data(), 2), "xy");
    adopted.set(source, 4, true);
    EXPECT_EQ(std::string(adopted.data(), 4), "byte");
    // The source overlaps the array's current buffer, so the old bytes must stay alive until they
    // are copied.
    adopted.copyFrom(adopted.data() + 1, 3); // from its own bytes
    EXPECT_EQ(std::string(adopted.data(), 3), "yte");
    adopted.copyFrom(source, 0);
    EXPECT_EQ(adopted.length(), 0);
    EXPECT_EQ(adopted.data(), nullptr);

    // The variant for constant bytes reads its flag the other way: set copies, clear adopts.
    const char* constant = source;
    ByteArray constantCopy(constant, 5, true);
    EXPECT_NE(constantCopy.data(), source);
    EXPECT_EQ(std::string(constantCopy.data(), 5), "bytes");
    const char* buffer = new char[2]{'p', 'q'};
    ByteArray constantAdopted(buffer, 2, false);
    EXPECT_EQ(constantAdopted.data(), buffer);

    ByteArray copy(copied);
    ByteArray moved(std::move(copied));
    EXPECT_EQ(std::string(copy.data(), 5), "bytes");
    EXPECT_EQ(std::string(moved.data(), 5), "bytes");
    // Moving returns the source to the unset state, not to an empty array of length 0.
    EXPECT_EQ(copied.length(), -1); // NOLINT(bugprone-use-after-move)
}

TEST(TextLines, LongestLineLength) {
    struct Case {
        const char* text;
        int length;
    };
    // Line breaks are not counted, and a trailing one adds just an empty line.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"ab\ncde", 3}, {"abcd\ne", 4}, {"a\nbcd\nef", 3}, {"ab\n", 2}, {"\n\n", 0},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\nab", 3}, // characters, not bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(longestLineLength(String(c.text)), c.length) << c.text;
    }
}

TEST(TextLines, RemoveMarkedSpans) {
    struct Case {
        const char* text;
        const char* result;
    };
    // A closing "[/c]" goes even without an opening tag. An opening bracket with no bracket
    // closing it before the next tag stays in the text.
    const Case cases[] = {
        {"plain", "plain"},
        {"[ff0000]red[/c] and [00ff00]green[/c]!", "red and green!"},
        {"no tag[/c] here", "no tag here"},
        {"[a]x[/c][/c]", "x"},
        {"[open only[/c]", "[open only"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(removeMarkedSpans(String(c.text))), c.result) << c.text;
    }
}

TEST(TextLines, LongestTextLine) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The hyphen stays with the line it ends, so "three-ab" gives "three-". Marked spans are
    // removed before measuring, and lengths are characters: three U+00E9 lose to "abcd" despite
    // their 6 bytes.
    const Case cases[] = {
        {"single line", "single line"},
        {"short\nthe longest\nmid", "the longest"},
        {"a-longer", "longer"}, // lines end just after a hyphen
        {"three-ab", "three-"},
        {"a\rlonger one\r\nx", "longer one"},
        {"[ff0000]colour[/c]\nab", "colour"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\nabcd", "abcd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(longestTextLine(String(c.text))), c.result) << c.text;
    }
}

TEST(TextLines, TakeSizeTag) {
    struct Case {
        const char* text;
        const char* result;
        int size;
    };
    // In the fifth row the first tag sets 12; the second is no longer at the start, so it is cut
    // with the "a" before it and its 30 is ignored.
    const Case cases[] = {
        {"<size=24>Hello", "Hello", 24},
        {"<size=0>Hello", "Hello", -1},    // out of range: size untouched
        {"<size=200>Hello", "Hello", -1},
        {"Hi <size=24>there", "there", -1}, // not at the start: the text before it goes too, size untouched
        {"<size=12>a<size=30>b", "b", 12},
        {"<size=12 no end", "<size=12 no end", -1},
        {"plain", "plain", -1},
    };
    for (const Case& c : cases) {
        // -1 is no accepted size, so it still being there shows that the call did not write to the
        // variable.
        int size = -1;
        EXPECT_EQ(textOf(takeSizeTag(size, String(c.text))), c.result) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

TEST(StringHelpersTest, TruthTextsGoAfterOrInFront) {
    // An empty String on either side adds nothing, leaving just the truth word.
    EXPECT_STREQ(appendTruthText(String("shown="), true).c_str(), "shown=true");
    EXPECT_STREQ(appendTruthText(String(), false).c_str(), "false");
    EXPECT_STREQ(prependTruthText(false, String(" flag")).c_str(), "false flag");
    EXPECT_STREQ(prependTruthText(true, String()).c_str(), "true");
}

} // namespace
} // namespace ql
