#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"

// The text system's registry of fonts, and the replacement of interface fonts by a language's font.
//
// Fonts are registered under a name. When a language needs its own font, the families the interface asks
// for are replaced by that font: a replacement pair maps a family name (fromName) to the replacing font's
// name (toName), and the replacing fonts are made in two styles (0 and 1) at a fixed size with outline
// values. Text fields resolve a family through findReplacementFont.
//
// One process-wide manager (create / get / destroy); the manager owns every font in it. Main thread only.

namespace ql {

class Font;

struct FontReplacement {
    String fromName;
    String toName;
};

class FontManager {
public:
    // The outline values and size that replaceLanguageFonts gives.
    static constexpr uint32_t kLanguageOutline[4] = {1, 1, 4, 1};
    static constexpr int kLanguageFontSize = 30;

    // Replaces the process-wide manager by a new one; the old one is deleted.
    static FontManager* create();
    // The manager, or null before create and after destroy.
    static FontManager* get();
    static void destroy();
    // The first font of the process-wide manager; null when there is no manager or it holds no font.
    static Font* firstFont();

    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Takes the font over and registers it under name.
    void registerFont(Font* font, const String& name);
    int getFontCount() const { return static_cast<int>(fonts_.size()); }
    // Font i (0 to count - 1); null outside.
    Font* getFont(int i) const;
    const String& getFontName(int i) const;

    // Records that fromName is shown with toName (see the class comment): an existing pair of fromName with
    // another toName is removed first; an empty toName only removes. The replacing fonts of toName at size
    // are made once (style 0 and 1), with the outline values.
    void addReplacement(const String& toName, const String& fromName, uint32_t e1, uint32_t e2, uint32_t e3,
                        uint32_t e4, int size);
    // Removes the last pair of fromName and the last replacing fonts (both styles) of its toName.
    void removeReplacement(const String& fromName);
    // Every registered font of kind 1 gets the language outline values and its family is replaced by
    // name. Nothing when there is no manager.
    static void replaceLanguageFonts(const String& name);
    // The replacing font of a requested family in a style (0 or 1); null when none.
    Font* findReplacementFont(const String& requestedName, int style) const;

    // The registered font of the name (of the file font's name instead, when one is set) whose italic bit
    // (style & 2) is `italic` and whose whole size is `size`; one whose bold bit (style & 1) is `bold` too
    // wins, else the lowest-indexed such font. Null for the empty name or when none matches.
    Font* findFont(const String& name, bool bold, bool italic, int size) const;
    // The replacing font of an alias: the last pair whose fromName equals the alias ignoring case gives a
    // name, and the last replacing font (style 1 with useSecondList) of that name ignoring case is returned;
    // null when the alias has no pair.
    Font* findByAlias(const String& alias, bool useSecondList) const;

    const Array<FontReplacement>& getReplacements() const { return replacements_; }
    const std::vector<Font*>& getReplacementFonts() const { return replacementFonts_; }
    const std::vector<Font*>& getReplacementFontsStyle1() const { return replacementFontsStyle1_; }

    // The name under which the font of the language's font file is registered.
    void setFileFontName(const String& name) { fileFontName_ = name; }
    const String& getFileFontName() const { return fileFontName_; }

private:
    void replaceFonts(const String& name);
    static void removeLastNamed(std::vector<Font*>& fonts, const String& name);

    std::vector<std::unique_ptr<Font>> fonts_;
    StringArray fontNames_;
    std::vector<Font*> replacementFonts_;       // owned
    std::vector<Font*> replacementFontsStyle1_; // owned, parallel to replacementFonts_
    Array<FontReplacement> replacements_;
    String fileFontName_;
};

} // namespace ql
