/*
 * Decodes 4 x 4 ETC and EAC blocks to RGBA8 pixels. Each block is loaded as a big-endian 64-bit
 * word, from which `bits` picks fields by the number of their top bit. decodeEtcBlock chooses the
 * decoder by format; decodeColourBlock handles the subblock modes itself and hands the T, H and
 * planar modes to their own functions. decodeEtcChecked and decodeEtc1Image check sizes first,
 * then walk the blocks and cut off the pixels outside the image. Nothing is kept between calls
 * apart from constant tables.
 */
#include "assets/Etc.h"

#include <algorithm>
#include <cstring>

namespace ql {

namespace {

using namespace PixelFormats;

// Intensity modifiers of the individual and differential modes, by table codeword: the small and the
// large step. Pixel index values 0..3 pick +small, +large, -small, -large.
constexpr int kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Distances of the T and H modes.
constexpr int kDistance[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// Modifiers of EAC blocks, by table index and 3-bit pixel index.
constexpr int kEacModifier[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// The first byte lands in bits 56..63 on hosts of either byte order, so the bit numbers used below
// hold everywhere.
uint64_t load64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Takes `count` bits downwards from bit `high`: bits(word, 63, 5) is bits 63..59. `high` must be
// at least count - 1, or the shift would be negative.
uint32_t bits(uint64_t word, int high, int count) {
    return static_cast<uint32_t>((word >> (high - count + 1)) & ((uint64_t{1} << count) - 1));
}

uint8_t clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
// The extend functions widen a field to 8 bits by repeating its top bits in the freed low ones, so
// 0 stays 0 and the largest value becomes 255. extend4(10) is 170, extend5(16) is 132, extend6(32)
// is 130 and extend7(64) is 129.
int extend4(uint32_t v) { return static_cast<int>((v << 4) | v); }
int extend5(uint32_t v) { return static_cast<int>((v << 3) | (v >> 2)); }
int extend6(uint32_t v) { return static_cast<int>((v << 2) | (v >> 4)); }
int extend7(uint32_t v) { return static_cast<int>((v << 1) | (v >> 6)); }

// Pixel index value (0..3) of pixel (x, y): most significant bit in bits 16..31, least in 0..15, pixels
// counted down the columns.
uint32_t pixelIndex(uint64_t word, uint32_t x, uint32_t y) {
    // Pixel (1, 2) has i = 6 and takes its high bit from bit 22 and its low bit from bit 6.
    const uint32_t i = x * 4 + y;
    return (((word >> (16 + i)) & 1u) << 1) | ((word >> i) & 1u);
}

// Accepts values outside 0..255, which planar interpolation can produce, and clamps them here.
void put(uint8_t* rgba, uint32_t x, uint32_t y, int r, int g, int b, int a) {
    uint8_t* p = rgba + (y * 4 + x) * 4;
    p[0] = clamp255(r);
    p[1] = clamp255(g);
    p[2] = clamp255(b);
    p[3] = clamp255(a);
}

// Paints four colours over the block by pixel index; with punch-through, index 2 is transparent black.
void paint(uint64_t word, const int (&colours)[4][3], bool punchThrough, uint8_t* rgba) {
    // The palette is clamped once for the four colours, then each pixel copies its entry. The
    // transparent entry has zero colour as well as zero alpha.
    uint8_t palette[4][4];
    for (int i = 0; i < 4; ++i) {
        const bool clear = punchThrough && i == 2;
        for (int c = 0; c < 3; ++c) {
            palette[i][c] = clear ? 0 : clamp255(colours[i][c]);
        }
        palette[i][3] = clear ? 0 : 255;
    }
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            std::memcpy(rgba + (y * 4 + x) * 4, palette[pixelIndex(word, x, y)], 4);
        }
    }
}

void decodeTMode(uint64_t word, bool punchThrough, uint8_t* rgba) {
    // The first red is split around bit 58. Bits 63..61 and 58 are left out because the encoder
    // sets them to make the red sum overflow, which is what selects this mode.
    const int r1 = extend4((bits(word, 60, 2) << 2) | bits(word, 57, 2));
    const int g1 = extend4(bits(word, 55, 4));
    const int b1 = extend4(bits(word, 51, 4));
    const int r2 = extend4(bits(word, 47, 4));
    const int g2 = extend4(bits(word, 43, 4));
    const int b2 = extend4(bits(word, 39, 4));
    // Bit 33 between the two parts is the mode or opaque flag and is skipped. Bits 35..34 = 2 with
    // bit 32 = 1 give entry 5, distance 32.
    const int d = kDistance[(bits(word, 35, 2) << 1) | bits(word, 32, 1)];
    // Index 0 is the first colour alone; the other three are the second colour raised, plain and
    // lowered by the distance. With punch-through, the plain second colour is the one replaced by
    // transparency.
    const int colours[4][3] = {{r1, g1, b1}, {r2 + d, g2 + d, b2 + d}, {r2, g2, b2}, {r2 - d, g2 - d, b2 - d}};
    paint(word, colours, punchThrough, rgba);
}

void decodeHMode(uint64_t word, bool punchThrough, uint8_t* rgba) {
    const uint32_t r1 = bits(word, 62, 4);
    // Green and blue skip the bits that the encoder needs to force the green sum out of range
    // while red stays inside it.
    const uint32_t g1 = (bits(word, 58, 3) << 1) | bits(word, 52, 1);
    const uint32_t b1 = (bits(word, 51, 1) << 3) | bits(word, 49, 3);
    const uint32_t r2 = bits(word, 46, 4);
    const uint32_t g2 = bits(word, 42, 4);
    const uint32_t b2 = bits(word, 38, 4);
    // The order of the two colours carries the lowest bit of the distance index, so swapping them
    // changes the distance; equal colours give 1. With bit 34 = 1, bit 32 = 0 and order 1 the
    // index is 5, distance 32.
    const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1u : 0u;
    const int d = kDistance[(bits(word, 34, 1) << 2) | (bits(word, 32, 1) << 1) | order];
    const int c1[3] = {extend4(r1), extend4(g1), extend4(b1)};
    const int c2[3] = {extend4(r2), extend4(g2), extend4(b2)};
    const int colours[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                               {c1[0] - d, c1[1] - d, c1[2] - d},
                               {c2[0] + d, c2[1] + d, c2[2] + d},
                               {c2[0] - d, c2[1] - d, c2[2] - d}};
    paint(word, colours, punchThrough, rgba);
}

void decodePlanar(uint64_t word, uint8_t* rgba) {
    // Three colours are stored: at the block's origin (o), four pixels to the right (h) and four
    // pixels down (v). Their fields fill the low 32 bits too, so this mode has no pixel indices
    // and its pixels are opaque.
    const int ro = extend6(bits(word, 62, 6));
    const int go = extend7((bits(word, 56, 1) << 6) | bits(word, 54, 6));
    const int bo = extend6((bits(word, 48, 1) << 5) | (bits(word, 44, 2) << 3) | bits(word, 41, 3));
    const int rh = extend6((bits(word, 38, 5) << 1) | bits(word, 32, 1));
    const int gh = extend7(bits(word, 31, 7));
    const int bh = extend6(bits(word, 24, 6));
    const int rv = extend6(bits(word, 18, 6));
    const int gv = extend7(bits(word, 12, 7));
    const int bv = extend6(bits(word, 5, 6));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Interpolates in quarters, with 2 added for rounding. For ro = 0, rh = 255, rv = 0
            // the top row's red is 0, 64, 128, 191. With rv = 255 as well, pixel (3, 3) reaches
            // 383, which `put` clamps to 255.
            put(rgba, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2, (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2,
                255);
        }
    }
}

// ETC2 RGB8 block; `punchThrough` reads bit 33 as the opaque flag (always differential). With `etc1` the
// block is read by the ETC1 rules: a differential second colour outside 0..31 has no other mode; it is
// expanded as the low 8 bits of (s x 8) + ((s >> 2) & 63).
void decodeColourBlock(const uint8_t* block, bool punchThrough, uint8_t* rgba, bool etc1 = false) {
    const uint64_t word = load64(block);
    // Bit 33 has two meanings. In plain blocks it selects differential over individual mode; in
    // punch-through blocks, which are differential either way, a cleared bit turns on the
    // transparent index.
    const bool flagBit = bits(word, 33, 1) != 0;
    const bool differential = punchThrough || flagBit;
    const bool transparentIndices = punchThrough && !flagBit;
    int base[2][3];
    if (differential) {
        const int sign[3] = {static_cast<int>(bits(word, 63, 5)), static_cast<int>(bits(word, 55, 5)),
                             static_cast<int>(bits(word, 47, 5))};
        int second[3];
        for (int c = 0; c < 3; ++c) {
            int delta = static_cast<int>(bits(word, 58 - 8 * c, 3));
            // The delta is a 3-bit two's complement number, -4..3: a stored 6 means -2. With a
            // base of 1 the sum is -1, outside 0..31.
            delta = delta >= 4 ? delta - 8 : delta;
            second[c] = sign[c] + delta;
        }
        if (etc1) {
            for (int c = 0; c < 3; ++c) {
                base[0][c] = extend5(static_cast<uint32_t>(sign[c]));
                // For sums in range this equals extend5: 16 gives 128 + 4 = 132. Outside it wraps:
                // 33 gives 264 + 8 = 272, stored as 16, and -1 gives -8 + 63 = 55.
                base[1][c] = static_cast<uint8_t>(second[c] * 8 + ((second[c] >> 2) & 63));
            }
        } else if (second[0] < 0 || second[0] > 31) {
            // The channels are tested in the order red, green, blue, and the first one out of
            // range decides the mode. The order must stay: a T block may hold any value in its
            // green and blue fields, so testing those first would pick the wrong mode.
            decodeTMode(word, transparentIndices, rgba);
            return;
        } else if (second[1] < 0 || second[1] > 31) {
            decodeHMode(word, transparentIndices, rgba);
            return;
        } else if (second[2] < 0 || second[2] > 31) {
            decodePlanar(word, rgba);
            return;
        } else {
            for (int c = 0; c < 3; ++c) {
                base[0][c] = extend5(static_cast<uint32_t>(sign[c]));
                base[1][c] = extend5(static_cast<uint32_t>(second[c]));
            }
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            // Individual mode stores two independent 4-bit values per channel, side by side in one
            // byte: red in bits 63..60 and 59..56, then green and blue 8 and 16 bits lower.
            base[0][c] = extend4(bits(word, 63 - 8 * c, 4));
            base[1][c] = extend4(bits(word, 59 - 8 * c, 4));
        }
    }
    // Four colours per subblock, by pixel index: +small, +large, -small, -large (punch-through: 0, +large,
    // transparent, -large).
    uint8_t palette[2][4][4];
    for (int sub = 0; sub < 2; ++sub) {
        // Each subblock has its own 3-bit table codeword, bits 39..37 for the first and 36..34 for
        // the second.
        const int* steps = kIntensity[bits(word, sub == 0 ? 39 : 36, 3)];
        for (int index = 0; index < 4; ++index) {
            // Bit 0 of the index picks the small or large step and bit 1 the sign. Base 132 with
            // codeword 2 (9, 29) gives 141, 161, 123, 103 for indices 0 to 3.
            int modifier = (transparentIndices && index == 0) ? 0 : steps[index & 1];
            modifier = index >= 2 ? -modifier : modifier;
            const bool clear = transparentIndices && index == 2;
            for (int c = 0; c < 3; ++c) {
                palette[sub][index][c] = clear ? 0 : clamp255(base[sub][c] + modifier);
            }
            palette[sub][index][3] = clear ? 0 : 255;
        }
    }
    const bool flip = bits(word, 32, 1) != 0;
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // With the flip bit the subblocks are the top and bottom halves (4 x 2), without it
            // the left and right halves (2 x 4).
            const int sub = flip ? (y >= 2) : (x >= 2);
            std::memcpy(rgba + (y * 4 + x) * 4, palette[sub][pixelIndex(word, x, y)], 4);
        }
    }
}

