#include "text/StartupFontSetup.h"

#include "text/CoreTextLayout.h"
#include "text/Font.h"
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

void StartupFontSetup::initRenderer(int atlasWidth, int atlasHeight) {
    // The atlas is made here; a size it refuses leaves the renderer not ready.
    if (GlyphCache::create(atlasWidth, atlasHeight) == nullptr) {
        atlasWidth_ = atlasHeight_ = 0;
        return;
    }
    atlasWidth_ = atlasWidth;
    atlasHeight_ = atlasHeight;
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
    // The language font file that the settings name: a missing one is worth an error report.
    Font* font = Font::createFromFile(path, kFileFontSize, true);
    if (font == nullptr) {
        return false;
    }
    // Made real now: the file's face is loaded (a file FreeType cannot read draws with the system face).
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
