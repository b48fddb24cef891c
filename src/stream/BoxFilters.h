#pragma once

#include <cstdint>

// Half-size 2 x 2 box filters over strips of packed pixels (1, 2 or 4 bytes each), keeping the pixel format.
// `src` holds `rows` rows of `width` pixels; `dst` receives rows / 2 rows of width / 2 pixels (halves
// rounded down), packed. An odd last column or row of the source is not used; nothing is written when
// rows is below 2 or width below 2. A channel becomes the average of its four source values rounded down.
// 2-byte pixels are little-endian 16-bit values.

namespace ql {

// Luminance bytes (glType ignored).
void halveRows1(uint32_t glType, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst);
// By glType: 0x8033 RGBA 4-4-4-4 (each field), 0x8034 RGBA 5-5-5-1 and 0x8363 RGB 5-6-5 (colour fields
// averaged as 8-bit values: widened as floor(c * 255 / max), narrowed as floor(max * average / 255); the
// 1-bit alpha is 1 only when all four are 1); any other type (luminance-alpha) averages each byte.
void halveRows2(uint32_t glType, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst);
// RGBA8, each byte (glType ignored).
void halveRows4(uint32_t glType, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst);

} // namespace ql