// The 8-bit alpha values of an ETC2 RGBA8 alpha block, written into channel 3 of `rgba`.
void decodeAlphaBlock(const uint8_t* block, uint8_t* rgba) {
    // Layout from the top: 8-bit base, 4-bit multiplier, 4-bit table number, then sixteen 3-bit
    // indices, the first in bits 47..45 and the last in bits 2..0.
    const uint64_t word = load64(block);
    const int base = static_cast<int>(bits(word, 63, 8));
    const int multiplier = static_cast<int>(bits(word, 55, 4));
    const int* modifiers = kEacModifier[bits(word, 51, 4)];
    for (uint32_t x = 0; x < 4; ++x) {
        for (uint32_t y = 0; y < 4; ++y) {
            const uint32_t i = x * 4 + y;
            // Base 128, multiplier 2, table 0 and index 3 (-15) give 98. A multiplier of 0 leaves
            // all pixels at the base.
            rgba[(y * 4 + x) * 4 + 3] = clamp255(base + modifiers[bits(word, 47 - 3 * i, 3)] * multiplier);
        }
    }
}

// An EAC R11 channel scaled to 8 bits into channel `channel` of `rgba`.
void decodeR11Channel(const uint8_t* block, int channel, uint8_t* rgba) {
    for (uint32_t x = 0; x < 4; ++x) {
        for (uint32_t y = 0; y < 4; ++y) {
            // Adding 1023, half the divisor rounded down, makes the division round to nearest:
            // 2047 gives 255 and 1024 gives 128. Only the one channel is written, so the caller
            // fills in the others.
            rgba[(y * 4 + x) * 4 + channel] = static_cast<uint8_t>((eacR11Value(block, x * 4 + y) * 255 + 1023) / 2047);
        }
    }
}

} // namespace

