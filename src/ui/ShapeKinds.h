#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The shape kinds that carry something of their own beside their quads: a shape made for an image source
// (keyed, so the source can find the shapes it feeds), a shape whose quads keep their pixel size, and a
// quad that shows a named texture. Textures are found by name in the process-wide named-texture table,
// which the client fills as it makes its textures.

namespace ql {

class GpuTexture;

// Textures by name (main thread). Registering a name again replaces its texture; a null texture removes
// the name.
void registerNamedTexture(const String& name, std::shared_ptr<GpuTexture> texture);
std::shared_ptr<GpuTexture> findNamedTexture(const String& name);
int namedTextureCount();

// A shape with one quad of its own that shows the image of a source: the key names the image (the source
// finds its shapes by it), `sourceName` / `imageName` are the texts it was made from, and `useCount` counts
// how often the source has refreshed the image.
class SourceShape : public Shape {
public:
    SourceShape(uint64_t key, std::shared_ptr<GpuTexture> image, const QuadRect& rect);

    uint64_t getKey() const { return key_; }
    // Shows a new image of the source (counts the refresh).
    void setImage(std::shared_ptr<GpuTexture> image);
    const std::shared_ptr<GpuTexture>& getImage() const { return items().front().texture; }
    int getUseCount() const { return useCount_; }
    String sourceName;
    String imageName;

private:
    uint64_t key_;
    int useCount_ = 0;
};

// A shape whose quads are given in device pixels of a reference rectangle: while the reference rectangle
// is set, the quads are drawn at 1 / (pixels per unit) about the rectangle's top-left corner, so they keep
// their pixel size (hairlines, pixel art) whatever the screen's density. An empty reference rectangle
// draws as a plain shape.
class ScaledShape : public Shape {
public:
    ScaledShape() = default;
    explicit ScaledShape(std::vector<ShapeItem> items) { setItems(std::move(items)); }

    void setReferenceRect(const QuadRect& rect) { reference_ = rect; }
    const QuadRect& getReferenceRect() const { return reference_; }
    bool hasReference() const { return reference_.right > reference_.left && reference_.bottom > reference_.top; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    QuadRect reference_{0, 0, 0, 0};
};

// One quad spanning -1..1 on both axes (scale it to size) that shows a named texture.
class TexturedQuadShape : public Shape {
public:
    TexturedQuadShape();
    // Finds the texture by name and shows it; false (reported) when no texture has that name (the quad then
    // draws in its flat colour).
    bool loadTexture(const String& name);
    const String& getTextureName() const { return name_; }
    const std::shared_ptr<GpuTexture>& getTexture() const { return items().front().texture; }

private:
    String name_;
};

// The image of a file asset shown by a layout element: a sprite holding one quad of the image at its pixel
// size from the sprite's origin (no frame of an image sheet: the image index stays -1). Without an image
// it holds nothing to draw and measures empty.
class FileImageSprite : public Sprite {
public:
    explicit FileImageSprite(std::shared_ptr<GpuTexture> image);
    ~FileImageSprite() override;
    int32_t getImageIndex() const { return imageIndex_; }
    const std::shared_ptr<GpuTexture>& getImage() const { return image_; }

private:
    std::shared_ptr<GpuTexture> image_;
    std::unique_ptr<Shape> quad_;
    int32_t imageIndex_ = -1;
};

// A shape of a clip that has a scale grid: when the clip is scaled, the parts of the items outside the
// grid rectangle (the corners and edges of a frame or button) keep their authored size on screen, and the
// part inside the rectangle takes up the rest. The items are cut at the grid lines (texture coordinates
// follow the cut) and their outer parts moved; the grid is in the shape's own space, a copy of the clip's.
// When the clip is scaled so small that the outer parts do not fit, they shrink together and the middle
// vanishes.
class ScaleGridShape : public Shape {
public:
    ScaleGridShape(const std::vector<ShapeItem>* sharedItems, const QuadRect& grid);
    ScaleGridShape(std::vector<ShapeItem> items, const QuadRect& grid);

    const QuadRect& getGrid() const { return grid_; }
    // The items as drawn under a clip scaled by (sx, sy): `out` is filled anew (its storage kept).
    static void layoutItems(const std::vector<ShapeItem>& items, const QuadRect& grid, float sx, float sy,
                            std::vector<ShapeItem>& out);

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    QuadRect grid_;
    std::vector<ShapeItem> scratch_; // reused: a steady frame allocates nothing
};

} // namespace ql
