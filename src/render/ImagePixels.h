#pragma once

#include <cstdint>

#include "core/Color.h"

#include "core/MappedBuffer.h"

// Common image files (PNG, JPEG, BMP, TGA, GIF, PSD, HDR as 8 bits …) decoded to 8-bit pixels, and the
// per-pixel steps the texture loaders apply to them: alpha premultiplication and the HSV adjustment under a
// mask of the recolouring image loaders.

namespace ql {

// Decoded pixels: width x height x channels bytes, rows top first, channels interleaved.
struct DecodedImage {
    MappedBuffer pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;     // channels in `pixels`
    int fileChannels = 0; // channels the file stores
};

// Sides above this, or more pixels than kMaxImagePixels (64 MiB of RGBA), are refused before any pixel is
// decoded: a small file cannot make the decoder inflate gigabytes.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 4096ull * 4096ull;
// Decoded bytes may exceed the file's length by at most this factor (deflate stays near 1032:1), above a
// floor of kImageExpansionFloor bytes.
constexpr uint64_t kMaxImageExpansion = 2048;
constexpr uint64_t kImageExpansionFloor = 1ull << 20;

// Reads the header only: false when the bytes are no image this decoder knows (or too large).
bool imageInfo(const uint8_t* bytes, uint64_t length, uint32_t& width, uint32_t& height, int& channels);
// Decodes the image with `desiredChannels` channels (0: as stored). Empty pixels on failure (not reported:
// callers name the file).
DecodedImage decodeImage(const uint8_t* bytes, uint64_t length, int desiredChannels);
// The reason of the last failed decode on this thread.
const char* lastImageDecodeFailure();

// RGBA8 pixels: c becomes (c x a + 127) / 255 for r, g and b (rounded; full alpha keeps every value).
void premultiplyRgba8(uint8_t* pixels, uint64_t pixelCount);


// Adjustments under a mask: 0 hue shift (degrees), 1 value scale, 2 saturation scale.
enum class HsvAdjustKind { HueShift = 0, ValueScale = 1, SaturationScale = 2 };

// Blends each pixel's (r, g, b) towards its adjusted colour by mask/255 (one mask byte per pixel); the
// channels past the third are left alone. Other kinds do nothing. False (nothing changed) when the mask
// holds fewer than width x height bytes or bytesPerPixel is below 3.
bool adjustHsvUnderMask(uint8_t* pixels, uint32_t width, uint32_t height, int bytesPerPixel, const uint8_t* mask,
                        uint64_t maskLength, int kind, float amount);

// A 64 x 64 RGBA8 thumbnail (16,384 bytes) of the centred square of a width x height RGBA8 image, sampled
// at evenly spaced source pixels. Empty when the sides are 0 or the pixels are fewer than width x height.
MappedBuffer makeCentredThumbnail(const uint8_t* pixels, uint64_t byteCount, uint32_t width, uint32_t height);

} // namespace ql
