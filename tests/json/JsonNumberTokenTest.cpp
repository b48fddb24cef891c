// Number tokens at the edges of the reader's shapes: digit counts around 19, exponents around +-22, values
// exactly halfway between two floats, and tokens that run on with a second point or exponent. Each is read
// on its own through the cursor step and as an array element of a document, and both readings must agree on
// the kind, the value, the report and where the token ends.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

class CountingListener : public JsonErrorListener {
public:
    void onError(const String&) override { ++count; }
    int count = 0;
};

struct NumberCase {
    const char* text;
    bool isFloat;
    int64_t integer; // when not a float
    float real;      // when a float (compared bit for bit, so the sign of zero counts)
    bool reported;
    int consumed; // bytes of the token
};

const NumberCase kCases[] = {
    {"0", false, 0, 0, false, 1},
    {"-0", false, 0, 0, false, 2},
    {"-0.0", true, 0, -0.0f, false, 4},
    {"007", false, 7, 0, false, 3},
    {"9223372036854775807", false, INT64_MAX, 0, false, 19},
    {"-9223372036854775808", false, INT64_MIN, 0, false, 20},
    {"9223372036854775808", true, 0, 9223372036854775808.0f, true, 19},
    {"9999999999999999999", true, 0, 1e19f, true, 19},
    {"1234567890123456789.5", true, 0, 1234567890123456789.5f, false, 21},
    {"0.0000000000000000000012", true, 0, 1.2e-21f, false, 24},
    {"123456789.0123456789", true, 0, 123456789.0123456789f, false, 20},
    {"1.5e22", true, 0, 1.5e22f, false, 6},
    {"1.5e23", true, 0, 1.5e23f, false, 6},
    {"1e-22", true, 0, 1e-22f, false, 5},
    {"15e-24", true, 0, 15e-24f, false, 6},
    {"2.5E+3", true, 0, 2500.0f, false, 6},
    {"9007199254740993e-5", true, 0, 9007199254740993e-5f, false, 19},
    {"16777217.0", true, 0, 16777216.0f, false, 10},  // halfway: to the even float below
    {"-16777219e0", true, 0, -16777220.0f, false, 11}, // halfway: to the even float above
    {"1.2.3", true, 0, 1.2f, false, 5},
    {"1e5e3", true, 0, 1e5f, false, 5},
    {"1e5+3", true, 0, 1e5f, false, 3},
    {"7e1x", true, 0, 70.0f, false, 3},
    {"1.e5", true, 0, 1e5f, false, 4},
    {"2e+", true, 0, 2.0f, false, 3},
    {"-", false, 0, 0, false, 1},
    {"-.", true, 0, 0.0f, false, 2},
};

void expectNumber(const NumberCase& c, const JsonNode* node, const char* how) {
    ASSERT_NE(node, nullptr) << c.text << " " << how;
    const JsonNumber* number = node->asNumber();
    ASSERT_NE(number, nullptr) << c.text << " " << how;
    ASSERT_EQ(number->isFloat(), c.isFloat) << c.text << " " << how;
    if (c.isFloat) {
        EXPECT_EQ(std::bit_cast<uint32_t>(number->getFloat()), std::bit_cast<uint32_t>(c.real))
            << c.text << " " << how << ": " << number->getFloat();
    } else {
        EXPECT_EQ(number->getInt64(), c.integer) << c.text << " " << how;
    }
}

TEST(JsonNumberTokenTest, EdgeShapesReadAloneAndInADocument) {
    for (const NumberCase& c : kCases) {
        const String alone(c.text);
        CountingListener aloneErrors;
        int pos = 0;
        std::unique_ptr<JsonNumber> read(jsonParseNumber(alone, pos, &aloneErrors));
        expectNumber(c, read.get(), "alone");
        EXPECT_EQ(pos, c.consumed) << c.text;
        EXPECT_EQ(aloneErrors.count > 0, c.reported) << c.text;

        // In a document the token must end where the element does.
        const std::string rest = std::string(c.text).substr(static_cast<size_t>(c.consumed));
        if (!rest.empty()) {
            continue;
        }
        const std::string document = std::string("[") + c.text + "]";
        CountingListener documentErrors;
        std::unique_ptr<JsonNode> tree(parseJsonBytes(document.data(), document.size(), &documentErrors));
        ASSERT_NE(tree, nullptr) << document;
        ASSERT_EQ(tree->asArray()->size(), 1) << document;
        expectNumber(c, tree->asArray()->get(0), "in a document");
        EXPECT_EQ(documentErrors.count > 0, c.reported) << c.text;
    }
}

} // namespace
} // namespace ql
