#pragma once

#include <cstdint>

#include "data/StartupFonts.h"

// The text system's side of the start-up font setup (data/StartupFonts.h): the glyph atlas size, the font
// of the language's font file, the fallback font list (FontFallbackList) and the replacements of the
// process-wide FontManager. Install it with setStartupFonts. Main thread only.

namespace ql {

// What the glyph rasterizer calls for every rendered glyph (x0, y0, width, height, stride, pixels, down,
// right, up, left); null: nothing. The start-up installs the glyph outline pass here.
using GlyphPostProcess = void (*)(int, int, int, int, int, uint8_t*, int, int, int, int);
void setGlyphPostProcess(GlyphPostProcess callback);
GlyphPostProcess getGlyphPostProcess();

class StartupFontSetup : public IStartupFonts {
public:
    // Fonts loaded from files are registered at this size.
    static constexpr float kFileFontSize = 30.0f;

    bool isRendererReady() override { return atlasWidth_ > 0; }
    void initRenderer(int atlasWidth, int atlasHeight) override;
    void setFileFontName(const String& name) override;
    // Registers the file's font with the FontManager under the file-font name (its family name when none
    // is set); false without a manager or when the file gives no font.
    bool loadFontFile(const String& path) override;
    bool addFallbackFontFile(const String& path, float size) override;
    bool addFallbackFontName(const String& name, float size) override;
    void clearFallbackFonts() override;
    int getFallbackFontCount() override;
    void replaceLanguageFonts(const String& name) override;
    // Turns the text layouts' Korean word wrap on or off (setTextHangulWordWrap).
    void setHangulWordWrap(bool on) override;

    int getAtlasWidth() const { return atlasWidth_; }
    int getAtlasHeight() const { return atlasHeight_; }

private:
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
};

} // namespace ql
