#pragma once

#include <cstdio>

#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

namespace ql::test {

// The system sans font the text-laying tests use.
inline constexpr const char* kUiTestFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// True when that font is installed (the tests that lay out text skip without it).
inline bool haveUiTestFont() {
    FILE* f = std::fopen(kUiTestFontPath, "rb");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

// Makes the glyph cache and the font manager, and registers the sans font at `size` under the name "ui";
// false when the glyph cache cannot be made.
inline bool installUiTestFont(int size = 14, int cacheSide = 256) {
    if (GlyphCache::create(cacheSide, cacheSide) == nullptr) {
        return false;
    }
    FontManager::create()->registerFont(Font::createFromFile(String(kUiTestFontPath), size), String("ui"));
    return true;
}

} // namespace ql::test
