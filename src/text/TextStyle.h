#pragma once

#include <cstdint>
#include <map>

#include "reflection/AssetIdRef.h"

// The styles of typeset text: a style per id (colour, effect colour, font, size and the text style asset
// whose effect layers the drawing applies), kept in a table that only grows.

namespace ql {

class Font;

struct TextStyle {
    uint32_t colour = 0;       // 0xAARRGGBB
    uint32_t effectColour = 0; // outline pass colour, 0 = none; not part of equality
    Font* font = nullptr;      // not owned
    float size = 0;
    AssetIdRef styleAsset;

    // Colour, font, size and the asset's id; the effect colour and the reference's name are ignored.
    bool operator==(const TextStyle& other) const {
        return colour == other.colour && font == other.font && size == other.size &&
               styleAsset.id == other.styleAsset.id;
    }
};

// The all-zero style handed out for an id a table does not hold.
const TextStyle& missingTextStyle();

class TextStyleTable {
public:
    // Ids below this are left free for the markup parser's palette colours.
    static constexpr int kFirstFreeId = 10;

    explicit TextStyleTable(const TextStyle& defaultStyle = {});

    // Stores the style under the next id and returns that id.
    int add(const TextStyle& style);
    // Stores the style under the id unless the id is taken (then nothing changes); returns the id.
    int insertAt(const TextStyle& style, int id);
    // The style under exactly this id, or the all-zero style.
    const TextStyle& get(int id) const;
    // Stores a copy of the base style with another colour under the id (unless the id is taken).
    int derive(int id, int baseId, uint32_t colour);
    // The id of the first stored style (ascending ids) equal to the base style with another colour; a new
    // one when there is none.
    int findOrAdd(int baseId, uint32_t colour);

    int nextId() const { return nextId_; }
    int defaultId() const { return defaultId_; }
    size_t size() const { return styles_.size(); }

private:
    int nextId_ = kFirstFreeId;
    int defaultId_ = -1;
    std::map<int, TextStyle> styles_;
};

} // namespace ql
