/*
 * Turns PVRTC words into RGBA8 pixels. Each 8-byte word holds 32 bits of modulation and two
 * low-resolution colours, A and B. decodePvrtc finds the 2 x 2 words around a pixel through
 * pvrtcWordIndex, interpolates A and B between them, and blends the two by the pixel's weight. The
 * unpacked words stay in a Workspace from pixel to pixel and are replaced only when the
 * surrounding words change. decodePvrtcChecked tests sides and lengths first, since the decoder
 * itself relies on them.
 */
#include "assets/Pvrtc.h"

#include <cstring>

namespace ql {

namespace {

struct Colour {
    int r, g, b, a; // 5-bit red, green, blue; 4-bit alpha
};

inline uint32_t load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Repeats the top bit at the bottom so that the full range is reached: 15 becomes 31, 8 becomes 17
// and 0 stays 0.
inline int widen4(int v) { return (v << 1) | (v >> 3); }

Colour unpackColourA(uint32_t word) {
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        // Bit 0 of the word is the modulation mode flag, so this colour has one blue bit fewer
        // than colour B. The mask leaves the four bits already shifted up by one, and the top bit
        // fills the gap: 0x10 becomes 17.
        const int blue = static_cast<int>(c & 0x1E);
        return {static_cast<int>((c >> 10) & 31), static_cast<int>((c >> 5) & 31), blue | (blue >> 4), 15};
    }
    // With the high bit clear, three bits go to alpha and blue keeps three: 7 becomes 28 + 3 = 31,
    // 5 becomes 20 + 2 = 22. Alpha is doubled, so it ends at 14 and only the opaque form reaches
    // 15.
    const int blue3 = static_cast<int>((c >> 1) & 7);
    return {widen4(static_cast<int>((c >> 8) & 15)), widen4(static_cast<int>((c >> 4) & 15)), (blue3 << 2) | (blue3 >> 1),
            static_cast<int>(((c >> 12) & 7) << 1)};
}

Colour unpackColourB(uint32_t word) {
    const uint32_t c = word >> 16;
    if (c & 0x8000) {
        return {static_cast<int>((c >> 10) & 31), static_cast<int>((c >> 5) & 31), static_cast<int>(c & 31), 15};
    }
    return {widen4(static_cast<int>((c >> 8) & 15)), widen4(static_cast<int>((c >> 4) & 15)),
            widen4(static_cast<int>(c & 15)), static_cast<int>(((c >> 12) & 7) << 1)};
}

// Weights are eighths of colour B: 0 gives pure A, 8 gives pure B.
constexpr int kStandardWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

// The 2 x 2 words around the current pixels: colours, and per pixel a weight (or, for pixels of
// interpolated 2-bit words that hold no stored value, the interpolation mode to apply) and the
// punch-through mark.
struct Workspace {
    // All ones matches no word index of a level within the 16384 limit, so the first pixel always
    // unpacks its four words.
    uint32_t index[2][2] = {{~0u, ~0u}, {~0u, ~0u}}; // [wy][wx]
    int weight[8][16]{};  // [y][x] over the 2 x 2 words
    uint8_t interpolate[8][16]{}; // 0 stored; 1 both directions; 2 horizontal; 3 vertical
    uint8_t transparent[8][16]{};
};

void unpackModulation(Workspace& w, int wx, int wy, uint32_t modulation, bool modeFlag, bool twoBit) {
    const int baseX = wx * (twoBit ? 8 : 4);
    const int baseY = wy * 4;
    if (!twoBit) {
        const int* table = modeFlag ? kPunchThroughWeights : kStandardWeights;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Two bits a pixel, row by row from the low end: pixel (1, 2) takes bits 18 and
                // 19.
                const int value = static_cast<int>((modulation >> (2 * (y * 4 + x))) & 3);
                w.weight[baseY + y][baseX + x] = table[value];
                w.interpolate[baseY + y][baseX + x] = 0;
                w.transparent[baseY + y][baseX + x] = modeFlag && value == 2;
            }
        }
        return;
    }
    if (!modeFlag) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                w.weight[baseY + y][baseX + x] = ((modulation >> (y * 8 + x)) & 1) ? 3 : 0;
                w.interpolate[baseY + y][baseX + x] = 0;
                w.transparent[baseY + y][baseX + x] = 0;
            }
        }
        return;
    }
    // In this mode only the pixels with x + y even are stored, 16 values of two bits. The low bit
    // of the first value tells whether the others average one direction only, and bit 20, the low
    // bit of the value at (4, 2), then picks vertical or horizontal.
    uint8_t mode = 1;
    if (modulation & 1) {
        mode = (modulation & (1u << 20)) ? 3 : 2;
        modulation = (modulation & ~(1u << 20)) | (((modulation >> 21) & 1) << 20);
    }
    // A borrowed low bit is replaced by a copy of its value's high bit, so that value can only be
    // 0 or 3, weight 0 or 8. Bit 20 gets the same treatment above, but only when it was used as a
    // selector.
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            w.transparent[baseY + y][baseX + x] = 0;
            if (((x + y) & 1) == 0) {
                w.weight[baseY + y][baseX + x] = kStandardWeights[modulation & 3];
                w.interpolate[baseY + y][baseX + x] = 0;
                modulation >>= 2;
            } else {
                w.weight[baseY + y][baseX + x] = 0;
                w.interpolate[baseY + y][baseX + x] = mode;
            }
        }
    }
}

