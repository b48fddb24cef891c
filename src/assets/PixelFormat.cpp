/*
 * Answers size and layout questions about numeric pixel format codes, translates GL and Vulkan
 * format numbers into them, and converts pixel data between a few layouts. Small classifiers sort
 * a code into PVRTC, ETC/EAC, ASTC or plain pixels, and textureLevelSize picks its arithmetic from
 * that. The mip chain, level range and RGB expansion functions all take their byte counts from
 * textureLevelSize, so a change there shifts each of them. The functions share no mutable state.
 */
#include "assets/PixelFormat.h"

#include <cmath>

namespace ql {

namespace {

struct AstcBlock {
    uint8_t width, height;
};
// Block sizes in code order (sRGB 186..190, 192..200; LDR 204..208, 210..218).
constexpr AstcBlock kAstcBlocks[14] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                       {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

// Index into kAstcBlocks, or -1.
int astcIndex(PixelFormatCode format) {
    // Both code groups leave out base + 5 (191 and 209), so codes after the gap subtract one more.
    // For example, 192 gives 192 - 186 - 1 = 5, the 8x5 block, and 210 gives the same index from
    // base 204.
    for (int base : {186, 204}) {
        if (format >= base && format <= base + 4) {
            return format - base;
        }
        if (format >= base + 6 && format <= base + 14) {
            return format - base - 1;
        }
    }
    return -1;
}

uint32_t eacEtcBlockBytes(PixelFormatCode format) {
    switch (format) {
    case 170: case 172: case 180: case 181: case 182: case 183: case 263:
        return 8;
    case 174: case 176: case 178: case 179:
        return 16;
    default:
        // Zero doubles as "not one of these formats", which callers use as the test.
        return 0;
    }
}

// Rounds up: 5 over 4 gives 2. Zero gives zero, so callers that need at least one block raise it
// themselves.
uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

} // namespace

uint32_t bytesPerPixel(PixelFormatCode format) {
    switch (format) {
    case 0:
        return 0;
    case 20: case 22: case 23: case 24: case 25: case 30: case 31: case 32: case 33: case 34: case 40: case 41:
    case 42: case 43: case 250: case 265:
        return 2;
    case 266: case 267:
        return 3;
    case 53: case 54: case 55: case 60: case 62: case 63: case 64: case 65: case 70: case 71: case 72: case 73:
    case 74: case 80: case 81: case 90: case 91: case 94: case 252: case 255: case 260:
        return 4;
    case 103: case 104: case 105: case 110: case 112: case 113: case 114: case 115: case 552: case 553:
        return 8;
    case 123: case 124: case 125:
        return 16;
    default:
        // Block formats return 0 because no whole byte count fits a single pixel. Other unlisted
        // codes count as one byte, including the -1 the converters below return, so test for that
        // before asking for a size.
        if (isPvrtcFormat(format) || eacEtcBlockBytes(format) != 0 || astcIndex(format) >= 0) {
            return 0;
        }
        return 1;
    }
}

bool isPvrtcFormat(PixelFormatCode format) { return format >= 160 && format <= 167; }

bool isPvrtc2Bpp(PixelFormatCode format) { return format == 160 || format == 161 || format == 164 || format == 165; }

bool isAstcFormat(PixelFormatCode format) { return astcIndex(format) >= 0; }

// The sRGB group ends at 200 and the LDR group starts at 204, so one comparison separates them.
bool isAstcSrgbFormat(PixelFormatCode format) { return astcIndex(format) >= 0 && format < 204; }

std::pair<uint32_t, uint32_t> blockDimensions(PixelFormatCode format) {
    if (isPvrtcFormat(format)) {
        return isPvrtc2Bpp(format) ? std::pair<uint32_t, uint32_t>{8, 4} : std::pair<uint32_t, uint32_t>{4, 4};
    }
    if (eacEtcBlockBytes(format) != 0) {
        return {4, 4};
    }
    int astc = astcIndex(format);
    if (astc >= 0) {
        return {kAstcBlocks[astc].width, kAstcBlocks[astc].height};
    }
    return {1, 1};
}

uint64_t textureLevelSize(PixelFormatCode format, uint32_t width, uint32_t height, uint32_t depth) {
    // A side above the limit yields 0, which textureLevelRanges and expandRgbPixels treat as
    // failure.
    if (width > kMaxTextureSide || height > kMaxTextureSide || depth > kMaxTextureSide) {
        return 0;
    }
    if (isPvrtcFormat(format)) {
        // Small PVRTC levels are raised to a minimum of 8 rows and 16 (2 bpp) or 8 (4 bpp)
        // columns. A 32x32 level takes 32 * 8 = 256 bytes at 2 bpp and 64 * 8 = 512 at 4 bpp; a
        // 4x4 level takes 32 in both. Depth is not counted.
        const uint64_t rows = (height < 8 ? 8 : height) >> 2;
        if (isPvrtc2Bpp(format)) {
            return static_cast<uint64_t>((width < 16 ? 16 : width) & ~7u) * rows;
        }
        return static_cast<uint64_t>(((width < 8 ? 8 : width) * 2) & ~7u) * rows;
    }
    if (uint32_t blockBytes = eacEtcBlockBytes(format)) {
        // A partly covered block is stored whole: 5x3 pixels at 8 bytes a block need 2 * 1 * 8 =
        // 16 bytes. A zero side counts as one block, and depth is not used.
        const uint64_t across = width == 0 ? 1 : ceilDiv(width, 4);
        const uint64_t down = height == 0 ? 1 : ceilDiv(height, 4);
        return across * down * blockBytes;
    }
    int astc = astcIndex(format);
    if (astc >= 0) {
        // Each ASTC block takes 16 bytes whatever its dimensions, so 100x100 in 8x5 blocks is 13 *
        // 20 * 16 = 4160 bytes. Zero sides count as one.
        uint64_t across = ceilDiv(width, kAstcBlocks[astc].width);
        uint64_t down = ceilDiv(height, kAstcBlocks[astc].height);
        return (across ? across : 1) * (down ? down : 1) * (depth ? depth : 1) * 16;
    }
    // Here, unlike in the block formats, a zero side or depth gives 0.
    return static_cast<uint64_t>(width) * height * depth * bytesPerPixel(format);
}

uint64_t mipChainSize(PixelFormatCode format, uint32_t width, uint32_t height) {
    if (width <= 1 && height <= 1) {
        return 0;
    }
    uint64_t total = 0;
    for (;;) {
        total += textureLevelSize(format, width, height, 1);
        // The chain ends with the first level whose sides are both 3 or less, and that level is
        // included. At 4 bytes a pixel, 8x8 sums 256 + 64 + 16 = 336, leaving out the 1x1 level. A
        // 1x1 image has already returned 0 above.
        if (width <= 3 && height <= 3) {
            return total;
        }
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }
}

PixelFormatCode glInternalFormatToPixelFormat(uint32_t gl) {
    static constexpr PixelFormatCode kAstcLdr[14] = {204, 205, 206, 207, 208, 210, 211, 212, 213, 214, 215, 216, 217, 218};
    static constexpr PixelFormatCode kAstcSrgb[14] = {186, 187, 188, 189, 190, 192, 193, 194, 195, 196, 197, 198, 199, 200};
    switch (gl) {
    case 0x8D64:
        return 263;
    case 0x9274:
        return 180;
    case 0x9275:
        return 181;
    case 0x9276:
        return 182;
    case 0x9277:
        return 183;
    default:
        break;
    }
    // Each GL range is 14 consecutive values, while the target codes have a gap; the tables bridge
    // it. 0x93B5 is entry 5, code 210, and 0x93D5 is code 192.
    if (gl >= 0x93B0 && gl <= 0x93BD) {
        return kAstcLdr[gl - 0x93B0];
    }
    if (gl >= 0x93D0 && gl <= 0x93DD) {
        return kAstcSrgb[gl - 0x93D0];
    }
    return -1;
}

PixelFormatCode vkFormatToPixelFormat(uint32_t vk) {
    // VK_FORMAT_ASTC_4x4_UNORM_BLOCK (157), _SRGB (158), then each block size in turn.
    static constexpr PixelFormatCode kTable[28] = {204, 186, 205, 187, 206, 188, 207, 189, 208, 190,
                                               210, 192, 211, 193, 212, 194, 213, 195, 214, 196,
                                               215, 197, 216, 198, 217, 199, 218, 200};
    // The table alternates LDR and sRGB for each block size: 167 is entry 10, code 210, and 168 is
    // entry 11, code 192.
    if (vk >= 157 && vk <= 184) {
        return kTable[vk - 157];
    }
    return -1;
}

MappedBuffer expandRgbPixels(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t sourceStep,
                             PixelFormatCode targetFormat) {
    const uint64_t size = textureLevelSize(targetFormat, width, height, 1);
    // The source needs at least three bytes per pixel; bytes beyond the third are stepped over.
    // Refused input gives an empty buffer.
    if (!pixels || size == 0 || sourceStep < 3) {
        return MappedBuffer();
    }
    MappedBuffer out = MappedBuffer::createAnonymous(static_cast<size_t>(size));
    if (!out.data()) {
        return out;
    }
    const uint64_t count = static_cast<uint64_t>(width) * height;
    uint8_t* target = out.data();
    if (targetFormat == PixelFormats::kRGBA8Unorm) {
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = pixels + i * sourceStep;
            target[i * 4] = p[0];
            target[i * 4 + 1] = p[1];
            target[i * 4 + 2] = p[2];
            target[i * 4 + 3] = 255;
        }
        return out;
    }
    // Other targets receive 16-bit 5-6-5 pixels, so a level with less than two bytes per pixel is
    // refused before the loop could write past its end.
    if (size < count * 2) {
        return MappedBuffer();
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + i * sourceStep;
        // Red takes the top five bits, green the middle six and blue the low five. (255, 128, 8)
        // gives 0xF800 | 0x0400 | 0x0001 = 0xFC01, stored low byte first as 01 FC.
        uint16_t v = static_cast<uint16_t>(((p[0] << 8) & 0xF800) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        target[i * 2] = static_cast<uint8_t>(v);
        target[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

PixelFormatCode srgbToLinearPixels(uint8_t* pixels, PixelFormatCode format, uint32_t width, uint32_t height) {
    if (format != PixelFormats::kRGBA8Unorm_sRGB && format != PixelFormats::kBGRA8Unorm_sRGB) {
        return 0;
    }
    uint8_t table[256];
    // One table entry per byte value saves a pow call per channel. Results are cut off, not
    // rounded: 128 becomes 55, and 10 becomes 0.
    for (int c = 0; c < 256; ++c) {
        float x = static_cast<float>(c) / 255.0f;
        x = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        table[c] = static_cast<uint8_t>(x * 255.0f);
    }
    const uint64_t count = static_cast<uint64_t>(width) * height;
    for (uint64_t i = 0; pixels && i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        // The same curve applies to three channels, so RGBA and BGRA order need no distinction.
        // The fourth byte, alpha, stays as it is.
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
    // The matching linear format is returned even for null pixels, where nothing is converted; 0
    // above means the format was not handled.
    return format == PixelFormats::kRGBA8Unorm_sRGB ? PixelFormats::kRGBA8Unorm : PixelFormats::kBGRA8Unorm;
}

} // namespace ql

namespace ql {

bool textureLevelRanges(PixelFormatCode format, uint32_t width, uint32_t height, uint32_t levelCount, uint64_t start,
                        uint64_t available, LevelRange* out) {
    if (levelCount == 0 || levelCount > 16 || start > available) {
        return false;
    }
    uint64_t offset = start;
    for (uint32_t level = 0; level < levelCount; ++level) {
        const uint64_t size = textureLevelSize(format, width, height, 1);
        // offset never exceeds available, so the subtraction cannot wrap. Both count from the same
        // origin: three levels of 4x4 at 4 bytes a pixel from start 16 lie at 16, 80 and 96 and
        // end at 100, so available = 99 fails.
        if (size == 0 || size > available - offset) {
            return false;
        }
        // A null out just checks that the levels fit. Otherwise it needs room for levelCount
        // entries, and a false result can leave the earlier ones filled.
        if (out) {
            out[level] = {offset, size, width, height};
        }
        offset += size;
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }
    return true;
}

} // namespace ql
