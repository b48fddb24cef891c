#include "core/TextUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"

namespace ql {
namespace {

std::string utilitiesText(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

std::string utilitiesText(const Utf8View& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), static_cast<size_t>(v.byteLength()));
}

TEST(TextUtilitiesTest, RemoveTextMarkupBody) {
    struct Case {
        const char* text;
        bool keepSpacing;
        const char* expected;
    };
    const Case cases[] = {
        {"Hel{wb}lo{sp}world", true, "Hello world"},
        {"Hel{wb}lo{sp}world", false, "Helloworld"},
        {"{w{wb}b}x", true, "x"},       // removal joins a new hint, which goes too
        {"{s{sp}p}x", false, "x"},
        {"{w{sp}b}x", false, "x"},      // a hint made by removing a spacing mark
        {"plain", true, "plain"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utilitiesText(removeTextMarkupBody(String(c.text), c.keepSpacing)), c.expected) << c.text;
    }
}

TEST(TextUtilitiesTest, RemoveTextMarkupFollowsTheLanguageMode) {
    const bool saved = getReplaceTextMarkup();
    setReplaceTextMarkup(false);
    EXPECT_EQ(utilitiesText(removeTextMarkup(String("a{sp}b"))), "ab");
    setReplaceTextMarkup(true);
    EXPECT_EQ(utilitiesText(removeTextMarkup(String("a{sp}b"))), "a b");
    setReplaceTextMarkup(saved);
}

TEST(TextUtilitiesTest, StripTagMarkup) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Get <c=ff0000>Red</c> now", "Get Red now"},
        {"no tags", "no tags"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},                     // '<' without markers
        {"<c=1>a</c><c=2>b</c>", "ab"},
        {"<c=1>a</c> and <c=1>again</c>", "a and again"},           // every occurrence of a tag text goes
        {"</c>tail", "tail"},                                       // a closing marker alone
        {"<cunclosed</c>x", "unclosedx"},                           // '>' after the closing marker: marker only
        {"<c open", " open"},                                       // no '>' at all: marker only
        {"<b>é<c=é>ü</c>", "<b>éü"},                                // multi-byte characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utilitiesText(stripTagMarkup(String(c.text))), c.expected) << c.text;
    }
}

// One key in one language.
class RangeTextTable : public ITextTable {
public:
    explicit RangeTextTable(const char* text) : cell_(text) {}
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        return key == "TID_NUMBER_RANGE" ? Lookup{&cell_, 0} : Lookup{};
    }
    const String& getUnescapedString(void*, int) override { return cell_; }

private:
    String cell_;
};

TEST(TextUtilitiesTest, FormatNumberRangeFillsTheLocalizedText) {
    RangeTextTable table("<first>-<second> coins");
    ITextTable* saved = getTextTable();
    setTextTable(&table);
    setCurrentLanguageIndex(0);
    EXPECT_EQ(utilitiesText(formatNumberRange(5, 1234, false)), "5-1234 coins");
    EXPECT_EQ(utilitiesText(formatNumberRange(1000, 25000, true)), "1,000 - 25,000 coins");
    setTextTable(saved);
}

TEST(TextUtilitiesTest, Int64PlusString) {
    EXPECT_EQ(utilitiesText(int64PlusString(-42, String(" pts"))), "-42 pts");
    EXPECT_EQ(utilitiesText(int64PlusString(INT64_MIN, String("!"))), "-9223372036854775808!");
    EXPECT_EQ(utilitiesText(int64PlusString(9000000000LL, String())), "9000000000");
    EXPECT_EQ(utilitiesText(String("n=").plusInt(INT32_MIN)), "n=-2147483648");
}

class DebugLines : public IDebugLogListener {
public:
    void onLogLine(const String&, uint32_t colour) override { count += colour == kDebugLogColour ? 1 : 0; }
    int count = 0;
};

