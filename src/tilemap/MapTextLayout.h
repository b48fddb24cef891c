#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/MapLayoutExtras.h"

// The grid of an arena as the map editor writes it (a map text): a header line, the width, the height, one
// line of `width` characters per row, then in mode 11 an optional JSON line of numbered-tile records and an
// optional option line ("Mods,3,16"). Map texts come from other players: sizes are capped (kMaxMapSide a
// side, kMaxMapCells in all) and the text length is checked before anything is allocated. Every fault is
// reported and leaves `loaded` clear; callers test it.

namespace ql {

class JsonObject;
class String;
class TileKindSet;
class TileMap;

namespace map_text {
constexpr char kOptionWord[] = "Mods";
constexpr char kOptionSeparator = ',';
} // namespace map_text

// The option ids a map may carry (none above kMaxLayoutOptionId).
inline constexpr int32_t kMaxLayoutOptionId = 16;
bool isLayoutOptionId(int32_t id);

class MapTextLayout {
public:
    // Reads the text; false (reported, `loaded` clear) when it is not a complete grid.
    bool parse(std::string_view text, int32_t mode);
    // Reads the named row of a layout table (19: the battles' layouts, 55: the editor's templates) as a
    // battle reads its layout: column 1's lines are the rows (tableLayoutGrid, MapLayout::parseShifted: the
    // first row gives the width, a shorter or longer row shifts the later ones) and column 2's records
    // become the extras (tableLayoutExtras). False, and nothing loaded, without such a row or without rows.
    bool readTableRow(int32_t table, const String& name);
    // The same from the two texts of a layout row: the grid lines and the extras JSON (empty: none).
    bool readTableGrid(std::string_view grid, std::string_view extras);
    void clear();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool isLoaded() const { return loaded_; }
    // The character at (column, row); reported and '.' outside the grid. A cell past the characters of a
    // table layout whose rows shifted reads '.' (the empty kind, as in the battle's map).
    int32_t getChar(int32_t column, int32_t row) const;
    // The characters read: width x height, fewer only in a table layout whose rows fell short in all.
    int32_t cellCount() const { return static_cast<int32_t>(cells_.size()); }
    bool containsChar(int32_t c) const { return countChar(c) > 0; }
    int32_t countChar(int32_t c) const;
    void replaceChar(int32_t from, int32_t to);
    // Index of the n-th cell (row-major) holding c; for n = -1 one of those cells chosen by `random`
    // (given the number of them, an index below it; empty: the C library's rand); -1 when none.
    int32_t findCharPosition(int32_t c, int32_t n, const std::function<int32_t(int32_t count)>& random = {}) const;
    const std::vector<MapLayoutExtra>& extras() const { return extras_; }
    // The extra record at a cell; null when none.
    const MapLayoutExtra* extraAt(int32_t column, int32_t row) const;
    const std::vector<int32_t>& options() const { return options_; }
    // The rows as a plain grid (one line per row), as the battle's map loader reads it.
    std::string gridText() const;
    // Parses the extras JSON object text and appends its records.
    void parseExtras(std::string_view json);

private:
    int32_t width_ = -1;
    int32_t height_ = -1;
    std::vector<uint8_t> cells_;
    std::vector<MapLayoutExtra> extras_;
    std::vector<int32_t> options_;
    bool loaded_ = false;
};

// The plain grid (one line per row) of a map text the editor wrote; false, reported, when the text is not
// a complete grid. Installed as the battles' reader of custom maps by installMapTextReader.
bool mapTextGrid(std::string_view mapText, int32_t gameMode, std::string& grid);
void installMapTextReader();

// Builds a battle's map from a map text the editor wrote (route layers as for a data layout). False, with the
// fault reported and the map blank, when the text is not a complete grid.
bool loadTileMapFromMapText(TileMap& map, const TileKindSet& kinds, std::string_view mapText,
                            const std::vector<std::string_view>& layers, int32_t gameMode);

} // namespace ql
