/*
 * Runs the TOML reader, its scanning helpers and the TOML writer over small texts and checks the
 * trees, the output and the reports. Reading goes from a byte string through text() into
 * parseTomlDocument, with the reports gathered by an Errors listener; writing goes through
 * toTomlText back to a byte string. Tables of cases drive much of the reader testing, so a new
 * rule often needs just another row, and the round-trip tests join both directions by comparing
 * trees. The quiet flag and the log counters are shared by the whole process, so the tests compare
 * differences in counts and put the flag back.
 */
#include "json/TomlParser.h"

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/TomlWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "LogCapture.h"
#include "JsonTestText.h"

namespace ql {
namespace {

using test::errorsDuring;

// Keeps every error message of a parse.
class Errors : public JsonErrorListener {
public:
    // The length goes along with the pointer, so a message that holds a NUL byte is not cut there,
    // and the copy does not depend on the lifetime of the String passed in.
    void onError(const String& message) override { messages.emplace_back(message.c_str(), static_cast<size_t>(message.length())); }
    // Messages stay in order of arrival and nothing clears them, so a listener used for several
    // calls keeps adding to the same list.
    std::vector<std::string> messages;
};

// Takes the size from the string instead of looking for a terminator, so a NUL in the middle of a
// test document reaches the parser.
String text(const std::string& s) { return String::fromBytes(s.data(), static_cast<int>(s.size()), -1); }

// The caller owns the tree, and null means that the parse failed. Without a listener from the
// caller the reports go to a local one and are dropped; passing null on to the parser would send
// them to the debug log instead.
std::unique_ptr<JsonObject> readToml(const std::string& source, Errors* errors = nullptr) {
    Errors local;
    return std::unique_ptr<JsonObject>(parseTomlDocument(text(source), errors != nullptr ? errors : &local));
}

// The text returned by toTomlText belongs to the caller, so the unique_ptr frees it once the bytes
// are copied. The copy goes by length and not by terminator.
std::string writeToml(const JsonObject& root) {
    std::unique_ptr<String> out(toTomlText(&root));
    return std::string(out->c_str(), static_cast<size_t>(out->length()));
}

// Builds the source tree of a writer test from JSON, so that the tree does not depend on the TOML
// reader. The caller owns the result.
std::unique_ptr<JsonObject> readJson(const std::string& source) {
    const String s = text(source);
    return std::unique_ptr<JsonObject>(parseJsonObject(s));
}

// A document that must be read without a single report. The tree is compared as text, so the order
// of members counts. A row cannot hold a raw NUL, because the conversion from const char* to
// std::string stops there; the row about NUL uses an escape.
struct ReadCase {
    const char* name;
    const char* toml;
    const char* json; // compact JSON text of the tree
};

// Some rows need counting. In "quotes inside multi-line strings" five quotes follow the last
// backslash: the first is escaped, the second is content and the last three close the string. In
// "literal with closing quotes in content" two of the five apostrophes are content, which gives
// a''. In "line-ending backslash" each backslash swallows the white space and line feeds up to the
// next text, so just the space before the second one is left between a and b.
const ReadCase kReadCases[] = {
    {"key values", "a = 1\nb = \"two\"\nc = true\nd = false\n", R"({"a":1,"b":"two","c":true,"d":false})"},
    {"comments and blank lines", "# head\n\n  a = 1 # tail\n\t\n# end", R"({"a":1})"},
    {"crlf line ends", "a = 1\r\nb = 2\r\n", R"({"a":1,"b":2})"},
    {"byte order mark", "\xEF\xBB\xBF" "a = 1\n", R"({"a":1})"},
    {"dotted keys make nested tables", "a.b.c = 1\na.b.d = 2\n", R"({"a":{"b":{"c":1,"d":2}}})"},
    {"spaces around dots", "a . b = 1", R"({"a":{"b":1}})"},
    {"header reopens a dotted table", "a.b = 1\n[a]\nc = 2\n", R"({"a":{"b":1,"c":2}})"},
    {"a table defined twice merges", "[x]\na = 1\n[y]\n[x]\nb = 2\n", R"({"x":{"a":1,"b":2},"y":{}})"},
    {"nested headers", "[a.b]\nc = 1\n[ a . d ]\ne = 2\n", R"({"a":{"b":{"c":1},"d":{"e":2}}})"},
    {"arrays of tables", "[[items]]\nn = 1\n[[items]]\nn = 2\n[items.sub]\nk = 3\n",
     R"({"items":[{"n":1},{"n":2,"sub":{"k":3}}]})"},
    {"nested arrays of tables", "[[a]]\n[[a.b]]\nx = 1\n[[a.b]]\nx = 2\n[[a]]\n", R"({"a":[{"b":[{"x":1},{"x":2}]},{}]})"},
    {"mixed inline array with trailing comma", "k = [1, \"two\", [3], {x = 4},]\n", R"({"k":[1,"two",[3],{"x":4}]})"},
    {"array over lines with comments", "k = [\n  1, # one\n  2\n  ,3\n]\n", R"({"k":[1,2,3]})"},
    {"empty containers", "a = []\nb = {}\nc = [[], {}]\n", R"({"a":[],"b":{},"c":[[],{}]})"},
    {"inline table with trailing comma", "t = {a = 1,}\n", R"({"t":{"a":1}})"},
    {"inline table with dotted keys", "t = {a.b = 1, a.c = \"x\"}\n", R"({"t":{"a":{"b":1,"c":"x"}}})"},
    {"quoted keys", "\"a.b\" = 1\n'c d' = 2\n\"e\\tf\" = 3\n", R"({"a.b":1,"c d":2,"e\tf":3})"},
    {"basic string escapes", R"(s = "a\tb\n\"q\" \\ \u00C9\u00E9\U0001F600")", "{\"s\":\"a\\tb\\n\\\"q\\\" \\\\ \xC3\x89\xC3\xA9\xF0\x9F\x98\x80\"}"},
    {"escaped NUL", R"(s = "a\u0000b")", "{\"s\":\"a\\u0000b\"}"},
    {"literal string keeps backslashes", R"(p = 'C:\dir\n')", R"({"p":"C:\\dir\\n"})"},
    {"multi-line basic drops the first line feed", "s = \"\"\"\nline1\nline2\"\"\"\n", R"({"s":"line1\nline2"})"},
    {"line-ending backslash", "s = \"\"\"\\\n   a \\  \n\n   b\"\"\"\n", R"({"s":"a b"})"},
    {"quotes inside multi-line strings", "s = \"\"\"say \"hi\" \"\"twice\"\" \\\"\"\"\"\"\n", R"({"s":"say \"hi\" \"\"twice\"\" \"\""})"},
    {"multi-line literal", "s = '''\nit's\n  raw \\n'''\n", R"({"s":"it's\n  raw \\n"})"},
    {"literal with closing quotes in content", "s = '''a'''''\n", R"({"s":"a''"})"},
    {"empty strings", "a = ''\nb = \"\"\nc = ''''''\nd = \"\"\"\"\"\"\n", R"({"a":"","b":"","c":"","d":""})"},
    {"integers", "a = 0\nb = -0\nc = +17\n", R"({"a":0,"b":0,"c":17})"},
    {"64-bit limits", "a = 9223372036854775807\nb = -9223372036854775808\n",
     R"({"a":9223372036854775807,"b":-9223372036854775808})"},
    {"apostrophes in a one-line string", "a = \"it''s\"\nb = \"''\\u0027\"\n", R"({"a":"it''s","b":"'''"})"},
    {"floats", "a = 1.5\nb = -2.5e-3\nc = 1e3\nd = 6.25E+2\nf = 0.0\n",
     R"({"a":1.5,"b":-0.0025,"c":1000,"d":625,"f":0})"},
    {"dates and times stay text", "d = 2024-01-31\nt = 07:30:00\ndt = 1979-05-27T07:32:00.5-07:00\nsp = 1979-05-27 07:32:00 # c\n",
     R"({"d":"2024-01-31","t":"07:30:00","dt":"1979-05-27T07:32:00.5-07:00","sp":"1979-05-27 07:32:00"})"},
    {"booleans in any case", "a = TRUE\nb = False\n", R"({"a":true,"b":false})"},
    {"the null text", "a = \"null\"\nb = 'null'\nc = [\"null\"]\n", R"({"a":null,"b":null,"c":[null]})"},
    {"an escaped null text stays a string", R"(a = "\u006Eull")", R"({"a":"null"})"},
    {"ten header keys", "[a.b.c.d.e.f.g.h.i.j]\nk = 1\n", R"({"a":{"b":{"c":{"d":{"e":{"f":{"g":{"h":{"i":{"j":{"k":1}}}}}}}}}}})"},
    {"a header after key values", "a = 1\n[t]\nb = 2\n[[u]]\nc = 3", R"({"a":1,"t":{"b":2},"u":[{"c":3}]})"},
};

// Quoted text that reads null becomes a JSON null, while the same word with an escaped first
// letter stays a string. The writer relies on this pair of rules to keep the two apart.
TEST(TomlReadTest, ReadsTheDocumentsOfTheTable) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // A new listener for each row, so that messages[0] and the check for no messages concern
        // this row alone.
        Errors errors;
        std::unique_ptr<JsonObject> root = readToml(c.toml, &errors);
        // A failed ASSERT leaves the test, so the rows after it do not run. The condition in the
        // message is needed because messages[0] must not be touched on an empty list.
        ASSERT_NE(root, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
        // A tree alone does not prove a good read, since some bad values are reported and the
        // document is kept all the same.
        EXPECT_TRUE(errors.messages.empty());
        // The JSON text does not show whether a number is a float: 1e3 prints as 1000 and 0.0 as
        // 0. The next test checks the kind.
        EXPECT_EQ(compactJson(root.get()), c.json);
    }
}

// A decimal point or an exponent makes a float even when the value is whole, so 3.0 and 1e3 are
// floats and 3 is not. The sign before nan is needed, as the bare word is refused with "no value".
TEST(TomlReadTest, NumberKindsFollowTheText) {
    std::unique_ptr<JsonObject> root = readToml("i = 3\nf = 3.0\ne = 1e3\nn = -inf\nq = +nan\np = +inf\nm = -nan\n");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->getNumber("i")->isFloat());
    EXPECT_TRUE(root->getNumber("f")->isFloat());
    EXPECT_TRUE(root->getNumber("e")->isFloat());
    EXPECT_EQ(root->getNumber("e")->getFloat(), 1000.0f);
    EXPECT_EQ(root->getNumber("n")->getFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(root->getNumber("p")->getFloat(), std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not succeed here.
    EXPECT_TRUE(std::isnan(root->getNumber("q")->getFloat()));
    EXPECT_TRUE(std::isnan(root->getNumber("m")->getFloat()));
}

// 1e400 lies above the largest double, about 1.8e308, and becomes infinity with the sign of the
// text. In "wide" the exponent alone would still fit a subnormal double, but the digits shift the
// value to 1e-325, below the smallest one, so it becomes zero.
TEST(TomlReadTest, FloatsOutsideTheDoubleRangeSaturate) {
    std::unique_ptr<JsonObject> root = readToml("big = 1e400\nneg = -1e400\ntiny = 1e-400\nwide = 0.00001e-320\n");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getNumber("big")->getFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(root->getNumber("neg")->getFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(root->getNumber("tiny")->getFloat(), 0.0f);
    EXPECT_EQ(root->getNumber("wide")->getFloat(), 0.0f);
}

TEST(TomlReadTest, WithoutAListenerErrorsGoToTheDebugLogUnlessQuiet) {
    // The count runs on through the whole process, so the test looks at the difference and not at
    // the total.
    const int before = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    // Calls the parser directly, because readToml would put in a listener of its own and nothing
    // would reach the log.
    EXPECT_EQ(parseTomlDocument(text("a = ?")), nullptr);
    // The flag is global and has to be cleared again below, or later tests would run with their
    // log reports switched off. The checks in between are EXPECT and not ASSERT, so a failure does
    // not skip the reset or the end of the capture.
    tomlQuietErrors = true;
    EXPECT_EQ(parseTomlDocument(text("a = ?")), nullptr);
    tomlQuietErrors = false;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Two failing parses ran, and the quiet one must not be counted.
    EXPECT_EQ(getDebugLogCount() - before, 1);
    EXPECT_NE(printed.find("line 1"), std::string::npos);
}

// A document whose parse must give no tree and exactly one message, which begins with the line
// number and contains the fragment.
struct TomlErrorCase {
    const char* name;
    const char* toml;
    int line;
    const char* fragment; // part of the message
};

// Several rows sit just past a limit that a row of kReadCases still meets: eleven header keys
// against ten, and 9223372036854775808 against the same number less one. An escaped NUL is refused
// in a key but accepted in a value. Two apostrophes in a row may stand in a one-line basic string,
// three may not.
const TomlErrorCase kTomlErrorCases[] = {
    {"key defined twice", "a = 1\na = 2\n", 2, "already defined"},
    {"value reused as a table", "a = 1\n[a]\n", 2, "as a value"},
    {"value reused by a dotted key", "a.b = 1\na.b.c = 2\n", 2, "as a value"},
    {"array of tables reused as a table", "[[a]]\n[a]\n", 2, "already defined"},
    {"table reused as an array of tables", "[a]\n[[a]]\n", 2, "already defined"},
    {"bad value", "\na = nothing\n", 2, "no value"},
    {"bare nan", "a = nan\n", 1, "no value"},
    {"bad boolean", "a = tru\n", 1, "boolean"},
    {"missing equals", "a 1\n", 1, "'='"},
    {"missing key", "= 1\n", 1, "unexpected"},
    {"text after a value", "a = 1 2\n", 1, "after a value"},
    {"text after a header", "[a] b\n", 1, "after a table header"},
    {"space inside the double bracket", "[ [items]]\n", 1, "expected a key"},
    {"unclosed array-of-tables header", "[[a] ]\n", 1, "']]'"},
    {"eleven header keys", "[a.b.c.d.e.f.g.h.i.j.k]\n", 1, "more than 10"},
    {"empty header", "[]\n", 1, "expected a key"},
    {"bad bare key", "a+b = 1\n", 1, "bare key"},
    {"bad character", "a = 1\n@ = 2\n", 2, "unexpected character"},
    {"line end in an inline table", "t = {a = 1,\n b = 2}\n", 1, "inline table"},
    {"unterminated inline table", "t = {a = 1", 1, "inline table"},
    {"unterminated array", "a = [1, 2\n\n", 3, "expected ']'"},
    {"unterminated basic string", "a = \"abc\nb = 1\n", 1, "unterminated string"},
    {"unterminated literal", "\na = 'abc\n", 2, "unterminated literal"},
    {"unterminated multi-line string", "a = \"\"\"abc\n\"\"\n", 1, "unterminated multi-line string"},
    {"unterminated multi-line literal", "a = '''abc''\n", 1, "unterminated multi-line literal"},
    {"raw line feed in an escaped key", "\"a\\nb\" = 1\n\"a\nb\" = 2\n", 2, "unterminated string"},
    {"empty quoted key", "\n\"\" = 1\n", 2, "may not be empty"},
    {"empty literal key", "a.'' = 1\n", 1, "may not be empty"},
    {"empty quoted header key", "[t.\"\"]\n", 1, "may not be empty"},
    {"bad escape in a key", "\"a\\qb\" = 1\n", 1, "bad escape"},
    {"NUL escaped into a quoted key", "\"a\\u0000b\" = 1\n", 1, "NUL"},
    {"NUL escaped into a header key", "[t.\"\\u0000\"]\n", 1, "NUL"},
    {"integer above 64 bits", "a = 9223372036854775808\n", 1, "64 bits"},
    {"integer below 64 bits", "a = -9223372036854775809\n", 1, "64 bits"},
    // A string whose escapes are malformed fails the whole document, wherever it stands.
    {"bad escape", "a = \"x\\qy\"\nb = 2\n", 1, "bad escape"},
    {"bad hex digit", "a = \"\\u00G0\"\n", 1, "hexadecimal"},
    {"too few hex digits", "a = \"\\u12\"\n", 1, "hexadecimal"},
    {"escape error on a later line of a multi-line string", "a = \"\"\"\nfirst\n\\q\"\"\"\n", 3, "bad escape"},
    {"backslash followed by text", "a = \"\"\"x\\  y\"\"\"\n", 1, "end the line"},
    {"bad escape inside an array", "a = [\"\\q\", \"ok\"]\n", 1, "bad escape"},
    {"bad escape inside an inline table", "t = {a = \"\\q\"}\n", 1, "bad escape"},
    {"three apostrophes in a one-line string", "a = 1\nb = \"it'''s\"\n", 2, "three apostrophes"},
};

// The parser must give up at the first error it finds, so a good line after the bad one does not
// rescue the document.
TEST(TomlReadTest, ErrorsFailTheParseWithTheirLine) {
    for (const TomlErrorCase& c : kTomlErrorCases) {
        SCOPED_TRACE(c.name);
        Errors errors;
        EXPECT_EQ(readToml(c.toml, &errors), nullptr);
        // Also guards messages[0] below, which must not be read from an empty list.
        ASSERT_EQ(errors.messages.size(), 1u);
        const std::string& message = errors.messages[0];
        EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

TEST(TomlReadTest, AnEmptyArrayInAHeaderPathIsTheProgramsErrorAndFailsTheParse) {
    // A header path that passes through an array of tables goes into its last element, and an
    // empty array has none to go into. Both header forms take that step for 'a' before they come
    // to 'b'.
    for (const char* toml : {"a = []\n[a.b]\n", "a = []\n[[a.b]]\n"}) {
        SCOPED_TRACE(toml);
        Errors errors;
        const int before = getErrorCount();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(readToml(toml, &errors), nullptr);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(getErrorCount() - before, 1);
        // The listener is passed but stays empty, so a null tree with no message is possible here:
        // this error goes to the program's error count and to the output.
        EXPECT_TRUE(errors.messages.empty());
        EXPECT_NE(printed.find("line 2: key 'a' names an empty array"), std::string::npos) << printed;
    }
}

// Values the document keeps after a report: a number not written in decimal digits is read up to its first
// other character; the rest of the document is read.
struct ReportedValueCase {
    // Shown by SCOPED_TRACE when a check of the row fails.
    const char* name;
    const char* toml;
    // The tree that is kept, with the replacement for the bad value in it.
    const char* json;
    // Line and fragment belong to the first message; a row may cause more than one.
    int line;
    const char* fragment;
};

// Reading stops at the first character that does not fit: 0x1F stops at x and gives 0, 12abc gives
// 12, and 1_0.2_5 gives 1. 012 loses nothing but is still reported. In the escape rows, D800 is a
// surrogate and 110000 is one past the last code point, 10FFFF, so neither is a Unicode scalar
// value. A lower-case hex digit empties the string, while a letter such as G, which is no hex
// digit, fails the whole parse in the table above.
const ReportedValueCase kReportedValueCases[] = {
    {"hex integer", "a = 0x1F\n", R"({"a":0})", 1, "read as 0"},
    {"octal integer", "a = 0o17\n", R"({"a":0})", 1, "read as 0"},
    {"binary integer", "a = 0b101\n", R"({"a":0})", 1, "read as 0"},
    {"hex above 64 bits", "a = 0x8000000000000000\n", R"({"a":0})", 1, "read as 0"},
    {"letters after digits", "a = 12abc\n", R"({"a":12})", 1, "read as 12"},
    {"underscore between digits", "a = 1_000\n", R"({"a":1})", 1, "read as 1"},
    {"underscores in a float", "a = 1_0.2_5\n", R"({"a":1})", 1, "read as 1"},
    {"double underscore", "a = 1__0\n", R"({"a":1})", 1, "malformed number"},
    {"leading zero", "a = 012\n", R"({"a":12})", 1, "read as 12"},
    {"hex without digits", "a = 0x\n", R"({"a":0})", 1, "read as 0"},
    {"signed hex", "a = -0x10\n", R"({"a":0})", 1, "read as 0"},
    {"fraction without digits", "a = 1.\n", R"({"a":1})", 1, "malformed number"},
    {"exponent without digits", "a = 1e\n", R"({"a":1})", 1, "malformed number"},
    {"a sign alone", "a = -\n", R"({"a":0})", 1, "read as 0"},
    {"a letter i without the infinity text", "a = ixyz\nb = Inch\n", R"({"a":0,"b":0})", 1, "read as 0"},
    // Well-formed escapes whose text cannot be read: the value is an empty string.
    {"lower-case hex digits", "\n\na = \"\\u00e9\"\nb = \"\\u00C9\"\n", "{\"a\":\"\",\"b\":\"\xC3\x89\"}", 3, "'e'"},
    {"surrogate escape", "a = \"\\uD800\"\nb = 1\n", R"({"a":"","b":1})", 1, "scalar"},
    {"escape beyond Unicode", "a = \"\\U00110000\"\n", R"({"a":""})", 1, "scalar"},
    {"raw control character", "a = \"x\x01y\"\nb = 'z'\n", R"({"a":"","b":"z"})", 1, "control character"},
    {"raw control character in an array", "a = [\"x\x7Fy\", \"ok\"]\n", R"({"a":["","ok"]})", 1, "control character"},
};

// The counterpart of the error table: here the tree must exist although something was reported,
// and values after the bad one must still be read.
TEST(TomlReadTest, BadValuesAreReportedAndTheDocumentIsKept) {
    for (const ReportedValueCase& c : kReportedValueCases) {
        SCOPED_TRACE(c.name);
        Errors errors;
        std::unique_ptr<JsonObject> root = readToml(c.toml, &errors);
        ASSERT_NE(root, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
        EXPECT_EQ(compactJson(root.get()), c.json);
        // Asks for at least one message and not for exactly one, because a row may hold two bad
        // values, as the one with ixyz and Inch does.
        ASSERT_FALSE(errors.messages.empty());
        const std::string& message = errors.messages[0];
        EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

TEST(TomlReadTest, NulInsideALiteralStringIsUnterminated) {
    Errors errors;
    // The explicit length of 10 carries the NUL into the string; without it the constructor would
    // stop after x. For the same reason this case cannot be a row of the table, whose texts are
    // plain const char pointers.
    EXPECT_EQ(readToml(std::string("a = 'x\0y'\n", 10), &errors), nullptr);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("unterminated literal"), std::string::npos) << errors.messages[0];
}

// Cuts the document after every byte but the last, so the input ends once inside each construct:
// header, quoted key, escape, closing quotes, array and inline table.
TEST(TomlReadTest, TruncatedInputsFailCleanly) {
    const std::string document = "[[a.'b']]\nk = \"\"\"x\\u00E9\"\"\"\nl = '''y'''\nt = {m = [1, {n = 2}]}\n";
    for (size_t cut = 0; cut < document.size(); ++cut) {
        // An exact copy on the heap, so that a read past the end is caught by the sanitizers.
        const std::string prefix = document.substr(0, cut);
        Errors errors;
        std::unique_ptr<JsonObject> root = readToml(prefix, &errors);
        // A prefix gives either a tree or a message, never both and never neither. Text added to
        // the document must therefore avoid values that are reported but kept, because a prefix
        // with such a value would have both.
        EXPECT_EQ(root == nullptr, !errors.messages.empty()) << prefix;
    }
}

TEST(TomlReadTest, NestingIsCapped) {
    // Depth 3 gives "a = [[[]]]".
    const auto nestedArrays = [](int depth) {
        return "a = " + std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    // Depth 2 gives "a = {b = {b = 1}}"; the innermost value is a plain number and adds no level.
    const auto nestedInlineTables = [](int depth) {
        std::string s = "a = ";
        for (int i = 0; i < depth; ++i) {
            s += "{b = ";
        }
        s += "1";
        for (int i = 0; i < depth; ++i) {
            s += "}";
        }
        return s;
    };
    // Three segments give "k.k.k = 1". The loop starts at 1 because the first segment is already
    // in the string.
    const auto dottedKey = [](int segments) {
        std::string s = "k";
        for (int i = 1; i < segments; ++i) {
            s += ".k";
        }
        return s + " = 1";
    };
    // The root table counts as one container.
    EXPECT_NE(readToml(nestedArrays(kTomlMaxDepth - 1)), nullptr);
    // kTomlMaxDepth - 1 inline tables and the root together make exactly kTomlMaxDepth containers,
    // the deepest document that is still accepted.
    EXPECT_NE(readToml(nestedInlineTables(kTomlMaxDepth - 1)), nullptr);
    EXPECT_NE(readToml(dottedKey(kTomlMaxDepth)), nullptr); // the last segment is the value's key
    // The first three texts are one level past the limit. The last goes far beyond it and must be
    // refused with the same single message, not with one for each bracket that is too deep.
    for (const std::string& deep : {nestedArrays(kTomlMaxDepth), nestedInlineTables(kTomlMaxDepth),
                                    dottedKey(kTomlMaxDepth + 1), nestedArrays(100000)}) {
        Errors errors;
        EXPECT_EQ(readToml(deep, &errors), nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("deeper"), std::string::npos);
    }
}

// Calls the helpers directly, with the line number and the listener that the parser would
// otherwise supply.
TEST(TomlReadTest, UnquoteAndScanPieces) {
    String out;
    // Shared by the three calls below on purpose: the good one adds nothing and each refusal adds
    // two messages, so indexes 2 and 3 belong to the second refusal.
    Errors errors;
    // The line break after the opening quotes is dropped as a whole, carriage return included, so
    // just x is left.
    EXPECT_TRUE(tomlUnquote("'''\r\nx'''", 1, &errors, out));
    EXPECT_EQ(out, String("x"));
    EXPECT_FALSE(tomlUnquote("'x\"", 1, &errors, out));
    // A single quote character cannot both open and close the text.
    EXPECT_FALSE(tomlUnquote("\"", 1, &errors, out));
    // Each refusal reports the text, then the form a quoted text has.
    ASSERT_EQ(errors.messages.size(), 4u);
    EXPECT_NE(errors.messages[2].find("'\"'"), std::string::npos) << errors.messages[2];
    EXPECT_NE(errors.messages[3].find("same quote"), std::string::npos) << errors.messages[3];

    int year = 0;
    int month = 0;
    int day = 0;
    // The second argument is the offset where the scan starts, here just after "x=". The result is
    // 0 for a match and -1 otherwise.
    EXPECT_EQ(tomlScanDate("x=2024-02-29", 2, &year, &month, &day), 0);
    // Packs three fields into one number: 2024 * 10000 + 2 * 100 + 29 is 20240229.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20240229);
    // The text is one character too short for a date, and the year comes back as -1 although its
    // four digits are there. The pointers for the other fields may be left out.
    EXPECT_EQ(tomlScanDate("2024-02-2", 0, &year), -1);
    EXPECT_EQ(year, -1);
    // The fields read before the one where the scan stopped are kept; the others are -1.
    struct ScanCase {
        const char* text;
        int result, first, second, third;
    };
    // A field is kept once the separator after it has matched as well: "2024/11-01" loses its year
    // to the slash, while "2024-1x-01" keeps 2024 and stops in the month.
    const ScanCase dates[] = {
        {"2024-1x-01", -1, 2024, -1, -1},
        {"2024-11-0x", -1, 2024, 11, -1},
        {"2024/11-01", -1, -1, -1, -1},
        {"20x4-11-01", -1, -1, -1, -1},
    };
    // The variables still hold the fields of the call before, so the expected -1 shows that the
    // scan writes the fields it did not reach.
    for (const ScanCase& c : dates) {
        EXPECT_EQ(tomlScanDate(c.text, 0, &year, &month, &day), c.result) << c.text;
        EXPECT_EQ(year, c.first) << c.text;
        EXPECT_EQ(month, c.second) << c.text;
        EXPECT_EQ(day, c.third) << c.text;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    EXPECT_EQ(tomlScanTime("07:3x:00", 0, &hour, &minute, &second), -1);
    // Hour 7 was read, minute and second are -1, so the sum is 70000 - 100 - 1 = 69899.
    EXPECT_EQ(hour * 10000 + minute * 100 + second, 7 * 10000 - 100 - 1);
    EXPECT_EQ(tomlScanTime("x07:30:05", 1, &hour, &minute, &second), 0);
    EXPECT_EQ(hour * 10000 + minute * 100 + second, 73005);
    // Second 60 is accepted, as a leap second needs it, and a caller that wants just the yes or no
    // can leave out the field pointers.
    EXPECT_EQ(tomlScanTime("23:59:60", 0), 0);
    // As long as a valid time, with a colon in the wrong place, so the length alone does not
    // decide.
    EXPECT_EQ(tomlScanTime("23:5:600", 0), -1);

    EXPECT_TRUE(isTomlFileName(String("config/game.toml")));
    EXPECT_FALSE(isTomlFileName(String("config/game.json")));
}

// --- writer ---

TEST(TomlWriteTest, PlainMembersThenSections) {
    // The null member comes out as the quoted text 'null', which the reader turns back into a
    // null. Each level of section indents by one more space, so the header of t.u has one space
    // and its member two.
    std::unique_ptr<JsonObject> root = readJson(R"({"a":1,"n":null,"t":{"b":true,"u":{"c":"x"}},"f":[]})");
    ASSERT_NE(root, nullptr);
    // Every table goes under its own header after the plain members, whatever the member order.
    EXPECT_EQ(writeToml(*root), "a=1\nn='null'\nf=[]\n\n[t]\n b=true\n\n [t.u]\n  c='x'\n");
    std::unique_ptr<JsonObject> sections = readJson(R"({"a":1,"n":null,"t":{"b":true,"u":{"c":"x"}}})");
    EXPECT_EQ(writeToml(*sections), "a=1\nn='null'\n\n[t]\n b=true\n\n [t.u]\n  c='x'\n");
}

TEST(TomlWriteTest, ArraysOfTablesBecomeSections) {
    // An array gets [[ ]] headers when its elements are tables. "mixed" also holds a number, so it
    // has to stay an inline array.
    std::unique_ptr<JsonObject> root = readJson(R"({"x":0,"items":[{"n":1},{"n":2,"sub":{"k":3}}],"mixed":[{"a":1},2]})");
    ASSERT_NE(root, nullptr);
    // "mixed" is a plain member after "items": it is written first, "items" becomes headers after it.
    EXPECT_EQ(writeToml(*root), "x=0\nmixed=[{a=1},2]\n\n[[items]]\n n=1\n\n[[items]]\n n=2\n\n [items.sub]\n  k=3\n");
    // Without "mixed" the order of the members already fits the output, and nothing has to move.
    root = readJson(R"({"x":0,"items":[{"n":1},{"n":2,"sub":{"k":3}}]})");
    EXPECT_EQ(writeToml(*root), "x=0\n\n[[items]]\n n=1\n\n[[items]]\n n=2\n\n [items.sub]\n  k=3\n");
}

// Covers the forms a key or string can take. Single quotes are used where the content allows it,
// and double quotes with escapes where an apostrophe or a control character rules them out.
TEST(TomlWriteTest, KeyAndStringForms) {
    JsonObject root;
    root.addInt("bare_key-1", 1);
    root.addInt("with space", 2);
    root.addInt("it's", 3);
    root.addInt("", 4);
    // The dot forces quotes; written bare, the key would be read as a table a with a member b.
    root.addInt("a.b", 5);
    root.addString("tab", String("a\tb"));
    // The literal is split because a hex escape in C++ takes as many hex digits as follow: joined,
    // \x01b would be a single character.
    root.addString("ctl", String("a\x01" "b\x7F"));
    // The length of 3 keeps the NUL and the b after it in the value.
    root.addString("nul", String::fromBytes("a\0b", 3, -1));
    // Single-quoted text has no escapes, so the double quotes and the backslash stand as they are.
    root.addString("quote", String("say \"hi\" \\"));
    // The escaped first letter keeps this string from being read back as a null.
    root.addString("null", String("null"));
    root.addString("empty", String(""));
    root.addString("utf8", String("\xC3\xA9"));
    // The third of the five apostrophes is escaped, so no three stand in a row, which the reader
    // would refuse in a one-line string.
    root.addString("apos", String("'''''x"));
    EXPECT_EQ(writeToml(root),
              "bare_key-1=1\n'with space'=2\n\"it's\"=3\n\"\"=4\n'a.b'=5\ntab=\"a\\tb\"\nctl=\"a\\u0001b\\u007F\"\n"
              "nul=\"a\\u0000b\"\nquote='say \"hi\" \\'\nnull=\"\\u006Eull\"\nempty=''\nutf8='\xC3\xA9'\n"
              "apos=\"''\\u0027''x\"\n");
    // The flag allows the bare form, as for a key: "abc" then gives 1 and needs no quotes. With it
    // off, the same text gives 3, the single-quoted form, and an apostrophe leads to 2, the
    // double-quoted one.
    EXPECT_EQ(tomlStringForm("abc", true), 1);
    EXPECT_EQ(tomlStringForm("abc", false), 3);
    EXPECT_EQ(tomlStringForm("a'b", false), 2);
}

// A float must be read back as a float, so a whole value gets ".0" when it has no exponent: 100.0,
// but 3e30. Nan is written with a sign because the reader refuses the bare word, and negative zero
// loses its sign.
TEST(TomlWriteTest, FloatsKeepTheirKind) {
    JsonObject root;
    root.addFloat("whole", 100.0f);
    root.addFloat("half", 0.5f);
    root.addFloat("small", 1e-20f);
    root.addFloat("big", 3e30f);
    root.addFloat("zero", -0.0f);
    root.addFloat("inf", std::numeric_limits<float>::infinity());
    root.addFloat("ninf", -std::numeric_limits<float>::infinity());
    root.addFloat("nan", std::numeric_limits<float>::quiet_NaN());
    // The magnitude of this value does not fit in an int64_t, so code that negated it before
    // writing the digits would overflow.
    root.addInt64("min", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(writeToml(root),
              "whole=100.0\nhalf=0.5\nsmall=1e-20\nbig=3e30\nzero=0.0\ninf=inf\nninf=-inf\nnan=+nan\nmin=-9223372036854775808\n");
}

TEST(TomlWriteTest, RandomFloatsReadBackBitForBit) {
    // A fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    JsonObject root;
    JsonArray* values = new JsonArray();
    for (int i = 0; i < 20000; ++i) {
        // Random bits, unlike random values, also reach subnormals, infinities and NaNs.
        const uint32_t bits = random();
        float value;
        // Copying the bytes is the defined way to view the bits as a float; a pointer cast would
        // break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        values->addFloat(value);
    }
    root.add("v", values);
    std::unique_ptr<JsonObject> back = readToml(writeToml(root));
    ASSERT_NE(back, nullptr);
    const JsonArray* read = back->getArray("v");
    ASSERT_EQ(read->size(), values->size());
    for (int i = 0; i < values->size(); ++i) {
        const float expected = values->getNumber(i)->getFloat();
        const JsonNumber* number = read->getNumber(i);
        // Whole values have to come back as floats too, not as integers of the same value.
        ASSERT_TRUE(number->isFloat());
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(number->getFloat()));
        } else if (expected == 0.0f) {
            // Compares equal for both zeros, as the writer drops the sign of a negative one.
            EXPECT_EQ(number->getFloat(), 0.0f);
        } else {
            // Exact equality is meant: the digits written must be enough to give the same float
            // again.
            EXPECT_EQ(number->getFloat(), expected) << i;
        }
    }
}

TEST(TomlWriteTest, LongArraysWrapAlignedUnderTheBracket) {
    JsonArray* numbers = new JsonArray();
    // Forty numbers of four digits, so each takes five characters with its comma, and the list is
    // too long for one row.
    for (int i = 0; i < 40; ++i) {
        numbers->addInt(1000 + i);
    }
    JsonObject root;
    root.add("numbers", numbers);
    const std::string out = writeToml(root);
    // "numbers=[" is 9 characters; continuation rows start with 9 spaces, so the elements line up.
    const std::string firstRow = "numbers=[1000,1001,1002,1003,1004,1005,1006,1007,1008,1009,1010,1011,1012,1013,1014,1015,";
    // The first row is 9 + 16 * 5 = 89 characters long, and the break comes after a comma, never
    // inside a number.
    ASSERT_EQ(out.rfind(firstRow + "\n         1016,", 0), 0u) << out;
    std::unique_ptr<JsonObject> back = readToml(out);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->equals(&root));

    // After a line feed the count includes the line feed: one column further right.
    JsonObject second;
    second.addInt("a", 1);
    // A clone, because the array itself already belongs to root.
    second.add("numbers", numbers->clone());
    const std::string out2 = writeToml(second);
    // The member follows "a=1" and a line feed, so the indent is 1 + 9 = 10 spaces.
    EXPECT_NE(out2.find(",\n          1016,"), std::string::npos) << out2;

    // An array inside an array wraps the same way, under its own bracket.
    JsonObject nested;
    JsonArray* outer = new JsonArray();
    outer->add(numbers->clone());
    nested.add("n", outer);
    const std::string out3 = writeToml(nested);
    // The outer bracket causes no break of its own. "n=[[" is 4 characters, so the rows after it
    // start with 4 spaces.
    EXPECT_EQ(out3.rfind("n=[[1000,", 0), 0u) << out3;
    EXPECT_NE(out3.find("1015,\n    1016,"), std::string::npos) << out3;
    std::unique_ptr<JsonObject> nestedBack = readToml(out3);
    ASSERT_NE(nestedBack, nullptr);
    EXPECT_TRUE(nestedBack->equals(&nested));
}

// Each table inside x holds a plain member v and the next table k, twelve levels down to an empty
// table.
TEST(TomlWriteTest, DeepTablesGoInlinePastTheHeaderLimit) {
    std::string json = R"({"x":)";
    for (int i = 0; i < 12; ++i) {
        json += R"({"v":1,"k":)";
    }
    json += "{}";
    for (int i = 0; i < 12; ++i) {
        json += "}";
    }
    json += "}";
    std::unique_ptr<JsonObject> root = readJson(json);
    ASSERT_NE(root, nullptr);
    const std::string out = writeToml(*root);
    // x and nine k make ten keys, the most the reader accepts in a header. The tables below must
    // then be written inline, or the text could not be read back.
    EXPECT_NE(out.find("[x.k.k.k.k.k.k.k.k.k]"), std::string::npos);
    EXPECT_EQ(out.find("[x.k.k.k.k.k.k.k.k.k.k]"), std::string::npos);
    std::unique_ptr<JsonObject> back = readToml(out);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->equals(root.get()));
}

TEST(TomlWriteTest, WhatCannotBeWrittenIsReportedAndLeftOut) {
    JsonObject root;
    root.addInt("a", 1);
    JsonArray* top = new JsonArray();
    JsonArray* cur = top;
    // Adds kTomlMaxDepth arrays inside top, so even without counting the root the nesting is one
    // past the limit.
    for (int i = 0; i < kTomlMaxDepth; ++i) {
        cur = cur->addNewArray();
    }
    root.add("deep", top);
    root.addInt("b", 2);
    // The tree refuses the second "a" and keeps the first value, which is why a=1 appears in the
    // output below.
    int errors = errorsDuring([&] { root.add("a", new JsonNumber(3)); });
    EXPECT_EQ(errors, 1); // the tree reports the duplicate as it is added
    std::string out;
    errors = errorsDuring([&] { out = writeToml(root); });
    EXPECT_EQ(errors, 2);
    // The member that is too deep goes missing as a whole, with no half-written text, and its
    // neighbours are still written.
    EXPECT_EQ(out, "a=1\nb=2\n");
}

// --- round trips ---

const char* const kRoundTripToml[] = {
    "a = 1\nb = 'x'\n[t]\nc = [1, 2.5, \"s\"]\n[[arr]]\nd = {e = [{f = 1}]}\n[[arr]]\n",
    "t.u = 1\nv = 2\nw = {x = {y = [[]]}}\nz = [{}, []]\n",
    "[a]\n[a.b]\n[[a.c]]\n[[a.c]]\nk = 1\n[a.c.d]\n",
    "\" \" = 1\n\"a b\" = 2\n\"it's\" = 3\n'x.y' = {\"\\u0001\" = \"\\u007F\"}\n\"\\n\" = \"\"\"\nmulti\nline\"\"\"\n",
    "n = \"null\"\ns = \"\\u006Eull\"\nl = ['null', \"\\u006Eull\", '']\n",
    "f = [1.5, -0.0, 1e30, 1e-30, inf, -inf, 100.0, 16777217.0]\ni = [0, -1, 9223372036854775807, -9223372036854775808]\n",
    "d = 2024-01-31\nt = 07:30:00\ndt = 1979-05-27T07:32:00Z\n",
    "s = '''\\no escapes\\'''\nb = \"tab\\there\\u00E9\"\nlong = [\"aaaaaaaaaaaaaaaaaaaa\", \"bbbbbbbbbbbbbbbbbbbb\", \"cccccccccccccccccccc\", \"dddddddddddddddddddd\", \"e\"]\n",
    "[a.b.c.d.e.f.g.h.i.j]\nk = {l = {m = 1}}\n",
    "x = [[{a = 1}, {b = 2}], [{c = 3}]]\n[[y]]\nz = [{q = 1}]\n",
};

TEST(TomlRoundTripTest, ReadWriteReadGivesAnEqualTree) {
    for (const char* source : kRoundTripToml) {
        SCOPED_TRACE(source);
        // Used for both reads of a row; each read is checked for a tree, not for an empty list.
        Errors errors;
        std::unique_ptr<JsonObject> first = readToml(source, &errors);
        ASSERT_NE(first, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
        const std::string written = writeToml(*first);
        std::unique_ptr<JsonObject> second = readToml(written, &errors);
        ASSERT_NE(second, nullptr) << written << (errors.messages.empty() ? "" : errors.messages[0]);
        // Tables move after the plain members: the same members, maybe in another order.
        EXPECT_TRUE(second->equivalent(first.get())) << written << "\n" << compactJson(first.get()) << "\n"
                                                 << compactJson(second.get());
        // Writing the tree that was read back must give the same text again: after one pass the
        // order and the string forms are settled.
        EXPECT_EQ(writeToml(*second), written);
    }
}

// These trees aim at places where TOML text could lose something: keys that need quotes, a null
// beside the string "null", control characters, arrays of tables nested in each other, and the
// largest and smallest positive floats.
const char* const kRoundTripJson[] = {
    R"({})",
    R"({"t":{"a":1},"b":2,"u":{"c":3}})",
    R"({" ":{" ":[{" ":""}]},"a/b":{"~":null},"x y":[{"k":1},{"k":2}],"last":true})",
    R"({"s":"line\nbreak\ttab\u0000nul\u001fctl\u007fdel\"quote\\slash'apos","q":"'"})",
    R"({"nested":[[[[1]]],[],{},[{}],{"a":[{"b":{}}]}],"aot":[{"x":[{"y":[{"z":1}]}]}]})",
    R"({"n":null,"nn":[null,"null"],"o":{"null":"null"}})",
    R"({"nums":[0,-0,1.0,-1.5,3.4028235e38,1.4e-45,123456789,12345678848]})",
};

// Starts from a tree that never was TOML, so the writer gets shapes and member orders a TOML
// source would not give it.
TEST(TomlRoundTripTest, JsonTreesSurviveTomlText) {
    for (const char* source : kRoundTripJson) {
        SCOPED_TRACE(source);
        std::unique_ptr<JsonObject> tree = readJson(source);
        ASSERT_NE(tree, nullptr);
        const std::string written = writeToml(*tree);
        Errors errors;
        std::unique_ptr<JsonObject> back = readToml(written, &errors);
        ASSERT_NE(back, nullptr) << written << (errors.messages.empty() ? "" : errors.messages[0]);
        // Uses equivalent and not equals, because a table such as "t" in the second row moves
        // behind the plain member "b".
        EXPECT_TRUE(back->equivalent(tree.get())) << written << "\n" << compactJson(back.get());
    }
}

} // namespace
} // namespace ql
