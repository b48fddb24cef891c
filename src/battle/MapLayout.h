#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/MapLayoutExtras.h"
#include "core/String.h"

// The symbol grid of an arena map text: one line per row, one character per cell. Lines end with '\n'
// (a '\r' before it is dropped); every line must be as long as the first, and trailing empty lines are
// ignored. Map texts come from data files and downloads, so the parser checks everything and caps the
// size (kMaxSide cells a side, the most a snapshot can address).

namespace ql {

class MapLayout {
public:
    static constexpr int32_t kMaxSide = 64;

    MapLayout() = default;
    // Reads the text; false with `error` set (and the layout empty) when it is not a valid grid.
    bool parse(std::string_view text, String& error);
    // As parse, but a layout's faults never refuse it: rows of another length than the first are taken as
    // they are (every row's symbols are appended in order, so the later rows shift; the grid keeps the
    // first row's width and the row count; cells past the symbols read 0; no error), and a grid larger
    // than a map can hold keeps its first kMaxSide rows and a width of at most kMaxSide (`error` set).
    // Only a text without rows (or with an empty first row) gives false.
    bool parseShifted(std::string_view text, String& error);
    // The symbols read (width × height unless the rows were of unequal length).
    int32_t symbolCount() const { return static_cast<int32_t>(symbols_.size()); }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool isEmpty() const { return width_ <= 0; }
    // The symbol at (column, row); 0 outside the grid, which is reported (with an empty message).
    int32_t symbolAt(int32_t column, int32_t row) const;
    // Occurrences of a symbol.
    int32_t countSymbol(int32_t symbol) const;
    bool hasSymbol(int32_t symbol) const { return countSymbol(symbol) > 0; }
    // '0'-'9' 0-9, 'A'-'Z' 10-35, 'a'-'z' 36-61, anything else -1.
    static int32_t waypointNumber(int32_t symbol);
    // The numbered-tile records read beside the grid (a layout row's extras); the battle keeps them with
    // its map but plays by none of their values.
    const std::vector<MapLayoutExtra>& extras() const { return extras_; }
    void setExtras(std::vector<MapLayoutExtra> extras) { extras_ = std::move(extras); }

private:
    bool read(std::string_view text, String& error, bool shifted);

    int32_t width_ = -1; // -1 until a grid is read
    int32_t height_ = -1;
    std::vector<uint8_t> symbols_;
    std::vector<MapLayoutExtra> extras_;
};

} // namespace ql
