/*
 * Keeps the registered fonts and the fonts that stand in for them, and answers lookups by name.
 * fonts_ and fontNames_ share an index, as do the two replacement lists, so their entries are
 * added together. replaceLanguageFonts walks the registered fonts and calls addReplacement, which
 * records a name pair and makes a regular and a style 1 font when needed. findReplacementFont and
 * findByAlias go from the pair to a font by its requested name, both steps newest first.
 */
#include "text/FontManager.h"

#include "text/Font.h"

#include "core/Task.h"

#include <memory>

namespace ql {

namespace {

FontManager* gFontManager = nullptr;

const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

FontManager* FontManager::create() {
    destroy();
    gFontManager = new FontManager();
    return gFontManager;
}

FontManager* FontManager::get() {
    return gFontManager;
}

void FontManager::destroy() {
    delete gFontManager;
    gFontManager = nullptr;
}

FontManager::FontManager() = default;

FontManager::~FontManager() {
    // These lists hold plain pointers, so their fonts are deleted here, while fonts_ frees its own
    // through unique_ptr.
    for (size_t i = 0; i < replacementFonts_.size(); ++i) {
        delete replacementFonts_[i];
        if (i < replacementFontsStyle1_.size()) {
            delete replacementFontsStyle1_[i];
        }
    }
    replacementFonts_.clear();
    replacementFontsStyle1_.clear();
    replacements_.clear();
}

void FontManager::registerFont(Font* font, const String& name) {
    // A null font is added to neither list, which keeps index i the same font in fonts_ and
    // fontNames_.
    if (font == nullptr) {
        return;
    }
    fonts_.emplace_back(font);
    fontNames_.add(name);
}

Font* FontManager::firstFont() {
    const FontManager* fonts = get();
    return fonts != nullptr ? fonts->getFont(0) : nullptr;
}

Font* FontManager::getFont(int i) const {
    return i >= 0 && i < getFontCount() ? fonts_[static_cast<size_t>(i)].get() : nullptr;
}

const String& FontManager::getFontName(int i) const {
    return i >= 0 && i < getFontCount() ? fontNames_.data()[i] : emptyText();
}

void FontManager::addReplacement(const String& toName, const String& fromName, uint32_t e1, uint32_t e2,
                                 uint32_t e3, uint32_t e4, int size) {
    // A pair that already maps fromName to toName ends the call, so existing fonts keep their
    // outline values and size even when others are passed.
    for (int i = replacements_.count() - 1; i >= 0; --i) {
        const FontReplacement& pair = replacements_.data()[i];
        if (pair.fromName == fromName) {
            if (pair.toName == toName) {
                return;
            }
            removeReplacement(fromName);
            break;
        }
    }
    if (toName.isEmpty()) {
        return;
    }
    // Recorded before any font is made, so the pair stays when createByName finds no such font,
    // and a lookup through it can then give null.
    replacements_.add(FontReplacement{fromName, toName});
    // One pair of fonts serves several families: replacing A and then B by N at size 30 makes the
    // fonts for A and finds them again here for B.
    for (auto it = replacementFonts_.rbegin(); it != replacementFonts_.rend(); ++it) {
        if ((*it)->getRequestedName() == toName && (*it)->getSizeInt() == size) {
            return;
        }
    }
    Font* regular = Font::createByName(toName, 0, static_cast<float>(size));
    if (regular == nullptr) {
        return;
    }
    Font* second = Font::createByName(toName, 1, static_cast<float>(size));
    if (second == nullptr) {
        // Keep the two lists parallel: the second style falls back to another font of the same face.
        second = Font::createByName(toName, 0, static_cast<float>(size));
        if (second == nullptr) {
            delete regular;
            return;
        }
    }
    regular->setOutline(e1, e2, e3, e4, size);
    second->setOutline(e1, e2, e3, e4, size);
    replacementFonts_.push_back(regular);
    replacementFontsStyle1_.push_back(second);
}

void FontManager::removeLastNamed(std::vector<Font*>& fonts, const String& name) {
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list is skipped.
    for (size_t i = fonts.size(); i-- > 0;) {
        if (fonts[i]->getRequestedName() == name) {
            // Nothing draws with it any more: its memory is given back on the worker pool.
            releaseInBackground(std::unique_ptr<Font>(fonts[i]));
            fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void FontManager::removeReplacement(const String& fromName) {
    for (int i = replacements_.count() - 1; i >= 0; --i) {
        if (replacements_.data()[i].fromName == fromName) {
            // Copied, because removeAt takes away the element holding the name, which is still
            // needed to find the fonts.
            const String toName = replacements_.data()[i].toName;
            replacements_.removeAt(i);
            if (!toName.isEmpty()) {
                removeLastNamed(replacementFonts_, toName);
                removeLastNamed(replacementFontsStyle1_, toName);
            }
            return;
        }
    }
}

void FontManager::replaceLanguageFonts(const String& name) {
    if (gFontManager != nullptr) {
        gFontManager->replaceFonts(name);
    }
}

void FontManager::replaceFonts(const String& name) {
    // addReplacement puts its fonts in the replacement lists and not in fonts_, so this count
    // holds for the whole loop.
    const int n = getFontCount();
    for (int i = 0; i < n; ++i) {
        Font* font = getFont(i);
        if (font->getKind() != 1) {
            continue;
        }
        const String family = font->getFamilyName();
        font->setOutline(kLanguageOutline[0], kLanguageOutline[1], kLanguageOutline[2], kLanguageOutline[3],
                         kLanguageFontSize);
        addReplacement(name, family, kLanguageOutline[0], kLanguageOutline[1], kLanguageOutline[2],
                       kLanguageOutline[3], kLanguageFontSize);
    }
}

Font* FontManager::findReplacementFont(const String& requestedName, int style) const {
    const String* toName = nullptr;
    for (int i = replacements_.count() - 1; i >= 0; --i) {
        if (replacements_.data()[i].fromName == requestedName) {
            toName = &replacements_.data()[i].toName;
            break;
        }
    }
    if (toName == nullptr) {
        return nullptr;
    }
    // Any style but 1 uses the regular list, so style 3 gives the style 0 font.
    const std::vector<Font*>& fonts = style == 1 ? replacementFontsStyle1_ : replacementFonts_;
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        if ((*it)->getRequestedName() == *toName) {
            return *it;
        }
    }
    return nullptr;
}

Font* FontManager::findFont(const String& name, bool bold, bool italic, int size) const {
    if (name.isEmpty()) return nullptr;
    const String& wanted = fileFontName_.isEmpty() ? name : fileFontName_;
    Font* fallback = nullptr;
    for (size_t i = fonts_.size(); i-- > 0;) {
        Font* font = fonts_[i].get();
        const int style = font->getStyle();
        if (fontNames_[static_cast<int>(i)] != wanted || ((style & 2) != 0) != italic || font->getSizeInt() != size) {
            continue;
        }
        if (((style & 1) != 0) == bold) return font;
        // Going down, each later hit overwrites the fallback, so the lowest index remains: with
        // regular matches at 1 and 4 and bold wanted, font 1 is returned. An exact match returns
        // at once, so among those the highest index wins.
        fallback = font;
    }
    return fallback;
}

Font* FontManager::findByAlias(const String& alias, bool useSecondList) const {
    const String* target = nullptr;
    for (int i = replacements_.count() - 1; i >= 0; --i) {
        if (replacements_.data()[i].fromName.equalsIgnoreCase(alias)) {
            target = &replacements_.data()[i].toName;
            break;
        }
    }
    if (target == nullptr) return nullptr;
    const std::vector<Font*>& fonts = useSecondList ? replacementFontsStyle1_ : replacementFonts_;
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        if ((*it)->getRequestedName().equalsIgnoreCase(*target)) return *it;
    }
    return nullptr;
}

} // namespace ql