int interpolateChannel(int p, int q, int r, int s, int dx, int dy, int blockWidth) {
    // The divisions are left to the caller to keep precision: the result is 4 * blockWidth times
    // the channel, so 16 times for 4 bits per pixel and 32 times for 2.
    const int top = p * blockWidth + dx * (q - p);
    const int bottom = r * blockWidth + dx * (s - r);
    return 4 * top + dy * (bottom - top);
}

} // namespace

uint32_t pvrtcWordIndex(uint32_t wordsX, uint32_t wordsY, uint32_t x, uint32_t y) {
    const uint32_t smaller = wordsX < wordsY ? wordsX : wordsY;
    uint32_t index = 0;
    uint32_t k = 0;
    // Interleaving stops at the smaller side. In a 4 x 2 grid, word (3, 1) gets 3 from the low
    // bits, and the remaining x bit adds 4, giving 7, the last of 8 words.
    for (; k < 31 && (1u << k) < smaller; ++k) {
        index |= ((y >> k) & 1u) << (2 * k);
        index |= ((x >> k) & 1u) << (2 * k + 1);
    }
    const uint32_t rest = (wordsY < wordsX ? x : y) >> k;
    return index | (rest << (2 * k));
}

uint64_t pvrtcDataSize(bool twoBitsPerPixel, uint32_t width, uint32_t height) {
    const uint32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    // Short sides still take two words: a 4 x 4 level at 4 bits per pixel needs 2 * 2 * 8 = 32
    // bytes, as much as an 8 x 8 one.
    const uint64_t wordsX = width / blockWidth < 2 ? 2 : width / blockWidth;
    const uint64_t wordsY = height / 4 < 2 ? 2 : height / 4;
    return wordsX * wordsY * 8;
}

