#include <gtest/gtest.h>

#include <memory>

#include "render/device/GpuResource.h"
#include "scene3d/ImageSprites.h"
#include "ui/DrawContext.h"

namespace ql {
namespace {

std::shared_ptr<GpuTexture> imageSpritesTexture(uint32_t width, uint32_t height) {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    return std::make_shared<GpuTexture>(desc);
}

// What a draw covers, as the measuring pass sees it.
QuadRect measuredDraw(DisplayObject& object, const Matrix2x3& parent, bool& drew) {
    DrawContext context;
    context.measuring = true;
    drew = object.draw(context, parent, ColorTransform{}, 0, 0.0f);
    return context.measured;
}

// A texture sprite covers its texture's size about its origin, through its own and its parent's matrix.
TEST(ImageSprites, ATextureSpriteCoversItsTextureAboutItsOrigin) {
    struct Case {
        const char* what;
        uint32_t w, h;
        float parentX, parentY, ownX;
        QuadRect covered;
    } cases[] = {
        {"64 x 32 at the origin", 64, 32, 0, 0, 0, {-32, -16, 32, 16}},
        {"moved by its parent and itself", 4, 2, 5, 7, 10, {13, 6, 17, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureSprite sprite;
        sprite.texture = imageSpritesTexture(c.w, c.h);
        sprite.setPosition(c.ownX, 0);
        Matrix2x3 parent;
        parent.tx = c.parentX;
        parent.ty = c.parentY;
        bool drew = false;
        EXPECT_EQ(measuredDraw(sprite, parent, drew), c.covered);
        EXPECT_TRUE(drew);
    }
    TextureSprite bare;
    bool drew = true;
    measuredDraw(bare, Matrix2x3{}, drew);
    EXPECT_FALSE(drew);
}

// A rendered image lands on whole pixels (the floor of each edge), centred on its place or a fixed point,
// its region the share of the texture it asks for.
TEST(ImageSprites, ARenderedImageLandsOnWholePixels) {
    struct Case {
        const char* what;
        uint32_t w, h;
        bool fixed, region;
        QuadRect covered;
    } cases[] = {
        {"3 x 3 centred at (10.5, 10.5)", 3, 3, false, false, {9, 9, 12, 12}},
        {"at a fixed point", 3, 3, true, false, {99, 49, 102, 52}},
        {"a 2 x 1 region of it", 3, 3, false, true, {9, 10, 11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderedImageSprite sprite;
        sprite.texture = imageSpritesTexture(c.w, c.h);
        sprite.setPosition(10.5f, 10.5f);
        sprite.fixedPosition = c.fixed;
        sprite.fixedX = 100.5f;
        sprite.fixedY = 50.5f;
        sprite.useRegion = c.region;
        sprite.regionWidth = 2;
        sprite.regionHeight = 1;
        bool drew = false;
        EXPECT_EQ(measuredDraw(sprite, Matrix2x3{}, drew), c.covered);
        EXPECT_TRUE(drew);
    }
    for (auto size : {std::pair{0u, 3u}, std::pair{3u, 0u}}) {
        RenderedImageSprite empty;
        empty.texture = imageSpritesTexture(size.first, size.second);
        bool drew = true;
        measuredDraw(empty, Matrix2x3{}, drew);
        EXPECT_FALSE(drew);
    }
    // The share of a region: whole pixels over the extent, never past the texture, nothing for nothing.
    EXPECT_FLOAT_EQ(RenderedImageSprite::regionShare(2.9f, 4), static_cast<float>(2 * 0xFFFF / 4) / 65535.0f);
    EXPECT_FLOAT_EQ(RenderedImageSprite::regionShare(400.0f, 4), 1.0f);
    EXPECT_EQ(RenderedImageSprite::regionShare(-1.0f, 4), 0.0f);
    EXPECT_EQ(RenderedImageSprite::regionShare(3.0f, 0), 0.0f);
}

} // namespace
} // namespace ql
