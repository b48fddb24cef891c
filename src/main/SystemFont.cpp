/*
 * Supplies a font and, if wanted, a glyph cache to code that runs with or without fonts
 * registered, and reports which fonts are in use. The font manager's first font wins; a system
 * font is opened only when there is none. What a call creates for itself is released before it
 * returns, so the callback must not keep the font.
 */
#include "main/SystemFont.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/String.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

ql::Font* openSystemSansFont(int size) {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FILE* f = std::fopen(sans, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    std::fclose(f);
    return ql::Font::createFromFile(ql::String(sans), size);
}

bool runWithHomeFont(double seconds, bool glyphs, void (*step)(double seconds, ql::Font& font)) {
    std::unique_ptr<ql::Font> ownFont;
    ql::Font* font = ql::FontManager::firstFont();
    if (font == nullptr) {
        ownFont.reset(openSystemSansFont(14));
        font = ownFont.get();
    }
    // The order of the operands matters: the cache is created only when glyphs are wanted and none
    // exists. The flag then records that this call made it, so a cache that was already up is left
    // alone below.
    const bool ownGlyphs = glyphs && ql::GlyphCache::get() == nullptr && ql::GlyphCache::create(256, 256) != nullptr;
    const bool ran = font != nullptr && (!glyphs || ql::GlyphCache::get() != nullptr);
    if (ran) {
        step(seconds, *font);
    }
    if (ownGlyphs) ql::GlyphCache::destroy();
    return ran;
}

std::string describeProgramFonts() {
    std::string line;
    const ql::FontManager* fonts = ql::FontManager::get();
    if (ql::Font* first = ql::FontManager::firstFont()) {
        line = "first font " + std::string(fonts->getFontName(0).view()) + " (" + std::string(first->getFullName().view()) +
               ") of " + std::to_string(fonts->getFontCount());
    } else {
        line = "no font";
    }
    const auto& fallback = ql::FontFallbackList::instance().faces();
    if (!fallback.empty() && fallback.front() != nullptr) {
        line += ", fallback fonts " + std::string(fallback.front()->familyName.view()) + " first of " +
                std::to_string(fallback.size());
    } else {
        line += ", no fallback font";
    }
    return line;
}
