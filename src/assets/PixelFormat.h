#pragma once

#include <cstdint>
#include <utility>

#include "core/MappedBuffer.h"

// The pixel layouts of textures, render targets and pixel buffers, named by one integer. The numbers are
// those of Metal's pixel formats, so a Metal back end passes them through; five codes above that range
// name layouts of the OpenGL ES back end and the loaders. Level sizes are 64-bit, and sides above
// kMaxTextureSide give 0 (no such texture).

namespace ql {

using PixelFormat = int;

namespace PixelFormats {
constexpr PixelFormat kInvalid = 0;
constexpr PixelFormat kA8Unorm = 1;
constexpr PixelFormat kR8Unorm = 10;
constexpr PixelFormat kB5G6R5Unorm = 40;
constexpr PixelFormat kRGBA8Unorm = 70;
constexpr PixelFormat kRGBA8Unorm_sRGB = 71;
constexpr PixelFormat kBGRA8Unorm = 80;
constexpr PixelFormat kBGRA8Unorm_sRGB = 81;
constexpr PixelFormat kPvrtcRgb2 = 160;
constexpr PixelFormat kPvrtcRgb2_sRGB = 161;
constexpr PixelFormat kPvrtcRgb4 = 162;
constexpr PixelFormat kPvrtcRgb4_sRGB = 163;
constexpr PixelFormat kPvrtcRgba2 = 164;
constexpr PixelFormat kPvrtcRgba2_sRGB = 165;
constexpr PixelFormat kPvrtcRgba4 = 166;
constexpr PixelFormat kPvrtcRgba4_sRGB = 167;
constexpr PixelFormat kEacR11Unorm = 170;
constexpr PixelFormat kEacRG11Unorm = 174;
constexpr PixelFormat kEacRGBA8 = 178;
constexpr PixelFormat kEtc2RGB8 = 180;
constexpr PixelFormat kEtc2RGB8_sRGB = 181;
constexpr PixelFormat kEtc2RGB8A1 = 182;
constexpr PixelFormat kEtc2RGB8A1_sRGB = 183;
constexpr PixelFormat kAstc4x4_sRGB = 186;
constexpr PixelFormat kAstc4x4 = 204;
constexpr PixelFormat kEtc1RGB8 = 263;     // ETC1_RGB8
constexpr PixelFormat kL8Unorm = 264;      // one luminance byte
constexpr PixelFormat kLA8Unorm = 265;     // luminance and alpha bytes
constexpr PixelFormat kRGB8Unorm = 266;    // three bytes
constexpr PixelFormat kRGB8Unorm_sRGB = 267;
} // namespace PixelFormats

// Longest side a level may have.
constexpr uint32_t kMaxTextureSide = 16384;

// Bytes of one level (all in 64 bits). Per-pixel formats: width x height x depth x bytes per pixel.
// ETC/EAC: 4 x 4 blocks of 8 or 16 bytes, counts rounded up. PVRTC: at least 2 x 2 blocks of 8 bytes.
// ASTC: blocks rounded up, depth at least 1. A side above kMaxTextureSide (or a depth above it) gives 0.
uint64_t textureLevelSize(PixelFormat format, uint32_t width, uint32_t height, uint32_t depth);
// Block width and height (1 x 1 for per-pixel formats).
std::pair<uint32_t, uint32_t> blockDimensions(PixelFormat format);
// Bytes per pixel of a per-pixel format, 0 for block formats and Invalid.
uint32_t bytesPerPixel(PixelFormat format);
// 0 when both sides are at most 1; else the levels from width x height down (sides halving, at least 1)
// up to and including the first whose sides are both at most 3.
uint64_t mipChainSize(PixelFormat format, uint32_t width, uint32_t height);
bool isAstcFormat(PixelFormat format);
bool isAstcSrgbFormat(PixelFormat format);
bool isPvrtcFormat(PixelFormat format);
bool isPvrtc2Bpp(PixelFormat format);
// GL compressed internal formats (ETC1, ETC2, ASTC) to pixel formats; -1 for others.
PixelFormat glInternalFormatToPixelFormat(uint32_t glInternalFormat);
// Vulkan ASTC formats (157..184) to pixel formats of the same block and colour space; -1 for others.
PixelFormat vkFormatToPixelFormat(uint32_t vkFormat);

// RGB pixels (sourceStep bytes apart, R, G, B first) widened to RGBA8 (target RGBA8Unorm) or packed to
// RGB565 (any other target) in a new anonymous buffer. Empty when the sizes are out of range.
MappedBuffer expandRgbPixels(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t sourceStep,
                             PixelFormat targetFormat);
// sRGB RGBA8/BGRA8 pixels made linear in place; the linear format, or 0 (nothing done) for other formats.
PixelFormat srgbToLinearPixels(uint8_t* pixels, PixelFormat format, uint32_t width, uint32_t height);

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
bool textureLevelRanges(PixelFormat format, uint32_t width, uint32_t height, uint32_t levelCount, uint64_t start,
                        uint64_t available, LevelRange* out);

} // namespace ql
