/*
 * Keeps a registry of textures by name and implements several shapes and a sprite that draw an
 * image as a quad. The single-quad shapes set up one item in their constructor and later swap only
 * its texture, so their item list must never become empty. Textures are shared, so a shape keeps
 * its own alive after the registry drops the name.
 */
#include "ui/ShapeKinds.h"

#include <cmath>
#include <map>

#include "core/Log.h"
#include "render/device/GpuResource.h"

namespace ql {

namespace {

std::map<String, std::shared_ptr<GpuTexture>>& namedTextures() {
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<String, std::shared_ptr<GpuTexture>> textures;
    return textures;
}

} // namespace

void registerNamedTexture(const String& name, std::shared_ptr<GpuTexture> texture) {
    if (texture == nullptr) {
        namedTextures().erase(name);
    } else {
        namedTextures()[name] = std::move(texture);
    }
}

std::shared_ptr<GpuTexture> findNamedTexture(const String& name) {
    const auto it = namedTextures().find(name);
    return it != namedTextures().end() ? it->second : nullptr;
}

int namedTextureCount() { return static_cast<int>(namedTextures().size()); }

SourceShape::SourceShape(uint64_t key, std::shared_ptr<GpuTexture> image, const QuadRect& rect) : key_(key) {
    ShapeItem item;
    item.rect = rect;
    item.texture = std::move(image);
    setItems({item});
}

void SourceShape::setImage(std::shared_ptr<GpuTexture> image) {
    // The items are copied, changed and set again as a whole; the rectangle stays as constructed,
    // whatever the new image's size.
    std::vector<ShapeItem> items = this->items();
    items.front().texture = std::move(image);
    setItems(std::move(items));
    ++useCount_;
}

bool ScaledShape::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                       uint32_t flags, float dt) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    const float sx = std::hypot(matrix.a, matrix.b);
    const float sy = std::hypot(matrix.c, matrix.d);
    // Written as !(sx > 0) so that NaN is caught along with zero, before the divisions below.
    if (!hasReference() || !(sx > 0.0f) || !(sy > 0.0f)) {
        return Shape::draw(context, parentMatrix, parentColour, flags, dt);
    }
    // Pixels per unit undone about the reference corner, in the shape's own space.
    Matrix2x3 shrink;
    shrink.a = 1.0f / sx;
    shrink.d = 1.0f / sy;
    // Keeps the corner in place: with left 10 and sx 2, tx is 5, so x = 10 maps to 10 * 0.5 + 5 =
    // 10.
    shrink.tx = reference_.left - reference_.left / sx;
    shrink.ty = reference_.top - reference_.top / sy;
    return drawComposed(context, Matrix2x3::concat(matrix, shrink), parentColour, flags);
}

FileImageSprite::FileImageSprite(std::shared_ptr<GpuTexture> image) : image_(std::move(image)) {
    if (image_ == nullptr || image_->desc().width == 0 || image_->desc().height == 0) {
        return;
    }
    ShapeItem item;
    item.rect = {0, 0, static_cast<float>(image_->desc().width), static_cast<float>(image_->desc().height)};
    item.texture = image_;
    quad_ = std::make_unique<Shape>();
    quad_->setItems({item});
    addChild(quad_.get());
}

FileImageSprite::~FileImageSprite() {
    if (quad_ != nullptr) {
        // The child list holds a raw pointer, and quad_ is destroyed before the base class, so it
        // must be detached here.
        removeChild(quad_.get());
    }
}

TexturedQuadShape::TexturedQuadShape() {
    ShapeItem item;
    item.rect = {-1, -1, 1, 1};
    item.uv = {0, 0, 1, 1};
    setItems({item});
}

bool TexturedQuadShape::loadTexture(const String& name) {
    name_ = name;
    std::shared_ptr<GpuTexture> texture = findNamedTexture(name);
    if (texture == nullptr) {
        reportError(String::format("no texture named %s for a textured quad", name.c_str()));
    }
    std::vector<ShapeItem> items = this->items();
    // After a miss this stores null, so the previous texture is dropped and the result is false.
    items.front().texture = std::move(texture);
    setItems(std::move(items));
    return getTexture() != nullptr;
}

} // namespace ql