bool isEtcFormat(PixelFormatCode format) { return etcBlockBytes(format) != 0; }

// These cases decide which formats decodeEtcChecked accepts. It does not look at the result of
// decodeEtcBlock, so a format added here needs a case there too, or unset pixels would be copied
// out.
uint32_t etcBlockBytes(PixelFormatCode format) {
    switch (format) {
    case kEtc1RGB8:
    case kEtc2RGB8:
    case kEtc2RGB8_sRGB:
    case kEtc2RGB8A1:
    case kEtc2RGB8A1_sRGB:
    case kEacR11Unorm:
        return 8;
    case kEacRG11Unorm:
    case kEacRGBA8:
        return 16;
    default:
        return 0;
    }
}

uint32_t eacR11Value(const uint8_t* block, uint32_t index) {
    const uint64_t word = load64(block);
    const int base = static_cast<int>(bits(word, 63, 8));
    const int multiplier = static_cast<int>(bits(word, 55, 4));
    // The mask keeps the bit position within the word: an index of 16 reads pixel 0.
    const int modifier = kEacModifier[bits(word, 51, 4)][bits(word, 47 - 3 * static_cast<int>(index & 15), 3)];
    // The step is in 11-bit units, hence the 8; a zero multiplier applies the modifier unscaled
    // instead of cancelling it. Base 100 with modifier 5 gives 844 for multiplier 1 (800 + 4 + 40)
    // and 809 for multiplier 0.
    const int step = multiplier == 0 ? modifier : modifier * multiplier * 8;
    return static_cast<uint32_t>(std::clamp(base * 8 + 4 + step, 0, 2047));
}

