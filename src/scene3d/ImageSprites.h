#pragma once

#include <cstdint>
#include <memory>

#include "ui/DisplayObject.h"

// Two sprites that show one texture as a quad under their 2D children: the 3-D views hand them the images
// they render (a texture of a render target is stored bottom-up).

namespace ql {

class GpuTexture;

// A texture centred on the sprite's origin at its pixel size, tinted after the sprite's own colour.
class TextureSprite : public Sprite {
public:
    ColorTransform tint;
    std::shared_ptr<GpuTexture> texture; // null: nothing of its own is drawn

    // The quad from (-w/2, -h/2) to (w/2, h/2) through the sprite's matrix (texture coordinates 0..1 from
    // that first corner), coloured by its own colour under the parent's and then the tint, then the children. True when the quad or a
    // child reached the viewport; nothing and false without a texture.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
};

// A rendered image (rows bottom-up) drawn upright in whole screen pixels: centred on the sprite's place, or
// on a fixed screen point, the whole texture or the region of it from its origin.
class RenderedImageSprite : public Sprite {
public:
    std::shared_ptr<GpuTexture> texture; // null or of size 0: nothing is drawn
    bool useOffsetColour = false;        // colour offsets from offsetColour (0xAARRGGBB, alpha unused)
    bool fixedPosition = false;          // centred on (fixedX, fixedY) in screen pixels
    bool useRegion = false;              // only regionWidth x regionHeight from the texture's origin
    uint32_t offsetColour = 0;
    float fixedX = 0.0f, fixedY = 0.0f;
    float regionWidth = 0.0f, regionHeight = 0.0f;

    // The quad's screen edges: floor(centre -/+ size / 2) on both axes.
    static QuadRect pixelQuad(float centreX, float centreY, float width, float height);
    // The texture's share a region of `size` pixels covers: (int(size) x 0xFFFF) / extent, over 0xFFFF.
    static float regionShare(float size, uint32_t extent);

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
};

} // namespace ql
