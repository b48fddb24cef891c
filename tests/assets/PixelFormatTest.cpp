/*
 * Pins the size, block and code-mapping helpers for numeric texture formats to fixed values, then
 * runs two pixel converters on a few bytes. The GL and Vulkan mappings return the same format
 * numbers that the size and block helpers take. Input a helper cannot serve comes back as a zero
 * size, -1 or an empty buffer.
 */
#include "assets/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ql {
namespace {

// Block formats multiply whole blocks by the block's bytes: 180 at 6x6 is 2 x 2 blocks of 8 bytes,
// so 32. A zero side or depth still counts as one block there, while format 70 with depth 0 gives
// 0.
TEST(PixelFormatCode, LevelSizes) {
    struct Case {
        PixelFormatCode format;
        uint32_t width, height, depth;
        uint64_t bytes;
    } cases[] = {
        {70, 256, 256, 1, 262144}, {40, 3, 5, 1, 30}, {266, 2, 2, 1, 12}, {0, 64, 64, 1, 0}, {92, 4, 4, 1, 16},
        {70, 4, 4, 0, 0},
        // ETC and EAC: blocks round up, so a 6-pixel side is two blocks.
        {180, 4, 4, 1, 8}, {180, 6, 6, 1, 32}, {180, 8, 8, 1, 32}, {180, 1, 1, 1, 8}, {178, 5, 4, 1, 32},
        {263, 0, 0, 1, 8},
        {166, 4, 4, 1, 32}, {166, 16, 16, 1, 128}, {160, 16, 8, 1, 32}, {160, 32, 32, 1, 256}, {162, 1, 1, 1, 32},
        {190, 13, 13, 1, 144}, {200, 1, 1, 0, 16}, {204, 4, 8, 2, 64},
        // 64-bit sizes, and sides beyond the cap give nothing.
        {125, 16384, 16384, 1, 16384ull * 16384 * 16}, {70, 16385, 1, 1, 0}, {70, 1, 1, 20000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textureLevelSize(c.format, c.width, c.height, c.depth), c.bytes)
            << c.format << " " << c.width << "x" << c.height << "x" << c.depth;
    }
}

TEST(PixelFormatCode, BlocksChainsAndCodeMappings) {
    EXPECT_EQ(blockDimensions(160), std::make_pair(8u, 4u));
    EXPECT_EQ(blockDimensions(167), std::make_pair(4u, 4u));
    EXPECT_EQ(blockDimensions(263), std::make_pair(4u, 4u));
    EXPECT_EQ(blockDimensions(199), std::make_pair(12u, 10u));
    EXPECT_EQ(blockDimensions(70), std::make_pair(1u, 1u));
    // The chain stops before the 1x1 level: 4x4 at 4 bytes a pixel is 64 + 16 = 80, without the
    // last 4, and a 1x1 image sums to 0.
    EXPECT_EQ(mipChainSize(70, 1, 1), 0u);
    EXPECT_EQ(mipChainSize(70, 2, 2), 16u);
    EXPECT_EQ(mipChainSize(70, 4, 4), 80u);
    EXPECT_EQ(mipChainSize(10, 16, 16), 256u + 64 + 16 + 4);
    EXPECT_TRUE(isAstcFormat(186) && isAstcFormat(218) && !isAstcFormat(191) && !isAstcFormat(209));
    EXPECT_TRUE(isAstcSrgbFormat(200) && !isAstcSrgbFormat(204));
    EXPECT_EQ(glInternalFormatToPixelFormat(0x8D64), 263);
    EXPECT_EQ(glInternalFormatToPixelFormat(0x9277), 183);
    EXPECT_EQ(glInternalFormatToPixelFormat(0x93B5), 210);
    EXPECT_EQ(glInternalFormatToPixelFormat(0x93DD), 200);
    EXPECT_EQ(glInternalFormatToPixelFormat(0x1908), -1);
    EXPECT_EQ(vkFormatToPixelFormat(157), 204);
    EXPECT_EQ(vkFormatToPixelFormat(158), 186);
    EXPECT_EQ(vkFormatToPixelFormat(184), 200);
    EXPECT_EQ(vkFormatToPixelFormat(185), -1);
}

TEST(PixelFormatCode, RgbExpansionAndSrgbConversion) {
    const uint8_t rgb[] = {255, 255, 255, 8, 4, 8};
    MappedBuffer packed = expandRgbPixels(rgb, 2, 1, 3, 40);
    ASSERT_EQ(packed.length(), 4u);
    EXPECT_EQ(packed.data()[0] | (packed.data()[1] << 8), 0xFFFF);
    // 8, 4, 8 keep their top 5, 6 and 5 bits, each leaving 1: 0x0800 + 0x0020 + 0x0001.
    EXPECT_EQ(packed.data()[2] | (packed.data()[3] << 8), 0x0821);
    MappedBuffer wide = expandRgbPixels(rgb, 2, 1, 3, 70);
    ASSERT_EQ(wide.length(), 8u);
    const uint8_t expected[] = {255, 255, 255, 255, 8, 4, 8, 255};
    EXPECT_EQ(std::memcmp(wide.data(), expected, 8), 0);
    // The source holds only two pixels, so this width has to be refused before any are read.
    EXPECT_TRUE(expandRgbPixels(rgb, 20000, 1, 3, 70).empty());

    uint8_t pixel[] = {255, 128, 0, 77};
    // Converts in place and returns the linear format's code. The middle value 128 becomes 55, and
    // alpha stays 77.
    EXPECT_EQ(srgbToLinearPixels(pixel, 71, 1, 1), 70);
    const uint8_t linear[] = {255, 55, 0, 77};
    EXPECT_EQ(std::memcmp(pixel, linear, 4), 0);
    // A format with nothing to convert returns 0 and leaves the bytes alone.
    EXPECT_EQ(srgbToLinearPixels(pixel, 70, 1, 1), 0);
    EXPECT_EQ(std::memcmp(pixel, linear, 4), 0);
}

} // namespace
} // namespace ql
