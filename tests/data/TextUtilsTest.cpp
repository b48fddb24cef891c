/*
 * Checks the small text and file helpers one by one, mostly by fixed inputs and expected results.
 * Hashing, number parsing, slices, placeholders and debug texts need no setup, while the file
 * tests work in a scratch folder. Only the switch for alternative files is state kept between
 * calls, so its test turns it off again at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

#include "TestSupport.h"
#include "core/Hash.h"
#include "core/LongId.h"
#include "core/String.h"
#include "data/TextUtils.h"

namespace ql {
namespace {

TEST(TextUtilsTest, Fnv1aOfBytesIsThePublishedHash) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {{"", 2166136261u}, {"a", 0xe40c292cu}, {"foobar", 0xbf9cf968u}};
    for (const Case& each : cases) {
        EXPECT_EQ(hashFnv1a(String(each.text)), each.hash) << each.text;
        EXPECT_EQ(hashBytesFnv1a(each.text, std::char_traits<char>::length(each.text)), each.hash) << each.text;
    }
    // Bytes above 127 are taken unsigned (core's fnv1a32 sign-extends them and adds the terminator).
    const char high[] = "\xC3\xA9";
    EXPECT_NE(hashBytesFnv1a(high, 2), fnv1a32(high, 2));
    const uint8_t bytes[] = {'a', 'b', 'c', 'd'};
    // With 2 and 4 the hash covers four bytes, with 3 and 1 just three. Padding bytes are hashed
    // too, so the memory behind the buffer must be readable up to the padded length.
    EXPECT_EQ(hashPaddedBuffer(PaddedBuffer{bytes, 2, 4}), hashBytesFnv1a(bytes, 4));
    EXPECT_EQ(hashPaddedBuffer(PaddedBuffer{bytes, 3, 1}), hashBytesFnv1a(bytes, 3));
    EXPECT_EQ(hashPaddedBuffer(PaddedBuffer{}), 2166136261u);
}

TEST(TextUtilsTest, IntegerParsing) {
    // The end index is exclusive: 1 to 3 takes the characters 2 and 3. An empty or reversed range
    // gives 0, and indices outside the text are clamped to it.
    EXPECT_EQ(parseIntSlice(String("12345"), 1, 3), 23);
    EXPECT_EQ(parseIntSlice(String("12345"), 3, 3), 0);
    EXPECT_EQ(parseIntSlice(String("12345"), 4, 2), 0);
    EXPECT_EQ(parseIntSlice(String("12345"), -2, 99), 12345);
    EXPECT_EQ(parseIntSlice(String("\xC3\xA9" "42x"), 1, 3), 42); // character indices
    EXPECT_EQ(toIntC(String("  -42abc")), -42);
    EXPECT_EQ(toIntC(String("abc")), 0);
    // Values beyond the range of int stop at its limits instead of wrapping round.
    EXPECT_EQ(toIntC(String("99999999999")), INT_MAX);
    EXPECT_EQ(toIntC(String("-99999999999")), INT_MIN);
}

TEST(TextUtilsTest, ByteAtAndNameSlices) {
    const String text("\xC3\xA9z");
    // Indices count bytes here: the accented letter fills 0 and 1, so z is at 2 and 3 is past the
    // end.
    EXPECT_EQ(byteAt(text, 0), 0xC3);
    EXPECT_EQ(byteAt(text, 2), 'z');
    EXPECT_EQ(byteAt(text, 3), 0); // reported
    const NameSlice fire{"Fire", 4};
    EXPECT_TRUE(fire.equalsIgnoreCase(String("FIRE")));
    // The lengths have to agree, so a slice does not match a longer name that begins with it.
    EXPECT_FALSE(fire.equalsIgnoreCase(String("FIRES")));
    EXPECT_FALSE(fire.equals(String("FIRE")));
    EXPECT_TRUE(fire.equals(String("Fire")));
    // A default slice matches nothing, not even an empty string.
    EXPECT_FALSE(NameSlice{}.equals(String()));
}

class Numbered : public INumberedTextSource {
public:
    // Doubling shows that the number was parsed and passed on: 21 in the text has to come out as
    // 42.
    String getNumberedText(int number) override { return String("#") + String::valueOf(number * 2); }
};

TEST(TextUtilsTest, NumberedPlaceholder) {
    Numbered source;
    String text("ab{#21}cd");
    // The position must be that of the opening brace, here 2.
    EXPECT_TRUE(substituteNumberedPlaceholder(source, text, 2));
    EXPECT_EQ(std::string(text.view()), "ab#42cd");
    // In order: a position before the brace, no digits, no closing brace, and a letter among the
    // digits. Each is refused and leaves the text as it was.
    const char* untouched[] = {"ab{#21}cd", "ab{#}cd", "ab{#21cd", "ab{#2x}"};
    const int positions[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) {
        String other(untouched[i]);
        EXPECT_FALSE(substituteNumberedPlaceholder(source, other, positions[i])) << untouched[i];
        EXPECT_EQ(std::string(other.view()), untouched[i]);
    }
}

TEST(TextUtilsTest, DebugTexts) {
    const int32_t counts[6] = {1, 2, 3, 4, 5, 6};
    const String key("row");
    EXPECT_EQ(std::string(describeIdAndCounts(LongId(7, 8), counts).view()), "id=7-8 counts=1,2,3,4,5,6");
    EXPECT_EQ(std::string(describeRowCountAndFlag(3, &key, true).view()), "count=3 row=row flag=true");
    EXPECT_EQ(std::string(describeRowAndCount(nullptr, 9).view()), "row=(none) count=9");
    EXPECT_EQ(std::string(describePair(1, -2).view()), "first=1 second=-2");
    EXPECT_EQ(std::string(describeNamedObject(key, String("obj")).view()), "row <obj>");
    EXPECT_EQ(std::string(formatThree(String("a"), String("b"), String("c")).view()), "a: b (c)");
}

TEST(TextUtilsTest, FilesWriteAndTellTheirTime) {
    test::TempDir dir;
    const String path(dir.file("bytes.bin").c_str());
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(writeBytesToFile(bytes, sizeof bytes, path));
    // The length is given explicitly so that the comparison covers exactly three bytes.
    EXPECT_EQ(test::readFile(path.c_str()), std::string("\x01\x02\x03", 3));
    EXPECT_GT(fileModificationTime(path), 0);
    EXPECT_EQ(fileModificationTime((dir.path() + "/none").c_str()), -1);
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE(writeBytesToFile(bytes, sizeof bytes, String((dir.path() + "/no/such/folder").c_str())));
}

TEST(TextUtilsTest, AlternativeFiles) {
    test::TempDir dir;
    const std::string stem = dir.path() + "/pic";
    ASSERT_TRUE(test::writeFile(stem + ".pvr", "x"));
    const String name((stem + ".png").c_str());
    EXPECT_EQ(preferAlternativeFile(name), name); // switch off
    setAlternativeFilesEnabled(true);
    EXPECT_EQ(std::string(preferAlternativeFile(name).view()), stem + ".pvr");
    // With both files present the .ktx one is preferred to the .pvr one that was chosen just
    // before.
    ASSERT_TRUE(test::writeFile(stem + ".ktx", "x"));
    EXPECT_EQ(std::string(preferAlternativeFile(name).view()), stem + ".ktx");
    EXPECT_EQ(preferAlternativeFile(String("other.jpg")), String("other.jpg"));
    // The switch outlives the test, and others expect to find it off.
    setAlternativeFilesEnabled(false);
}

} // namespace
} // namespace ql
