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

} // namespace ql
