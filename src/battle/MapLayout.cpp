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
    width_ = 0;
    height_ = 0;
    symbols_.clear();
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if ((lines.size() > static_cast<size_t>(kMaxSide) && !line.empty()) || lines.size() > 4096) {
            error = String::format("map layout: more than %d rows", kMaxSide);
            return false;
        }
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    if (lines.empty()) {
        error = String("map layout: no rows");
        return false;
    }
    if (lines.size() > static_cast<size_t>(kMaxSide)) {
        error = String::format("map layout: more than %d rows", kMaxSide);
        return false;
    }
    const size_t width = lines.front().size();
    if (width == 0 || width > static_cast<size_t>(kMaxSide)) {
        error = String::format("map layout: a row of %d cells (1 to %d allowed)", static_cast<int>(width), kMaxSide);
        return false;
    }
    bool unequal = false;
    for (size_t r = 0; r < lines.size(); ++r) {
        if (lines[r].size() == width) {
            continue;
        }
        if (!shifted || lines[r].size() > static_cast<size_t>(kMaxSide)) {
            error = String::format("map layout: row %d has %d cells, the first row %d", static_cast<int>(r),
                                   static_cast<int>(lines[r].size()), static_cast<int>(width));
            return false;
        }
        if (!unequal) {
            error = String::format("map layout: row %d has %d cells, the first row %d", static_cast<int>(r),
                                   static_cast<int>(lines[r].size()), static_cast<int>(width));
        }
        unequal = true;
    }
    // Every row is at most kMaxSide symbols long.
    symbols_.reserve(static_cast<size_t>(kMaxSide) * lines.size());
    for (const std::string_view line : lines) {
        for (const char c : line) {
            symbols_.push_back(static_cast<uint8_t>(c));
        }
    }
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(lines.size());
    return true;
}

int32_t MapLayout::symbolAt(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        reportError("map layout: a symbol asked outside the grid", false);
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
