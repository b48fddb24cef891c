#pragma once

#include <cstdint>
#include <utility>

#include "core/MappedBuffer.h"

// The pixel layouts of textures, render targets and pixel buffers, named by one integer. The numbers are
// those of Metal's pixel formats, so a Metal back end passes them through; five codes above that range
// name layouts of the OpenGL ES back end and the loaders. Level sizes are 64-bit, and sides above
// kMaxTextureSide give 0 (no such texture).

namespace ql {

using PixelFormatCode = int;

namespace PixelFormats {
constexpr PixelFormatCode kInvalid = 0;
constexpr PixelFormatCode kA8Unorm = 1;
constexpr PixelFormatCode kR8Unorm = 10;
constexpr PixelFormatCode kB5G6R5Unorm = 40;
constexpr PixelFormatCode kRGBA8Unorm = 70;
constexpr PixelFormatCode kRGBA8Unorm_sRGB = 71;
constexpr PixelFormatCode kBGRA8Unorm = 80;
constexpr PixelFormatCode kBGRA8Unorm_sRGB = 81;
constexpr PixelFormatCode kPvrtcRgb2 = 160;
constexpr PixelFormatCode kPvrtcRgb2_sRGB = 161;
constexpr PixelFormatCode kPvrtcRgb4 = 162;
constexpr PixelFormatCode kPvrtcRgb4_sRGB = 163;
constexpr PixelFormatCode kPvrtcRgba2 = 164;
constexpr PixelFormatCode kPvrtcRgba2_sRGB = 165;
constexpr PixelFormatCode kPvrtcRgba4 = 166;
constexpr PixelFormatCode kPvrtcRgba4_sRGB = 167;
constexpr PixelFormatCode kEacR11Unorm = 170;
constexpr PixelFormatCode kEacRG11Unorm = 174;
constexpr PixelFormatCode kEacRGBA8 = 178;
constexpr PixelFormatCode kEtc2RGB8 = 180;
constexpr PixelFormatCode kEtc2RGB8_sRGB = 181;
constexpr PixelFormatCode kEtc2RGB8A1 = 182;
constexpr PixelFormatCode kEtc2RGB8A1_sRGB = 183;
constexpr PixelFormatCode kAstc4x4_sRGB = 186;
constexpr PixelFormatCode kAstc4x4 = 204;
constexpr PixelFormatCode kEtc1RGB8 = 263;     // ETC1_RGB8
constexpr PixelFormatCode kL8Unorm = 264;      // one luminance byte
constexpr PixelFormatCode kLA8Unorm = 265;     // luminance and alpha bytes
constexpr PixelFormatCode kRGB8Unorm = 266;    // three bytes
constexpr PixelFormatCode kRGB8Unorm_sRGB = 267;
} // namespace PixelFormats

// Longest side a level may have.
constexpr uint32_t kMaxTextureSide = 16384;

// Bytes of one level (all in 64 bits). Per-pixel formats: width x height x depth x bytes per pixel.
// ETC/EAC: 4 x 4 blocks of 8 or 16 bytes, counts rounded up. PVRTC: at least 2 x 2 blocks of 8 bytes.
// ASTC: blocks rounded up, depth at least 1. A side above kMaxTextureSide (or a depth above it) gives 0.
uint64_t textureLevelSize(PixelFormatCode format, uint32_t width, uint32_t height, uint32_t depth);
// Block width and height (1 x 1 for per-pixel formats).
std::pair<uint32_t, uint32_t> blockDimensions(PixelFormatCode format);
// Bytes per pixel of a per-pixel format, 0 for block formats and Invalid.
uint32_t bytesPerPixel(PixelFormatCode format);
// 0 when both sides are at most 1; else the levels from width x height down (sides halving, at least 1)
// up to and including the first whose sides are both at most 3.
uint64_t mipChainSize(PixelFormatCode format, uint32_t width, uint32_t height);
bool isAstcFormat(PixelFormatCode format);
bool isAstcSrgbFormat(PixelFormatCode format);
bool isPvrtcFormat(PixelFormatCode format);
bool isPvrtc2Bpp(PixelFormatCode format);
// GL compressed internal formats (ETC1, ETC2, ASTC) to pixel formats; -1 for others.
PixelFormatCode glInternalFormatToPixelFormat(uint32_t glInternalFormat);
// Vulkan ASTC formats (157..184) to pixel formats of the same block and colour space; -1 for others.
PixelFormatCode vkFormatToPixelFormat(uint32_t vkFormat);

// RGB pixels (sourceStep bytes apart, R, G, B first) widened to RGBA8 (target RGBA8Unorm) or packed to
// RGB565 (any other target) in a new anonymous buffer. Empty when the sizes are out of range.
MappedBuffer expandRgbPixels(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t sourceStep,
                             PixelFormatCode targetFormat);
// sRGB RGBA8/BGRA8 pixels made linear in place; the linear format, or 0 (nothing done) for other formats.
PixelFormatCode srgbToLinearPixels(uint8_t* pixels, PixelFormatCode format, uint32_t width, uint32_t height);

} // namespace ql

namespace ql {

// Where one mip level lies in a file's pixel data.
struct LevelRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
// Lays out levelCount levels back to back from `start`, sides halving (at least 1). False when a size is
// 0 (bad format or sides), levelCount is 0 or above 16, or a level does not lie within `available` bytes.
bool textureLevelRanges(PixelFormatCode format, uint32_t width, uint32_t height, uint32_t levelCount, uint64_t start,
                        uint64_t available, LevelRange* out);

} // namespace ql
