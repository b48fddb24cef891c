/*
 * These tests pin the text helpers for paths, URLs, tagged text, player tags, versions and flag
 * lists, mostly through tables of input and expected result. The tag tests run both ways: an id's
 * high and low words are packed into one number, written in the digits of an alphabet behind a
 * prefix, and read back to the same words. Input that cannot be handled has a fixed answer for
 * each helper, such as an empty text, -1, zeros or the caller's fallback, and callers can rely on
 * it.
 */
#include "files/TextPaths.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <utility>

namespace ql {
namespace {

// The two parent helpers differ in the separators they accept: parentPath also cuts at a
// backslash, so "dir\file" gives "dir", while parentPathSlash looks for '/' alone and gives an
// empty text.
TEST(TextPaths, PathPieces) {
    struct Case {
        const char* path;
        const char* parent;
        const char* parentSlash;
        const char* last;
    };
    const Case cases[] = {
        {"a/b/c.png", "a/b", "a/b", "c.png"},
        {"/top", "", "", "top"},
        {"dir\\file", "dir", "", "ir\\file"},
        {"plain", "", "", "lain"},
        {"", "", "", ""},
        {"a/", "a", "a", ""},
    };
    for (const Case& c : cases) {
        const String path(c.path);
        EXPECT_EQ(parentPath(path), c.parent) << c.path;
        EXPECT_EQ(parentPathSlash(path), c.parentSlash) << c.path;
        EXPECT_EQ(lastPathComponent(path), c.last) << c.path;
    }
}

TEST(TextPaths, PathAndUrlUnder) {
    EXPECT_TRUE(isPathUnder("docs/a/b", "docs/a"));
    EXPECT_TRUE(isPathUnder("docs/a", "docs/a/"));   // folder without its trailing separator
    EXPECT_FALSE(isPathUnder("docs/a", "docs/ax"));  // one more character that is not the separator
    EXPECT_FALSE(isPathUnder("docs/a", "docs/a//"));
    EXPECT_FALSE(isPathUnder("docs/a", ""));
    // The scheme is left out of the comparison on both sides, so https matches http and a URL
    // without a scheme matches one that has it.
    EXPECT_TRUE(isUrlUnder("https://host/page/x", "http://host/page"));
    EXPECT_TRUE(isUrlUnder("host/page/x", "https://host/page/"));
    EXPECT_FALSE(isUrlUnder("https://other/x", "https://host/"));
    EXPECT_FALSE(isUrlUnder("other/x", "host/"));
}

TEST(TextPaths, ExtensionsAndSeparators) {
    EXPECT_STREQ(pathExtension("a/b.c.png"), ".png");
    // The last dot of the whole text counts, even one in a folder name.
    EXPECT_STREQ(pathExtension("a.b/c"), ".b/c");
    EXPECT_STREQ(pathExtension("abc"), "");
    std::string path = "a/b.c.png";
    removePathExtensionInPlace(path);
    EXPECT_EQ(path, "a/b.c");
    path = "abc";
    removePathExtensionInPlace(path);
    EXPECT_EQ(path, "abc");
    EXPECT_EQ(withBackslashes("a/b/c"), "a\\b\\c");
}

TEST(TextPaths, ExtractTaggedText) {
    // Starts with old text to show that a call without a tag pair empties the output instead of
    // leaving it.
    String out("stale");
    EXPECT_EQ(extractTaggedText("no tags here", out), "no tags here");
    EXPECT_TRUE(out.isEmpty());

    // For [b] each tag turns into a quote mark and the inner text stays with its spaces; the
    // output gets the same text trimmed.
    EXPECT_EQ(extractTaggedText("Join [b] Clan [/b] now", out), "Join \" Clan \" now");
    EXPECT_EQ(out, "Clan");

    // A hidden part is cut from the result along with its tags and handed over only through the
    // output.
    EXPECT_EQ(extractTaggedText("Hi<hidden> code42 </hidden> there", out), "Hi there");
    EXPECT_EQ(out, "code42");

    // A closing tag before the opening one is not a pair.
    EXPECT_EQ(extractTaggedText("[/b]x[b]", out), "[/b]x[b]");
    EXPECT_TRUE(out.isEmpty());
}

TEST(TextPaths, PlayerTagCodec) {
    const PlayerTagCodec codec("0123456789");
    EXPECT_EQ(codec.decodeDigits("1234"), 1234u);
    EXPECT_EQ(codec.decodeDigits(""), 0u);
    // The largest 64-bit value marks a character outside the alphabet, whereas an empty text
    // counts as 0.
    EXPECT_EQ(codec.decodeDigits("12a"), UINT64_MAX);

    EXPECT_TRUE(codec.isValidTag("#123"));
    EXPECT_FALSE(codec.isValidTag(""));
    EXPECT_FALSE(codec.isValidTag("#12x"));
    // The length limit includes the prefix: 13 characters are '#' and twelve digits.
    EXPECT_TRUE(codec.isValidTag("#123456789012"));   // 13 characters
    EXPECT_FALSE(codec.isValidTag("#1234567890123")); // 14, every character in the alphabet

    int32_t high = 0;
    int32_t low = 0;
    // The remainder by 256 is the high word and the quotient the low one: 775 % 256 = 7 and 775 /
    // 256 = 3.
    codec.decodeTag("#775", high, low); // 3 * 256 + 7
    EXPECT_EQ(high, 7);
    EXPECT_EQ(low, 3);
    codec.decodeTag("#1x", high, low);
    EXPECT_EQ(high, -1);
    EXPECT_EQ(low, -1);
    // Too long a tag is refused as a whole, with both words set to -1, even though each digit is
    // valid.
    codec.decodeTag("#1234567890123", high, low);
    EXPECT_EQ(high, -1);
    EXPECT_EQ(low, -1);
}

TEST(TextPaths, PlayerTagOfAnIdDecodesBackToTheId) {
    EXPECT_EQ(PlayerTagCodec("0123456789").encodeTag(7, 3), String("#775"));
    EXPECT_EQ(PlayerTagCodec("0123456789").encodeTag(0, 0), String("#0"));
    const PlayerTagCodec codec;
    const struct {
        int32_t high;
        // The table includes the largest id a tag carries: 0x7FFFFFFF * 256 + 255, which is 2^39 -
        // 1.
        int32_t low;
    } ids[] = {{0, 0}, {1, 0}, {0, 1}, {255, 0x7FFFFFFF}, {12, 345678}, {200, 1}};
    for (const auto& id : ids) {
        const String tag = codec.encodeTag(id.high, id.low);
        EXPECT_TRUE(codec.isValidTag(tag)) << tag.c_str();
        // Preset to -1, the value of a failed decode, so a call that wrote nothing could not pass
        // for the id 0/0.
        int32_t high = -1;
        int32_t low = -1;
        codec.decodeTag(tag, high, low);
        EXPECT_EQ(high, id.high) << tag.c_str();
        EXPECT_EQ(low, id.low) << tag.c_str();
    }
    // Ids that no tag can carry give none rather than a tag that reads back as another id: a high word
    // of 256 or more, a negative one (-1 would read back as 255), a negative low word (its value is
    // negative, and the prefix alone would read back as 0/0).
    for (const auto& id : {std::pair{-1, 0}, std::pair{256, 0}, std::pair{0, -1}, std::pair{-1, -1}, std::pair{-2, 5}}) {
        // makeTag reports the refusal as an empty optional; the two calls below turn it into an
        // empty text.
        EXPECT_FALSE(codec.makeTag(LongId(id.first, id.second)).has_value()) << id.first << " " << id.second;
        EXPECT_TRUE(codec.encodeTag(id.first, id.second).isEmpty());
        EXPECT_TRUE(makeTagForId(LongId(id.first, id.second)).isEmpty());
    }
    int32_t high = 0;
    int32_t low = 0;
    codec.decodeTag(String("#"), high, low);
    EXPECT_EQ(LongId(high, low), LongId(0, 0)); // why the prefix alone is never written
}

TEST(TextPaths, TagsOfTheGamesCodecReadBackForATableOfIds) {
    // A default codec reads what makeTagForId writes, so both must keep the same prefix and
    // alphabet.
    const PlayerTagCodec reader;
    const LongId ids[] = {LongId(0, 0), LongId(255, 0), LongId(0, 1), LongId(1, 70), LongId(255, 0x7FFFFFFF),
                          LongId(17, 123456789)};
    for (const LongId& id : ids) {
        const String tag = makeTagForId(id);
        ASSERT_FALSE(tag.isEmpty());
        EXPECT_TRUE(tag.startsWith(String("#"))) << tag.c_str();
        EXPECT_TRUE(reader.isValidTag(tag)) << tag.c_str();
        int32_t high = -1;
        int32_t low = -1;
        reader.decodeTag(tag, high, low);
        EXPECT_EQ(LongId(high, low), id) << tag.c_str();
    }
    EXPECT_EQ(makeTagForId(LongId(0, 0)), String("#0")); // the prefix and the alphabet's first character
    const LongId first(4, 4);
    const LongId second(5, 5);
    // The first id wins when both are given; the second is used only if the first is null.
    EXPECT_EQ(tagOfEitherId(&first, &second), makeTagForId(first));
    EXPECT_EQ(tagOfEitherId(nullptr, &second), makeTagForId(second));
    EXPECT_TRUE(tagOfEitherId(nullptr, nullptr).isEmpty());
}

// Digits are the alphabet's characters, most significant first: 5 in "01" is 4 + 1, so "101". Zero
// gives the alphabet's first character, while a negative value or an alphabet of fewer than two
// characters gives an empty text.
TEST(TextPaths, EncodeBaseWritesAtMostTwelveDigits) {
    const struct {
        const char* alphabet;
        int64_t value;
        const char* digits;
    } cases[] = {
        {"01", 0, "0"},
        {"01", 5, "101"},
        {"0123456789", 1234, "1234"},
        {"0123456789", 999999999999, "999999999999"},
        {"0123456789", 1234567890123, "234567890123"}, // 13 digits: the 12 least significant
        {"0123456789", -1, ""},
        {"0", 5, ""}, // one character is no base
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeBase(String(c.alphabet), c.value), String(c.digits)) << c.alphabet << " " << c.value;
    }
    // A value that needs more digits than a tag holds gives no tag.
    EXPECT_FALSE(PlayerTagCodec(String("#"), String("01")).makeTag(LongId(0, 1 << 20)).has_value());
    // The id packs to 1 * 256 + 1 = 257, nine binary digits. The refused id above packs to 2^20 *
    // 256 = 2^28, which needs 29 where twelve fit.
    EXPECT_EQ(*PlayerTagCodec(String("T"), String("01")).makeTag(LongId(1, 1)), String("T100000001"));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(TextPaths, VersionTexts) {
    struct Case {
        const char* text;
        bool ok;
        int32_t major, minor, build;
    };
    // Parts left out at the end count as 0, but an empty part, a fourth part, a seven-digit part
    // or any other character refuses the whole text.
    const Case cases[] = {{"1.4.27", true, 1, 4, 27}, {"0.1.0", true, 0, 1, 0},  {"7", true, 7, 0, 0},
                          {"2.5", true, 2, 5, 0},     {"", false, 0, 0, 0},      {"1..2", false, 0, 0, 0},
                          {"1.2.3.4", false, 0, 0, 0}, {"1.2.", false, 0, 0, 0}, {"v1.2", false, 0, 0, 0},
                          {"1234567.0", false, 0, 0, 0}, {"1.2-beta", false, 0, 0, 0}};
    for (const Case& c : cases) {
        // The nines show that a refused text still overwrites the result, with zeros.
        VersionNumbers v{9, 9, 9};
        EXPECT_EQ(parseVersionText(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
    }
    EXPECT_FALSE(parseVersionText(nullptr, *std::make_unique<VersionNumbers>()));
    EXPECT_STREQ(formatVersionText({1, 4, 27}).c_str(), "1.4.27");
}

TEST(TextPaths, ListTextOrFallback) {
    const std::vector<String> list = {String("a"), String("b")};
    const String fallback("none");
    // Indexes start at 0, and one outside the list, negative or too large, gives the fallback.
    EXPECT_STREQ(getListTextOr(list, 1, fallback).c_str(), "b");
    EXPECT_STREQ(getListTextOr(list, 2, fallback).c_str(), "none");
    EXPECT_STREQ(getListTextOr(list, -1, fallback).c_str(), "none");
    EXPECT_STREQ(getListTextOr({}, 0, fallback).c_str(), "none");
}

TEST(TextPaths, FlagListsNamePrefixesAndSmallAccessors) {
    const std::vector<String> names = {String("a"), String("b"), String("c"), String("d"), String("e"),
                                       String("f"), String("g"), String("h"), String("i"), String("j")};
    struct Case {
        const char* text;
        int32_t mask;
    };
    // A name's position in the list is its bit: "a, c" gives 1 | 4 = 0x5. Only the first nine
    // names count, so "i" at position 8 gives 0x100 and "j" nothing. Spaces around names are
    // ignored and unknown names skipped.
    const Case cases[] = {{"a, c", 0x5}, {"i", 0x100}, {"j", 0}, {"x, b", 0x2}, {"", 0}, {" h ,a", 0x81}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseFlagList(String(c.text), names), c.mask) << c.text;
    }
    // Without a list the built-in names apply, and upper and lower case differ.
    const Case named[] = {{"chat", 0x1},   {"system", 0x100}, {" clan , news", 0x82},
                          {"Chat", 0},     {"chat,bogus", 0x1}, {"", 0}};
    for (const Case& c : named) {
        EXPECT_EQ(parseFlagList(String(c.text)), c.mask) << c.text;
    }
    EXPECT_EQ(flagNameToBit(String("mail")), 5);
    EXPECT_EQ(flagNameToBit(String("")), -1);
    EXPECT_EQ(flagNameToBit(String("systems")), -1);
    std::vector<double> values = {9.0, 0.0, 0.0};
    // The write lands one place after the given index: 1 changes values[2]. Index 2 would
    // therefore fall past the end of the three values and is refused, as is -1.
    EXPECT_TRUE(setDoubleAt(values, 1, 2.5));
    EXPECT_EQ(values, (std::vector<double>{9.0, 0.0, 2.5}));
    EXPECT_FALSE(setDoubleAt(values, 2, 1.0));
    EXPECT_FALSE(setDoubleAt(values, -1, 1.0));
    EXPECT_STREQ(stripNamePrefix(String("dev_Hero"), String("dev_")).c_str(), "Hero");
    EXPECT_STREQ(stripNamePrefix(String("Hero"), String("dev_")).c_str(), "Hero");
    EXPECT_TRUE(isNameOutsidePrefix(String("dev_Hero"), String("dev_"), String("test_"), false));
    // The first prefix is stripped before the second is looked for, so this name counts as
    // "test_Hero".
    EXPECT_FALSE(isNameOutsidePrefix(String("dev_test_Hero"), String("dev_"), String("test_"), false));
    EXPECT_TRUE(isNameOutsidePrefix(String("test_Hero"), String("dev_"), String("test_"), true));
    EXPECT_EQ(indexOfFromStart(String("abcabc"), String("c")), 2);
}

} // namespace
} // namespace ql
