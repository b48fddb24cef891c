#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "core/Log.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "text/Font.h"
#include "text/FontFileResource.h"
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

// Font files are resources of their own kind: loaded through the registry on the pumping thread, their
// face is the one fonts made from the file use; a file that holds no font fails and is reported.
TEST(ShippedFonts, FontFilesLoadThroughTheRegistryAsTheirOwnKind) {
    const std::string content = test::sourceDir() + "/content";
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(content);
    test::TempDir dir;
    test::writeFile(dir.file("notes.TTF"), "not a font");
    ResourceFactory::instance().resetKinds();
    FontManager* manager = FontManager::create();
    StartupFontSetup setup;
    ResourceRegistry& registry = ResourceRegistry::instance();

    // The font set-up registers the kind when the factory lacks it, and loads the file through it.
    ASSERT_TRUE(setup.loadFontFile(String("fonts/default_regular.ttf")));
    std::shared_ptr<ResourceEntry> entry = registry.find("fonts/default_regular.ttf");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->resourceKind(), ResourceLoaderKind::kFontFile);
    EXPECT_FALSE(entry->canLoadInBackground());
    std::shared_ptr<ResourcePayload> payload = registry.getPayload("fonts/default_regular.ttf");
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->payloadKind(), ResourcePayloadKind::kFontFile);
    EXPECT_EQ(static_cast<const FontFilePayload&>(*payload).face(), getFontSource().loadFile(String("fonts/default_regular.ttf")))
        << "one face for the registry and the fonts";
    ASSERT_EQ(manager->getFontCount(), 1);

    // Both suffixes in any case; a file of the suffix that is no font fails, reported once, and makes no font.
    for (const char* name : {"a.ttf", "b.OTF", "c.Ttf?v=2", "d.ttf+bold"}) {
        EXPECT_TRUE(isFontFileName(name)) << name;
        EXPECT_TRUE(ResourceFactory::instance().hasKindFor(name)) << name;
    }
    EXPECT_FALSE(isFontFileName("fonts.ttf.txt"));
    EXPECT_FALSE(isFontFileName(".ttf"));
    const int errors = getErrorCount();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(setup.loadFontFile(String(dir.file("notes.TTF").c_str())));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(getErrorCount() - errors, 1);
    EXPECT_EQ(manager->getFontCount(), 1);

    registry.clearAll();
    ResourceFactory::instance().resetKinds();
    FontManager::destroy();
    VirtualFileSystem::instance()->reset();
}

} // namespace
} // namespace ql
