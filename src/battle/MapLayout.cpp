#include "battle/MapLayout.h"

#include "core/Log.h"

namespace ql {

bool MapLayout::parse(std::string_view text, String& error) {
    return read(text, error, false);
}

bool MapLayout::parseShifted(std::string_view text, String& error) {
    return read(text, error, true);
}

bool MapLayout::read(std::string_view text, String& error, bool shifted) {
    width_ = -1;
    height_ = -1;
    symbols_.clear();
    std::vector<std::string_view> lines;
    size_t start = 0;
    bool tooMany = false;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        start = end + 1;
        if (lines.size() >= static_cast<size_t>(kMaxSide)) {
            // Only the rows a map can hold are kept; empty lines at the end are no rows.
            tooMany = tooMany || !line.empty();
            if (!shifted && tooMany) {
                error = String::format("map layout: more than %d rows", kMaxSide);
                return false;
            }
            continue;
        }
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    if (lines.empty()) {
        error = String("map layout: no rows");
        return false;
    }
    size_t width = lines.front().size();
    if (width == 0 || (!shifted && width > static_cast<size_t>(kMaxSide))) {
        error = String::format("map layout: a row of %d cells (1 to %d allowed)", static_cast<int>(width), kMaxSide);
        return false;
    }
    if (tooMany) {
        error = String::format("map layout: more than %d rows, the first %d kept", kMaxSide, kMaxSide);
    }
    if (width > static_cast<size_t>(kMaxSide)) {
        // The grid a map can hold: the first row's first kMaxSide symbols set the width.
        if (error.isEmpty()) {
            error = String::format("map layout: a row of %d cells, the first %d kept", static_cast<int>(width),
                                   kMaxSide);
        }
        width = static_cast<size_t>(kMaxSide);
    }
    for (size_t r = 0; r < lines.size(); ++r) {
        if (lines[r].size() == width) {
            continue;
        }
        if (!shifted) {
            error = String::format("map layout: row %d has %d cells, the first row %d", static_cast<int>(r),
                                   static_cast<int>(lines[r].size()), static_cast<int>(width));
            return false;
        }
        // Taken as it is, without a report: the rows shift.
    }
    // Every row's symbols follow one another (a shorter or longer row shifts the later ones); no more are
    // read than the grid has cells.
    const size_t cells = width * lines.size();
    symbols_.reserve(cells);
    for (const std::string_view line : lines) {
        for (size_t i = 0; i < line.size() && symbols_.size() < cells; ++i) {
            symbols_.push_back(static_cast<uint8_t>(line[i]));
        }
    }
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(lines.size());
    return true;
}

int32_t MapLayout::symbolAt(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        reportError("", true); // a read outside the grid is a fault of the caller
        return 0;
    }
    const size_t index = static_cast<size_t>(column + row * width_);
    return index < symbols_.size() ? symbols_[index] : 0;
}

int32_t MapLayout::countSymbol(int32_t symbol) const {
    int32_t n = 0;
    for (const uint8_t s : symbols_) {
        n += s == symbol ? 1 : 0;
    }
    return n;
}

int32_t MapLayout::waypointNumber(int32_t symbol) {
    if (symbol >= '0' && symbol <= '9') {
        return symbol - '0';
    }
    if (symbol >= 'A' && symbol <= 'Z') {
        return symbol - 'A' + 10;
    }
    if (symbol >= 'a' && symbol <= 'z') {
        return symbol - 'a' + 36;
    }
    return -1;
}

} // namespace ql
