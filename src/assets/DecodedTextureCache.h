#pragma once

#include <cstdint>

#include "assets/PixelFormat.h"
#include "core/MappedBuffer.h"

// Textures decoded in software (RGBA8 levels) kept on disk, one cache file per source file, so a file is
// decoded once per change. File layout (little-endian, packed): version 1 (2 bytes), the source's byte
// count (8), the FNV-1a 64 hash of the source bytes (8), width (2), height (2), level count (2), pixel
// format (4), then the pixels. A file counts only for exactly the source bytes it was made from.

namespace ql {

// A decoded texture: every level one after the other from the full size down (sides halving, at least 1),
// each level width x height x 4 bytes, rows top first, no padding. Empty pixels mean failure.
struct DecodedTexture {
    MappedBuffer pixels;
    PixelFormatCode pixelFormat = PixelFormats::kInvalid;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levelCount = 0;
};

constexpr uint32_t kDecodeCacheHeaderSize = 28;
constexpr uint32_t kDecodeCacheMaxLevels = 16;

// Bytes of levelCount RGBA8 levels from width x height down; 0 when a side is 0 or above kMaxTextureSide
// or the count is 0 or above kDecodeCacheMaxLevels.
uint64_t decodedLevelsSize(uint32_t width, uint32_t height, uint32_t levelCount);

// Writes the cache file at `cachePath` (its folder made when missing) for these source bytes. Only whole
// results are kept: an empty result, one whose pixels are shorter than its levels or in a format other than
// RGBA8 / BGRA8 writes nothing and gives false; so does a failed write (a partial file is removed).
bool writeDecodeCache(const char* cachePath, const uint8_t* source, uint64_t sourceLength,
                      const DecodedTexture& decoded);

// The cached texture for exactly these source bytes, or an empty result: silently when the file is missing,
// short, of another version or for other bytes; with a debug line naming the file when its format, sides
// or level count are not ones the writer makes, or its pixels do not hold every level.
DecodedTexture readDecodeCache(const char* cachePath, const uint8_t* source, uint64_t sourceLength);

} // namespace ql
