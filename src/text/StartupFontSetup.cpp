#include "text/StartupFontSetup.h"

#include <algorithm>

#include "data/FilterKernels.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "text/CoreTextLayout.h"
#include "text/Font.h"
#include "text/FontFileResource.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

namespace ql {

namespace {

GlyphPostProcess gGlyphPostProcess = nullptr;

} // namespace

void setGlyphPostProcess(GlyphPostProcess callback) {
    gGlyphPostProcess = callback;
}

GlyphPostProcess getGlyphPostProcess() {
    return gGlyphPostProcess;
}

void outlineFilter(int cellX, int cellY, int cellWidth, int cellHeight, int atlasWidth, int atlasHeight,
                   uint8_t* pixels, int top, int right, int bottom, int left) {
    // The cell inside the atlas (a cell is never outside it; clipped all the same), negative paddings as 0.
    const int x0 = std::max(0, cellX), y0 = std::max(0, cellY);
    const int x1 = std::min(atlasWidth, cellX + cellWidth), y1 = std::min(atlasHeight, cellY + cellHeight);
    // The padding above the glyph is the rows the ring reaches below a pixel, the one below those above it.
    glyphOutlinePass(x0, y0, x1 - x0, y1 - y0, atlasWidth, pixels, std::max(0, top), std::max(0, right),
                     std::max(0, bottom), std::max(0, left));
}

void StartupFontSetup::initRenderer(int atlasWidth, int atlasHeight) {
    // The atlas is made here; a size it refuses leaves the renderer not ready.
    if (GlyphCache::create(atlasWidth, atlasHeight) == nullptr) {
        atlasWidth_ = atlasHeight_ = 0;
        return;
    }
    atlasWidth_ = atlasWidth;
    atlasHeight_ = atlasHeight;
    setGlyphPostProcess(outlineFilter);
}

void StartupFontSetup::setFileFontName(const String& name) {
    if (FontManager* manager = FontManager::get()) {
        manager->setFileFontName(name);
    }
}

bool StartupFontSetup::loadFontFile(const String& path) {
    FontManager* manager = FontManager::get();
    if (manager == nullptr) {
        return false;
    }
    // The file is loaded now through the resource registry (the font file kind), which reports a file that
    // is missing or holds no font; a name of another suffix is made into a font directly.
    const std::string file(path.view());
    if (isFontFileName(file)) {
        if (!ResourceFactory::instance().hasKindFor(file)) {
            registerFontFileKind(); // a factory reset at a restart forgets it
        }
        loadResourceFileNow(file);
        if (ResourceRegistry::instance().getPayload(file) == nullptr) {
            return false;
        }
    }
    // The language font file that the settings name: a missing one is worth an error report.
    Font* font = Font::createFromFile(path, kFileFontSize, true);
    if (font == nullptr) {
        return false;
    }
    // Made real now: the font at its size (the file's face itself was loaded with the font).
    font->getPlatformFont();
    const String& name = manager->getFileFontName();
    manager->registerFont(font, name.isEmpty() ? font->getFamilyName() : name);
    return true;
}

bool StartupFontSetup::addFallbackFontFile(const String& path, float) {
    FontFaceRef face = getFontSource().loadFile(path);
    if (!face) {
        return false;
    }
    FontFallbackList::instance().add(std::move(face));
    syncFallbackCascade();
    return true;
}

bool StartupFontSetup::addFallbackFontName(const String& name, float) {
    FontFaceRef face = getFontSource().findByName(name, 0);
    if (!face) {
        return false;
    }
    FontFallbackList::instance().add(std::move(face));
    syncFallbackCascade();
    return true;
}

void StartupFontSetup::clearFallbackFonts() {
    FontFallbackList::instance().clear();
    syncFallbackCascade();
}

int StartupFontSetup::getFallbackFontCount() {
    return FontFallbackList::instance().count();
}

void StartupFontSetup::setHangulWordWrap(bool on) {
    setTextHangulWordWrap(on);
}

void StartupFontSetup::replaceLanguageFonts(const String& name) {
    FontManager::replaceLanguageFonts(name);
}

} // namespace ql
