/*
 * Runs JSON texts through the parser and compares three results: the compact text of the tree, the
 * messages a listener collected, and how far the global error count moved. Many tests go through
 * parseListened, which wraps one parse and puts both kinds of report into a single list. Others
 * call the entry points or the single-step readers, which work on an int cursor that the caller
 * holds. The error count, the debug log count and jsonQuietErrors belong to the whole process, so
 * tests compare counts before and after a parse and leave the flag as they found it.
 */
#include "json/JsonParser.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"

namespace ql {
namespace {

class CollectingListener : public JsonErrorListener {
public:
    // The text is copied into a std::string, so the messages stay readable after the parse,
    // however long the String lives.
    void onError(const String& message) override { messages.emplace_back(message.c_str()); }
    std::vector<std::string> messages;
};

// The length comes from the std::string and not from a terminator, so a NUL or any other byte
// value in the middle counts as part of the text.
String bytes(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

struct Parsed {
    std::unique_ptr<JsonNode> node;
    // Listener messages come first, then one "<reportError>" marker for each step of the global
    // error count. The list therefore does not show how the two kinds were interleaved.
    std::vector<std::string> errors;
    // A failed parse gives "<null>", which differs from "null", the text of a parsed JSON null.
    std::string compact() const { return node ? std::string(JsonNode::toText(node.get()).c_str()) : "<null>"; }
};

Parsed parseListened(const std::string& text) {
    CollectingListener listener;
    Parsed result;
    // The count keeps growing over the whole test run, so the difference across this one parse is
    // what matters.
    const int errorsBefore = getErrorCount();
    ::testing::internal::CaptureStdout();
    // gtest allows one stdout capture at a time, so nothing may leave the function between the
    // start of the capture and its end.
    result.node.reset(parseJson(bytes(text), &listener));
    ::testing::internal::GetCapturedStdout();
    result.errors = listener.messages;
    // These reports reach the test as a number without a text. Two repeated keys, for example, add
    // two equal markers.
    for (int i = getErrorCount() - errorsBefore; i > 0; --i) {
        result.errors.emplace_back("<reportError>");
    }
    return result;
}

TEST(JsonParserTest, DocumentsAndTheirCompactText) {
    // The expected text is the writer's form of the value: 1.2345679e10 comes back as 12345679e3,
    // the same number with whole digits and an exponent. Some literals are split in two, as in
    // "\xBD" "A", because a hex escape takes in all hex digits that follow and would swallow the
    // A.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"{}", "{}"},
        {"[]", "[]"},
        {"\xEF\xBB\xBF[1]", "[1]"},
        {" \t\r\n[1 , 2,\n3 ]", "[1,2,3]"},
        {R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})", R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})"},
        {"[1,\x80\xFE 2]", "[1,2]"},                       // bytes 0x80 to 0xFE separate tokens
        {"truex", "true"},                                 // text after the first value is not read
        {"[1] trailing", "[1]"},
        {R"("a\/b\"c\\d\b\f\n\r\t")", R"("a/b\"c\\d\b\f\n\r\t")"},
        {R"("\u00e9")", "\"\xC3\xA9\""},
        {R"("\u12zz")", "\"\xE1\x88\x80\""},           // bytes that are not hex digits count as 0
        {R"("\u00E9\u4e2D")", "\"\xC3\xA9\xE4\xB8\xAD\""},
        {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},        // a surrogate pair is one character
        {R"("\ud83d")", "\"\xEF\xBF\xBD\""},                  // lone high surrogate
        {R"("\ud83dA")", "\"\xEF\xBF\xBD" "A\""},
        {R"("\ud83d\u0041")", "\"\xEF\xBF\xBD" "A\""},         // followed by a non-surrogate escape
        {R"("\ude00x")", "\"\xEF\xBF\xBD" "x\""},             // lone low surrogate
        {R"("a\u0000b")", R"("a\u0000b")"},                   // NUL kept as a byte, escaped again
        {"\"a\x01\x1f" "b\"", R"("a\u0001\u001fb")"},         // raw control characters are read
        {"\"a\xC3(\"", "\"a\xEF\xBF\xBD(\""},                 // malformed UTF-8 becomes U+FFFD
        {"\"\xC3\"", "\"\xEF\xBF\xBD\""},                     // and does not swallow the quote
        {"\"\xF0\x9F\x98\"", "\"\xEF\xBF\xBD\""},
        {"\"\xED\xA0\x80\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // encoded surrogate
        {"\"\xEF\xBF\xBD ok\"", "\"\xEF\xBF\xBD ok\""},      // a real U+FFFD stays
        {"-", "0"},
        {"007", "7"},
        {"-0", "0"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"1.", "1"},
        {"2e", "2"},
        {"1.5.5", "1.5"},
        {"0.1", "0.1"},
        {"1e5", "100000"},
        {"2.5E-3", "0.0025"},
        {"-1.25e+2", "-125"},
        {"1e-50", "0"},
        {"1.2345679e10", "12345679e3"},
        {"[-1e10,3.4028235e38]", "[-10000000000,34028235e31]"},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a failure, and compact() copes
    // with a null node.
    for (const auto& c : cases) {
        const Parsed result = parseListened(c.text);
        EXPECT_EQ(result.compact(), c.expected) << c.text;
        EXPECT_TRUE(result.errors.empty()) << c.text << ": " << (result.errors.empty() ? "" : result.errors[0]);
    }
}

TEST(JsonParserTest, MalformedDocumentsGiveNullAndReport) {
    // Several texts hold a good first value and still fail. Alone, truex gives true because
    // reading stops after the value, but in [truex] the array needs a comma or a bracket next and
    // finds x.
    const std::string cases[] = {
        "{\"a\":1,}", "[1,]", "[1 2]", "[", "{", "{\"a\"}", "{\"a\":}", "{\"a\" 1}", "{a:1}", "x", "+1",
        "[truex]", "nul", "[nullx]", "tru", "fals", "\"abc", "\"abc\\", "\"\\x\"", "\"\\u12\"", "[\"\\u00e\"]",
        "[12abc]", "[1,\xFF 2]", "\xFF", "[-x]", "{\"a\":1 \"b\":2}", "   ", "[1}", "{\"a\":1]",
    };
    for (const std::string& text : cases) {
        const Parsed result = parseListened(text);
        EXPECT_EQ(result.node, nullptr) << text << " gave " << result.compact();
        EXPECT_FALSE(result.errors.empty()) << text;
    }
}

TEST(JsonParserTest, ErrorMessagesCarryTheByteOffset) {
    // Offsets start at 0 and count the newline as one byte: '[' is 0, '1' is 1, ',' is 2, the
    // newline is 3, two blanks are 4 and 5, and x is 6.
    const Parsed result = parseListened("[1,\n  x]");
    // ASSERT is needed here, since errors[0] and back() must not be used on an empty list.
    ASSERT_GE(result.errors.size(), 2u);
    EXPECT_NE(result.errors[0].find("at byte 6"), std::string::npos) << result.errors[0];
    // The enclosing array adds its own report.
    EXPECT_NE(result.errors.back().find("array"), std::string::npos) << result.errors.back();
}

// A byte 0xFF reads like the end of the text: right after '[' it fails the array with the array's report only.
TEST(JsonParserTest, AByteFfAfterTheOpeningBracketIsTheArraysOwnError) {
    // All three texts end the same way because the byte reader returns -1 for 0xFF as well as for
    // the end. In the second text the blank is skipped first, and the closing bracket does not
    // rescue the array.
    for (const std::string text : {std::string("[\xFF"), std::string("[ \xFF]"), std::string("[")}) {
        const Parsed result = parseListened(text);
        EXPECT_EQ(result.node, nullptr) << text;
        ASSERT_EQ(result.errors.size(), 1u) << text;
        EXPECT_NE(result.errors[0].find("array"), std::string::npos) << result.errors[0];
    }
}

TEST(JsonParserTest, DuplicateKeysAreKeptAndReported) {
    const Parsed result = parseListened(R"({"a":1,"a":2})");
    ASSERT_NE(result.node, nullptr);
    EXPECT_EQ(result.compact(), R"({"a":1,"a":2})");
    // Lookup by key finds the first of the equal members, so the later value 2 is visible in the
    // text but not through getInt.
    EXPECT_EQ(result.node->asObject()->getInt("a", 0), 1);
    // A repeated key raises the global count and bypasses the listener, so the marker is the whole
    // list.
    EXPECT_EQ(result.errors, std::vector<std::string>{"<reportError>"});

    // Once per later member of a key, also when the caller asked for quiet parsing.
    struct Case {
        const char* text;
        int reports;
    };
    // Keys are compared within one object. In the third row the inner x and the outer a give one
    // report each, while in the fourth the k of the first element does not clash with those of the
    // second.
    const Case cases[] = {
        {R"({"a":1,"a":2,"b":3,"b":4})", 2},
        {R"({"a":1,"a":2,"a":3})", 2},
        {R"({"a":{"x":1,"x":2},"a":3})", 2},
        {R"([{"k":1},{"k":1,"k":1}])", 1},
        {R"({"a":1,"b":2})", 0},
        {R"({"abc":1,"axc":2,"abbc":3})", 0}, // same length and end bytes, different keys
        {R"({"":1,"x":2,"":3})", 1},
        {R"({"k01":1,"k02":2,"k03":3,"k04":4,"k05":5,"k06":6,"k07":7,"k08":8,"k09":9,"k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k07":17})", 1},
    };
    // The flag is shared with the other tests, so its value is kept and put back at the end. The
    // loop uses EXPECT only: a failing ASSERT would return early and leave the flag set.
    const bool quiet = jsonQuietErrors;
    jsonQuietErrors = true;
    for (const Case& c : cases) {
        const int before = getErrorCount();
        ::testing::internal::CaptureStdout();
        std::unique_ptr<JsonNode> node(parseJson(bytes(c.text), nullptr));
        ::testing::internal::GetCapturedStdout();
        EXPECT_NE(node, nullptr) << c.text;
        EXPECT_EQ(getErrorCount() - before, c.reports) << c.text;
    }
    jsonQuietErrors = quiet;
}

// A string's first byte that needs more than a copy (quote, escape, control byte, non-ASCII) at every
// offset of strings longer and shorter than the 8-byte blocks the reader scans.
TEST(JsonParserTest, SpecialBytesAtEveryOffsetOfAString) {
    struct Special {
        const char* text;     // as written inside the JSON string
        const char* expected; // compact text of the parsed string's content
    };
    const Special specials[] = {
        {"\\n", "\\n"},
        {"\\u00e9", "\xC3\xA9"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\x01", "\\u0001"}, // control bytes are kept (and escaped when written)
        {"\"", ""}, // the string simply ends here
    };
    for (const Special& special : specials) {
        // Offsets 0 to 17 put the special byte on both sides of the block edges at 8 and 16. With
        // five specials and five tail lengths this makes 450 documents.
        for (int before = 0; before <= 17; ++before) {
            for (int after : {0, 1, 7, 8, 9}) {
                const std::string head(static_cast<size_t>(before), 'a');
                const std::string tail(static_cast<size_t>(after), 'b');
                // Comparing as std::string compares the characters; comparing the two char
                // pointers would compare addresses.
                const bool ends = std::string(special.text) == "\"";
                // With two bytes before and one after, the escape case reads ["aa\nb"]. The quote
                // case gets no closing quote of its own and reads ["aa"b], where b stands in place
                // of a comma or bracket.
                const std::string text = "[\"" + head + special.text + tail + (ends ? "" : "\"") + "]";
                const Parsed result = parseListened(text);
                const std::string label = std::string(special.text) + " after " + std::to_string(before);
                if (ends) {
                    // The first quote closes the string; what follows is not a valid continuation.
                    EXPECT_EQ(result.node == nullptr, after > 0) << label;
                    if (after == 0) {
                        EXPECT_EQ(result.compact(), "[\"" + head + "\"]") << label;
                    }
                } else {
                    EXPECT_EQ(result.compact(), "[\"" + head + special.expected + tail + "\"]") << label;
                }
            }
        }
    }
}

TEST(JsonParserTest, NumberKinds) {
    // A dot or an exponent mark makes a number a float even when no digits follow, so 1. is a
    // float and 12 is not. Range is judged after the exponent is applied: the long row ending in
    // e-10 comes to 1e34 and is not reported, though its digits alone exceed a float. Results too
    // large become infinity with a report, while 1e-400 becomes 0 without one.
    const struct {
        const char* text;
        bool isFloat;
        double value;
        bool reported;
    } cases[] = {
        {"12", false, 12, false},
        {"-7", false, -7, false},
        {"1.", true, 1, false},
        {"2e", true, 2, false},
        {"0.1", true, 0.1f, false},
        {"12345678901234567890", true, 12345678901234567890.0f, true}, // outside 64 bits: a float
        {"-9223372036854775809", true, -9223372036854775809.0f, true},
        {"1e39", true, INFINITY, true},
        {"-1e400", true, -INFINITY, true},
        {"1e-400", true, 0, false},
        {"100000000000000000000000000000000000000000000e-10", true, 1e34f, false},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000001e400", true, INFINITY, true},
    };
    for (const auto& c : cases) {
        const Parsed result = parseListened(c.text);
        // ASSERT ends the whole test, not just this row, because the lines below use the pointer.
        ASSERT_NE(result.node, nullptr) << c.text;
        const JsonNumber* number = result.node->asNumber();
        ASSERT_NE(number, nullptr) << c.text;
        EXPECT_EQ(number->isFloat(), c.isFloat) << c.text;
        if (c.isFloat) {
            // The comparison is exact, which works for infinity too. The double in the table is
            // narrowed first, so 0.1f survives the way through double unchanged.
            EXPECT_EQ(number->getFloat(), static_cast<float>(c.value)) << c.text;
        } else {
            EXPECT_EQ(number->getInt64(), static_cast<int64_t>(c.value)) << c.text;
        }
        EXPECT_EQ(!result.errors.empty(), c.reported) << c.text;
    }
}

TEST(JsonParserTest, NestingIsCappedWithoutExhaustingTheStack) {
    // A depth of 3 with brackets gives "[[[]]]".
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
    };
    // The limit is inclusive: kJsonMaxDepth levels parse, and one more fails.
    EXPECT_NE(parseListened(nested(kJsonMaxDepth, '[', ']')).node, nullptr);
    const Parsed tooDeep = parseListened(nested(kJsonMaxDepth + 1, '[', ']'));
    EXPECT_EQ(tooDeep.node, nullptr);
    ASSERT_FALSE(tooDeep.errors.empty());
    EXPECT_NE(tooDeep.errors[0].find("deeper"), std::string::npos);

    // These objects are left open, 100000 levels in 500000 bytes. Parsing has to stop at the cap;
    // one recursive call per level could use up the stack and end the test process.
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_EQ(parseListened(objects).node, nullptr);
    EXPECT_EQ(parseListened(std::string(1000000, '[')).node, nullptr);
}

TEST(JsonParserTest, EveryPrefixOfADocumentIsHandled) {
    const std::string text =
        R"({"name":"caf\u00e9 \ud83d\ude00","list":[1,-2.5e3,true,false,null,{"x":[]}],"t":"a\"b","n":-0.001})";
    const Parsed whole = parseListened(text);
    ASSERT_NE(whole.node, nullptr);
    // The last byte closes the outer object, so each shorter prefix is incomplete. Starting at 0
    // includes the empty text, and stopping before size() leaves out the one valid text.
    for (size_t n = 0; n < text.size(); ++n) {
        const Parsed prefix = parseListened(text.substr(0, n));
        EXPECT_EQ(prefix.node, nullptr) << n;
    }
    // The same bytes without a terminator after them (the reader stays inside the range).
    for (size_t n = 1; n < text.size(); ++n) {
        // The vector holds exactly n bytes, so a read past the end leaves the allocation, where a
        // memory checker can notice it.
        std::vector<char> copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        CollectingListener listener;
        std::unique_ptr<JsonNode> node(parseJsonBytes(copy.data(), copy.size(), &listener));
        EXPECT_EQ(node, nullptr) << n;
    }
}

