#include "graph/PackedColor.h"

#include <algorithm>
#include <cmath>

#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

uint32_t toByte(float v) {
    if (!(v >= 0.0f)) return 0; // negative or not a number
    return static_cast<uint32_t>(std::min(v, 1.0f) * 255.0f);
}

uint32_t withChannels(const uint32_t (&bytes)[4]) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
}

uint32_t shiftChannels(uint32_t colour, float delta) {
    uint32_t bytes[4];
    for (int c = 0; c < 3; ++c) {
        const float moved = static_cast<float>(colorByte(colour, c)) + delta;
        const float clamped = std::isnan(moved) ? 0.0f : std::clamp(moved, 0.0f, 255.0f);
        bytes[c] = static_cast<uint32_t>(clamped);
    }
    bytes[3] = colorByte(colour, 3);
    return withChannels(bytes);
}

} // namespace

uint32_t packColor(float red, float green, float blue, float alpha) {
    const uint32_t bytes[4] = {toByte(red), toByte(green), toByte(blue), toByte(alpha)};
    return withChannels(bytes);
}

uint32_t packColorRecord(const ColorComponents& c) { return packColor(c.red, c.green, c.blue, c.alpha); }

uint32_t hsvToColor(float h, float s, float v, float a) {
    if (s == 0.0f) return packColor(v, v, v, a);
    const float sector = h / 60.0f;
    // The fraction within the sector; the remainder leaves hues below 60 (and negative ones) as they are.
    float f = sector >= 1.0f ? std::fmod(sector, 1.0f) : sector;
    if (std::isnan(f)) f = 0.0f;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    if (!(sector >= 1.0f)) return packColor(v, t, p, a);
    if (sector < 2.0f) return packColor(q, v, p, a);
    if (sector < 3.0f) return packColor(p, v, t, a);
    if (sector < 4.0f) return packColor(p, q, v, a);
    if (sector < 5.0f) return packColor(t, p, v, a);
    return packColor(v, p, q, a);
}

uint32_t lerpColor(const uint32_t& from, const uint32_t& to, float t) {
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(colorByte(from, i)) / 255.0f;
        const float b = static_cast<float>(colorByte(to, i)) / 255.0f;
        c[i] = std::fma(b - a, t, a);
    }
    return packColor(c[0], c[1], c[2], c[3]);
}

uint32_t darkenColor(const uint32_t& colour, float amount) { return shiftChannels(colour, -amount * 255.0f); }

uint32_t lightenColor(const uint32_t& colour, float amount) { return shiftChannels(colour, amount * 255.0f); }

namespace {

constexpr const char* kChannelKeys[4] = {"r", "g", "b", "a"};

} // namespace

void packColorChannel(uint32_t& colour, int channel, float value) {
    if (channel < 0 || channel > 3) return;
    const uint32_t shift = 8u * static_cast<uint32_t>(channel);
    colour = (colour & ~(0xFFu << shift)) | (toByte(value) << shift);
}

float unpackColorChannel(uint32_t colour, int channel) {
    if (channel < 0 || channel > 3) return 0.0f;
    return static_cast<float>(colorByte(colour, channel)) / 255.0f;
}

std::array<float, 4> unpackColor(uint32_t colour) {
    return {unpackColorChannel(colour, 0), unpackColorChannel(colour, 1), unpackColorChannel(colour, 2),
            unpackColorChannel(colour, 3)};
}

void visitColor(FieldVisitor& visitor, uint32_t& colour) {
    for (int i = 0; i < 4; ++i) {
        packColorChannel(colour, i, visitor.visitFloat(unpackColorChannel(colour, i), kChannelKeys[i], 0.0f));
    }
}

void visitColor(FieldVisitor& visitor, uint32_t& colour, const char* key) {
    if (visitor.beginObject(key, nullptr)) {
        visitColor(visitor, colour);
        visitor.endObject();
    }
}

void visitVec4(FieldVisitor& visitor, const char* key, std::array<float, 4>& value, const std::array<float, 4>& fallback) {
    const int32_t count = visitor.beginArray(4, key);
    if (count == 4) {
        for (float& element : value) element = visitor.visitFloatElement(element);
        visitor.endArray();
        return;
    }
    if (count > 0) {
        // Another length: its elements are read past (the visitor expects each one) and dropped.
        for (int32_t i = 0; i < count && !visitor.hasFailed(); ++i) visitor.visitFloatElement(0.0f);
        visitor.endArray();
    }
    value = fallback;
}

} // namespace ql
