#pragma once

#include "core/String.h"

// What the language selection needs of the text system at start-up: the renderer's glyph atlas, the font
// registered from the language's font file, the fallback (cascade) font list that every font created by
// name gets, and the replacement of interface fonts by the language's font. The text system implements it
// (text/StartupFontSetup.h) and installs it with setStartupFonts; without one the start-up font steps do
// nothing. Main thread.

namespace ql {

class IStartupFonts {
public:
    virtual ~IStartupFonts() = default;

    // Whether the renderer's glyph side is set up already.
    virtual bool isRendererReady() = 0;
    // Sets it up with a glyph atlas of the given size and installs the font side's callback.
    virtual void initRenderer(int atlasWidth, int atlasHeight) = 0;
    // The name under which the font of the language's font file is registered.
    virtual void setFileFontName(const String& name) = 0;
    // Loads a font file now; false when it could not be loaded.
    virtual bool loadFontFile(const String& path) = 0;
    // Appends a font made from a file, or by name, to the fallback list; false when none could be made.
    virtual bool addFallbackFontFile(const String& path, float size) = 0;
    virtual bool addFallbackFontName(const String& name, float size) = 0;
    virtual void clearFallbackFonts() = 0;
    virtual int getFallbackFontCount() = 0;
    // Every interface font is replaced by the named font (FontManager::replaceLanguageFonts).
    virtual void replaceLanguageFonts(const String& name) = 0;
    // Whether wrapped text of the selected language breaks at word spaces (Korean), told at every
    // language selection.
    virtual void setHangulWordWrap(bool) {}
};

// The installed font side (not owned; null removes it).
void setStartupFonts(IStartupFonts* fonts);
IStartupFonts* getStartupFonts();

} // namespace ql
