#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Pure colour arithmetic: HSV conversions and the unpackings of colour words. Channels are floats in [0, 1].
// The 0xAARRGGBB packer and its 0 .. 255 unpacker are packArgb and unpackArgb255 (core/BitUtils.h).

namespace ql {

struct Hsv {
    float h = 0; // degrees, 0 to 360
    float s = 0;
    float v = 0;
};
struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};
// v = the largest channel; a grey (spread below 0.001) or black has h = s = 0. Ties go to red, then green.
Hsv rgbToHsv(float r, float g, float b);
Rgb hsvToRgb(float h, float s, float v);

// (r, g, b, a) of a word whose top byte is red, then green, blue, alpha.
std::array<float, 4> unpackRgba(uint32_t c);
// (r, g, b, a) in 0 .. 1 of a 0xAARRGGBB word.
std::array<float, 4> colorFromArgb(uint32_t c);
// (bits 24-31, bits 0-7, bits 8-15, bits 16-23) / 255: alpha, blue, green, red of a 0xAARRGGBB word.
std::array<float, 4> unpackColorWord(uint32_t word);

// The unsigned 16-bit value held in element `index` of an array of 32-bit elements, as value / 65535
// (0 .. 1): the element's low half, or its high half when `second` is set (elements that pack two values).
inline float normalizedShortAt(const uint32_t* array, size_t index, bool second) {
    return static_cast<float>(second ? array[index] >> 16 : array[index] & 0xFFFFu) / 65535.0f;
}

} // namespace ql
