#include "assets/Pvrtc.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Expected pixels below are worked out by hand from the format: colours are 5-bit (alpha 4-bit) values
// interpolated between the four words around a pixel and widened to 8 bits, then mixed by the pixel's
// modulation weight w as (A * 8 + w * (B - A)) / 8.

namespace ql {
namespace {

using Pixel = std::array<int, 4>;

constexpr uint32_t kOpaqueRedA = 0x8000u | (31u << 10);          // colour A: opaque, red 31
constexpr uint32_t kOpaqueBlackA = 0x8000u;
constexpr uint32_t kOpaqueBlueB = (0x8000u | 31u) << 16;         // colour B: opaque, blue 31
constexpr uint32_t kOpaqueBlackB = 0x8000u << 16;

void putWord(std::vector<uint8_t>& data, uint32_t index, uint32_t modulation, uint32_t colours) {
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[index * 8 + 4 + i] = static_cast<uint8_t>(colours >> (8 * i));
    }
}

std::vector<uint8_t> sameWords(uint32_t count, uint32_t modulation, uint32_t colours) {
    std::vector<uint8_t> data(count * 8);
    for (uint32_t i = 0; i < count; ++i) {
        putWord(data, i, modulation, colours);
    }
    return data;
}

Pixel pixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Pvrtc, WordIndexInterleavesTheSmallerSide) {
    struct Case {
        uint32_t wordsX, wordsY, x, y, index;
    } cases[] = {
        {2, 2, 0, 0, 0}, {2, 2, 0, 1, 1}, {2, 2, 1, 0, 2}, {2, 2, 1, 1, 3},
        {4, 4, 3, 2, 0b1110}, {4, 2, 3, 1, 0b111}, {2, 4, 1, 3, 0b111}, {8, 2, 5, 0, 0b1010},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pvrtcWordIndex(c.wordsX, c.wordsY, c.x, c.y), c.index) << c.wordsX << "x" << c.wordsY << " " << c.x
                                                                         << "," << c.y;
    }
    EXPECT_EQ(pvrtcDataSize(false, 4, 4), 32u);
    EXPECT_EQ(pvrtcDataSize(true, 16, 8), 32u);
    EXPECT_EQ(pvrtcDataSize(false, 64, 32), 16u * 8 * 8);
}

TEST(Pvrtc, FourBitModulationWeightsAndPunchThrough) {
    struct Case {
        uint32_t modulation;
        bool punchThrough;
        Pixel pixel;
    } cases[] = {
        {0x00000000, false, {255, 0, 0, 255}},  // weight 0: colour A
        {0xFFFFFFFF, false, {0, 0, 255, 255}},  // weight 8: colour B
        {0x55555555, false, {159, 0, 95, 255}}, // weight 3
        {0xAAAAAAAA, false, {95, 0, 159, 255}}, // weight 5
        {0xAAAAAAAA, true, {127, 0, 127, 0}},   // punch-through index 2: halfway and transparent
        {0x55555555, true, {127, 0, 127, 255}}, // punch-through index 1: weight 4, opaque
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = sameWords(4, c.modulation, kOpaqueRedA | kOpaqueBlueB | (c.punchThrough ? 1u : 0u));
        std::vector<uint8_t> rgba(4 * 4 * 4);
        ASSERT_TRUE(decodePvrtcChecked(data.data(), data.size(), false, 4, 4, rgba.data(), rgba.size()));
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                ASSERT_EQ(pixelAt(rgba, 4, x, y), c.pixel) << std::hex << c.modulation << " at " << x << "," << y;
            }
        }
    }
}