bool decodeEtcBlock(PixelFormatCode format, const uint8_t* block, uint8_t* rgba) {
    switch (format) {
    case kEtc1RGB8:
        decodeColourBlock(block, false, rgba, true);
        return true;
    case kEtc2RGB8:
    case kEtc2RGB8_sRGB:
        decodeColourBlock(block, false, rgba);
        return true;
    case kEtc2RGB8A1:
    case kEtc2RGB8A1_sRGB:
        decodeColourBlock(block, true, rgba);
        return true;
    case kEacRGBA8:
        // The alpha block comes first in the 16 bytes, but the colour must be decoded first: it
        // writes all four channels, and decodeAlphaBlock then replaces its alpha.
        decodeColourBlock(block + 8, false, rgba);
        decodeAlphaBlock(block, rgba);
        return true;
    case kEacR11Unorm:
    case kEacRG11Unorm:
        // decodeR11Channel writes one channel per call, so the rest of the pixel is set
        // beforehand.
        for (int i = 0; i < 16; ++i) {
            rgba[i * 4 + 0] = 0;
            rgba[i * 4 + 1] = 0;
            rgba[i * 4 + 2] = 0;
            rgba[i * 4 + 3] = 255;
        }
        decodeR11Channel(block, 0, rgba);
        if (format == kEacRG11Unorm) {
            decodeR11Channel(block + 8, 1, rgba);
        }
        return true;
    default:
        return false;
    }
}

