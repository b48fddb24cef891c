/*
 * Pins the exact text that the JSON writers and the formatter produce, and checks that such text
 * parses back to an equal tree. Small helpers turn strings and nodes into std::string for
 * comparison with literals, and parseForWriter goes the other way. Tables of fixed cases cover
 * escapes, number forms, layouts and strict parsing, while RandomTrees supplies generated trees
 * for the round trip through three layouts. The error count is a running total, so a test compares
 * it before and after the step that should report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "LogCapture.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/JsonParser.h"
#include "JsonTestText.h"

namespace ql {
namespace {

std::string escaped(const std::string& text) {
    StringBuilder out;
    writeJsonString(std::string_view(text), out);
    return out.c_str();
}

std::string pretty(const JsonNode* node, const char* indent = "") {
    StringBuilder out;
    writeJsonFormatted(node, out, String(indent));
    return out.c_str();
}

// The length travels with the bytes, so the text is not cut at a zero byte. A null result means
// that the text did not parse.
std::unique_ptr<JsonNode> parseForWriter(const std::string& text) {
    return std::unique_ptr<JsonNode>(parseJson(String::fromBytes(text.data(), static_cast<int>(text.size()), -1)));
}

TEST(JsonWriterTest, StringEscapes) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", R"("")"},
        {"plain text/with slash", R"("plain text/with slash")"},
        {"q\"b\\t\t", R"("q\"b\\t\t")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"bad\xC3(", "\"bad\xEF\xBF\xBD(\""},
        {"\xFF\xFE", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        // Runs longer than the 8-byte fast path, with the special byte at every offset of a block.
        {"0123456789abcdef\"", R"("0123456789abcdef\"")"},
        {"01234567\n9abcdef", R"("01234567\n9abcdef")"},
        {"0123456\x80", "\"0123456\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.text), c.expected);
    }
    StringBuilder out;
    // A null String pointer gives the bare word null, unlike the empty string in the table, which
    // gives two quotes.
    writeJsonString(static_cast<const String*>(nullptr), out);
    EXPECT_EQ(std::string(out.c_str()), "null");
}

TEST(JsonWriterTest, CompactText) {
    JsonObject object;
    object.addInt("a", 1);
    JsonArray* list = new JsonArray();
    list->addBool(true);
    list->addNull();
    // The list is handed over to the object and must not be deleted here.
    object.add("b", list);
    EXPECT_EQ(compactJson(&object), R"({"a":1,"b":[true,null]})");
    EXPECT_EQ(compactJson(nullptr), "null");

    // Floats are written with the fewest digits that identify them, without a trailing \".0\", and
    // negative zero loses its sign. This differs from writeJsonDouble, which gives \"3.0\" and
    // \"-0.0\".
    const struct {
        JsonNumber number;
        const char* expected;
    } numbers[] = {
        {JsonNumber(100.0f), "100"},   {JsonNumber(0.5f), "0.5"},       {JsonNumber(1e-3f), "0.001"},
        {JsonNumber(0), "0"},          {JsonNumber(INT64_MIN), "-9223372036854775808"},
        {JsonNumber(-0.0f), "0"},      {JsonNumber(1e20f), "1e20"},     {JsonNumber(1.2345679e10f), "12345679e3"},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(compactJson(&c.number), c.expected);
    }
    std::unique_ptr<String> text(JsonNode::toJsonString(&object, 4));
    EXPECT_EQ(std::string(text->c_str()), R"({"a":1,"b":[true,null]})");
}

TEST(JsonWriterTest, NonFiniteFloatsAreWrittenAsNullAndReported) {
    JsonArray array;
    array.addFloat(NAN);
    array.addFloat(INFINITY);
    array.addFloat(-INFINITY);
    const int before = getErrorCount();
    ::testing::internal::CaptureStdout();
    const std::string text = compactJson(&array);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "[null,null,null]");
    // One error for each value, not one for each document.
    EXPECT_EQ(getErrorCount() - before, 3);

    // Written as null, a document with a non-finite member still reads back with all its other members;
    // a NaN or Infinity word in its place would make the whole document unreadable.
    JsonObject object;
    object.addFloat("broken", NAN);
    object.addInt("kept", 7);
    ::testing::internal::CaptureStdout();
    const std::string written = compactJson(&object);
    std::unique_ptr<JsonNode> back(parseJson(String(written.c_str())));
    std::unique_ptr<JsonNode> withWord(parseJson(String(R"({"broken":NaN,"kept":7})")));
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->asObject()->getInt("kept", 0), 7);
    EXPECT_EQ(withWord, nullptr);
}

// A float with an integer value whose shortest digits followed by zeros would name another integer is
// written in exponent form: read back, it is the same number, also as an integer. Plain digits would
// read back as an integer node of another value.
TEST(JsonWriterTest, IntegerValuedFloatsReadBackAsTheSameNumber) {
    // The shortest digits of 4294967296.0f are 42949673, and two zeros after them would name
    // 4294967300, hence 42949673e2. For 3.0e9f the padded digits are the exact value, so they are
    // written plainly, and the node read back still has to equal the float node.
    const struct {
        float value;
        const char* text;
        int64_t integer;
    } cases[] = {
        {4294967296.0f, "42949673e2", 4294967296LL},
        {1.2345679e10f, "12345679e3", 12345678848LL},
        {3.0e9f, "3000000000", 3000000000LL},
    };
    for (const auto& c : cases) {
        JsonNumber number(c.value);
        const std::string text = compactJson(&number);
        EXPECT_EQ(text, c.text);
        std::unique_ptr<JsonNode> back(parseJson(String(text.c_str())));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->asNumber()->getInt64(), c.integer) << text;
        EXPECT_TRUE(number.equals(back.get())) << text;
    }
    std::unique_ptr<JsonNode> plainDigits(parseJson(String("4294967300")));
    EXPECT_EQ(plainDigits->asNumber()->getInt64(), 4294967300LL);
    // Equality must not round the integer to float first: floats of this size are 512 apart, so
    // 4294967300 would round to 4294967296 and the two would compare equal.
    EXPECT_FALSE(JsonNumber(4294967296.0f).equals(plainDigits.get()));
}

// Random trees built in code: their compact and formatted texts read back as equal trees.
class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : random_(seed) {}

    // Returns a tree that the caller owns, and each child is handed to its parent as soon as it is
    // made. Kinds 4 and 5 are the containers; past depth 4 the draw is limited to kinds 0 to 3, so
    // the recursion ends with scalars at depth 5 at the latest.
    JsonNode* make(int depth) {
        const int kind = static_cast<int>(random_() % (depth > 4 ? 4 : 6));
        switch (kind) {
        // Widening before the subtraction keeps it signed: the 32-bit draw becomes a value from
        // -2147483648 to 2147483647.
        case 0: return new JsonNumber(static_cast<long long>(random_()) - (1LL << 31));
        case 1: {
            float f;
            // Random bit patterns reach tiny, huge and subnormal floats alike. NaN and infinity
            // are drawn again because they are written as null and could not read back as equal
            // numbers.
            do {
                f = std::bit_cast<float>(static_cast<uint32_t>(random_()));
            } while (!std::isfinite(f));
            return new JsonNumber(f);
        }
        case 2: return new JsonString(randomText());
        // The cast gives both branches the common type JsonNode*, without which the conditional
        // would not compile.
        case 3: return random_() % 3 == 0 ? static_cast<JsonNode*>(new JsonNull()) : new JsonBoolean(random_() % 2 == 0);
        case 4: {
            auto* array = new JsonArray();
            // The count may be 0, so empty arrays occur as well.
            for (int n = static_cast<int>(random_() % 30); n > 0; --n) {
                array->add(make(depth + 1));
            }
            return array;
        }
        default: {
            auto* object = new JsonObject();
            for (int n = static_cast<int>(random_() % 14); n > 0; --n) {
                // Up to 13 names are drawn from 1000, so an object can be given the same key
                // twice.
                object->add(String::format("k%u", static_cast<unsigned>(random_() % 1000)), make(depth + 1));
            }
            return object;
        }
        }
    }

private:
    // Valid UTF-8 of every kind of character: controls, quotes, backslashes, 2-, 3- and 4-byte forms.
    String randomText() {
        StringBuilder out;
        // The values sit on the edges of the encoded lengths: 0x7FF is the last two-byte
        // character, 0x800 and 0xFFFF are the first and last of three bytes, 0x10000 and 0x10FFFF
        // those of four. Surrogates are left out because they have no valid UTF-8 form.
        static const int32_t pool[] = {'a', 'Z', ' ', '"', '\\', '/', '\b', '\t', '\n', 0x01, 0x1F, 0x7F,
                                       0xE9, 0x7FF, 0x800, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
        for (int n = static_cast<int>(random_() % 24); n > 0; --n) {
            out.appendCodePoint(pool[random_() % (sizeof pool / sizeof pool[0])]);
        }
        return out.toString();
    }

    std::mt19937 random_;
};

// The forms below are those the stored run-state files have always had (written then by another JSON
// library from the float widened to double).
TEST(JsonWriterTest, DoublesInTheStoredFilesForm) {
    // The digits are the shortest for the double, not for the float, so 0.1f shows its widening
    // error. Exponent form starts below 0.0001 and is used again at 1e16: 0.0001f lies just under
    // the lower bound and gets an exponent, while 0.000123f and 1e15f stay plain. Whole numbers in
    // plain form keep \".0\", and the exponent has a sign and at least two digits.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {2500.0f, "2500.0"},
        {0.1f, "0.10000000149011612"},
        {1234.5f, "1234.5"},
        {0.0001f, "9.999999747378752e-05"},
        {1e-5f, "9.999999747378752e-06"},
        {0.000123f, "0.0001230000052601099"},
        {3.0f, "3.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-0.5f, "-0.5"},
        {1e16f, "1.0000000272564224e+16"},
        {1e15f, "999999986991104.0"},
        {123456789.0f, "123456792.0"},
        {3.4028235e38f, "3.4028234663852886e+38"},
        {1.17549435e-38f, "1.1754943508222875e-38"},
        {1e-45f, "1.401298464324817e-45"},
        {12.375f, "12.375"},
    };
    for (const auto& c : cases) {
        StringBuilder out;
        writeJsonDouble(static_cast<double>(c.value), out);
        EXPECT_STREQ(out.c_str(), c.expected) << c.expected;
    }
    StringBuilder out;
    EXPECT_EQ(test::errorsDuring([&] { writeJsonDouble(std::nan(""), out); }), 1);
    EXPECT_STREQ(out.c_str(), "null");
}

TEST(JsonParserTest, StrictReadRefusesWhatTheLenientReadAccepts) {
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {R"({"a":[1,2.5,"x"],"b":null})", true},
        {"\xEF\xBB\xBF{\"a\":1} \r\n\t", true},   // byte-order mark, whitespace after
        {"[1] x", false},                                // text after the value
        {"{\"a\":1}{}", false},
        {"{\"a\":\"\xC3\"}", false},                  // a string that is not UTF-8
        {"{\"a\":1,}", false},
        {"{\"a\":", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Pointer and length are passed as they are, so the bad UTF-8 byte reaches the parser
        // unchanged.
        std::unique_ptr<JsonNode> node(parseJsonStrict(c.text.data(), c.text.size()));
        EXPECT_EQ(node != nullptr, c.accepted) << c.text;
    }
    EXPECT_EQ(parseJsonStrict(nullptr, 0), nullptr);
}

TEST(JsonNodeTest, ReplaceNodeKeepsThePosition) {
    std::unique_ptr<JsonNode> node = parseForWriter(R"({"a":1,"b":{"x":1},"c":3})");
    JsonObject* object = node->asObject();
    // The new string takes the second place, where the object stood. The key \"d\" in the next
    // call does not exist yet, so its node is appended at the end.
    object->replaceNode("b", new JsonString("two"));
    object->replaceNode("d", new JsonNumber(4));
    EXPECT_EQ(compactJson(node.get()), R"({"a":1,"b":"two","c":3,"d":4})");
}

TEST(JsonWriterTest, WrittenTreesReadBackEqual) {
    RandomTrees trees(7);
    ::testing::internal::CaptureStdout(); // duplicate keys are reported
    for (int i = 0; i < 300; ++i) {
        std::unique_ptr<JsonNode> tree(trees.make(0));
        const std::string text = compactJson(tree.get());
        std::unique_ptr<JsonNode> back = parseForWriter(text);
        ASSERT_NE(back, nullptr) << text;
        EXPECT_TRUE(tree->equals(back.get())) << text;
        // Equality accepts a float and an integer node of the same value, so the second text is
        // compared too: member order and the spelling of numbers must survive the round trip.
        EXPECT_EQ(compactJson(back.get()), text);
        std::unique_ptr<JsonNode> fromPretty = parseForWriter(pretty(tree.get()));
        ASSERT_NE(fromPretty, nullptr);
        EXPECT_TRUE(tree->equals(fromPretty.get())) << pretty(tree.get());
        StringBuilder indented;
        // writePretty on the node lays out the outermost container differently from the formatter,
        // so its text is parsed as a third form.
        tree->writePretty(indented, String("  "));
        std::unique_ptr<JsonNode> fromIndented = parseForWriter(indented.c_str());
        ASSERT_NE(fromIndented, nullptr);
        EXPECT_TRUE(tree->equals(fromIndented.get()));
    }
    ::testing::internal::GetCapturedStdout();
}

TEST(JsonFormatterTest, LayoutCases) {
    std::string numbers = "[";
    for (int i = 1; i <= 25; ++i) {
        numbers.append(std::to_string(i)).append(i < 25 ? "," : "]");
    }
    // Numbers in a long array break after every tenth. Eight scalar members stay on one line and
    // nine do not. Three nested objects fit on one line; with a fourth the outermost is opened up
    // and the three inside it stay together, as in the last case, where the first element remains
    // on one line and the second is split.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {numbers, "[1,2,3,4,5,6,7,8,9,10,\n\t11,12,13,14,15,16,17,18,19,20,\n\t21,22,23,24,25]"},
        {"[[1,2],[3]]", "[[1,2],[3]]"},
        {"[{}]", "[{}]"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"5", "5"},
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8})", R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8})"},
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9})",
         "{\n\t\"a\":1,\n\t\"b\":2,\n\t\"c\":3,\n\t\"d\":4,\n\t\"e\":5,\n\t\"f\":6,\n\t\"g\":7,\n\t\"h\":8,\n\t\"i\":9\n}"},
        {R"({"a":{"b":{"c":1}}})", R"({"a":{"b":{"c":1}}})"},
        {R"({"a":{"b":{"c":{"d":1}}}})", "{\n\t\"a\":{\"b\":{\"c\":{\"d\":1}}}\n}"},
        {R"([{"a":[1,2]},{"b":{"c":{"d":{}}}}])", "[\n\t{\"a\":[1,2]},\n\t{\n\t\t\"b\":{\"c\":{\"d\":{}}}\n\t}\n]"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<JsonNode> node = parseForWriter(c.text);
        ASSERT_NE(node, nullptr) << c.text;
        EXPECT_EQ(pretty(node.get()), c.expected) << c.text;
    }
    // Lines inside a container start with its indent and a tab; nested containers get the indent unit.
    std::string list = R"({"list":[)";
    // With an indent of two spaces, the member line starts with them and one tab, and each element
    // of the list with them and two tabs. Closing brackets step back one tab, and the opening
    // brace gets no indent, since the caller has already placed it.
    std::string expected = "{\n  \t\"list\":[";
    for (int i = 1; i <= 17; ++i) {
        const std::string number = std::to_string(i);
        list.append("[").append(number).append(i < 17 ? "]," : "]]}");
        expected.append("\n  \t\t[").append(number).append(i < 17 ? "]," : "]");
    }
    expected += "\n  \t]\n  }";
    std::unique_ptr<JsonNode> nested = parseForWriter(list);
    EXPECT_EQ(pretty(nested.get(), "  "), expected);
}

TEST(JsonFormatterTest, Measures) {
    std::unique_ptr<JsonNode> node = parseForWriter(R"([[1,2],[3]])");
    EXPECT_EQ(JsonFormatter::measureDepth(node.get(), 10), 2);
    // Containers add nothing to the size themselves, so the three numbers make 3. In the object
    // below, 5 is reached by three member names and two scalars.
    EXPECT_EQ(JsonFormatter::measureSize(node.get(), 100), 3);
    std::unique_ptr<JsonNode> object = parseForWriter(R"({"a":1,"b":{"c":[true]}})");
    EXPECT_EQ(JsonFormatter::measureDepth(object.get(), 10), 3);
    EXPECT_EQ(JsonFormatter::measureSize(object.get(), 100), 5);
    EXPECT_EQ(JsonFormatter::measureDepth(object.get(), 2), 2); // stops at the limit
    EXPECT_EQ(JsonFormatter::measureSize(object.get(), 3), 3);
    std::unique_ptr<JsonNode> empty = parseForWriter("[{}]");
    // An empty container still counts as a level of depth, although it adds nothing to the size.
    EXPECT_EQ(JsonFormatter::measureDepth(empty.get(), 10), 2);
    EXPECT_EQ(JsonFormatter::measureSize(empty.get(), 10), 0);
}

TEST(JsonFormatterTest, AFormatterMayOwnItsOutput) {
    std::unique_ptr<JsonNode> node = parseForWriter(R"({"a":[1,2],"b":"x"})");
    StringBuilder given;
    // The formatter writes into the builder it was given, which is declared first and so outlives
    // it.
    JsonFormatter onGiven(given, String(">"));
    onGiven.format(node.get());
    // The value -1 is a marker of this loop for the constructor without a capacity. The capacity
    // must not change the text.
    for (int capacity : {-1, 0, 4096}) {
        SCOPED_TRACE(capacity);
        std::unique_ptr<JsonFormatter> owning =
            capacity < 0 ? std::make_unique<JsonFormatter>(String(">")) : std::make_unique<JsonFormatter>(String(">"), capacity);
        EXPECT_NE(&owning->output(), &given);
        owning->format(node.get());
        EXPECT_EQ(std::string(owning->output().c_str()), std::string(given.c_str()));
    }
    EXPECT_EQ(&onGiven.output(), &given);
}

TEST(JsonFormatterTest, ContainerWritePretty) {
    std::unique_ptr<JsonNode> array = parseForWriter("[1,[2]]");
    StringBuilder out;
    array->writePretty(out, String());
    // The outermost container is opened up even when it is short; the formatter keeps the same
    // array on one line, as the end of this test shows.
    EXPECT_EQ(std::string(out.c_str()), "[\n\t1,\n\t[2]\n]");

    std::unique_ptr<JsonNode> object = parseForWriter(R"({"a":1,"b":{"c":[]}})");
    StringBuilder objectOut;
    object->writePretty(objectOut, String(">"));
    // Members of the outermost object have a space after the colon, while nested values keep the
    // compact form. The indent stands before every line but the first.
    EXPECT_EQ(std::string(objectOut.c_str()), "{\n>\t\"a\": 1,\n>\t\"b\": {\"c\":[]}\n>}");

    JsonArray emptyArray;
    JsonObject emptyObject;
    JsonNumber number(2.5f);
    StringBuilder scalars;
    // Empty containers and scalars have no inner lines, so the indent does not appear, and the
    // three texts follow each other in one builder.
    emptyArray.writePretty(scalars, String("x"));
    emptyObject.writePretty(scalars, String("x"));
    number.writePretty(scalars, String("x"));
    EXPECT_EQ(std::string(scalars.c_str()), "[]{}2.5");

    std::unique_ptr<String> text(JsonNode::toPrettyText(array.get(), 8));
    EXPECT_EQ(std::string(text->c_str()), "[1,[2]]");
}

} // namespace
} // namespace ql
