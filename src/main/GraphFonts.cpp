/*
 * Connects the fonts that node graphs name by short keys to the text system. The installed
 * resolver looks the font manager up anew on each call, so it may be installed before the manager
 * exists.
 */
#include "main/GraphFonts.h"

#include <algorithm>
#include <string>

#include "core/String.h"
#include "graph/FontRef.h"
#include "render/TextureSlot.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

namespace ql {

namespace {

// The text ends at the first zero byte; a key without one is used in full.
std::string keyText(const FontKey& key) {
    const auto end = std::find(key.begin(), key.end(), uint8_t{0});
    return std::string(key.begin(), end);
}

// The index of the registered font whose name's first 16 bytes are the key's text; -1 when none.
int findRegistered(const FontManager& fonts, const std::string& text) {
    // Names sharing their first 16 bytes cannot be told apart: the lowest index wins.
    for (int i = 0; i < fonts.getFontCount(); ++i) {
        const String& name = fonts.getFontName(i);
        const std::string_view view = name.view();
        if (view.substr(0, std::min<size_t>(view.size(), 16)) == text) return i;
    }
    return -1;
}

} // namespace

void installGraphFontResolver() {
    FontRefResolver resolver;
    resolver.nameOf = [](const FontKey& key) {
        const std::string text = keyText(key);
        if (const FontManager* fonts = FontManager::get()) {
            const int index = findRegistered(*fonts, text);
            // Gives the full registered name, which may be longer than the key; an unregistered
            // font falls back to the key's own text.
            if (index >= 0) return std::string(fonts->getFontName(index).view());
        }
        return text;
    };
    resolver.fontOf = [](const FontKey& key) -> void* {
        const FontManager* fonts = FontManager::get();
        if (fonts == nullptr) return nullptr;
        const int index = findRegistered(*fonts, keyText(key));
        return index >= 0 ? static_cast<void*>(fonts->getFont(index)) : nullptr;
    };
    // Every font of the text system draws from the one glyph atlas.
    resolver.atlasOf = [](const FontKey&, int32_t) -> std::shared_ptr<GpuTexture> {
        const TextureSlot* slot = glyphAtlasTextureSlot();
        // Null while there is no atlas slot.
        return slot != nullptr ? slot->texture : nullptr;
    };
    setFontRefResolver(std::move(resolver));
}

} // namespace ql