// The value error quotes the whole text; the message about a missing string is cut to 255 bytes before
// the position is added, and the string error follows it.
TEST(JsonParserTest, ErrorMessagesQuoteTheText) {
    const std::string padding(400, '1');
    // The text is 703 bytes long, well over the 255 that limit the other message, so finding it
    // whole shows that the value error is not cut.
    const std::string badValue = "[" + std::string(300, ' ') + "x" + padding + "]";
    const Parsed value = parseListened(badValue);
    EXPECT_EQ(value.node, nullptr);
    ASSERT_EQ(value.errors.size(), 2u) << "the value error, then the array's own";
    EXPECT_NE(value.errors[0].find("'" + badValue + "'"), std::string::npos);

    const std::string badKey = "{" + padding + "}";
    const Parsed key = parseListened(badKey);
    EXPECT_EQ(key.node, nullptr);
    ASSERT_GE(key.errors.size(), 2u);
    // Rebuilds the expected message in the same order as the parser: format, cut to 255 bytes,
    // then add the position. The suffix " at byte 1" is thus never cut off, and the message has
    // 265 bytes.
    const std::string cut = std::string(String::format("JSON: string expected in '%s'", badKey.c_str()).c_str()).substr(0, 255);
    EXPECT_EQ(key.errors[0], cut + " at byte 1");
    EXPECT_EQ(key.errors[1].find("JSON: string expected in"), std::string::npos) << key.errors[1];
}

