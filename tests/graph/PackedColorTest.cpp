// RGBA8 packed colours: packing, HSV, blending, darkening and lightening.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graph/PackedColor.h"

namespace ql {
namespace {

// Red lands in the lowest byte and alpha in the highest, so rgba(255, 127, 0, 255) is 0xFF007FFF.
// Nothing is masked: an argument above 255 would spill into the next channel.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

TEST(PackedColor, Conversions) {
    struct Case {
        const char* name;
        uint32_t got;
        uint32_t expected;
    };
    // Packing truncates: 0.5 * 255 = 127.5 gives 127, and 0.999 * 255 = 254.7 gives 254. Darkening
    // by 0.2 takes 51 off each colour byte, stopping at 0 (50 becomes 0), and leaves alpha alone.
    const std::vector<Case> cases = {
        {"truncates", packColor(1.0f, 0.5f, 0.0f, 1.0f), rgba(255, 127, 0, 255)},
        {"clamps", packColor(-0.2f, 2.0f, 0.0f, 0.0f), rgba(0, 255, 0, 0)},
        {"no rounding", packColor(0.999f, 0.0f, 0.0f, 0.0f), rgba(254, 0, 0, 0)},
        {"not a number", packColor(std::nanf(""), 1.0f, 1.0f, 1.0f), rgba(0, 255, 255, 255)},
        {"record order", packColorRecord({0.0f, 0.0f, 1.0f, 0.0f}), rgba(0, 0, 255, 0)},
        {"hsv red", hsvToColor(0.0f, 1.0f, 1.0f, 1.0f), rgba(255, 0, 0, 255)},
        {"hsv 360 is magenta", hsvToColor(360.0f, 1.0f, 1.0f, 1.0f), rgba(255, 0, 255, 255)},
        {"hsv green", hsvToColor(120.0f, 1.0f, 1.0f, 1.0f), rgba(0, 255, 0, 255)},
        {"hsv grey", hsvToColor(120.0f, 0.0f, 0.5f, 1.0f), rgba(127, 127, 127, 255)},
        {"lerp t=0", lerpColor(rgba(10, 20, 30, 40), rgba(200, 100, 0, 255), 0.0f), rgba(10, 20, 30, 40)},
        {"lerp beyond", lerpColor(rgba(0, 0, 0, 0), rgba(255, 255, 255, 255), 2.0f), rgba(255, 255, 255, 255)},
        {"darken all", darkenColor(rgba(200, 100, 50, 77), 1.0f), rgba(0, 0, 0, 77)},
        {"lighten all", lightenColor(rgba(200, 100, 50, 77), 1.0f), rgba(255, 255, 255, 77)},
        {"darken some", darkenColor(rgba(200, 100, 50, 9), 0.2f), rgba(149, 49, 0, 9)},
    };
    // A mismatch doesn't stop the loop, and the trace names the failing row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // t = 1 may land one below the target byte, never further.
    const uint32_t to = rgba(200, 100, 3, 255);
    // Red and alpha rise while green and blue fall, covering both directions.
    const uint32_t got = lerpColor(rgba(7, 250, 90, 0), to, 1.0f);
    // The comparison is unsigned, so a byte above its target wraps to a huge value and fails too.
    for (int i = 0; i < 4; ++i) EXPECT_LE(colorByte(to, i) - colorByte(got, i), 1u);
}

} // namespace
} // namespace ql
