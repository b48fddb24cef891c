#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/FilterKernels.h"

namespace ql {
namespace {

TEST(FilterKernelsTest, KernelValues) {
    struct Case {
        float (*kernel)(float);
        float x;
        float weight;
    };
    const Case cases[] = {
        {&catmullRomKernel, 0.0f, 1.0f},          {&catmullRomKernel, 1.0f, 0.0f},
        {&catmullRomKernel, 1.5f, -0.0625f},      {&catmullRomKernel, -1.5f, -0.0625f},
        {&catmullRomKernel, 2.0f, 0.0f},          {&cubicBSplineKernel, 0.0f, 2.0f / 3.0f},
        {&cubicBSplineKernel, 1.0f, 1.0f / 6.0f}, {&cubicBSplineKernel, -2.5f, 0.0f},
        {&mitchellKernel, 0.0f, 8.0f / 9.0f},     {&mitchellKernel, 1.0f, 1.0f / 18.0f},
        {&mitchellKernel, 2.0f, 0.0f},            {&triangleKernel, 0.25f, 0.75f},
        {&triangleKernel, -1.0f, 0.0f},           {&triangleKernel, 1.5f, 0.0f},
        {&unitToHalfRange, -1.0f, 0.0f},          {&unitToHalfRange, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.kernel(c.x), c.weight, 1e-6f) << c.x;
    }
    EXPECT_FLOAT_EQ(boxKernel(0.3f, 0.2f), 1.0f);
    EXPECT_FLOAT_EQ(boxKernel(0.55f, 0.2f), 0.25f);
    EXPECT_FLOAT_EQ(boxKernel(0.6f, 0.2f), 0.0f);
    EXPECT_FLOAT_EQ(boxKernel(0.7f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(boxSupport(0.2f), 0.6f);
    EXPECT_GT(boxKernel(std::nextafter(boxSupport(0.2f), 0.0f), 0.2f), 0.0f) << "a weight just inside the support";
    EXPECT_FLOAT_EQ(boxSupport(0.0f), 0.5f);
    EXPECT_EQ(triangleSupport(), 1.0f);
    EXPECT_EQ(cubicSupport(), 2.0f);
    EXPECT_EQ(nearestSupport(), 0.0f);
}

// A 5 x 5 image inside a 7-pixel-wide buffer with one opaque pixel at (2, 2) of the rectangle.
struct Image {
    static constexpr int kStride = 7;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kStride * 6 * 4, 0);
    uint8_t& at(int x, int y, int channel) { return pixels[(static_cast<size_t>(y) * kStride + x) * 4 + channel]; }
};

TEST(FilterKernelsTest, OutlineRingsASinglePixel) {
    Image image;
    image.at(1 + 2, 1 + 2, 0) = 255;
    glyphOutlinePass(1, 1, 5, 5, Image::kStride, image.pixels.data(), 1, 1, 1, 1);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const bool neighbour = r >= 1 && r <= 3 && c >= 1 && c <= 3 && !(r == 2 && c == 2);
            EXPECT_EQ(image.at(1 + c, 1 + r, 1), neighbour ? 255 : 0) << r << "," << c;
        }
    }
    // Outside the rectangle nothing changed.
    EXPECT_EQ(image.at(0, 0, 1), 0);
}

TEST(FilterKernelsTest, OutlineUsesEachExtentInItsDirectionAndSkipsTheLastRowAndColumn) {
    Image image;
    image.at(2, 2, 0) = 200;
    image.at(2, 3, 0) = 50;
    // down 2: rows up to two below a pixel count; so the pixel two rows above (row 0) sees the 200.
    glyphOutlinePass(0, 0, 5, 5, Image::kStride, image.pixels.data(), 2, 0, 0, 0);
    EXPECT_EQ(image.at(2, 0, 1), 200);
    EXPECT_EQ(image.at(2, 1, 1), 200);
    EXPECT_EQ(image.at(2, 2, 1), 0);
    EXPECT_EQ(image.at(2, 3, 1), 0); // max below is 0, own is 50
    EXPECT_EQ(image.at(3, 0, 1), 0);
    image.at(4, 4, 0) = 255;
    glyphOutlinePass(0, 0, 5, 5, Image::kStride, image.pixels.data(), 0, 1, 0, 0);
    EXPECT_EQ(image.at(3, 4, 1), 0); // last row not processed
}

TEST(FilterKernelsTest, OutlineDoesNothingWithoutExtentsOrRoom) {
    Image image;
    image.at(2, 2, 0) = 255;
    const std::vector<uint8_t> before = image.pixels;
    glyphOutlinePass(0, 0, 5, 5, Image::kStride, image.pixels.data(), 0, 0, 0, 0);
    glyphOutlinePass(0, 0, 1, 5, Image::kStride, image.pixels.data(), 1, 1, 1, 1);
    glyphOutlinePass(0, 0, 5, 5, 4, image.pixels.data(), 1, 1, 1, 1); // stride narrower than the rectangle
    EXPECT_EQ(image.pixels, before);
}

} // namespace
} // namespace ql
