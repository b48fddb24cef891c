#pragma once

#include <cstdint>

#include "data/StartupFonts.h"

// The text system's side of the start-up font setup (data/StartupFonts.h): the glyph atlas size, the font
// of the language's font file, the fallback font list (FontFallbackList) and the replacements of the
// process-wide FontManager. Install it with setStartupFonts. Main thread only.

namespace ql {

// What the glyph cache calls for every new glyph cell that is neither a colour glyph nor a distance field
// (cell x, cell y, cell width, cell height, atlas width, atlas height, RGBA atlas pixels, top, right,
// bottom, left padding); null: nothing. The renderer's start (initRenderer) installs outlineFilter.
using GlyphPostProcess = void (*)(int, int, int, int, int, int, uint8_t*, int, int, int, int);
void setGlyphPostProcess(GlyphPostProcess callback);
GlyphPostProcess getGlyphPostProcess();

// The outline ring of a glyph cell: channel 1 of every pixel (but the cell's last row and column, its gap)
// becomes max(0, m - c), c the pixel's coverage (channel 0) and m the largest coverage from `bottom` rows
// above to `top` rows below it and from `left` columns left to `right` columns right of it, inside the
// cell: the glyph outline pass (glyphOutlinePass, data/FilterKernels.h) over the cell clipped to the atlas,
// `top` as its rows down and `bottom` as its rows up. Nothing when all paddings are 0.
void outlineFilter(int cellX, int cellY, int cellWidth, int cellHeight, int atlasWidth, int atlasHeight,
                   uint8_t* pixels, int top, int right, int bottom, int left);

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
