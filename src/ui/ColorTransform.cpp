/*
 * Turns float colour settings into byte multipliers and add terms, folds a parent's terms into an
 * object's own, and runs colours through the result. The setters fill the fields, concat merges
 * two transforms and reports through flag bits what drawing must handle, and apply works on float
 * colours. textFill and textOutline do the same in integers for text, sharing one helper that
 * widens the bytes and optionally greys them.
 */
#include "ui/ColorTransform.h"

#include <algorithm>

namespace ql {

namespace {

uint8_t unitToByte(float v) {
    if (!(v > 0.0f)) { // also NaN
        return 0;
    }
    // The clamp comes before the cast because converting a float beyond the byte range is
    // undefined.
    return static_cast<uint8_t>(std::min(v, 1.0f) * 255.0f);
}

} // namespace

void ColorTransform::setMultiplyRgb(float r, float g, float b) {
    multiplyRed = unitToByte(r);
    multiplyGreen = unitToByte(g);
    multiplyBlue = unitToByte(b);
}

void ColorTransform::setAlpha(float alpha) {
    multiplyAlpha = unitToByte(alpha);
}

void ColorTransform::setAddRgb(float r, float g, float b) {
    addRed = unitToByte(r);
    addGreen = unitToByte(g);
    addBlue = unitToByte(b);
}

void ColorTransform::concat(ColorTransform& out, const ColorTransform& own, const ColorTransform& parent,
                            uint32_t& flags) {
    // Truncating division keeps 255 neutral: 255 x 200 / 255 = 200, while 128 x 128 / 255 = 64.
    out.multiplyRed = static_cast<uint8_t>(own.multiplyRed * parent.multiplyRed / 255);
    out.multiplyGreen = static_cast<uint8_t>(own.multiplyGreen * parent.multiplyGreen / 255);
    out.multiplyBlue = static_cast<uint8_t>(own.multiplyBlue * parent.multiplyBlue / 255);
    out.multiplyAlpha = static_cast<uint8_t>(own.multiplyAlpha * parent.multiplyAlpha / 255);
    // Each product is at most 255, so the sum is 4 x 255 = 1020 only if all four are 255. Bits are
    // only added to flags; clearing old ones is up to the caller.
    if (out.multiplyRed + out.multiplyGreen + out.multiplyBlue + out.multiplyAlpha != 1020) {
        flags |= RenderFlag::kMultiply;
    }
    if ((own.addRed | own.addGreen | own.addBlue | parent.addRed | parent.addGreen | parent.addBlue) != 0) {
        flags |= RenderFlag::kMultiply | RenderFlag::kAdd;
        out.addRed = static_cast<uint8_t>(std::min(own.addRed + parent.addRed, 255));
        out.addGreen = static_cast<uint8_t>(std::min(own.addGreen + parent.addGreen, 255));
        out.addBlue = static_cast<uint8_t>(std::min(own.addBlue + parent.addBlue, 255));
    } else {
        // out may hold terms of an earlier composition, so they are reset.
        out.addRed = out.addGreen = out.addBlue = 0;
    }
}

std::array<float, 4> ColorTransform::apply(const std::array<float, 4>& rgba) const {
    constexpr float k = 1.0f / 255.0f;
    return {std::min(rgba[0] * multiplyRed * k + addRed * k, 1.0f),
            std::min(rgba[1] * multiplyGreen * k + addGreen * k, 1.0f),
            std::min(rgba[2] * multiplyBlue * k + addBlue * k, 1.0f), rgba[3] * multiplyAlpha * k};
}

namespace {

std::array<uint32_t, 4> textChannels(const std::array<uint8_t, 4>& rgba, bool grey) {
    std::array<uint32_t, 4> c{rgba[0], rgba[1], rgba[2], rgba[3]};
    if (grey) {
        const uint32_t y = (c[0] * 30u + c[1] * 59u + c[2] * 11u) / 100u;
        c[0] = c[1] = c[2] = y;
    }
    return c;
}

} // namespace

std::array<uint8_t, 4> ColorTransform::textFill(const std::array<uint8_t, 4>& rgba, bool grey) const {
    const std::array<uint32_t, 4> c = textChannels(rgba, grey);
    const auto channel = [](uint32_t v, uint32_t mul, uint32_t add) {
        // The largest product, 255 x 255 x 32897, still fits in 32 bits. For v = 200 and mul = 128
        // the result is 100, as with 25600 / 255.
        return static_cast<uint8_t>(std::min<uint32_t>(add + ((v * mul * 32897u) >> 23), 255u));
    };
    return {channel(c[0], multiplyRed, addRed), channel(c[1], multiplyGreen, addGreen),
            channel(c[2], multiplyBlue, addBlue), static_cast<uint8_t>((c[3] * multiplyAlpha * 32897u) >> 23)};
}

std::array<uint8_t, 4> ColorTransform::textOutline(const std::array<uint8_t, 4>& rgba, bool grey) const {
    const std::array<uint32_t, 4> o = textChannels(rgba, grey);
    const uint32_t a = o[3] * multiplyAlpha / 255u;
    const auto channel = [a](uint32_t v, uint32_t mul, uint32_t add) {
        return static_cast<uint8_t>(a * std::min<uint32_t>(add + v * mul / 255u, 255u) / 255u);
    };
    return {channel(o[0], multiplyRed, addRed), channel(o[1], multiplyGreen, addGreen),
            channel(o[2], multiplyBlue, addBlue), static_cast<uint8_t>(a)};
}

} // namespace ql