TEST(Pvrtc, ColoursBlendBetweenWordsAndWrapAroundTheEdges) {
    // 4 x 4 at 4 bits: a 2 x 2 word grid. Only word (0, 0) is red; the others are black. Every pixel
    // blends word (0, 0) with the other three, those on the left and top edges through the wrap-around.
    std::vector<uint8_t> data(32);
    putWord(data, 0, 0, kOpaqueRedA | kOpaqueBlackB);
    for (uint32_t i = 1; i < 4; ++i) {
        putWord(data, i, 0, kOpaqueBlackA | kOpaqueBlackB);
    }
    std::vector<uint8_t> rgba(64);
    decodePvrtc(data.data(), false, 4, 4, rgba.data());
    struct Case {
        uint32_t x, y;
        int red;
    } cases[] = {
        {2, 2, 255}, // the word's centre
        {0, 0, 63},  // dx = dy = 2: red 31 * 4 * 4 / 4 -> 124 >> 1 = 62, widened to 63
        {1, 1, 15},  // dx = dy = 3
        {3, 3, 143}, // dx = dy = 1: 279 >> 1 = 139, widened to 143
        {2, 0, 127}, // dx = 0, dy = 2
        {0, 2, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelAt(rgba, 4, c.x, c.y), (Pixel{c.red, 0, 0, 255})) << c.x << "," << c.y;
    }
}

TEST(Pvrtc, TwoBitDirectModulation) {
    // 16 x 8 at 2 bits: 2 x 2 words of 8 x 4 pixels. One bit a pixel: rows 0 and 1 of each word weight 3,
    // rows 2 and 3 weight 0.
    std::vector<uint8_t> data = sameWords(4, 0x0000FFFF, kOpaqueRedA | kOpaqueBlueB);
    std::vector<uint8_t> rgba(16 * 8 * 4);
    ASSERT_TRUE(decodePvrtcChecked(data.data(), data.size(), true, 16, 8, rgba.data(), rgba.size()));
    for (uint32_t y = 0; y < 8; ++y) {
        const Pixel expected = (y % 4) < 2 ? Pixel{159, 0, 95, 255} : Pixel{255, 0, 0, 255};
        for (uint32_t x = 0; x < 16; ++x) {
            ASSERT_EQ(pixelAt(rgba, 16, x, y), expected) << x << "," << y;
        }
    }
}

