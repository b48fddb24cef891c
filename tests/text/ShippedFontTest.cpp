#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "files/VirtualFileSystem.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "text/ITextLayout.h"
#include "text/StartupFontSetup.h"

namespace ql {
namespace {

// The data set ships its own text font (content/fonts): the start-up loads its default font files by their
// paths inside the data set, and the regular file is its fallback font too. Its glyphs reach the atlas.
TEST(ShippedFonts, TheDataSetsDefaultAndFallbackFontsAreItsOwnFontFiles) {
    const std::string content = test::sourceDir() + "/content";
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(content);
    FontManager* manager = FontManager::create();
    StartupFontSetup setup;
    setup.initRenderer(512, 512);
    ASSERT_TRUE(setup.isRendererReady());
    const struct {
        const char* path; // as the data set names it
        const char* family;
        const char* fullName;
    } cases[] = {
        {"fonts/default_regular.ttf", "default_regular", "DejaVu Sans"},
        {"fonts/default_bold.ttf", "default_bold", "DejaVu Sans Bold"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(setup.loadFontFile(String(c.path))) << c.path;
    }
    ASSERT_EQ(manager->getFontCount(), 2);
    for (int i = 0; i < 2; ++i) {
        Font* font = manager->getFont(i);
        EXPECT_EQ(std::string(font->getFullName().view()), cases[i].fullName);
        PlatformFont* real = font->getPlatformFont();
        ASSERT_NE(real, nullptr) << cases[i].path;
        EXPECT_EQ(getTextFontLibrary().familyName(real->faceId()), cases[i].family) << "the data set's file";
    }
    // The fallback file, as the font list names it (a path the start-up resolves inside the data set): the
    // regular default font's file again, so it draws with the face already loaded.
    const int faces = getTextFontLibrary().faceCount();
    ASSERT_TRUE(setup.addFallbackFontFile(String((content + "/fonts/default_regular.ttf").c_str()), 12.0f));
    ASSERT_FALSE(getTextFontLibrary().fallbacks().empty());
    EXPECT_EQ(getTextFontLibrary().fullName(getTextFontLibrary().fallbacks().front()), "DejaVu Sans");
    EXPECT_EQ(getTextFontLibrary().fallbacks().front(), manager->getFont(0)->getPlatformFont()->faceId());
    EXPECT_EQ(getTextFontLibrary().faceCount(), faces);

    // The loading screen's status text laid out with the first font: every letter a glyph with pixels.
    Font* first = FontManager::firstFont();
    std::unique_ptr<ITextLayout> layout(first->createLayout(String("Loading"), 0, false, 0, 400, 100, 1.0f, 0));
    GlyphQuad quad;
    int glyphs = 0;
    while (layout->nextGlyph(quad)) {
        glyphs += quad.x1 > quad.x0 && quad.y1 > quad.y0;
    }
    EXPECT_EQ(glyphs, 7);
    const GlyphCache* cache = GlyphCache::get();
    ASSERT_NE(cache, nullptr);
    int lit = 0;
    for (int i = 0; i < cache->atlasWidth() * cache->atlasHeight(); ++i) {
        lit += cache->pixels()[static_cast<size_t>(i) * 4 + 3] > 200;
    }
    EXPECT_GT(lit, 100);

    setup.clearFallbackFonts();
    FontManager::destroy();
    GlyphCache::destroy();
    VirtualFileSystem::instance()->reset();
}

} // namespace
} // namespace ql
