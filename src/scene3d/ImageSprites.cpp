/*
 * Draws one texture as a quad, then the sprite's children. What adjusts the quad (tint, offset
 * colour, fixed place, pixel snapping) stays with the image: the base draw gets the parent's
 * matrix, colour and flags as they came in.
 */
#include "scene3d/ImageSprites.h"

#include <cmath>

#include "render/device/GpuResource.h"
#include "ui/DrawContext.h"

namespace ql {

bool TextureSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                         uint32_t flags, float dt) {
    if (texture == nullptr) return false;
    const Matrix2x3 world = Matrix2x3::concat(parentMatrix, getMatrix());
    const float w = static_cast<float>(texture->desc().width), h = static_cast<float>(texture->desc().height);
    uint32_t quadFlags = flags;
    ColorTransform own;
    ColorTransform::concat(own, getColorTransform(), parentColour, quadFlags);
    ColorTransform colour;
    ColorTransform::concat(colour, own, tint, quadFlags);
    const bool quad = context.addQuad(world, {-w / 2, -h / 2, w / 2, h / 2}, texture, DrawContext::kImageMaterial,
                                      {1, 1, 1, 1}, colour, {0, 0, 1, 1});
    // The base draw stands left of the ||, so the children are drawn even when the quad already
    // counted.
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt) || quad;
}

// Flooring both edges keeps a whole size whole: width 5 about 100 gives 97 to 102. A fractional
// size can vary with its place: 4.5 is 5 pixels wide about 100, but 4 about 100.25.
QuadRect RenderedImageSprite::pixelQuad(float centreX, float centreY, float width, float height) {
    return {std::floor(centreX - width / 2), std::floor(centreY - height / 2), std::floor(centreX + width / 2),
            std::floor(centreY + height / 2)};
}

float RenderedImageSprite::regionShare(float size, uint32_t extent) {
    if (extent == 0 || !(size > 0.0f)) return 0.0f;
    // The cap keeps a huge or infinite size within the integer's range. Size 128 of extent 512
    // gives 128 x 65535 / 512 = 16383 in whole numbers, a share just under 0.25; a size past the
    // extent stops at 1.
    const uint64_t whole = static_cast<uint64_t>(std::fmin(size, 65536.0f));
    return static_cast<float>(std::min<uint64_t>(whole * 0xFFFFu / extent, 0xFFFFu)) / 65535.0f;
}

bool RenderedImageSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                               uint32_t flags, float dt) {
    if (texture == nullptr || texture->desc().width == 0 || texture->desc().height == 0) return false;
    const Matrix2x3 world = Matrix2x3::concat(parentMatrix, getMatrix());
    // The quad goes out under the identity matrix, so the sprite's rotation and scale do not turn
    // or resize the image.
    const float cx = fixedPosition ? fixedX : world.tx, cy = fixedPosition ? fixedY : world.ty;
    float w = static_cast<float>(texture->desc().width), h = static_cast<float>(texture->desc().height);
    float uMax = 1.0f, vMax = 1.0f;
    if (useRegion) {
        w = regionWidth;
        h = regionHeight;
        uMax = regionShare(w, texture->desc().width);
        vMax = regionShare(h, texture->desc().height);
    }
    uint32_t quadFlags = flags | (getFlags() & RenderFlag::kLowBits);
    ColorTransform colour;
    ColorTransform::concat(colour, getColorTransform(), parentColour, quadFlags);
    // These replace the offsets from the concatenation: 0x00FF8040 sets red 255, green 128 and
    // blue 64.
    if (useOffsetColour) {
        colour.addRed = static_cast<uint8_t>(offsetColour >> 16);
        colour.addGreen = static_cast<uint8_t>(offsetColour >> 8);
        colour.addBlue = static_cast<uint8_t>(offsetColour);
    }
    // The rows run bottom-up: the top edge takes v = vMax, the bottom edge 0.
    const bool quad = context.addQuad(Matrix2x3::identity(), pixelQuad(cx, cy, w, h), texture, DrawContext::kImageMaterial,
                                      {1, 1, 1, 1}, colour, {0, vMax, uMax, 0});
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt) || quad;
}

} // namespace ql
