#include <gtest/gtest.h>

#include <string>

#include "render/NamedShaderValue.h"

namespace ql::test {
namespace {

TEST(NamedShaderValueTest, ANamedParameterGivesItsTokensAndIndex) {
    const struct {
        const char* written;
        const char* text;
        float value;
        int index;
    } cases[] = {
        {"specular=gloss,0.5;", "gloss", 0.5f, 0},
        {" tint = warm , 2 ; rest", "warm", 2.0f, 2}, // spaces removed first
        {"reflectivity=mirror;", "mirror", 0.0f, 1},   // no second token
        {"reflectivity=a,x,3;", "a", 0.0f, 1},        // not a number
        {"tint=b,1.25", "b", 1.25f, 2},                // no end mark: to the end
        {"Tint=b,1;", "", 0.0f, kNamedValueNotFound},  // compared exactly
        {"colour=c,1;", "", 0.0f, kNamedValueNotFound},
        {"specular", "", 0.0f, 0},                     // a name without a value
        {"", "", 0.0f, kNamedValueNotFound},
    };
    for (const auto& c : cases) {
        const NamedShaderValue parsed = parseNamedValue(c.written);
        EXPECT_EQ(parsed.index, c.index) << c.written;
        EXPECT_EQ(parsed.text, c.text) << c.written;
        EXPECT_FLOAT_EQ(parsed.value, c.value) << c.written;
    }
}

} // namespace
} // namespace ql::test
