/*
 * Keeps styles in an ordered map from id to style, where a stored entry is never overwritten or
 * removed. Both ways of storing end in insertAt, which also moves the next free id.
 */
#include "text/TextStyle.h"

#include <limits>

namespace ql {

const TextStyle& missingTextStyle() {
    static const TextStyle style;
    return style;
}

TextStyleTable::TextStyleTable(const TextStyle& defaultStyle) { defaultId_ = add(defaultStyle); }

int TextStyleTable::add(const TextStyle& style) { return insertAt(style, nextId_); }

int TextStyleTable::insertAt(const TextStyle& style, int id) {
    styles_.emplace(id, style);
    // Keeps later automatic ids clear of explicit ones: storing under 25 makes 26 the next id.
    if (id >= nextId_ && id < std::numeric_limits<int>::max()) nextId_ = id + 1;
    return id;
}

const TextStyle& TextStyleTable::get(int id) const {
    auto it = styles_.find(id);
    return it != styles_.end() ? it->second : missingTextStyle();
}

int TextStyleTable::derive(int id, int baseId, uint32_t colour) {
    TextStyle style = get(baseId);
    style.colour = colour;
    return insertAt(style, id);
}

int TextStyleTable::findOrAdd(int baseId, uint32_t colour) {
    TextStyle style = get(baseId);
    style.colour = colour;
    for (const auto& [id, stored] : styles_) {
        // Equality ignores the effect colour, so the match may carry a different one.
        if (stored == style) return id;
    }
    return add(style);
}

} // namespace ql
