/*
 * Checks that a pixel buffer's length is in bytes, not elements, and that a token handed to it
 * lives until the last view of its memory is cleared.
 */
#include "assets/PixelBuffer.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(PixelBuffer, LengthFollowsTheElementSizeAndTheTokenGoesWithTheLastView) {
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    MappedBuffer view;
    {
        PixelBuffer16 pixels(std::unique_ptr<uint16_t[]>(new uint16_t[10]()), 10, std::move(token));
        EXPECT_EQ(pixels.count(), 10u);
        EXPECT_EQ(pixels.length(), 20u);
        pixels.elements()[9] = 0xBEEF;
        // Bytes 18 and 19 are element 9, and this view outlives the buffer.
        view = pixels.sliceAt(18, 2);
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(view.data()[0] | (view.data()[1] << 8), 0xBEEF);
    view.clear();
    EXPECT_TRUE(watch.expired());

    PixelBuffer32 wide(std::unique_ptr<uint32_t[]>(new uint32_t[3]()), 3);
    EXPECT_EQ(wide.length(), 12u);
    EXPECT_EQ(PixelBuffer8().length(), 0u);
}

} // namespace
} // namespace ql