TEST(JsonParserTest, QuietFlagSilencesParsesWithoutListener) {
    const int before = getDebugLogCount();
    {
        // The scope object silences parsing until the closing brace. Its destructor must have run
        // before the flag is read below.
        JsonQuietErrorsScope quiet;
        std::unique_ptr<JsonNode> node(parseJson(String("[1,")));
        EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(getDebugLogCount(), before);
    EXPECT_FALSE(jsonQuietErrors.load());
    ::testing::internal::CaptureStdout();
    // The same text without the scope does raise the count, which proves that the first parse was
    // quiet because of the flag and not because it had nothing to report.
    std::unique_ptr<JsonNode> node(parseJson(String("[1,")));
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(getDebugLogCount(), before);
}

TEST(JsonParserTest, EntryPoints) {
    EXPECT_EQ(parseJson(String()), nullptr);
    EXPECT_EQ(parseJsonDocument(nullptr), nullptr);
    const String array("[1]");
    // The text parses well as an array, yet the caller gets null, so null here does not mean
    // malformed text.
    EXPECT_EQ(parseJsonObject(&array), nullptr); // not an object: deleted
    const String object("{\"a\":[]}");
    std::unique_ptr<JsonObject> parsed(parseJsonObject(&object));
    ASSERT_NE(parsed, nullptr);
    EXPECT_NE(parsed->getArray("a"), nullptr);
}

TEST(JsonParserTest, MalformedUtf8IsKeptAsItsBytesUnlessTheStringHasEscapes) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"\"a\xC3(\"", "a\xC3("},
        {"\"\xED\xA0\x80\xFF\"", "\xED\xA0\x80\xFF"},
        {"\"\xC3\"", "\xC3"}, // the quote ends the text, not the sequence
        {"\"\xC3\\n\xC3\"", "\xC3\n\xEF\xBF\xBD"}, // after an escape a bad byte is replaced
    };
    // The step itself keeps the raw bytes, although the compact text of the same input shows
    // U+FFFD. In the last row the 0xC3 before the escape stays and the one after it is replaced.
    for (const auto& c : cases) {
        const String text = String::fromBytes(c.text.data(), static_cast<int>(c.text.size()), -1);
        int pos = 0;
        std::unique_ptr<String> string(jsonParseString(text, pos, nullptr));
        ASSERT_NE(string, nullptr) << c.text;
        EXPECT_EQ(std::string(string->c_str(), static_cast<size_t>(string->length())), c.bytes) << c.text;
        // The cursor ends behind the closing quote, which is the end of each of these texts.
        EXPECT_EQ(pos, text.length()) << c.text;
    }
}

