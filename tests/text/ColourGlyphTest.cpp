/*
 * Follows a colour emoji through the text stack in two stages. The first test asks the platform
 * font to measure and rasterise it straight into an RGBA buffer. The second lets a document and
 * then a text field layout reach the emoji face by fallback, and reads the resulting pixels back
 * from the shared glyph atlas, which is created before any quads are built. Both depend on fonts
 * at fixed system paths and skip when those are absent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "port/text/FontLibrary.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "text/ITextLayout.h"
#include "text/RichTextDocument.h"
#include "TextTestFonts.h"

namespace ql {
namespace {

constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Opening the file is the whole check, so a font that exists but cannot be read counts as not
// installed.
bool installed(const char* path) { return std::ifstream(path).good(); }

TEST(ColourGlyphs, AnEmojiRendersInColourAtTheAskedSize) {
    if (!installed(kEmoji)) GTEST_SKIP() << "Noto Color Emoji is not installed";
    FontLibrary fonts;
    const int face = fonts.addFaceFile(kEmoji);
    ASSERT_GE(face, 0);
    for (float size : {16.0f, 32.0f, 160.0f}) {
        PlatformFont* font = fonts.font(face, size);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->hasColourGlyphs());
        const uint32_t glyph = font->glyphFor(0x1F600); // grinning face
        ASSERT_NE(glyph, 0u);
        GlyphImage box;
        ASSERT_TRUE(font->measureGlyph(glyph, box));
        // At size 16 this accepts widths from 14.4 to 22.4: 18.4 give or take 4.
        EXPECT_NEAR(box.width, size * 1.15f, size * 0.25f) << size; // the strike's box scaled to the size
        EXPECT_NEAR(box.advance, font->advance(glyph), 0.15f * size);
        // Sized exactly to the measured box and zeroed, so pixels the glyph leaves alone count as
        // transparent below.
        std::vector<uint8_t> rgba(static_cast<size_t>(box.width * box.height) * 4, 0);
        GlyphImage image;
        ASSERT_TRUE(font->rasterizeColour(glyph, rgba.data(), box.width * 4, box.width, box.height, image));
        EXPECT_EQ(image.width, box.width);
        EXPECT_EQ(image.height, box.height);
        int coloured = 0, opaque = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            EXPECT_LE(rgba[i], rgba[i + 3]); // premultiplied
            opaque += rgba[i + 3] > 200;
            // Red is byte 0 and blue byte 2. A grey pixel has them equal, so a glyph drawn as
            // plain coverage would count none.
            coloured += rgba[i + 3] > 200 && rgba[i] > rgba[i + 2] + 60; // the face's yellow
        }
        EXPECT_GT(opaque, box.width * box.height / 3) << size;
        EXPECT_GT(coloured, opaque / 3) << size;
        // Too small a bitmap is refused untouched.
        EXPECT_FALSE(font->rasterizeColour(glyph, rgba.data(), box.width * 4, box.width - 1, box.height, image));
    }
    // A face without colour glyphs refuses the colour path.
    if (installed(kSans)) {
        const int sans = fonts.addFaceFile(kSans);
        PlatformFont* plain = fonts.font(sans, 20);
        ASSERT_NE(plain, nullptr);
        EXPECT_FALSE(plain->hasColourGlyphs());
        GlyphImage image;
        std::vector<uint8_t> rgba(64 * 64 * 4);
        // The buffer has ample room and 256 is its row length in bytes (64 pixels of 4), so the
        // refusal comes from the face and not from the size.
        EXPECT_FALSE(plain->rasterizeColour(plain->glyphFor('A'), rgba.data(), 256, 64, 64, image));
    }
}

TEST(ColourGlyphs, TheAtlasKeepsTheirColoursAndLayoutsMarkThem) {
    if (!installed(kEmoji) || !installed(kSans)) GTEST_SKIP() << "Noto Color Emoji or DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 24));
    ASSERT_NE(font, nullptr);
    GlyphCache* cache = GlyphCache::create(512, 512);
    ASSERT_NE(cache, nullptr);
    TextStyle style;
    style.font = font.get();
    style.size = 24;
    RichTextDocument doc(style);
    // An emoji the text face lacks (DejaVu Sans draws a few emoticons itself, in black).
    char32_t emoji = 0;
    for (char32_t c : {U'\U0001F355', U'\U0001F680', U'\U0001F98A', U'\U0001FA90'}) {
        // Glyph 0 means the face has no such character, which is what forces the layout to look in
        // another face.
        if (font->getPlatformFont()->glyphFor(c) == 0) {
            emoji = c;
            break;
        }
    }
    ASSERT_NE(emoji, 0u);
    std::string utf8 = "a";
    // Encodes the character as four UTF-8 bytes, which is right only from U+10000 up, as all the
    // candidates are. U+1F355 becomes F0 9F 8D 95.
    utf8 += static_cast<char>(0xF0 | (emoji >> 18));
    utf8 += static_cast<char>(0x80 | ((emoji >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((emoji >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (emoji & 0x3F));
    doc.appendRun(utf8, doc.styles().defaultId(), font.get());
    TextLayoutResult r = doc.layout(false, 0, 0);
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_FALSE(r.glyphs[0].colourGlyph);
    ASSERT_TRUE(r.glyphs[1].colourGlyph) << "the cascade did not reach the emoji face";
    GlyphStyle glyphStyle;
    glyphStyle.top = glyphStyle.bottom = glyphStyle.left = glyphStyle.right = 2;
    buildGlyphQuads(r, *cache, glyphStyle);
    const GlyphQuad& q = r.quads[1];
    // An empty cell would make the sample below meaningless.
    ASSERT_LT(q.uMin, q.uMax);
    // The middle of the emoji's cell holds its colours (no distance field over the green channel).
    const int u = (q.uMin + q.uMax) / 2 * cache->atlasWidth() / 65535;
    // Quad coordinates run from 0 to 65535 across the atlas: a midpoint of 32768 in 512 pixels
    // gives pixel 256.
    const int v = (q.vMin + q.vMax) / 2 * cache->atlasHeight() / 65535;
    const uint8_t* px = cache->pixels() + (static_cast<size_t>(v) * static_cast<size_t>(cache->atlasWidth()) + static_cast<size_t>(u)) * 4;
    EXPECT_GT(px[3], 200);
    EXPECT_NE(px[0], px[2]); // not a grey coverage value
    // A text field's layout says so too, glyph by glyph.
    std::unique_ptr<ITextLayout> layout(font->createLayout(String(utf8.c_str()), 0, false, 0, 300, 50, 1.0f, 0));
    EXPECT_TRUE(layout->hasColourGlyphs());
    // The flag belongs to the glyph nextGlyph has just returned, so it is read once per step.
    std::vector<bool> colour;
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) colour.push_back(layout->colourGlyph);
    EXPECT_EQ(colour, (std::vector<bool>{false, true}));
    std::unique_ptr<ITextLayout> plain(font->createLayout(String("ab"), 0, false, 0, 300, 50, 1.0f, 0));
    EXPECT_FALSE(plain->hasColourGlyphs());
    // The font's outline room pads its own glyphs' cells, never an emoji's: a colour glyph has no outline.
    auto widths = [&] {
        // Each call builds a new layout, so the widths reflect the font's settings at that moment.
        std::vector<int> w;
        std::unique_ptr<ITextLayout> l(font->createLayout(String(utf8.c_str()), 0, false, 0, 300, 50, 1.0f, 0));
        GlyphQuad g;
        while (l->nextGlyph(g)) w.push_back(g.x1 - g.x0);
        return w;
    };
    // Set before both measurements, so the outline is the only thing that differs between them.
    font->setEffectVariant(1);
    const std::vector<int> bare = widths();
    font->setOutline(3, 3, 3, 3, 24);
    const std::vector<int> padded = widths();
    ASSERT_EQ(bare.size(), 2u);
    ASSERT_EQ(padded.size(), 2u);
    // Three on the left and three on the right widen the cell by 6.
    EXPECT_EQ(padded[0], bare[0] + 6);
    EXPECT_EQ(padded[1], bare[1]);
    GlyphCache::destroy();
}

} // namespace
} // namespace ql
