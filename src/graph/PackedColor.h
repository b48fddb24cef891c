#pragma once

// Packed colours of graph nodes, colour ports and texture sources: uint32 RGBA8 with red in bits 0-7,
// green 8-15, blue 16-23 and alpha 24-31 (bytes red, green, blue, alpha in memory order). Float
// components run 0..1; a byte b stands for b / 255. Not the ARGB packers of core.

#include <array>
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

// Channel i (0 red .. 3 alpha) set from f by the packing rule; other channels kept. i outside 0..3
// changes nothing.
void packColorChannel(uint32_t& colour, int channel, float value);
// Channel i as byte / 255 (0 outside 0..3).
float unpackColorChannel(uint32_t colour, int channel);
std::array<float, 4> unpackColor(uint32_t colour);

class FieldVisitor;

// The four channels visited as floats (byte / 255, default 0), red first, each packed back.
void visitColor(FieldVisitor& visitor, uint32_t& colour);
// The same inside a group under key, only when the visitor enters the group.
void visitColor(FieldVisitor& visitor, uint32_t& colour, const char* key);
// Four floats as an array of 4 under key; an array of any other length gives the default.
void visitVec4(FieldVisitor& visitor, const char* key, std::array<float, 4>& value, const std::array<float, 4>& fallback);

} // namespace ql