TEST(Pvrtc, TwoBitInterpolatedModulation) {
    // Interpolated words: only pixels with x + y even hold values. Pixel (0, 0) of every word holds 0, the
    // other stored pixels 3 (weight 8). The rest take the mean of their neighbours by the word's mode.
    struct Case {
        uint32_t modulation;
        Pixel at10, at01;
    } cases[] = {
        // Both directions: (0 + 8 + 8 + 8 + 2) / 4 = 6.
        {0xFFFFFFFC, {63, 0, 191, 255}, {63, 0, 191, 255}},
        // Horizontal: (1, 0) between 0 and 8 gives 4; (0, 1) between two 8s gives 8.
        {0xFFEFFFFD, {127, 0, 127, 255}, {0, 0, 255, 255}},
        // Vertical: the other way round.
        {0xFFFFFFFD, {0, 0, 255, 255}, {127, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = sameWords(4, c.modulation, kOpaqueRedA | kOpaqueBlueB | 1u);
        std::vector<uint8_t> rgba(16 * 8 * 4);
        decodePvrtc(data.data(), true, 16, 8, rgba.data());
        EXPECT_EQ(pixelAt(rgba, 16, 0, 0), (Pixel{255, 0, 0, 255})) << std::hex << c.modulation;
        EXPECT_EQ(pixelAt(rgba, 16, 2, 0), (Pixel{0, 0, 255, 255})) << std::hex << c.modulation;
        EXPECT_EQ(pixelAt(rgba, 16, 1, 0), c.at10) << std::hex << c.modulation;
        EXPECT_EQ(pixelAt(rgba, 16, 0, 1), c.at01) << std::hex << c.modulation;
        EXPECT_EQ(pixelAt(rgba, 16, 9, 4), c.at10) << std::hex << c.modulation; // same place, next words
    }
}

TEST(Pvrtc, TranslucentColourUnpacking) {
    // Colour A translucent: alpha bits 12-14 = 7 -> 14, red 4 bits 0xF -> 31, green 0, blue 3 bits 7 -> 31.
    // Colour B translucent: alpha 3 -> 6, red 0, green 0xF -> 31, blue 0x8 -> 17.
    const uint32_t a = (7u << 12) | (0xFu << 8) | (7u << 1);
    const uint32_t b = ((3u << 12) | (0xFu << 4) | 0x8u) << 16;
    struct Case {
        uint32_t modulation;
        Pixel pixel;
    } cases[] = {
        // alpha 14 * 16 = 224, widened 224 + 14 = 238; red and blue 31 -> 255.
        {0x00000000, {255, 0, 255, 238}},
        // green 255, blue 17 * 8 = 136 + 4 = 140; alpha 6 * 16 = 96 + 6 = 102.
        {0xFFFFFFFF, {0, 255, 140, 102}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = sameWords(4, c.modulation, a | b);
        std::vector<uint8_t> rgba(64);
        decodePvrtc(data.data(), false, 4, 4, rgba.data());
        EXPECT_EQ(pixelAt(rgba, 4, 1, 2), c.pixel);
    }
}

TEST(Pvrtc, ShiftingTheWordGridShiftsTheImage) {
    // The format wraps around both ways: moving every word one place left (or up) moves the decoded image
    // by one block. Random words exercise every mode and every path through the word cache.
    struct Case {
        bool twoBit;
        uint32_t width, height;
    } cases[] = {{false, 32, 16}, {true, 32, 16}, {false, 8, 32}, {true, 64, 8}};
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const Case& c : cases) {
        const uint32_t blockWidth = c.twoBit ? 8 : 4;
        const uint32_t wordsX = c.width / blockWidth;
        const uint32_t wordsY = c.height / 4;
        std::vector<std::array<uint32_t, 2>> grid(wordsX * wordsY);
        for (auto& word : grid) {
            word = {next(), next()};
        }
        auto lay = [&](uint32_t shiftX, uint32_t shiftY) {
            std::vector<uint8_t> data(wordsX * wordsY * 8);
            for (uint32_t y = 0; y < wordsY; ++y) {
                for (uint32_t x = 0; x < wordsX; ++x) {
                    const auto& word = grid[((y + shiftY) % wordsY) * wordsX + (x + shiftX) % wordsX];
                    putWord(data, pvrtcWordIndex(wordsX, wordsY, x, y), word[0], word[1]);
                }
            }
            std::vector<uint8_t> rgba(c.width * c.height * 4);
            decodePvrtc(data.data(), c.twoBit, c.width, c.height, rgba.data());
            return rgba;
        };
        const std::vector<uint8_t> base = lay(0, 0);
        const std::vector<uint8_t> right = lay(1, 0);
        const std::vector<uint8_t> down = lay(0, 1);
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(pixelAt(right, c.width, x, y), pixelAt(base, c.width, (x + blockWidth) % c.width, y))
                    << c.width << "x" << c.height << " at " << x << "," << y;
                ASSERT_EQ(pixelAt(down, c.width, x, y), pixelAt(base, c.width, x, (y + 4) % c.height))
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

TEST(Pvrtc, CheckedDecodingRefusesBadSizes) {
    std::vector<uint8_t> data(32);
    std::vector<uint8_t> rgba(64);
    struct Case {
        size_t sourceLength;
        uint32_t width, height;
        size_t outputLength;
    } cases[] = {{31, 4, 4, 64}, {32, 4, 4, 63}, {32, 6, 4, 96}, {32, 0, 4, 64}, {32, 4, 32768, 1u << 20}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.outputLength);
        EXPECT_FALSE(decodePvrtcChecked(data.data(), c.sourceLength, false, c.width, c.height, out.data(), out.size()));
    }
}

} // namespace
} // namespace ql
