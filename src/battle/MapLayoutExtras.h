#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The extras of a layout: numbered-tile records kept beside the grid, one JSON object per cell under the
// array kExtrasKey. A layout row of a data table holds them in its column 2 (quotes written as ' or `, as
// a CSV cell keeps them); a map text of mode 11 in the line after its rows. The texts come from data
// files and other players: a malformed text is reported and adds nothing, the count is capped.

namespace ql {

class JsonObject;
class String;

namespace map_text {
constexpr char kExtrasKey[] = "extras";
constexpr char kColumnKey[] = "x";
constexpr char kRowKey[] = "y";
constexpr char kLinkKey[] = "link";
constexpr char kValue2Key[] = "v2";
constexpr char kValue3Key[] = "v3";
} // namespace map_text

// One record of the extras: a cell and up to three values (the first is the link of a 'g' tile that the
// map editor keeps; the other two are kept without meaning here).
struct MapLayoutExtra {
    int32_t column = -1;
    int32_t row = -1;
    int32_t value1 = -1;
    int32_t value2 = -1;
    int32_t value3 = -1;

    // Reads the five ints (each -1 when absent); a negative column or row is reported.
    static MapLayoutExtra fromJson(const JsonObject& object);
    void clear() { column = row = value1 = value2 = value3 = 0; }
};

// At most this many records are read from one text (as many as a map text may have cells).
inline constexpr int32_t kMaxLayoutExtras = 16384;

// Parses an extras JSON object text and appends its records; a text that is no JSON object or lacks the
// list is reported and adds nothing; a second record for a cell is reported and appended all the same.
void parseLayoutExtras(std::string_view json, std::vector<MapLayoutExtra>& extras);
// The first record for the cell, or null.
const MapLayoutExtra* findLayoutExtra(const std::vector<MapLayoutExtra>& extras, int32_t column, int32_t row);
// The extras text of the named row of a layout table: its column 2 with the quote markers ' and ` made
// '"'; empty without such a row or column.
std::string layoutExtrasText(int32_t table, const String& name);

} // namespace ql
