#include "stream/BoxFilters.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

// A 2 x 2 source of 16-bit pixels (p00, p01 on the top row) halved to one pixel.
uint32_t halveFour16(uint32_t glType, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
    std::vector<uint8_t> src;
    for (uint32_t p : {p00, p01, p10, p11}) {
        src.push_back(static_cast<uint8_t>(p));
        src.push_back(static_cast<uint8_t>(p >> 8));
    }
    uint8_t out[2] = {0xEE, 0xEE};
    halveRows2(glType, 2, 2, src.data(), out);
    return out[0] | (uint32_t{out[1]} << 8);
}

TEST(BoxFilters, SixteenBitFormatsAverageEachField) {
    struct Case {
        const char* name;
        uint32_t glType;
        uint32_t pixels[4];
        uint32_t expected;
    } cases[] = {
        {"565 white stays white", 0x8363, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF},
        {"565 red 1,0,0,0 widens to 8 and narrows to 0", 0x8363, {1u << 11, 0, 0, 0}, 0},
        {"565 green 63,63,0,0 gives floor(63 * 127 / 255)", 0x8363, {63u << 5, 63u << 5, 0, 0}, 31u << 5},
        {"565 blue 31,31,31,0", 0x8363, {31, 31, 31, 0}, 23}, // widened 255*3/4 = 191, 31*191/255 = 23
        {"5551 alpha only when all four", 0x8034, {1, 1, 1, 0}, 0},
        {"5551 all set", 0x8034, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF},
        {"4444 red 15,15,15,14", 0x8033, {0xF000, 0xF000, 0xF000, 0xE000}, 0xE000},
        {"4444 fields apart", 0x8033, {0x0123, 0x0123, 0x0321, 0x0321}, 0x0222},
        {"luminance-alpha bytes apart", 0x1401, {0xFF00, 0xFF00, 0x00FF, 0x0001}, 0x7F40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(halveFour16(c.glType, c.pixels[0], c.pixels[1], c.pixels[2], c.pixels[3]), c.expected) << c.name;
    }
}

TEST(BoxFilters, ByteFormatsAndOddSides) {
    // RGBA8: alpha 255, 255, 0, 0 gives 127; red 0, 0, 1, 3 gives 1.
    const uint8_t rgba[16] = {0, 9, 9, 255, 0, 9, 9, 255, 1, 9, 9, 0, 3, 9, 9, 0};
    uint8_t out4[4] = {};
    halveRows4(0x1401, 2, 2, rgba, out4);
    EXPECT_EQ(out4[0], 1);
    EXPECT_EQ(out4[1], 9);
    EXPECT_EQ(out4[3], 127);

    // A 3 x 3 source gives one pixel from its top-left 2 x 2 block; the rest is not read into the output.
    const uint8_t lum[9] = {10, 20, 200, 30, 40, 200, 200, 200, 200};
    std::vector<uint8_t> out1(4, 0xEE);
    halveRows1(0x1401, 3, 3, lum, out1.data());
    EXPECT_EQ(out1, (std::vector<uint8_t>{25, 0xEE, 0xEE, 0xEE}));

    // A 6 x 2 strip gives three pixels in one row; one row or one column writes nothing.
    const uint8_t strip[12] = {0, 4, 8, 8, 100, 100, 0, 0, 0, 0, 100, 104};
    std::vector<uint8_t> row(3);
    halveRows1(0x1401, 6, 2, strip, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{1, 4, 101}));
    std::vector<uint8_t> untouched(4, 0xEE);
    halveRows1(0x1401, 6, 1, strip, untouched.data());
    halveRows4(0x1401, 1, 4, rgba, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
}

} // namespace
} // namespace ql
