/*
 * Draws the shipped loading screen twice into an offscreen target, before and after the start-up
 * loads bring in the fonts, and compares the pixels. Both drawings use the same clip file and the
 * same helper, so that a difference can be put down to the fonts. In between, the content
 * directory is mounted, the font setup is installed and the loads are started, in that order. The
 * font manager, glyph cache, file system and resource registry are shared by the whole process,
 * which is why the test ends by resetting them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "data/ResourceRegistry.h"
#include "data/StartupFonts.h"
#include "data/StartupLoads.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "render/device/RenderEncoder.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "text/StartupFontSetup.h"
#include "ui/ClipFile.h"
#include "ui/LoadingScreen.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

constexpr uint32_t kShippedScreenSize = 256;

// The shipped loading screen drawn through the stage renderer, the 1024-unit stage on 256 pixels.
test::RgbaImage drawShippedLoadingScreen(const std::shared_ptr<GlContext>& device, const std::shared_ptr<ClipFile>& file) {
    auto screen = LoadingScreen::fromFile(file);
    EXPECT_NE(screen, nullptr);
    test::RgbaImage image{kShippedScreenSize, kShippedScreenSize, std::vector<uint8_t>(static_cast<size_t>(kShippedScreenSize) * kShippedScreenSize * 4)};
    // A function that returns a value cannot use ASSERT, so a missing screen is reported by the
    // EXPECT above and an all-zero image goes back.
    if (screen == nullptr) return image;
    Stage stage;
    // 256 / 1024 is a scale of 0.25: stage unit 512 lands on pixel 128.
    stage.setScale(static_cast<float>(kShippedScreenSize) / 1024.0f);
    screen->attach(stage);
    auto target = device->createRenderTarget(kShippedScreenSize, kShippedScreenSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    StageRenderer renderer(device);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
    renderer.draw(stage, encoder, kShippedScreenSize, kShippedScreenSize, 0.0f);
    encoder->endEncoding();
    commands->commit();
    // The read-back takes whatever the target holds, so the pass has to be ended, committed and
    // completed first.
    commands->waitUntilCompleted();
    auto* gl = static_cast<GlFramebuffer*>(target.get());
    EXPECT_TRUE(gl->readPixels(0, 0, kShippedScreenSize, kShippedScreenSize, image.pixels.data(), image.pixels.size(), kShippedScreenSize * 4));
    // The stage is declared after the screen and is therefore destroyed before it; detaching here
    // keeps the screen from outliving a stage it is still attached to.
    screen->detach();
    return image;
}

// The shipped loading screen's status text draws with the fonts the start-up loads make of the data set
// (its own font files, registered in the program's font manager); without a font its field draws nothing.
TEST(ShippedFontImage, TheLoadingScreensStatusTextDrawsWithTheFontsTheStartupLoads) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const std::string content = test::sourceDir() + "/content";
    const std::string path = content + "/ui/main.qc";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    // Room for 65536 bytes, then shrunk to the number read, so the clip file is given the real
    // length; the file has to fit in that.
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("ui/main.qc"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(GlyphCache::create(512, 512), nullptr);

    FontManager::create();
    // The baseline: the font manager exists but has no font registered yet.
    const test::RgbaImage without = drawShippedLoadingScreen(device, file);

    // The data set mounted as the client mounts it, and its start-up files and fonts loaded.
    const String savedRoot = getWritableRoot();
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(content);
    setWritableRoot(String(content.c_str()));
    StartupFontSetup setup;
    setStartupFonts(&setup);
    beginStartupLoads(0, 0);
    // Checked straight after the call, so the fonts have to be registered by the time
    // beginStartupLoads returns.
    ASSERT_EQ(FontManager::get()->getFontCount(), 2);
    Font* font = FontManager::firstFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(font->getFullName().view()), "DejaVu Sans");
    EXPECT_EQ(std::string(FontManager::get()->getFont(1)->getFullName().view()), "DejaVu Sans Bold");
    ASSERT_NE(font->getPlatformFont(), nullptr);
    EXPECT_EQ(getTextFontLibrary().familyName(font->getPlatformFont()->faceId()), "default_regular") << "the data set's file";
    ASSERT_EQ(FontFallbackList::instance().count(), 1);
    EXPECT_EQ(std::string(FontFallbackList::instance().faces().front()->path.view()), content + "/fonts/default_regular.ttf");
    const test::RgbaImage with = drawShippedLoadingScreen(device, file);

    // The status text's glyphs are the only difference: pale pixels where the plain screen has none.
    int changed = 0;
    for (size_t i = 0; i < with.pixels.size(); i += 4) {
        const bool differs = with.pixels[i] != without.pixels[i] || with.pixels[i + 1] != without.pixels[i + 1] ||
                             with.pixels[i + 2] != without.pixels[i + 2];
        // Counts a pixel when a colour channel differs and its red has risen: red going from 10 to
        // 200 counts, a pixel that got darker does not. Alpha is not compared.
        changed += differs && with.pixels[i] > without.pixels[i];
    }
    EXPECT_GT(changed, 30);

    setup.clearFallbackFonts();
    // The setup is a local registered by its address, so the registration is taken back before it
    // goes out of scope.
    setStartupFonts(nullptr);
    setUseDownloadedContent(false);
    ResourceRegistry::instance().clearAll();
    setWritableRoot(savedRoot);
    FontManager::destroy();
    releaseGlyphAtlasTexture();
    GlyphCache::destroy();
    VirtualFileSystem::instance()->reset();
    file.reset(); // its textures go before their device
    device->shutdown();
}

} // namespace
} // namespace ql
