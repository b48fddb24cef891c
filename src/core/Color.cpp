/*
 * Converts between RGB and HSV by splitting the hue circle into sectors, and unpacks 32-bit colour
 * words by shifting out each byte and dividing by 255. The functions share no state.
 */
#include "core/Color.h"

#include <cmath>

#include "core/BitUtils.h"

namespace ql {

Hsv rgbToHsv(float r, float g, float b) {
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float chroma = max - min;
    // Returning here keeps the divisions by max and chroma below away from zero.
    if (max == 0.0f || chroma < 0.001f) {
        return {0.0f, 0.0f, max};
    }
    Hsv out;
    out.s = chroma / max;
    out.v = max;
    if (r == max) {
        out.h = (g - b) * 60.0f / chroma;
        // Red with more blue than green gives a negative angle: (1, 0, 0.5) yields -30, stored as
        // 330.
        if (out.h < 0.0f) out.h += 360.0f;
    } else if (g == max) {
        out.h = (b - r) * 60.0f / chroma + 120.0f;
    } else {
        out.h = (r - g) * 60.0f / chroma + 240.0f;
    }
    return out;
}

Rgb hsvToRgb(float h, float s, float v) {
    if (s == 0.0f) {
        return {v, v, v};
    }
    // c selects the 60-degree sector and f is the position within it: h = 90 with s = v = 1 gives
    // f = 0.5 and the colour (0.5, 1, 0).
    const float c = h / 60.0f;
    const float f = c - std::floor(c);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    if (c < 1.0f) return {v, t, p};
    if (c < 2.0f) return {q, v, p};
    if (c < 3.0f) return {p, v, t};
    if (c < 4.0f) return {p, q, v};
    if (c < 5.0f) return {t, p, v};
    return {v, p, q};
}

namespace {

float colorShiftByte(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFFu); }

} // namespace

std::array<float, 4> unpackRgba(uint32_t c) {
    return {colorShiftByte(c, 24) / 255.0f, colorShiftByte(c, 16) / 255.0f, colorShiftByte(c, 8) / 255.0f, colorShiftByte(c, 0) / 255.0f};
}

std::array<float, 4> colorFromArgb(uint32_t c) {
    float bytes[4];
    unpackArgb255(c, bytes);
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

std::array<float, 4> unpackColorWord(uint32_t word) {
    // 0xFF336699 gives (1, 0.6, 0.4, 0.2).
    return {colorShiftByte(word, 24) / 255.0f, colorShiftByte(word, 0) / 255.0f, colorShiftByte(word, 8) / 255.0f,
            colorShiftByte(word, 16) / 255.0f};
}

} // namespace ql
