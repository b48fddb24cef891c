#pragma once

#include <cstddef>
#include <cstdint>

// Software decoding of PVRTC (version 1) levels, 2 or 4 bits per pixel, to RGBA8.

namespace ql {

// Index of the word at word coordinates (x, y) in a wordsX x wordsY grid: the low bits of y and x
// interleaved (y in the even bits) up to the smaller side, the remaining high bits of the longer side above.
uint32_t pvrtcWordIndex(uint32_t wordsX, uint32_t wordsY, uint32_t x, uint32_t y);

// Bytes of PVRTC data for a width x height level (max(2, side / block) words each way, 8 bytes a word).
uint64_t pvrtcDataSize(bool twoBitsPerPixel, uint32_t width, uint32_t height);

// Decodes one level into width x height RGBA8 pixels, rows top first. The caller guarantees
// pvrtcDataSize bytes of source and width * height * 4 bytes of output, and power-of-two sides.
void decodePvrtc(const uint8_t* source, bool twoBitsPerPixel, uint32_t width, uint32_t height, uint8_t* output);

// The same for data from outside: false (nothing written) when the sides are 0, not powers of two or above
// 16384, or the source or output is shorter than the level needs.
bool decodePvrtcChecked(const uint8_t* source, size_t sourceLength, bool twoBitsPerPixel, uint32_t width,
                        uint32_t height, uint8_t* output, size_t outputLength);

} // namespace ql
