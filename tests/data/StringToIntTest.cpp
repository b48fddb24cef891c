#include <gtest/gtest.h>

#include "LogCapture.h"
#include "data/StringToInt.h"

namespace ql::test {
namespace {

TEST(StringToIntTest, ReadsHexadecimalTextsAndRejectsTheRest) {
    struct Case {
        const char* text;
        int32_t value;
        int reports;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"FF8800", 0xFF8800, 0},
        {"0xff8800", 0xFF8800, 0},
        {"0XaBc", 0xABC, 0},
        {"0x", 0, 0},
        {"7fffffff", 0x7FFFFFFF, 0},
        {"FFFFFFFF", -1, 0},          // eight digits fill all 32 bits
        {"80000000", INT32_MIN, 0},   // and from 0x80000000 up the int32 is negative
        {"0x00000000FF", 0xFF, 0},    // leading zeros are not significant
        {"FG0000", 0, 1},             // a letter beyond F
        {"#FF8800", 0, 1},
        {" FF", 0, 1},
        {"-1", 0, 1},
        {"x12", 0, 1},
        {"100000000", 0, 1},          // nine significant digits do not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 12345;
        EXPECT_EQ(errorsDuring([&] { value = stringToInt(String(c.text)); }), c.reports);
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
} // namespace ql::test
