/*
 * Turns map text, or a grid from a data table, into one row-by-row byte array with a width, a
 * height, per-cell extras and option ids. parse reads its sections in text order through one
 * moving position: header, width, height, rows, then the optional extras and options lines. Both
 * readers clear the object first and set loaded_ once the cells are in, and gridText gives nothing
 * until then. Two free functions at the bottom run parse on a temporary layout and hand its
 * gridText on, to a caller's string or to a TileMap.
 */
#include "tilemap/MapTextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "battle/BattleMapSource.h"
#include "battle/MapLayout.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "core/String.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapDocument.h"
#include "tilemap/TileRules.h"

namespace ql {

namespace {

// The next line of the text from `pos` (without its '\n'); false at the end of the text.
bool nextLine(std::string_view text, size_t& pos, std::string_view& line) {
    // The line is a view into text, not a copy. A last line without '\n' still counts and leaves
    // pos at the end; an empty line gives true with an empty view.
    if (pos >= text.size()) {
        return false;
    }
    const size_t end = text.find('\n', pos);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    line = text.substr(pos, stop - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

} // namespace

// The option ids parse keeps; others in an options line are dropped without a report.
bool isLayoutOptionId(int32_t id) {
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 13:
    case 14:
    case 16: return true;
    default: return false;
    }
}

void MapTextLayout::clear() {
    width_ = height_ = -1;
    cells_.clear();
    extras_.clear();
    options_.clear();
    loaded_ = false;
}

bool MapTextLayout::parse(std::string_view text, int32_t mode) {
    clear();
    if (text.size() > kMaxMapTextLength) {
        reportError(String::format("map text too long (%zu bytes)", text.size()));
        return false;
    }
    size_t pos = 0;
    std::string_view line;
    // The header has to be non-empty and end in '\n', but its content isn't looked at.
    if (text.find('\n') == std::string_view::npos || !nextLine(text, pos, line) || line.empty()) {
        reportError("map text without a header line", true);
        return false;
    }
    int32_t sizes[2] = {0, 0};
    for (int32_t& size : sizes) {
        if (!nextLine(text, pos, line)) {
            reportError("map text without its size", true);
            return false;
        }
        if (!parseMapNumber(line, size) || size < 1 || size > kMaxMapSide) {
            // The view isn't null-terminated, hence the explicit length, cut to 16 characters.
            reportError(String::format("bad map size %.*s", static_cast<int>(std::min<size_t>(line.size(), 16)),
                                       line.data()));
            return false;
        }
    }
    if (sizes[0] * sizes[1] > kMaxMapCells) {
        reportError(String::format("map of %d x %d cells too large", sizes[0], sizes[1]));
        return false;
    }
    width_ = sizes[0];
    height_ = sizes[1];
    cells_.reserve(static_cast<size_t>(width_ * height_));
    for (int32_t r = 0; r < height_; ++r) {
        for (int32_t c = 0; c < width_; ++c) {
            if (pos >= text.size()) {
                reportError(String::format("map text ends at column %d of row %d", c, r));
                return false;
            }
            // A row is its width in characters, whatever they are: a short row shows as a wrong row end
            // below and the reading goes on.
            cells_.push_back(static_cast<uint8_t>(text[pos++]));
        }
        // The last row needs a character after its cells too, so a text ending right at its final
        // cell is refused. loaded_ is still false here, which keeps gridText empty although the
        // cells read so far remain.
        if (pos >= text.size()) {
            reportError(String::format("map text ends at column %d of row %d", width_, r));
            return false;
        }
        const char end = text[pos++];
        // The odd character is consumed all the same. With width 3, "ab\ncde\n" gives row 0 the
        // cells a, b and '\n' and takes c as its end; a second row then gets d, e and '\n' and
        // fails for want of an end.
        if (end != '\n') {
            reportError(String::format("map row %d ends with %d instead of %d", r, static_cast<unsigned char>(end), 10));
        }
    }
    // Extras are looked for in mode 11 only, and their line must stand before the options line.
    if (mode == 11 && pos < text.size() && text[pos] == '{') {
        nextLine(text, pos, line);
        parseExtras(line);
    }
    if (pos < text.size() && text[pos] == 'M') {
        nextLine(text, pos, line);
        size_t start = 0;
        bool first = true;
        // The <= lets a line ending in the separator give one last empty field: start then equals
        // the size, which substr still accepts.
        while (start <= line.size()) {
            const size_t end = line.find(map_text::kOptionSeparator, start);
            const std::string_view field =
                line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (first) {
                // The first field must equal the whole option word, not just begin with M;
                // otherwise the line is ignored and parse still succeeds.
                if (field != map_text::kOptionWord) {
                    break;
                }
                first = false;
            } else {
                int32_t id = 0;
                // Fields that aren't numbers, unknown ids and repeats are skipped: the fields 3, 3
                // and 99 leave just 3.
                if (parseMapNumber(field, id) && isLayoutOptionId(id) &&
                    std::find(options_.begin(), options_.end(), id) == options_.end()) {
                    options_.push_back(id);
                }
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    loaded_ = true;
    return true;
}

bool MapTextLayout::readTableRow(int32_t table, const String& name) {
    return readTableGrid(tableLayoutGrid(table, name), tableLayoutExtras(table, name));
}

bool MapTextLayout::readTableGrid(std::string_view grid, std::string_view extras) {
    clear();
    MapLayout layout;
    String error;
    if (!layout.parseShifted(grid, error)) {
        return false; // no such row, or a row without lines: no layout
    }
    if (!error.isEmpty()) {
        reportError(error); // a grid larger than a map can hold, clipped
    }
    width_ = layout.width();
    height_ = layout.height();
    cells_.reserve(static_cast<size_t>(layout.symbolCount()));
    for (int32_t i = 0; i < layout.symbolCount(); ++i) {
        // Follows the row-by-row order of cells_: at width 5, i = 7 is column 2 of row 1.
        cells_.push_back(static_cast<uint8_t>(layout.symbolAt(i % width_, i / width_)));
    }
    loaded_ = true;
    if (!extras.empty()) {
        parseExtras(extras);
    }
    return true;
}

void MapTextLayout::parseExtras(std::string_view json) { parseLayoutExtras(json, extras_); }

const MapLayoutExtra* MapTextLayout::extraAt(int32_t column, int32_t row) const {
    return findLayoutExtra(extras_, column, row);
}

int32_t MapTextLayout::getChar(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        reportError("map cell outside the grid", true);
        return tile_chars::kEmpty;
    }
    if (static_cast<size_t>(column + row * width_) >= cells_.size()) {
        return tile_chars::kEmpty; // past the characters of a table layout whose rows fell short
    }
    return cells_[static_cast<size_t>(column + row * width_)];
}

int32_t MapTextLayout::countChar(int32_t c) const {
    // Cells are unsigned bytes, so c is narrowed the same way and a character passed as a negative
    // char still matches.
    return static_cast<int32_t>(std::count(cells_.begin(), cells_.end(), static_cast<uint8_t>(c)));
}

void MapTextLayout::replaceChar(int32_t from, int32_t to) {
    std::replace(cells_.begin(), cells_.end(), static_cast<uint8_t>(from), static_cast<uint8_t>(to));
}

int32_t MapTextLayout::findCharPosition(int32_t c, int32_t n,
                                        const std::function<int32_t(int32_t count)>& random) const {
    if (n == -1) {
        const int32_t count = countChar(c);
        if (count == 0) {
            return -1;
        }
        const int32_t drawn = random ? random(count) : static_cast<int32_t>(std::rand());
        // Brings a negative draw into range too: with count 3, -7 % 3 is -1, and adding 3 gives 2.
        // The zero check above keeps the modulo from dividing by 0.
        n = (drawn % count + count) % count;
    }
    int32_t seen = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        // seen goes up on matches only, so n is a 0-based rank among the cells holding c, and an n
        // past the last match gives -1. The result is a flat index, column + row * width.
        if (cells_[i] == c && seen++ == n) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string MapTextLayout::gridText() const {
    std::string out;
    if (!loaded_) {
        return out;
    }
    out.reserve(cells_.size() + static_cast<size_t>(height_));
    for (int32_t r = 0; r < height_; ++r) {
        for (int32_t c = 0; c < width_; ++c) {
            // '.' past the characters read; a line end read as a cell of a short row is an empty cell too,
            // so the grid keeps one line per row.
            const int32_t ch = getChar(c, r);
            out.push_back(ch == '\n' || ch == '\r' ? '.' : static_cast<char>(ch));
        }
        out.push_back('\n');
    }
    return out;
}

bool mapTextGrid(std::string_view mapText, int32_t gameMode, std::string& grid) {
    MapTextLayout layout;
    if (!layout.parse(mapText, gameMode)) {
        // A failed parse empties grid, so text from an earlier call isn't left in it.
        grid.clear();
        return false;
    }
    grid = layout.gridText();
    return true;
}

void installMapTextReader() { setMapTextReader(&mapTextGrid); }

bool loadTileMapFromMapText(TileMap& map, const TileKindSet& kinds, std::string_view mapText,
                            const std::vector<std::string_view>& layers, int32_t gameMode) {
    MapTextLayout layout;
    if (!layout.parse(mapText, gameMode)) {
        map.release();
        return false;
    }
    if (layout.width() > MapLayout::kMaxSide || layout.height() > MapLayout::kMaxSide) {
        // A battle's grid holds at most kMaxSide cells a side: a larger map is refused, not cut.
        reportError(String::format("map of %d x %d cells is larger than a battle map", layout.width(), layout.height()));
        map.release();
        return false;
    }
    // Only the grid goes to the map: extras and options parsed along with it end with the local
    // layout.
    return map.load(kinds, layout.gridText(), layers, gameMode);
}

} // namespace ql