void decodePvrtc(const uint8_t* source, bool twoBitsPerPixel, uint32_t width, uint32_t height, uint8_t* output) {
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t wordsX = width / blockWidth < 2 ? 2 : width / blockWidth;
    const uint32_t wordsY = height / 4 < 2 ? 2 : height / 4;
    Workspace w;
    // Channels of colours A and B of the four words (P, Q, R, S): [colour][word][channel].
    int channels[2][4][4] = {};
    uint32_t lastX0 = ~0u;
    uint32_t lastY0 = ~0u;
    for (uint32_t py = 0; py < height; ++py) {
        // A word's colours apply at its centre, so the grid is shifted by half a block, and the
        // unsigned wrap with the mask joins opposite edges. With height 16, row 0 gives 14 / 4 = 3
        // and the next word row is 0. The masks need power-of-two sides.
        const uint32_t wordY0 = ((py - 2) & (height - 1)) / 4;
        const uint32_t wordY1 = (wordY0 + 1) & (wordsY - 1);
        const int dy = static_cast<int>((py + 2) % 4);
        for (uint32_t px = 0; px < width; ++px) {
            const uint32_t wordX0 = ((px - blockWidth / 2) & (width - 1)) / blockWidth;
            if (wordX0 != lastX0 || wordY0 != lastY0) {
                lastX0 = wordX0;
                lastY0 = wordY0;
                const uint32_t wordX1 = (wordX0 + 1) & (wordsX - 1);
                const uint32_t indices[2][2] = {{pvrtcWordIndex(wordsX, wordsY, wordX0, wordY0),
                                                 pvrtcWordIndex(wordsX, wordsY, wordX1, wordY0)},
                                                {pvrtcWordIndex(wordsX, wordsY, wordX0, wordY1),
                                                 pvrtcWordIndex(wordsX, wordsY, wordX1, wordY1)}};
                if (std::memcmp(indices, w.index, sizeof indices) != 0) {
                    // Moving one word to the right: the right column becomes the left one, and only the
                    // new right column is unpacked.
                    const bool shift = indices[0][0] == w.index[0][1] && indices[1][0] == w.index[1][1];
                    if (shift) {
                        for (int j = 0; j < 2; ++j) {
                            for (int ch = 0; ch < 4; ++ch) {
                                channels[0][j * 2][ch] = channels[0][j * 2 + 1][ch];
                                channels[1][j * 2][ch] = channels[1][j * 2 + 1][ch];
                            }
                        }
                        for (int y = 0; y < 8; ++y) {
                            // Weights and marks must move together with the colours above. The two
                            // halves are blockWidth apart, so the copies do not overlap.
                            std::memcpy(&w.weight[y][0], &w.weight[y][blockWidth], sizeof(int) * blockWidth);
                            std::memcpy(&w.interpolate[y][0], &w.interpolate[y][blockWidth], blockWidth);
                            std::memcpy(&w.transparent[y][0], &w.transparent[y][blockWidth], blockWidth);
                        }
                    }
                    std::memcpy(w.index, indices, sizeof indices);
                    for (int j = 0; j < 2; ++j) {
                        for (int i = shift ? 1 : 0; i < 2; ++i) {
                            const uint8_t* word = source + static_cast<uint64_t>(indices[j][i]) * 8;
                            const uint32_t modulation = load32(word);
                            const uint32_t colours = load32(word + 4);
                            const Colour a = unpackColourA(colours);
                            const Colour b = unpackColourB(colours);
                            const int k = j * 2 + i;
                            channels[0][k][0] = a.r;
                            channels[0][k][1] = a.g;
                            channels[0][k][2] = a.b;
                            channels[0][k][3] = a.a;
                            channels[1][k][0] = b.r;
                            channels[1][k][1] = b.g;
                            channels[1][k][2] = b.b;
                            channels[1][k][3] = b.a;
                            unpackModulation(w, i, j, modulation, (colours & 1) != 0, twoBitsPerPixel);
                        }
                    }
                }
            }
            const int dx = static_cast<int>((px + blockWidth / 2) % blockWidth);

            // Colours A and B at this pixel, as 8-bit values.
            int ca[4], cb[4];
            for (int s = 0; s < 2; ++s) {
                int* out = s == 0 ? ca : cb;
                const int (*c)[4] = channels[s];
                for (int ch = 0; ch < 3; ++ch) {
                    int v = interpolateChannel(c[0][ch], c[1][ch], c[2][ch], c[3][ch], dx, dy, blockWidth);
                    // Scales to 8 bits: 31 * 16 >> 1 and 31 * 32 >> 2 are both 248, and adding 248
                    // >> 5 = 7 gives 255. Alpha starts from 4 bits, so 15 * 16 = 240 plus 15 gives
                    // 255 too.
                    v = twoBitsPerPixel ? v >> 2 : v >> 1;
                    out[ch] = v + (v >> 5);
                }
                int alpha = interpolateChannel(c[0][3], c[1][3], c[2][3], c[3][3], dx, dy, blockWidth);
                alpha = twoBitsPerPixel ? alpha >> 1 : alpha;
                out[3] = alpha + (alpha >> 4);
            }

            // The pixel's place in the 2 x 2 words.
            const int lx = dx + blockWidth / 2;
            const int ly = dy + 2;
            int m = w.weight[ly][lx];
            switch (w.interpolate[ly][lx]) {
            case 1:
                // The direct neighbours of an unstored pixel have x + y even, also across a word
                // border, so they hold real weights whatever the mode of their word. Adding 2
                // rounds: 8, 8, 3 and 0 give 21 / 4 = 5.
                m = (w.weight[ly][lx - 1] + w.weight[ly][lx + 1] + w.weight[ly - 1][lx] + w.weight[ly + 1][lx] + 2) / 4;
                break;
            case 2:
                m = (w.weight[ly][lx - 1] + w.weight[ly][lx + 1] + 1) / 2;
                break;
            case 3:
                m = (w.weight[ly - 1][lx] + w.weight[ly + 1][lx] + 1) / 2;
                break;
            default:
                break;
            }
            uint8_t* pixel = output + (static_cast<uint64_t>(py) * width + px) * 4;
            for (int c = 0; c < 4; ++c) {
                // With A = 100, B = 200 and weight 3 this is (800 + 300) >> 3 = 137.
                pixel[c] = static_cast<uint8_t>(((ca[c] << 3) + m * (cb[c] - ca[c])) >> 3);
            }
            if (w.transparent[ly][lx]) {
                pixel[3] = 0;
            }
        }
    }
}

bool decodePvrtcChecked(const uint8_t* source, size_t sourceLength, bool twoBitsPerPixel, uint32_t width,
                        uint32_t height, uint8_t* output, size_t outputLength) {
    auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    // The sides are checked before any size is computed from them; the largest output is then 2^30
    // bytes.
    if (!source || !output || !powerOfTwo(width) || !powerOfTwo(height) || width > 16384 || height > 16384) {
        return false;
    }
    if (sourceLength < pvrtcDataSize(twoBitsPerPixel, width, height) ||
        outputLength < static_cast<uint64_t>(width) * height * 4) {
        return false;
    }
    decodePvrtc(source, twoBitsPerPixel, width, height, output);
    return true;
}

} // namespace ql
