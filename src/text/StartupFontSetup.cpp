#include "text/StartupFontSetup.h"

#include <algorithm>
#include <vector>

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

void outlineFilter(int cellX, int cellY, int cellWidth, int cellHeight, int atlasWidth, int atlasHeight,
                   uint8_t* pixels, int top, int right, int bottom, int left) {
    if (pixels == nullptr || (top <= 0 && right <= 0 && bottom <= 0 && left <= 0)) return;
    // The cell inside the atlas (a cell is never outside it; clipped all the same).
    const int x0 = std::max(0, cellX), y0 = std::max(0, cellY);
    const int x1 = std::min(atlasWidth, cellX + cellWidth), y1 = std::min(atlasHeight, cellY + cellHeight);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 1 || h <= 1) return;
    top = std::max(0, top), right = std::max(0, right), bottom = std::max(0, bottom), left = std::max(0, left);
    auto coverage = [&](int x, int y) -> uint8_t& {
        return pixels[(static_cast<size_t>(y0 + y) * static_cast<size_t>(atlasWidth) + static_cast<size_t>(x0 + x)) * 4];
    };
    // The largest coverage over the window, separably: along each row, then down each column. The glyph
    // cache calls this under its lock, so one scratch buffer, grown to the largest cell, serves every call.
    static std::vector<uint8_t> across;
    across.resize(std::max(across.size(), static_cast<size_t>(w) * static_cast<size_t>(h)));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t m = 0;
            for (int k = std::max(0, x - left); k <= std::min(w - 1, x + right); ++k) m = std::max(m, coverage(k, y));
            across[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = m;
        }
    }
    for (int y = 0; y < h - 1; ++y) {
        for (int x = 0; x < w - 1; ++x) {
            uint8_t m = 0;
            for (int k = std::max(0, y - bottom); k <= std::min(h - 1, y + top); ++k) {
                m = std::max(m, across[static_cast<size_t>(k) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
            }
            uint8_t& c = coverage(x, y);
            (&c)[1] = static_cast<uint8_t>(m > c ? m - c : 0);
        }
    }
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
