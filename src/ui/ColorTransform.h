#pragma once

#include <array>
#include <cstdint>

// The colour adjustment of a display object: four multipliers (255 = 1.0) and three add terms (255 = full
// intensity; there is no alpha add). Each draw composes an object's own transform with its parent's.

namespace ql {

// Render-flag bits that the composition sets.
namespace RenderFlag {
constexpr uint32_t kMultiply = 1u;    // a multiplier is not 255
constexpr uint32_t kAdd = 2u;         // an add term is non-zero (set together with kMultiply)
constexpr uint32_t kDisabled = 4u;    // disabled look
constexpr uint32_t kFlag16 = 16u;     // the caller's own mark (DisplayObject::setRenderFlag16)
constexpr uint32_t kBlendShift = 7u;  // bits 7-9: blend mode
constexpr uint32_t kBlendMask = 7u << kBlendShift;
constexpr uint32_t kLowBits = 0x3FFu; // render flags; the bits above hold the pass stamp
} // namespace RenderFlag

struct ColorTransform {
    uint8_t multiplyRed = 255;
    uint8_t multiplyGreen = 255;
    uint8_t multiplyBlue = 255;
    uint8_t multiplyAlpha = 255;
    uint8_t addRed = 0;
    uint8_t addGreen = 0;
    uint8_t addBlue = 0;

    // Each value clamped to [0, 1], times 255, truncated (0.5 gives 127).
    void setMultiplyRgb(float r, float g, float b);
    void setAlpha(float alpha);
    void setAddRgb(float r, float g, float b);

    // out = own composed with parent; sets kMultiply when the multipliers are not all 255 and kMultiply |
    // kAdd when any add input is non-zero (sums clamped to 255).
    static void concat(ColorTransform& out, const ColorTransform& own, const ColorTransform& parent, uint32_t& flags);

    // A colour (0..1 per channel) through this transform.
    std::array<float, 4> apply(const std::array<float, 4>& rgba) const;

    // Text colours in bytes (RGBA). The fill: each of R, G, B = min(add + (c x mul x 32897) >> 23, 255),
    // A = (c.A x mulA x 32897) >> 23 (x 32897 >> 23 divides by 255). The outline, premultiplied:
    // A = o.A x mulA / 255, each of R, G, B = A x min(add + o x mul / 255, 255) / 255. With grey set each
    // colour first becomes its luminance (R x 30 + G x 59 + B x 11) / 100, alpha kept.
    std::array<uint8_t, 4> textFill(const std::array<uint8_t, 4>& rgba, bool grey) const;
    std::array<uint8_t, 4> textOutline(const std::array<uint8_t, 4>& rgba, bool grey) const;

    bool operator==(const ColorTransform&) const = default;
};

} // namespace ql
