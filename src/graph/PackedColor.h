#pragma once

// Packed colours of graph nodes, colour ports and texture sources: uint32 RGBA8 with red in bits 0-7,
// green 8-15, blue 16-23 and alpha 24-31 (bytes red, green, blue, alpha in memory order). Float
// components run 0..1; a byte b stands for b / 255. Not the ARGB packers of core.

#include <cstdint>

namespace ql {

struct ColorComponents {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

// Each component clamped to 0..1, times 255, truncated (no rounding); not-a-number gives 0.
uint32_t packColor(float red, float green, float blue, float alpha);
uint32_t packColorRecord(const ColorComponents& c);
// Hue in degrees (not wrapped: 360 falls in the last sector), saturation and value 0..1.
uint32_t hsvToColor(float hue, float saturation, float value, float alpha);
// Per channel, alpha included: from + (to - from) * t as one fused multiply-add; t not clamped.
uint32_t lerpColor(const uint32_t& from, const uint32_t& to, float t);
// Red, green and blue moved by amount * 255 toward 0 (darken) or 255 (lighten); alpha kept.
uint32_t darkenColor(const uint32_t& colour, float amount);
uint32_t lightenColor(const uint32_t& colour, float amount);

inline uint32_t colorByte(uint32_t colour, int channel) { return (colour >> (8 * channel)) & 0xFFu; }

} // namespace ql