TEST(TextUtilitiesTest, ParseInt64Range) {
    struct Case {
        const char* text;
        int first, end;
        int64_t expected;
        bool logged;
    };
    const Case cases[] = {
        {"-42", 0, 3, -42, false},
        {"x123y", 1, 4, 123, false},
        {"9223372036854775807", 0, 19, INT64_MAX, false},
        {"-9223372036854775808", 0, 20, INT64_MIN, false},
        {"99999999999999999999", 0, 20, INT64_MAX, false}, // past the range: saturated
        {"123456789012345678901", 0, 21, 0, true},          // 21 characters
        {"12a", 0, 3, 0, true},
        {"-", 0, 1, 0, true},
        {"1-2", 0, 3, 0, true},
        {"42", 1, 1, 0, true},                              // empty range
        {"42", 2, 1, 0, true},                              // reversed
        {"42", 0, 5, 0, true},                              // past the end
        {"42", -1, 2, 0, true},
        {"é1", 0, 2, 0, true},
    };
    DebugLines lines;
    IDebugLogListener* saved = getDebugLogListener();
    setDebugLogListener(&lines);
    ::testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        const int before = lines.count;
        EXPECT_EQ(parseInt64Range(String(c.text), c.first, c.end), c.expected) << c.text;
        EXPECT_EQ(lines.count > before, c.logged) << c.text;
    }
    EXPECT_EQ(parseInt64(String("-7000000000")), -7000000000LL);
    ::testing::internal::GetCapturedStdout();
    setDebugLogListener(saved);
}

TEST(TextUtilitiesTest, DecodeAtAndMatchesAt) {
    const String text("aé€");
    EXPECT_EQ(decodeAt(text, 0), 'a');
    EXPECT_EQ(decodeAt(text, 1), 0xE9);
    EXPECT_EQ(decodeAt(text, 3), 0x20AC);
    EXPECT_EQ(decodeAt(text, 2), 0xFFFD); // inside a character
    EXPECT_EQ(decodeAt(text, 6), -1);
    EXPECT_EQ(decodeAt(text, -1), -1);

    EXPECT_TRUE(matchesAt(text, String("é€"), 1));
    EXPECT_TRUE(matchesAt(text, String("€"), 2));
    EXPECT_FALSE(matchesAt(text, String("€x"), 2));
    EXPECT_TRUE(matchesAt(text, String(""), 3));
    EXPECT_FALSE(matchesAt(text, String("a"), 4));
    EXPECT_FALSE(matchesAt(text, String("a"), -1));
}

TEST(TextUtilitiesTest, SliceOfMultiByteTextMatchesAFreshView) {
    const char* bytes = "añb€cðd";
    const Utf8View view(bytes, static_cast<int>(std::strlen(bytes)));
    ASSERT_EQ(view.characterCount(), 7);
    Utf8Position cache;
    // Increasing ranges resume from the cache; a range before it starts again from the text's start.
    const int ranges[][2] = {{0, 2}, {1, 4}, {3, 7}, {5, 6}, {2, 3}, {7, 7}, {0, 7}};
    for (const auto& r : ranges) {
        Utf8Position fresh;
        const Utf8View cached = sliceUtf8View(view, r[0], r[1], cache);
        const Utf8View expected = sliceUtf8View(view, r[0], r[1], fresh);
        EXPECT_EQ(utilitiesText(cached), utilitiesText(expected)) << r[0] << ".." << r[1];
        EXPECT_EQ(cached.characterCount(), r[1] - r[0]);
        EXPECT_EQ(cache.characterIndex, r[1]);
    }
    EXPECT_EQ(utilitiesText(sliceUtf8View(view, 1, 4, cache)), "ñb€");
}