bool decodeEtcChecked(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                      uint32_t height, uint8_t* output, size_t outputLength) {
    const uint32_t blockBytes = etcBlockBytes(format);
    if (blockBytes == 0 || !source || !output || width == 0 || height == 0 || width > kMaxTextureSide ||
        height > kMaxTextureSide) {
        return false;
    }
    // Partial blocks are stored whole, so the counts round up: width 5 needs 2 blocks. The 64-bit
    // type keeps the size products below from wrapping.
    const uint64_t blocksX = (uint64_t{width} + 3) / 4;
    const uint64_t blocksY = (uint64_t{height} + 3) / 4;
    if (sourceLength < blocksX * blocksY * blockBytes || outputLength < uint64_t{width} * height * 4) {
        return false;
    }
    uint8_t pixels[64];
    for (uint64_t by = 0; by < blocksY; ++by) {
        for (uint64_t bx = 0; bx < blocksX; ++bx) {
            decodeEtcBlock(format, source + (by * blocksX + bx) * blockBytes, pixels);
            // Blocks on the right and bottom edges may reach past the image. At width 5 the second
            // block gives one column, which keeps the copy inside its output row.
            const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(4, height - by * 4));
            const uint32_t columns = static_cast<uint32_t>(std::min<uint64_t>(4, width - bx * 4));
            for (uint32_t row = 0; row < rows; ++row) {
                std::memcpy(output + ((by * 4 + row) * width + bx * 4) * 4, pixels + row * 16, columns * 4);
            }
        }
    }
    return true;
}

// Checks neither pointers nor sizes; decodeEtc1Image does so before calling it.
int32_t decodeEtc1Blocks(const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels) {
    const uint32_t blocksX = (width + 3) / 4;
    uint8_t rgba[64];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            decodeColourBlock(blocks + (uint64_t{by} * blocksX + bx) * 8, false, rgba, true);
            // The upper bounds clip edge blocks to the image, and the source index below subtracts
            // the block's origin to stay within its 16 pixels.
            for (uint32_t y = by * 4; y < std::min(height, by * 4 + 4); ++y) {
                for (uint32_t x = bx * 4; x < std::min(width, bx * 4 + 4); ++x) {
                    const uint8_t* p = rgba + ((y - by * 4) * 4 + (x - bx * 4)) * 4;
                    pixels[uint64_t{y} * width + x] =
                        0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[2]};
                }
            }
        }
    }
    // Half a byte per pixel, since 8 bytes hold 16: an 8 x 8 image gives 32.
    return static_cast<int32_t>(int64_t{width} * height / 2);
}

int32_t decodeEtc1Image(const uint8_t* blocks, size_t blocksLength, uint32_t width, uint32_t height, uint32_t* pixels,
                        size_t pixelCount) {
    if (blocks == nullptr || pixels == nullptr || width == 0 || height == 0 || width > kMaxTextureSide ||
        height > kMaxTextureSide || blocksLength < uint64_t{(width + 3) / 4} * ((height + 3) / 4) * 8 ||
        pixelCount < uint64_t{width} * height) {
        return 0;
    }
    // The returned count is not used because it ignores the minimum side: for a 2 x 2 image it is
    // 2, while this function answers 8, one whole block.
    decodeEtc1Blocks(blocks, width, height, pixels);
    // The bytes the decoded area spans: sides below 4 count as 4.
    return static_cast<int32_t>(int64_t{std::max<uint32_t>(width, 4)} * std::max<uint32_t>(height, 4) / 2);
}

} // namespace ql
