/*
 * Specifies the UTF-8 String: inline and heap storage, a lazily cached character count, searches
 * by character index, derived texts and conversions. Most cases build a String, call one operation
 * and compare all its bytes, often along with its count. Whether the count is already cached
 * matters, so several tests call getCharacterCount first to set that state. The random search
 * tests compare String with a plain character walk over the same bytes. Malformed UTF-8 is part of
 * the contract, and there the cached count can differ from the number of characters a walk finds.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ByteArray.h"
#include "core/Log.h"
#include "core/Utf8.h"

namespace ql {
namespace {

// h, U+00E9, l, l, o: 5 characters in 6 bytes.
const char kHello[] = "h\xC3\xA9llo";
// a, U+00E9, U+00E9
const char kAEE[] = "a\xC3\xA9\xC3\xA9";

// Takes the length from the String, so bytes after an embedded zero take part in comparisons.
std::string bytesOf(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

// --- storage -------------------------------------------------------------------------------------------

TEST(StringStorage, ShortTextsStayInsideTheObject) {
    static_assert(sizeof(String) == 16);
    // Seven bytes and the terminator take 8 of the object's 16 bytes. One byte more is already
    // stored outside, so these two texts sit on either side of the limit.
    String seven("abcdefg");
    String eight("abcdefgh");
    const char* sevenData = seven.c_str();
    // The text is inline when its address lies within the object itself, from its first byte up to
    // one past its last.
    EXPECT_GE(sevenData, reinterpret_cast<const char*>(&seven));
    EXPECT_LT(sevenData, reinterpret_cast<const char*>(&seven + 1));
    const char* eightData = eight.c_str();
    EXPECT_TRUE(eightData < reinterpret_cast<const char*>(&eight) || eightData >= reinterpret_cast<const char*>(&eight + 1));
    EXPECT_STREQ(sevenData, "abcdefg");
    EXPECT_STREQ(eightData, "abcdefgh");
}

TEST(StringStorage, AssignmentsAcrossTheInlineLimitKeepTheText) {
    // Heap -> longer heap -> shorter heap (buffer kept) -> inline -> heap again.
    const std::vector<std::string> texts = {std::string(100, 'x'), std::string(300, 'y'), std::string(20, 'z'), "abc", "",
                                            std::string(9, 'q')};
    // One object takes all the texts in turn, so each assignment has to deal with the storage the
    // previous one left behind.
    String s;
    for (const std::string& text : texts) {
        s = text.c_str();
        EXPECT_EQ(bytesOf(s), text);
        EXPECT_EQ(s.c_str()[s.length()], 0);
        // The texts are ASCII, so the count equals the size. Asking in every round also caches a
        // count that the next assignment must discard.
        EXPECT_EQ(s.getCharacterCount(), static_cast<int>(text.size()));
    }
}

TEST(StringStorage, NullAssignmentEmpties) {
    String s("something long enough");
    // The cast selects the C text assignment; a bare nullptr could be ambiguous between overloads.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.length(), 0);
    // Emptying also forgets the count. The next line then counts the empty text and gets 0.
    EXPECT_FALSE(s.hasCharacterCount());
    EXPECT_EQ(s.getCharacterCount(), 0);
    EXPECT_STREQ(s.c_str(), "");
}

TEST(StringStorage, MoveLeavesTheSourceEmpty) {
    String source(kHello);
    // Caches the count before the move, so there is one to carry over and one to clear in the
    // source.
    source.getCharacterCount();
    String target(std::move(source));
    EXPECT_EQ(bytesOf(target), kHello);
    EXPECT_EQ(target.getCharacterCount(), 5); // the count moves with the text
    EXPECT_EQ(source.length(), 0);             // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(source.hasCharacterCount());
    // The target of this move owns a heap buffer while the source text is 6 bytes and inline, so
    // the assignment crosses both kinds of storage.
    String heap(std::string(50, 'a').c_str());
    heap = std::move(target);
    EXPECT_EQ(bytesOf(heap), kHello);
}

TEST(StringStorage, CopiesCarryTheCachedCount) {
    String s(kHello);
    s.getCharacterCount();
    String copy(s);
    EXPECT_TRUE(copy.hasCharacterCount());
    String assigned;
    assigned = s;
    EXPECT_EQ(assigned.getCharacterCount(), 5);
    // Through the alias both sides of the assignment are the same object; releasing the old text
    // first would destroy the source.
    String& alias = assigned;
    assigned = alias; // self-assignment keeps everything
    EXPECT_EQ(bytesOf(assigned), kHello);
}

TEST(StringStorage, AssignFromOwnBytesIsSafe) {
    String s("0123456789abcdef");
    // The 16-byte text is on the heap and the 3-byte result fits inline. Byte 10 is 'a', so the
    // result is "abc", and the old buffer has to outlive the copy.
    s.assign(s.c_str() + 10, 3); // heap -> inline from its own buffer
    EXPECT_EQ(bytesOf(s), "abc");
    String t("0123456789abcdefghij");
    // Both parts point into the buffer being replaced: 20 + 5 = 25 bytes. The last argument asks
    // for a recount.
    t.concatBytes(t.c_str(), t.length(), t.c_str(), 5, true); // grows from its own buffer
    EXPECT_EQ(bytesOf(t), "0123456789abcdefghij01234");
    EXPECT_EQ(t.getCharacterCount(), 25);
}

// Without the recount flag the old text's cached count is not kept: it would be wrong for the new text.
TEST(StringStorage, ConcatenationWithoutRecountGivesTheNewTextsCount) {
    String s("\xC3\xA9t\xC3\xA9"); // 3 characters, counted
    ASSERT_EQ(s.getCharacterCount(), 3);
    // The new text happens to have 3 characters as well, so a stale count would pass here. The
    // next concatenation expects 6 and would expose it.
    s.concatBytes("ab", 2, "\xC3\xA9", 2, false);
    EXPECT_EQ(bytesOf(s), "ab\xC3\xA9");
    EXPECT_EQ(s.getCharacterCount(), 3);
    s.concatBytes("abcd", 4, "xy", 2, false);
    EXPECT_EQ(s.getCharacterCount(), 6);
}

TEST(StringStorage, FromBytesKeepsAGivenCountAndDropsAnImpossibleOne) {
    // The explicit length keeps the bytes after the zero, where a C text would end at 2.
    String s = String::fromBytes("ab\0cd", 5, 5);
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s.getCharacterCount(), 5);
    // Every character takes at least one byte, so 3 bytes cannot hold 10 characters. The given
    // count is dropped and counting gives 3.
    String bad = String::fromBytes("abc", 3, 10);
    EXPECT_FALSE(bad.hasCharacterCount());
    EXPECT_EQ(bad.getCharacterCount(), 3);
}

// A byte array's bytes, count and character count make the text; the count travels with copies and moves,
// and new bytes (or an array that never held any) give an unknown count / the empty text.
TEST(StringStorage, AByteArrayGivesItsBytesAndItsCharacterCount) {
    // "h\xc3\xa9!": 4 bytes, 3 characters.
    ByteArray bytes("h\xc3\xa9!", 4);
    // The array does not work the count out from its bytes here; it is told, and the String made
    // from it takes that value over.
    bytes.setCharacterCount(3);
    struct Case {
        const char* name;
        ByteArray array;
        int length;
        bool counted;
    };
    ByteArray moved = ByteArray(bytes);
    ByteArray refilled = bytes;
    // The copy arrived with a count of 3, which must not survive being given other bytes.
    refilled.copyFrom("xy", 2);
    ByteArray impossible("ab", 2);
    impossible.setCharacterCount(9);
    const Case cases[] = {
        {"given", bytes, 4, true},
        {"moved copy", std::move(moved), 4, true},
        {"new bytes", refilled, 2, false},
        {"count above the bytes", impossible, 2, false},
        {"never assigned", ByteArray(), 0, false},
    };
    for (const Case& c : cases) {
        const String made = String::fromByteArray(c.array);
        // Starts with a long text so that leftovers of it would show up in length, count or
        // terminator.
        String assigned("some earlier text that was long");
        assigned.assignByteArray(c.array);
        // Construction and assignment must give the same result. The casts give both list elements
        // one type, which the braced list needs.
        for (const String* s : {static_cast<const String*>(&made), static_cast<const String*>(&assigned)}) {
            EXPECT_EQ(s->length(), c.length) << c.name;
            EXPECT_EQ(s->hasCharacterCount(), c.counted) << c.name;
            // A never assigned array has null data, and memcmp needs valid pointers even for zero
            // bytes, so an empty text stands in.
            EXPECT_EQ(std::memcmp(s->c_str(), c.array.data() != nullptr ? c.array.data() : "", c.length), 0) << c.name;
            EXPECT_EQ(s->c_str()[c.length], 0) << c.name;
        }
        if (c.counted) {
            EXPECT_EQ(made.getCharacterCount(), 3) << c.name;
        }
    }
}

TEST(StringStorage, SwapAndClear) {
    String a("short");
    String b("a much longer text");
    // One text is inline and the other on the heap, so swapping exchanges different kinds of
    // storage, not just two pointers.
    a.swap(b);
    EXPECT_EQ(bytesOf(a), "a much longer text");
    EXPECT_EQ(bytesOf(b), "short");
    a.clearToEmpty();
    EXPECT_EQ(a.length(), 0);
    EXPECT_STREQ(a.c_str(), "");
}

// --- counting and character access ----------------------------------------------------------------------

TEST(StringCharacters, CountsAndIndexesMultiByteText) {
    String s(kHello);
    EXPECT_EQ(s.length(), 6);
    EXPECT_EQ(s.getCharacterCount(), 5);
    EXPECT_EQ(s.charAt(1), 0xE9);
    EXPECT_EQ(s.charAt(2), 'l');
    EXPECT_EQ(s.charAt(5), 0);
    EXPECT_EQ(s.charAt(-1), 0);
    // 'h' takes one byte and U+00E9 two, so character 2 begins at byte 3.
    EXPECT_EQ(s.byteOffsetOfCharacter(2), 3);
    EXPECT_EQ(s.byteOffsetOfCharacter(5), 6);
    EXPECT_EQ(s.byteOffsetOfCharacter(9), 6);
    // An index outside the text, negative or too large, maps to the byte length and not to an
    // error value.
    EXPECT_EQ(s.byteOffsetOfCharacter(-1), 6);
}

TEST(StringCharacters, FastPathWorksOnBytes) {
    // In ASCII text the character count equals the byte length, so a character index is also a
    // byte offset.
    String s("abc");
    EXPECT_EQ(s.charAt(2), 'c');
    EXPECT_EQ(s.charAt(3), 0);
    EXPECT_EQ(s.byteOffsetOfCharacter(2), 2);
    EXPECT_EQ(s.byteOffsetOfCharacter(7), 3);
    EXPECT_EQ(s.byteOffsetOfCharacter(-3), 3);
}

TEST(StringCharacters, MalformedBytes) {
    struct Case {
        const char* bytes;
        int count;
        std::vector<int> characters;
    };
    // The count and the decoded characters are listed separately because malformed bytes make them
    // disagree: "x\xC3" counts 1 but decodes as 2 characters.
    const Case cases[] = {
        {"\xFF", 1, {0xFFFD}},                  // one malformed byte: fast path
        {"x\xC3", 1, {'x', 0xFFFD}},            // cut off at the end: not counted, decodes as U+FFFD
        {"\xC3\x41x", 2, {0xFFFD, 'x'}},        // rejected by the 0x41, which is consumed with it
        {"\xC3\xA9\x41", 2, {0xE9, 'A'}},       // well-formed
        {"\x80" "A", 2, {0xFFFD, 'A'}},         // lone continuation byte, then every byte counts
        {"\xC3\xA9\xFF\xC3\xA9", 4, {0xE9, 0xFFFD, 0xE9}}, // the count never resynchronises, walks do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        String s(c.bytes);
        EXPECT_EQ(s.getCharacterCount(), c.count);
        // Runs over the decoded characters, not the count, so characters beyond the reported count
        // are checked as well.
        for (size_t i = 0; i < c.characters.size(); ++i) {
            EXPECT_EQ(s.charAt(static_cast<int>(i)), c.characters[i]) << "index " << i;
        }
    }
}

TEST(StringCharacters, Utf16Length) {
    struct Case {
        const char* bytes;
        int units;
    };
    // Code points above U+FFFF need two UTF-16 units, so four UTF-8 bytes give 2. A cut-off
    // sequence gives a single unit, as "a\xF0\x9F" shows with 2 in all.
    const Case cases[] = {
        {"", 0}, {"ab", 2}, {"\xC3\xA9", 1}, {"\xF0\x9F\x98\x80", 2}, {"\x80", 1}, {"a\xF0\x9F", 2}, {"\xE2\x82\xAC!", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.bytes).utf16Length(), c.units) << c.bytes;
    }
    EXPECT_EQ(String::utf16Length(nullptr), 0);
}

TEST(StringCharacters, JsonNextCodePointSteps) {
    String s("a\xC3\xA9\xF0\x9F\x98\x80\xC3");
    // A negative position gives a space and is left as it was.
    int position = -2;
    EXPECT_EQ(jsonNextCodePoint(s, position), ' ');
    EXPECT_EQ(position, -2);
    position = 0;
    EXPECT_EQ(jsonNextCodePoint(s, position), 'a');
    EXPECT_EQ(jsonNextCodePoint(s, position), 0xE9);
    EXPECT_EQ(position, 3);
    // Four bytes are consumed, which moves the position from 3 to 7, the index of the lone 0xC3.
    EXPECT_EQ(jsonNextCodePoint(s, position), 0x1F600);
    EXPECT_EQ(jsonNextCodePoint(s, position), 0xFFFD); // cut off by the end
    EXPECT_EQ(position, s.length());
    // The end is signalled by -1, which no code point can equal.
    EXPECT_EQ(jsonNextCodePoint(s, position), -1);
}

// --- concatenation --------------------------------------------------------------------------------------

TEST(StringConcat, CountsAddUpWhenKnown) {
    String a("abc");
    String b("de");
    // Both counts are cached before adding, so the sum can take 3 + 2 = 5 over from its parts.
    a.getCharacterCount();
    b.getCharacterCount();
    String sum = a + b;
    EXPECT_TRUE(sum.hasCharacterCount());
    EXPECT_EQ(sum.getCharacterCount(), 5);
    EXPECT_EQ(bytesOf(sum), "abcde");
    String unknown = a + String("x");
    // The count of "x" was never asked for. One unknown part leaves the total unknown until
    // someone asks.
    EXPECT_FALSE(unknown.hasCharacterCount());
}

TEST(StringConcat, NumbersAndCharacters) {
    String s("n=");
    EXPECT_EQ(bytesOf(s + 42), "n=42");
    // The most negative value of int or long long has no positive counterpart, so its digits
    // cannot come from simple negation.
    EXPECT_EQ(bytesOf(s.plusInt(INT_MIN)), "n=-2147483648");
    EXPECT_EQ(bytesOf(s + LLONG_MIN), "n=-9223372036854775808");
    EXPECT_EQ(bytesOf(s + static_cast<long long>(-7)), "n=-7");
    EXPECT_EQ(bytesOf(s + 'x'), "n=x");
    // The fractions used here are exact in binary, so the short text is not a matter of rounding.
    EXPECT_EQ(bytesOf(s + 1.5), "n=1.5");
    EXPECT_EQ(bytesOf(s + 0.25f), "n=0.25");
    EXPECT_EQ(bytesOf(2.5 + String("x")), "2.5x");
    EXPECT_EQ(bytesOf(-12 + String("x")), "-12x");
    EXPECT_EQ(bytesOf(INT_MIN + String("")), "-2147483648");
    EXPECT_EQ(bytesOf("pre" + String("fix")), "prefix");
    EXPECT_EQ(bytesOf(String("pre") + "fix"), "prefix");
}

TEST(StringConcat, AppendInPlace) {
    String s("abc");
    s += String("defghij");
    s += "k";
    EXPECT_EQ(bytesOf(s), "abcdefghijk");
    // Source and destination are one object: the 11 bytes must be read correctly although the text
    // grows to 22.
    s += s;
    EXPECT_EQ(bytesOf(s), "abcdefghijkabcdefghijk");
}

// --- comparison -----------------------------------------------------------------------------------------

TEST(StringCompare, EqualityIsByteWise) {
    String a("abc");
    String b("abc");
    // Caching the count in one operand only shows that equality ignores the cache.
    a.getCharacterCount(); // counts differ, texts do not
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == String("abd"));
    EXPECT_TRUE(a.equals("abc"));
    EXPECT_FALSE(a.equals(nullptr));
    EXPECT_TRUE(String("ABC").equalsIgnoreCase(String("abc")));
    EXPECT_FALSE(String("ABC").equalsIgnoreCase(String("abcd")));
    EXPECT_TRUE(String("ABC").equalsIgnoreCase("aBc"));
    EXPECT_FALSE(String("ABC").equalsIgnoreCase(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(String("\xC3\xA9").equalsIgnoreCase("\xC3\x89")); // only ASCII letters fold
    // The order is decided by the first differing byte, here 'c' against 'd'.
    EXPECT_TRUE(String("abc") < String("abd"));
    EXPECT_FALSE(String("b") < String("a"));
}

// A text holding a zero byte is compared over its whole length, not up to the zero.
TEST(StringCompare, AnEmbeddedZeroByteIsPartOfTheText) {
    const String withZero = String::fromBytes("a\0b", 3, -1);
    // A comparison that stopped at the zero would find these equal.
    EXPECT_FALSE(withZero.equals("a"));
    EXPECT_FALSE(withZero.equalsIgnoreCase("A"));
    EXPECT_FALSE(withZero.equalsIgnoreCase(String::fromBytes("A\0C", 3, -1)));
    EXPECT_TRUE(withZero.equalsIgnoreCase(String::fromBytes("A\0B", 3, -1)));
    EXPECT_FALSE(withZero == String("a"));
    EXPECT_FALSE(String("a").equals("ab"));
}

TEST(StringCompare, PrefixSuffixAndContains) {
    String s("hello world");
    EXPECT_TRUE(s.startsWith("hello"));
    EXPECT_TRUE(s.startsWith(String("")));
    EXPECT_FALSE(s.startsWith("world"));
    EXPECT_FALSE(String("he").startsWith("hello"));
    EXPECT_TRUE(s.endsWith("world"));
    EXPECT_FALSE(s.endsWith("hello"));
    EXPECT_FALSE(String("ld").endsWith("world"));
    // The second argument is the number of bytes and the third the position: the 4 bytes "lo w"
    // are found at position 3. A negative position never matches, and 9 + 3 runs past the 11
    // bytes.
    EXPECT_TRUE(s.regionMatches("lo w", 4, 3));
    EXPECT_FALSE(s.regionMatches("lo w", 4, -1));
    EXPECT_FALSE(s.regionMatches("ld!", 3, 9));
    EXPECT_TRUE(s.contains("o w"));
    EXPECT_FALSE(s.contains("word"));
    EXPECT_TRUE(String("").contains(""));
    EXPECT_FALSE(String("ab").contains("abc"));
}

TEST(StringCompare, UsableAsHashKey) {
    std::unordered_map<String, int> map;
    // The lookups use newly made Strings, so hash and equality must depend on the bytes and not on
    // the storage address. One key is short enough to be inline, the other is not.
    map[String("one")] = 1;
    map[String("a longer key text")] = 2;
    EXPECT_EQ(map.at(String("one")), 1);
    EXPECT_EQ(map.at(String("a longer key text")), 2);
}

// --- search ---------------------------------------------------------------------------------------------

TEST(StringSearch, FindsCharacterIndices) {
    // The same start drives both searches, as the first allowed index for indexOf and as the last
    // allowed one for lastIndexOf.
    struct Case {
        const char* text;
        const char* needle;
        int start;
        int first; // indexOf from start
        int last;  // lastIndexOf with start as the limit
    };
    // Indices are characters: in the row searching "y" from 0, 'x' is 0, U+00E9 is 1 and 'y' is 2,
    // although its byte offset is 3. An empty needle matches at the start index, limited to the
    // text length, so 7 becomes 3 for "abc".
    const Case cases[] = {
        {"abcabc", "bc", 0, 1, -1},
        {"abcabc", "bc", 2, 4, 1},
        {"abcabc", "bc", 4, 4, 4},
        {"abcabc", "bc", 6, -1, 4},
        {"abcabc", "x", 0, -1, -1},
        {"abcabc", "bc", -3, 1, -1},
        {"aba", "a", 1, 2, 0},
        {kAEE, "\xC3\xA9", 2, 2, 2},
        {kAEE, "\xC3\xA9", 0, 1, -1},
        {kAEE, "\xC3\xA9", 3, -1, 2},
        {"x\xC3\xA9y\xC3\xA9y", "y", 0, 2, -1},
        {"x\xC3\xA9y\xC3\xA9y", "y", 3, 4, 2},
        {"\xC3\xA9\xC3\xA9", "\xA9", 0, -1, -1}, // never matches inside a character
        {"abc", "", 1, 1, 1},
        {"abc", "", 7, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " / " + std::to_string(c.start));
        String text(c.text);
        String needle(c.needle);
        EXPECT_EQ(text.indexOf(needle, c.start), c.first);
        EXPECT_EQ(text.lastIndexOf(needle, c.start), c.last);
    }
}

// A plain character walk with the decoder, against which the searches and index operations of texts that
// are not one byte per character are checked on random, partly malformed, texts.
struct WalkModel {
    // Both lists have one entry per decoded character, so an index into one is valid for the
    // other.
    std::vector<int> starts;     // byte offset of each character
    std::vector<int> codePoints; // its decoded value

    explicit WalkModel(const std::string& bytes) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const int length = static_cast<int>(bytes.size());
        int position = 0;
        // Stops at a zero byte, just as a String built from the same C text does.
        while (position < length && data[position] != 0) {
            // The start must be recorded before decoding, because decodeNext moves the position on
            // to the next character.
            starts.push_back(position);
            codePoints.push_back(utf8::decodeNext(data, length, position));
        }
    }

    // Compares bytes, but only from a character start, so a needle cannot match in the middle of a
    // character. Near the end compare takes fewer bytes than the needle has, which makes them
    // unequal. The index must be within starts.
    bool matchesAt(const std::string& bytes, size_t character, const std::string& needle) const {
        return bytes.compare(static_cast<size_t>(starts[character]), needle.size(), needle) == 0;
    }
};

TEST(StringSearch, MatchesACharacterWalkOnRandomText) {
    // The list mixes whole characters with lone lead bytes, continuation bytes and cut-off
    // sequences. Joining them can also form new valid or malformed sequences across the seams.
    const char* const pieces[] = {"a", "b", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xC3", "\x80",
                                  "\xFF", "\xE6\x97", "ab", "a\xC3\xA9"};
    const int codePoints[] = {'a', 'b', 0xE9, 0x65E5, 0x1F600, 0xFFFD, 0x80};
    // A fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped because in a generator modulo 2^32 the lowest bits repeat
        // after very few steps.
        return (seed >> 8) % bound;
    };
    auto randomText = [&](int pieceCount) {
        std::string text;
        for (int i = 0; i < pieceCount; ++i) {
            text += pieces[next(std::size(pieces))];
        }
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = randomText(1 + static_cast<int>(next(40)));
        const String text(bytes.c_str());
        const WalkModel model(bytes);
        const int count = text.getCharacterCount();
        // Equal count and length make String treat indices as byte offsets. For malformed text
        // that can differ from what the walk finds, so such texts are passed over.
        if (count == text.length()) {
            continue; // the byte path, covered elsewhere
        }
        // Both numbers are needed below: String limits its searches by count, while the walk may
        // find more or fewer characters in malformed text.
        const int walked = static_cast<int>(model.starts.size());
        SCOPED_TRACE(::testing::PrintToString(bytes));
        // Covers one index below the text and two from its end on, where charAt gives 0 and the
        // offset is the full length.
        for (int i = -1; i <= walked + 1; ++i) {
            const bool inside = i >= 0 && i < walked;
            ASSERT_EQ(text.charAt(i), inside ? model.codePoints[static_cast<size_t>(i)] : 0) << i;
            const int offset = text.byteOffsetOfCharacter(i);
            ASSERT_EQ(offset, inside ? model.starts[static_cast<size_t>(i)] : text.length()) << i;
        }
        for (int probe = 0; probe < 6; ++probe) {
            const std::string needleBytes = randomText(1 + static_cast<int>(next(2)));
            const String needle(needleBytes.c_str());
            // Gives -1 up to walked, so the start may lie just before the text or at its end.
            const int start = static_cast<int>(next(static_cast<uint32_t>(walked + 2))) - 1;
            int first = -1;
            // indexOf gives up when the needle's count does not fit behind the start, even if the
            // walk would find a match. The start goes in unclamped, so -1 leaves room for one
            // character more.
            if (start + needle.getCharacterCount() <= count) {
                for (int i = std::max(start, 0); i < walked && first < 0; ++i) {
                    if (model.matchesAt(bytes, static_cast<size_t>(i), needleBytes)) {
                        first = i;
                    }
                }
            }
            ASSERT_EQ(text.indexOf(needle, start), first) << needleBytes << " from " << start;
            int last = -1;
            // A negative limit allows no match, and a needle with more characters than the text is
            // rejected at once.
            if (start >= 0 && needle.getCharacterCount() <= count) {
                for (int i = 0; i < walked && i <= start; ++i) {
                    if (model.matchesAt(bytes, static_cast<size_t>(i), needleBytes)) {
                        // Later matches overwrite earlier ones, so the greatest index not above
                        // start remains.
                        last = i;
                    }
                }
            }
            ASSERT_EQ(text.lastIndexOf(needle, start), last) << needleBytes << " up to " << start;
            // Unlike the index searches, contains looks at plain bytes, so a match inside a
            // character counts.
            ASSERT_EQ(text.contains(needle), bytes.find(needleBytes) != std::string::npos);

            const int codePoint = codePoints[next(std::size(codePoints))];
            int firstChar = -1;
            int lastChar = -1;
            // One pass serves both directions: the first hit at or after start is kept, while the
            // last hit up to start is overwritten.
            for (int i = 0; i < walked; ++i) {
                if (model.codePoints[static_cast<size_t>(i)] == codePoint) {
                    if (firstChar < 0 && i >= start) {
                        firstChar = i;
                    }
                    if (start >= 0 && i <= start) {
                        lastChar = i;
                    }
                }
            }
            // The start is checked against count, not walked, so characters the walk finds beyond
            // count are not reached from there.
            ASSERT_EQ(text.indexOfCharFrom(codePoint, start), start < count ? firstChar : -1) << codePoint;
            ASSERT_EQ(text.lastIndexOfCharUpTo(codePoint, start), lastChar) << codePoint;

            // The end is 0 to 4 characters behind the start, so empty ranges and ranges past the
            // end occur as well.
            const int end = start + static_cast<int>(next(5));
            const String part = text.substring(start, end);
            std::string expected;
            const int from = std::max(start, 0);
            // The start must lie inside the text by both measures; otherwise the expected part
            // stays empty.
            if (from < end && from < count && from < walked) {
                const int firstByte = model.starts[static_cast<size_t>(from)];
                // The end is exclusive, so the part stops where character end begins, or at the
                // end of the text when there is no such character.
                const int lastByte = end < walked ? model.starts[static_cast<size_t>(end)] : text.length();
                expected = bytes.substr(static_cast<size_t>(firstByte), static_cast<size_t>(lastByte - firstByte));
            }
            ASSERT_EQ(bytesOf(part), expected) << start << ".." << end;
        }
    }
}

// Well-formed multi-byte text is searched without walking its characters: the results must still be the
// character walk's, for needles of every kind (one that begins with a continuation byte never matches).
TEST(StringSearch, WellFormedTextGivesTheCharacterWalksIndices) {
    const char* const pieces[] = {"a", "b", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "ab", "a\xC3\xA9"};
    const char* const needles[] = {"a", "b", "\xC3\xA9", "\xA9", "\x97\xA5", "b\xE6\x97", ("\xF0\x9F\x98\x80" "a"),
                                   "\xC3"};
    uint32_t seed = 99;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        // With this character the count is always below the byte length, so the byte path is never
        // taken here.
        std::string bytes = "\xC3\xA9"; // at least one multi-byte character
        for (int i = 0, n = 1 + static_cast<int>(next(60)); i < n; ++i) {
            // Whole pieces are added at the front or the back and never in the middle of a
            // character, which keeps the text well-formed.
            bytes.insert(next(2) ? bytes.size() : 0, pieces[next(std::size(pieces))]);
        }
        const String text(bytes.c_str());
        const WalkModel model(bytes);
        const int count = text.getCharacterCount();
        // In well-formed text both ways of counting must agree, so the loops below can use count
        // alone.
        ASSERT_EQ(count, static_cast<int>(model.starts.size()));
        SCOPED_TRACE(::testing::PrintToString(bytes));
        for (const char* needleBytes : needles) {
            const String needle(needleBytes);
            // Steps of 1 to 4 vary the tested starts, beginning before the text and possibly going
            // one past its length.
            for (int start = -1; start <= count + 1; start += 1 + static_cast<int>(next(4))) {
                int first = -1;
                int last = -1;
                for (int i = 0; i < count; ++i) {
                    if (model.matchesAt(bytes, static_cast<size_t>(i), needleBytes)) {
                        // Keeps the earliest match from start on, while the next line keeps the
                        // latest one up to start.
                        first = first < 0 && i >= start ? i : first;
                        last = start >= 0 && i <= start ? i : last;
                    }
                }
                // The walk does not know the rule that a needle must fit by its character count,
                // so it is applied to the expected value here.
                if (start + needle.getCharacterCount() > count) {
                    first = -1;
                }
                ASSERT_EQ(text.indexOf(needle, start), first) << needleBytes << " from " << start;
                // The C text overload has to give the same index as the String one.
                ASSERT_EQ(text.indexOf(needleBytes, start), first) << needleBytes << " from " << start;
                ASSERT_EQ(text.lastIndexOf(needle, start), last) << needleBytes << " up to " << start;
            }
        }
    }
}

TEST(StringSearchMore, CStringNeedlesAndDefaults) {
    String s("aba");
    EXPECT_EQ(s.indexOf(""), 0);
    // Without a limit the backward search begins at the end, where an empty needle matches at 3.
    EXPECT_EQ(s.lastIndexOf(""), 3);
    EXPECT_EQ(s.lastIndexOf("a"), 2);
    EXPECT_EQ(s.lastIndexOf(String("a")), 2);
    EXPECT_EQ(s.indexOf("b"), 1);
    EXPECT_EQ(s.indexOf("a", 1), 2);
    EXPECT_EQ(s.lastIndexOf("a", -1), -1);
    String t(kHello);
    // The index is 2 in characters, though the match begins at byte 3.
    EXPECT_EQ(t.indexOf("llo"), 2);
    EXPECT_EQ(t.lastIndexOf("l"), 3);
}

TEST(StringSearchMore, CharacterSearch) {
    String ascii("a/b/c");
    EXPECT_EQ(ascii.indexOf('/'), 1);
    EXPECT_EQ(ascii.indexOfCharFrom('/', 2), 3);
    // A start equal to the length leaves nothing to search.
    EXPECT_EQ(ascii.indexOfCharFrom('/', 5), -1);
    EXPECT_EQ(ascii.lastIndexOfChar('/'), 3);
    EXPECT_EQ(ascii.lastIndexOfCharUpTo('/', 2), 1);
    EXPECT_EQ(ascii.lastIndexOfCharUpTo('/', 3), 3);
    EXPECT_EQ(ascii.lastIndexOfCharUpTo('/', -1), -1);
    EXPECT_EQ(ascii.indexOfCharFrom(0xE9, 0), -1);
    // The characters are U+00E9, '/', U+00E9, '/', 'x' at indices 0 to 4, while the text has 7
    // bytes.
    String multi("\xC3\xA9/\xC3\xA9/x");
    EXPECT_EQ(multi.indexOfCharFrom(0xE9, 1), 2);
    EXPECT_EQ(multi.indexOfCharFrom('/', 2), 3);
    EXPECT_EQ(multi.lastIndexOfChar(0xE9), 2);
    EXPECT_EQ(multi.lastIndexOfCharUpTo('/', 2), 1);
    EXPECT_EQ(multi.lastIndexOfChar('z'), -1);
}

// --- derived texts --------------------------------------------------------------------------------------

TEST(StringDerived, Substring) {
    String abc("abc");
    // The end index is exclusive and limited to the text, so 10 acts as 3 and one character is
    // left.
    EXPECT_EQ(bytesOf(abc.substring(2, 10)), "c");
    EXPECT_EQ(bytesOf(abc.substring(3, 4)), "");
    EXPECT_EQ(bytesOf(abc.substring(1)), "bc");
    // An end before the start gives an empty text rather than swapped bounds.
    EXPECT_EQ(bytesOf(abc.substring(2, 1)), "");
    EXPECT_EQ(bytesOf(abc.substring(-2, 2)), "ab"); // a negative start counts from 0
    String hello(kHello);
    String part = hello.substring(1, 3);
    EXPECT_EQ(bytesOf(part), "\xC3\xA9l");
    // The range tells how many characters the part has, so its count of 3 - 1 = 2 is already
    // known.
    EXPECT_TRUE(part.hasCharacterCount());
    EXPECT_EQ(part.getCharacterCount(), 2);
    EXPECT_EQ(bytesOf(hello.substring(1, 99)), "\xC3\xA9llo");
    // With the end past the text the count is what really remains, 5 - 1 = 4, not 99 - 1.
    EXPECT_EQ(hello.substring(1, 99).getCharacterCount(), 4);
    EXPECT_EQ(bytesOf(hello.substring(-5, 2)), "h\xC3\xA9");
}

TEST(StringDerived, NewSubstringBytes) {
    String hello(kHello);
    // Offsets are bytes with an exclusive end: bytes 1 to 3 are U+00E9 and 'l', which is 2
    // characters. The unique_ptr takes ownership of the returned object.
    std::unique_ptr<String> part(hello.newSubstringBytes(1, 4));
    EXPECT_EQ(bytesOf(*part), "\xC3\xA9l");
    EXPECT_EQ(part->getCharacterCount(), 2);
    // The end is clipped to 6, leaving bytes 4 and 5.
    std::unique_ptr<String> clipped(hello.newSubstringBytes(4, 100));
    EXPECT_EQ(bytesOf(*clipped), "lo");
    std::unique_ptr<String> empty(hello.newSubstringBytes(3, 3));
    EXPECT_EQ(empty->length(), 0);
}

TEST(StringDerived, Replace) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* result;
    };
    // An empty pattern matches before each character and at the end, never between the bytes of
    // one, so "ab" gives three dashes. Matches are taken from the left without overlap, so "aaaa"
    // holds "aa" twice.
    const Case cases[] = {
        {"aXbX", "X", "YY", "aYYbYY"},
        {"abc", "X", "Y", "abc"},
        {"ab", "", "-", "-a-b-"},
        {"", "", "-", "-"},
        {"", "X", "-", ""},
        {"aaaa", "aa", "b", "bb"},
        {"\xC3\xA9x\xC3\xA9", "\xC3\xA9", "e", "exe"},
        {"\xC3\xA9", "", "-", "-\xC3\xA9-"},
        {"x\xC3\xA9", "\xC3", "?", "x?\xA9"}, // a pattern that ends inside a character cannot loop
        {"one, two, three", ", ", "/", "one/two/three"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytesOf(String(c.text).replace(String(c.pattern), String(c.replacement))), c.result) << c.text;
    }
}

TEST(StringDerived, Trim) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Bytes of 0x80 and more are negative where char is signed, so a careless comparison with the
    // space would strip them.
    const Case cases[] = {
        {"  a b \n", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}, {" x", "x"}, {"x ", "x"},
        {"\tab\xC3\xA9", "ab\xC3\xA9"}, {"ab\xA0", "ab\xA0"}, // bytes of 0x80 and more are kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytesOf(String(c.text).trim()), c.result) << c.text;
    }
}

TEST(StringDerived, ConvertedCase) {
    String s;
    // 1 converts to upper case and 0 to lower; the bytes of U+00E9 pass through unchanged.
    s.copyConvertedCase(String("MiXed \xC3\xA9 Case"), 1);
    EXPECT_EQ(bytesOf(s), "MIXED \xC3\xA9 CASE");
    // Source and target are the same object, so the conversion must not clear the text before
    // reading it.
    s.copyConvertedCase(s, 0);
    EXPECT_EQ(bytesOf(s), "mixed \xC3\xA9 case");
}

// --- checks and conversions -----------------------------------------------------------------------------

TEST(StringChecks, DigitsAndNumbers) {
    EXPECT_TRUE(String("0123").isAllDigits());
    EXPECT_FALSE(String("").isAllDigits());
    EXPECT_FALSE(String("12a").isAllDigits());
    EXPECT_EQ(String("2024").toIntOrMinusOne(), 2024);
    // The minus is not a digit, so -1 here means rejected and does not come from the number 4.
    EXPECT_EQ(String("-4").toIntOrMinusOne(), -1);
    String date("2024-01");
    // The arguments are a start and a count of characters: 0 and 4 give "2024", while a count of 5
    // takes in the dash and is rejected.
    EXPECT_EQ(date.parseDigits(0, 4), 2024);
    EXPECT_EQ(date.parseDigits(0, 5), -1);
    EXPECT_EQ(date.parseDigits(5, 2), 1);
    EXPECT_EQ(date.parseDigits(5, 3), -1); // runs past the end
    // No digits at all is a valid request with value 0, in contrast to a negative count.
    EXPECT_EQ(date.parseDigits(0, 0), 0);
    EXPECT_EQ(date.parseDigits(0, -1), -1);
    EXPECT_EQ(String("99999999999").parseDigits(0, 11), -1); // does not fit an int
    // The start counts characters, so 1 steps over both bytes of U+00E9.
    EXPECT_EQ(String("\xC3\xA9" "42").parseDigits(1, 2), 42);
}

TEST(StringChecks, IsNumber) {
    struct Case {
        const char* text;
        bool number;
    };
    // The check accepts beginnings of numbers too, such as "", "-", "." and "1e+". It rejects a
    // second point, a point after the exponent, a doubled sign and a trailing space.
    const Case cases[] = {
        {"12", true},   {"-1.5", true},  {"+3e10", true}, {"1.5E-3", true}, {"-", true}, {".", true},
        {"", true},     {"1.2.3", false}, {"1e2.5", false}, {"12a", false}, {"e", true}, {"1e+", true},
        {"--1", false}, {"1 ", false},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.isNumber(0, s.getCharacterCount()), c.number) << c.text;
    }
    // Here the second argument is an exclusive end, unlike the count parseDigits takes: 2 to 4
    // covers "12", whereas 4 characters would include "cd".
    EXPECT_TRUE(String("ab12cd").isNumber(2, 4));
    EXPECT_FALSE(String("12").isNumber(0, 5)); // past the end
}

TEST(StringChecks, HexBlankUuidBool) {
    EXPECT_TRUE(String("0x1F").isHexNumber());
    EXPECT_TRUE(String("0XaB").isHexNumber());
    // An empty text and a bare "0x" pass, so a true result does not mean there is a digit to
    // convert.
    EXPECT_TRUE(String("").isHexNumber());
    EXPECT_TRUE(String("0x").isHexNumber());
    EXPECT_FALSE(String("0x1G").isHexNumber());
    EXPECT_TRUE(String("").isBlank());
    EXPECT_TRUE(String(" \t\r\n\v\f").isBlank());
    EXPECT_FALSE(String(" a ").isBlank());
    EXPECT_TRUE(String("123e4567-e89b-12d3-A456-426614174000").isUuid());
    // The last group has 11 digits instead of 12; the next two cases break a separator and a digit
    // at the correct length.
    EXPECT_FALSE(String("123e4567-e89b-12d3-a456-42661417400").isUuid());
    EXPECT_FALSE(String("123e4567xe89b-12d3-a456-426614174000").isUuid());
    EXPECT_FALSE(String("123e4567-e89b-12d3-a456-42661417400g").isUuid());
    EXPECT_TRUE(String("TRUE").toBool(false));
    EXPECT_TRUE(String("yes").toBool(false));
    EXPECT_FALSE(String("False").toBool(true));
    EXPECT_FALSE(String("no").toBool(true));
    EXPECT_FALSE(String("0").toBool(true));
    // A word that is not recognised gives the argument back, so the same text can yield either
    // value.
    EXPECT_TRUE(String("maybe").toBool(true));
    EXPECT_FALSE(String("maybe").toBool(false));
}

TEST(StringChecks, ToIntAcceptsAndRejects) {
    struct Case {
        const char* text;
        int value;
        int debugLines;
    };
    // A rejected text gives 0, the same as a valid "0", and the debug line is what tells them
    // apart. "-2147483648" has 11 characters and is accepted, so length alone cannot decide, and
    // "99999999999" needs a range check.
    const Case cases[] = {
        {"42", 42, 0},
        {"-42", -42, 0},
        {"2147483647", INT_MAX, 0},
        {"-2147483648", INT_MIN, 0},
        {"-", 0, 1},
        {"4x2", 0, 1},
        {"", 0, 1},
        {"123456789012", 0, 1},  // 12 characters or more
        {"99999999999", 0, 1},   // 11 digits beyond the 32-bit range: rejected, not wrapped
        {"-2147483649", 0, 1},
        {"2147483648", 0, 1},
        {"\xC4\xB0", 0, 1},      // U+0130 is not a digit, whatever its low byte
    };
    for (const Case& c : cases) {
        // The counter is global, so without a reset each case would also see the lines of the ones
        // before.
        resetLogCounters();
        EXPECT_EQ(String(c.text).toInt(), c.value) << c.text;
        EXPECT_EQ(getDebugLogCount(), c.debugLines) << c.text;
    }
    // The range has an exclusive end: characters 2, 3 and 4 are "123".
    EXPECT_EQ(String("ab123cd").parseIntRange(2, 5), 123);
}

// --- formatting -----------------------------------------------------------------------------------------

TEST(StringFormat, StackAndHeapPaths) {
    EXPECT_EQ(bytesOf(String::format("%d-%s", 7, "x")), "7-x");
    // 1023 characters and a terminator fill 1024 bytes exactly, and 1024 characters need one more.
    // A mistake by one would lose the last character or the terminator.
    for (int size : {1023, 1024, 5000}) {
        const std::string expected(static_cast<size_t>(size), 'q');
        String s = String::format("%s", expected.c_str());
        EXPECT_EQ(s.length(), size);
        EXPECT_EQ(bytesOf(s), expected);
    }
    EXPECT_EQ(bytesOf(String::format("%s", "")), "");
}

TEST(StringFormat, FromUnsigned64CoversTheWholeRange) {
    // 9223372036854775808 is one above the signed 64-bit maximum, so treating the value as signed
    // would print a minus.
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {4294967295ull, "4294967295"}, {9223372036854775808ull, "9223372036854775808"},
                 {18446744073709551615ull, "18446744073709551615"}};
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(String::fromUnsigned64(c.value)), c.text) << c.text;
    }
}

TEST(StringCase, NewLowerAndUpperCaseCopiesLeaveTheSource) {
    const String source("Mixed-Case 9\xc3\xa9");
    EXPECT_EQ(bytesOf(String::toLowerCase(source)), "mixed-case 9\xc3\xa9");
    EXPECT_EQ(bytesOf(String::toUpperCase(source)), "MIXED-CASE 9\xc3\xa9");
    // Both functions return new texts, so the source must still have its mixed case afterwards.
    EXPECT_EQ(bytesOf(source), "Mixed-Case 9\xc3\xa9");
}

TEST(StringCount, CountedOnlyOnceTheCountIsKnown) {
    String text("from a C text");
    EXPECT_FALSE(text.isCounted()); // a C text is not counted on the way in
    text.countCharacters();
    EXPECT_TRUE(text.isCounted());
    // The temporary is copied from a text already counted, so it is counted without a walk of its
    // own.
    EXPECT_TRUE(String(text).isCounted()); // copies carry the count

    StringHolder none;
    // A holder without a String counts as not counted, so callers need no null check of their own
    // first.
    EXPECT_FALSE(isCountedOptional(none));
    StringHolder uncounted(new String("abc"));
    EXPECT_FALSE(isCountedOptional(uncounted));
    // Counting goes through the pointer to the held object, so the holder sees the change without
    // being reset.
    uncounted.get()->countCharacters();
    EXPECT_TRUE(isCountedOptional(uncounted));
}

TEST(StringFormat, ValueOf) {
    EXPECT_EQ(bytesOf(String::valueOf(0)), "0");
    EXPECT_EQ(bytesOf(String::valueOf(-7)), "-7");
    EXPECT_EQ(bytesOf(String::valueOf(INT_MIN)), "-2147483648");
    EXPECT_EQ(bytesOf(String::valueOf(INT_MAX)), "2147483647");
    EXPECT_EQ(bytesOf(String::valueOf(LLONG_MIN)), "-9223372036854775808");
}

// --- free helpers ---------------------------------------------------------------------------------------

TEST(StringHelpers, FileExtension) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // A query from '?' on is cut off before looking for the point, so "a.b?x=1.5" gives "b". Only
    // a point after the last slash counts, which leaves "dir.v2/file" without an extension.
    const Case cases[] = {
        {"a/b/file.png", "png"}, {"file", ""},         {"file.", ""},          {"x.tar.gz", "gz"},
        {"a.b?x=1.5", "b"},      {"noext?q=a.b", ""},  {"dir.v2/file", ""},    {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytesOf(getFileExtension(String(c.path))), c.extension) << c.path;
    }
}

TEST(StringHelpers, NewStringFromBytesAndHolder) {
    const char bytes[] = "0123456789";
    // Offset 2 and length 9 reach exactly the end of the 11-byte array: 8 digits and the array's
    // own terminator, which becomes part of the text.
    StringHolder holder(newStringFromBytes(bytes, 2, 9));
    EXPECT_EQ(bytesOf(*holder.get()), std::string("23456789\0", 9)); // a zero byte inside the range is kept
    EXPECT_EQ(holder.get()->length(), 9);
    holder.reset(newStringFromBytes(bytes, 0, 0));
    EXPECT_EQ(holder.get()->length(), 0);
    // A reset without argument leaves the holder empty, which is different from holding an empty
    // String as above.
    holder.reset();
    EXPECT_EQ(holder.get(), nullptr);
}

TEST(StringHelpers, FromUtf16) {
    struct Case {
        std::vector<uint16_t> units;
        const char* utf8;
    };
    // The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. An unpaired surrogate
    // becomes U+FFFD and the unit after it is still read by itself, so 'A' survives. A zero unit
    // ends the text.
    const Case cases[] = {
        {{0x0041, 0x00E9}, "A\xC3\xA9"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDC00}, "\xEF\xBF\xBD"},
        {{0xD83D, 0x0041}, "\xEF\xBF\xBD" "A"},
        {{0xD83D}, "\xEF\xBF\xBD"},
        {{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {{0x0041, 0x0000, 0x0042}, "A"},
    };
    for (const Case& c : cases) {
        // The length is given in bytes, two for each unit.
        String s = String::fromUtf16(c.units.data(), static_cast<int>(c.units.size() * 2));
        EXPECT_EQ(bytesOf(s), c.utf8);
    }
    // A null source gives an empty text even with a nonzero length.
    EXPECT_EQ(String::fromUtf16(nullptr, 10).length(), 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Tests the raw byte search beneath such checks: lengths alone limit it, so zero bytes are
// ordinary content and a match may not run past the given length.
TEST(StringCompare, ContainsBytesSeesOnlyTheGivenLengths) {
    struct Case {
        const char* haystack;
        size_t haystackLength;
        const char* needle;
        size_t needleLength;
        bool found;
    };
    // "ab\0cab" holds an inner zero byte: the lengths, not terminators, bound the search.
    static const char kBytes[] = {'a', 'b', '\0', 'c', 'a', 'b'};
    // In the fifth row from the end, "abcabd" with length 6 first meets 'a' at 0, fails there at
    // 'c' and must go on to 3. With length 5 the same match would need a sixth byte.
    const Case cases[] = {
        {"anything", 8, "", 0, true},
        {nullptr, 0, nullptr, 0, true},   // an empty needle needs no bytes at all
        {"", 0, "a", 1, false},
        {"abc", 3, "abcd", 4, false},     // longer than the haystack
        {"abc", 3, "abc", 3, true},       // fits exactly
        {"abcabd", 6, "abd", 3, true},    // the first candidate fails after its first byte
        {"abcabd", 5, "abd", 3, false},   // the match would end past the given length
        {kBytes, 6, "\0c", 2, true},
        {kBytes, 6, "cab", 3, true},
        {"xyz", 3, "z", 1, true},         // the last position
    };
    for (const Case& c : cases) {
        // The call takes both pointers first and then both lengths, an order different from the
        // table's fields.
        EXPECT_EQ(containsBytes(c.haystack, c.needle, c.haystackLength, c.needleLength), c.found)
            << (c.haystack != nullptr ? c.haystack : "(null)") << " / " << c.needleLength;
    }
}

} // namespace
} // namespace ql
