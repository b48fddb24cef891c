#include <gtest/gtest.h>

#include <fstream>

#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "text/GlyphCache.h"
#include "TextTestFonts.h"

namespace ql {
namespace {


TEST(GlyphAtlasTexture, UploadsTheWholeAtlasOnceThenOnlyChangedRows) {
    GlyphCache::destroy();
    EXPECT_EQ(glyphAtlasWidth(), 0);
    EXPECT_EQ(glyphAtlasTextureSlot(), nullptr);
    auto device = createNullContext();
    EXPECT_FALSE(uploadGlyphAtlas(device));
    ASSERT_NE(createGlyphAtlas(256, 128), nullptr);
    EXPECT_EQ(glyphAtlasWidth(), 256);
    EXPECT_EQ(glyphAtlasHeight(), 128);
    EXPECT_TRUE(uploadGlyphAtlas(device)); // the texture is made with the atlas's pixels
    const TextureSlot* slot = glyphAtlasTextureSlot();
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->texture, nullptr);
    const GpuTexture* texture = slot->texture.get();
    EXPECT_EQ(slot->texture->desc().width, 256u);
    EXPECT_EQ(slot->glFormat, 0x1908u);
    EXPECT_FALSE(uploadGlyphAtlas(device)); // nothing changed

    if (std::ifstream(kSans).good()) {
        FontLibrary library;
        PlatformFont* font = library.font(library.addFaceFile(kSans), 16);
        GlyphQuad quad;
        ASSERT_TRUE(GlyphCache::get()->getGlyph(*font, font->glyphFor('g'), quad, {}));
        int top = 0, bottom = 0;
        EXPECT_TRUE(GlyphCache::get()->dirtyRows(top, bottom));
        EXPECT_TRUE(uploadGlyphAtlas(device));
        EXPECT_EQ(slot->texture.get(), texture); // rows go into the same texture
        EXPECT_FALSE(GlyphCache::get()->dirtyRows(top, bottom));
        EXPECT_FALSE(uploadGlyphAtlas(device));
        GlyphCache::get()->flush(); // a cleared atlas sends nothing until a glyph is drawn again
        EXPECT_FALSE(uploadGlyphAtlas(device));
    }
    // Another device gets a texture of its own.
    auto other = createNullContext();
    EXPECT_TRUE(uploadGlyphAtlas(other));
    EXPECT_EQ(slot->texture->device(), other);
    // Released, the slot holds neither texture nor device; the next upload sends the whole atlas again.
    std::weak_ptr<GpuTexture> released = slot->texture;
    releaseGlyphAtlasTexture();
    EXPECT_EQ(slot->texture, nullptr);
    EXPECT_EQ(slot->loader.device, nullptr);
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(uploadGlyphAtlas(other));
    ASSERT_NE(slot->texture, nullptr);
    EXPECT_EQ(slot->texture->desc().width, 256u);
    // A second atlas replaces the first.
    ASSERT_NE(createGlyphAtlas(64, 64), nullptr);
    EXPECT_EQ(glyphAtlasWidth(), 64);
    GlyphCache::destroy();
    device->shutdown();
    other->shutdown();
}

} // namespace
} // namespace ql
