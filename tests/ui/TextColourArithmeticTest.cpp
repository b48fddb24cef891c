#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "ui/ColorTransform.h"

namespace ql::test {
namespace {

using Bytes = std::array<uint8_t, 4>;

ColorTransform transform(uint8_t mr, uint8_t mg, uint8_t mb, uint8_t ma, uint8_t ar, uint8_t ag, uint8_t ab) {
    ColorTransform t;
    t.multiplyRed = mr;
    t.multiplyGreen = mg;
    t.multiplyBlue = mb;
    t.multiplyAlpha = ma;
    t.addRed = ar;
    t.addGreen = ag;
    t.addBlue = ab;
    return t;
}

// Text fills and outlines in whole bytes: x 32897 >> 23 for the fill, / 255 (truncated) for the
// premultiplied outline, the luminance in hundredths for the grey look.
TEST(TextColourArithmetic, FillAndOutlineBytes) {
    const struct {
        ColorTransform t;
        Bytes colour;
        bool grey;
        Bytes fill, outline;
    } cases[] = {
        {ColorTransform{}, {255, 128, 1, 255}, false, {255, 128, 1, 255}, {255, 128, 1, 255}},
        // 200 x 128 / 255 = 100.39: the fill's shift gives 100, as does the truncated outline.
        {transform(128, 128, 128, 128, 0, 0, 0), {200, 200, 200, 200}, false, {100, 100, 100, 100}, {39, 39, 39, 100}},
        // Adds clamp at 255.
        {transform(255, 255, 255, 255, 200, 0, 10), {100, 0, 250, 255}, false, {255, 0, 255, 255}, {255, 0, 255, 255}},
        // Grey: (255 x 30 + 0 x 59 + 0 x 11) / 100 = 76, alpha kept.
        {ColorTransform{}, {255, 0, 0, 77}, true, {76, 76, 76, 77}, {22, 22, 22, 77}},
        {ColorTransform{}, {0, 0, 0, 0}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.textFill(c.colour, c.grey), c.fill) << int(c.colour[0]) << "/" << int(c.t.multiplyRed);
        EXPECT_EQ(c.t.textOutline(c.colour, c.grey), c.outline) << int(c.colour[0]) << "/" << int(c.t.multiplyRed);
    }
    // The fill's division is exact for every byte product: (c x m x 32897) >> 23 = floor(c x m / 255).
    for (uint32_t c = 0; c < 256; c += 5) {
        for (uint32_t m = 0; m < 256; m += 3) {
            const ColorTransform t = transform(static_cast<uint8_t>(m), 255, 255, 255, 0, 0, 0);
            EXPECT_EQ(t.textFill({static_cast<uint8_t>(c), 0, 0, 0}, false)[0], c * m / 255) << c << " " << m;
        }
    }
}

} // namespace
} // namespace ql::test