TEST(TextUtilitiesTest, SliceOutOfRangeIsEmpty) {
    const Utf8View view("abc", 3);
    Utf8Position cache;
    EXPECT_EQ(utilitiesText(sliceUtf8View(view, 1, 3, cache)), "bc");
    const int bad[][2] = {{2, 1}, {0, 4}, {-1, 2}};
    for (const auto& r : bad) {
        EXPECT_EQ(sliceUtf8View(view, r[0], r[1], cache).byteLength(), 0);
    }
}

TEST(TextUtilitiesTest, IndexOfTextByCharacterIndex) {
    const char* multi = "xé€yé€z";
    const Utf8View view(multi, static_cast<int>(std::strlen(multi)));
    Utf8Position cache;
    EXPECT_EQ(indexOfText(view, String("é€"), 0, cache), 1);
    EXPECT_EQ(indexOfText(view, String("é€"), 2, cache), 4);
    EXPECT_EQ(indexOfText(view, String("é€"), 0, cache), 1); // before the cached hit: from the start
    EXPECT_EQ(indexOfText(view, String("é€z"), 0, cache), 4);
    EXPECT_EQ(indexOfText(view, String("q"), 0, cache), -1);
    EXPECT_EQ(indexOfText(view, String("zz"), 6, cache), -1);

    const Utf8View ascii("abcabc", 6);
    EXPECT_EQ(indexOfText(ascii, String("ca"), 0, cache), 2);
    EXPECT_EQ(indexOfText(ascii, String("abc"), 1, cache), 3);
    EXPECT_EQ(indexOfText(ascii, String("é"), 0, cache), -1);
    EXPECT_EQ(indexOfText(ascii, String(""), -3, cache), 0);
    EXPECT_EQ(indexOfText(ascii, String(""), 4, cache), 4);
    EXPECT_EQ(indexOfText(ascii, String(""), 9, cache), 6);
}

TEST(TextUtilitiesTest, BracedCharList) {
    Array<int32_t> list;
    EXPECT_EQ(utilitiesText(bracedCharList(list)), "chars{}");
    list.add('a');
    list.add(0x20AC);
    EXPECT_EQ(utilitiesText(bracedCharList(list)), "chars{ a €}");
}

// The blocked sequence in UTF-8, and its first two characters and last three.
const std::string kBlockedSeq = "\xE0\xB0\x9C\xE0\xB1\x8D\xE0\xB0\x9E\xE2\x80\x8C\xE0\xB0\xBE";

TEST(TextUtilitiesTest, TheBlockedSequenceIsCutWhereverItStandsWhileTheFilterIsOn) {
    const std::string& seq = kBlockedSeq;
    const std::string head = seq.substr(0, 6);
    const std::string tail = seq.substr(6);
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } const cases[] = {
        {"only the sequence", seq, "?"},
        {"four of its five characters", seq.substr(0, 12) + "z", seq.substr(0, 12) + "z"},
        {"one of its characters alone", "a\xE0\xB0\x9C" "b", "a\xE0\xB0\x9C" "b"},
        {"between words", "ab " + seq + " cd" + seq, "ab  cd"},
        {"twice in a row", seq + seq + "x", "x"},
        {"one that the cut brings together", head + seq + tail + "!", "!"},
        {"beside bytes that are not UTF-8", "\xFF" + seq + "\xC3", "\xFF\xC3"},
        {"the empty text", "", ""},
        {"plain text", "plain", "plain"},
    };
    for (const Case& c : cases) {
        const String out = stripBlockedCodePointSequence(String(c.text.c_str(), static_cast<int>(c.text.size())));
        EXPECT_EQ(utilitiesText(out), c.shown) << c.what;
    }
    // Off, nothing changes.
    const BlockedSequenceFilter shipped = blockedSequenceFilter();
    BlockedSequenceFilter off = shipped;
    off.enabled = false;
    setBlockedSequenceFilter(off);
    EXPECT_EQ(utilitiesText(stripBlockedCodePointSequence(String(seq.c_str()))), seq);
    setBlockedSequenceFilter(shipped);
}

} // namespace
} // namespace ql