TEST(JsonParserTest, StepsMoveTheCursor) {
    // The steps share pos, so their order must match the text. Two blanks and two digits put the
    // cursor at 4, on the comma; the string, the literals and x follow, each after a blank.
    const String text("  12, \"ab\" true null x");
    int pos = 0;
    std::unique_ptr<JsonNumber> number(jsonParseNumber(text, pos));
    EXPECT_EQ(number->getInt(), 12);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(jsonReadByte(text, pos), ',');
    std::unique_ptr<String> string(jsonParseString(text, pos, nullptr));
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(std::string(string->c_str()), "ab");
    std::unique_ptr<JsonBoolean> boolean(jsonParseBool(text, pos, nullptr));
    ASSERT_NE(boolean, nullptr);
    EXPECT_TRUE(boolean->getValue());
    std::unique_ptr<JsonNull> null(jsonParseNull(text, pos, nullptr));
    EXPECT_NE(null, nullptr);
    jsonSkipWhitespace(text, pos);
    // Peeking leaves the cursor in place, so the next line still finds it on x, the last byte.
    EXPECT_EQ(jsonPeekByte(text, pos), 'x');
    EXPECT_EQ(pos, text.length() - 1);
    // Whitespace that runs to the end leaves the cursor on its last byte; at the end it stays there.
    const String trailing("1  ");
    // The text has 3 bytes. Starting at 1 the cursor stops at 2, which is itself a blank, so a
    // caller cannot assume that it stands on a token after skipping.
    int afterOne = 1;
    jsonSkipWhitespace(trailing, afterOne);
    EXPECT_EQ(afterOne, 2);
    int atTheEnd = trailing.length();
    jsonSkipWhitespace(trailing, atTheEnd);
    EXPECT_EQ(atTheEnd, trailing.length());

    // A cursor before the start reads as a blank and does not move, so a loop that reads until a
    // non-blank must not start there.
    int negative = -1;
    EXPECT_EQ(jsonReadByte(text, negative), ' ');
    EXPECT_EQ(negative, -1);
    int atEnd = text.length();
    EXPECT_EQ(jsonReadByte(text, atEnd), -1);
    const String high("\xC3\xA9\xFF");
    int p = 0;
    // The bytes C3 A9 form one character, U+00E9, so the cursor advances by two.
    EXPECT_EQ(jsonReadCodePoint(high, p), 0xE9);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(jsonReadByte(high, p), -1); // 0xFF reads as -1 (like the end) and moves on
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Floats read from many decimal shapes equal the correctly rounded conversion of std::from_chars.
TEST(JsonParserTest, FloatsAreCorrectlyRounded) {
    // The fixed seed gives the same sequence in each run, so a failing text can be reproduced.
    std::mt19937_64 random(99);
    // Some of these sit next to a rounding border. 16777217 is 2^24 + 1, halfway between two
    // floats, and goes to the even one, 16777216. The two texts near 1.0000000596 lie just below
    // and just above the middle between 1 and the next float.
    std::vector<std::string> texts = {"0.1", "0.3", "1e-45", "7e-46", "3.4028235e38", "3.4028236e38",
                                      "1.00000005960464477539", "1.0000000596046448", "16777217.0",
                                      "0.000000000000000000000000000000000000011754943508222875"};
    for (int i = 0; i < 200000; ++i) {
        std::string text = (random() % 2) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string mantissa;
        for (int d = 0; d < digits; ++d) {
            mantissa += static_cast<char>('0' + random() % 10);
        }
        // The point may fall before, inside or after the digits: for 123, point 0 gives 0.123,
        // point 1 gives 1.23 and point 3 gives 123.0. The added zeros keep a digit on both sides.
        const int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
        text += point == 0 ? "0" : mantissa.substr(0, static_cast<size_t>(point));
        text.append(".").append(point == digits ? std::string("0") : mantissa.substr(static_cast<size_t>(point)));
        if (random() % 2) {
            // The exponent runs from -45 to 44, enough to reach both ends of the float range.
            text.append("e").append(std::to_string(static_cast<int>(random() % 90) - 45));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // When the value is out of range, from_chars leaves its target untouched, so the 0 set
        // here marks that case for the check below.
        float expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        std::unique_ptr<JsonNode> node(parseJson(bytes(text)));
        ASSERT_NE(node, nullptr) << text;
        const JsonNumber* number = node->asNumber();
        ASSERT_NE(number, nullptr) << text;
        if (std::isinf(expected) || expected == 0 || std::fpclassify(expected) == FP_SUBNORMAL) {
            continue; // from_chars reports the range error without a value
        }
        // Comparing the bits makes an error of one unit in the last place fail; no tolerance is
        // allowed.
        ASSERT_EQ(std::bit_cast<uint32_t>(number->getFloat()), std::bit_cast<uint32_t>(expected)) << text;
    }
}

} // namespace
} // namespace ql
