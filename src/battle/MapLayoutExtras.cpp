/*
 * Turns the extras text of a layout into records and finds them by cell. layoutExtrasText yields
 * JSON text from a table row, the form parseLayoutExtras reads into the caller's vector, which
 * findLayoutExtra then scans in order.
 */
#include "battle/MapLayoutExtras.h"

#include <memory>

#include "core/Log.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

MapLayoutExtra MapLayoutExtra::fromJson(const JsonObject& object) {
    MapLayoutExtra extra;
    extra.column = object.getInt(map_text::kColumnKey, -1);
    extra.row = object.getInt(map_text::kRowKey, -1);
    extra.value1 = object.getInt(map_text::kLinkKey, -1);
    extra.value2 = object.getInt(map_text::kValue2Key, -1);
    extra.value3 = object.getInt(map_text::kValue3Key, -1);
    // The record is returned even so: {"link":5} gives cell (-1, -1) with value1 5, and
    // parseLayoutExtras appends it like the others.
    if (extra.column < 0 || extra.row < 0) {
        reportError("map extra without a cell", true);
    }
    return extra;
}

void parseLayoutExtras(std::string_view json, std::vector<MapLayoutExtra>& extras) {
    // The cap of 16,777,216 bytes keeps the cast to int in range; a longer text is cut there
    // before parsing.
    const String text = String::fromBytes(json.data(), static_cast<int>(std::min<size_t>(json.size(), 1u << 24)), -1);
    std::unique_ptr<JsonObject> object;
    {
        JsonQuietErrorsScope quiet;
        object.reset(parseJsonObject(text));
    }
    JsonArray* array = object != nullptr ? object->getArray(map_text::kExtrasKey) : nullptr;
    if (array == nullptr) {
        reportError("map extras without their list", true);
        return;
    }
    // The limit counts records already in the vector: with 16,380 present, at most 4 are added.
    for (int i = 0; i < array->size() && static_cast<int32_t>(extras.size()) < kMaxLayoutExtras; ++i) {
        const JsonObject* element = array->getObject(i);
        if (element == nullptr) {
            continue;
        }
        const MapLayoutExtra extra = MapLayoutExtra::fromJson(*element);
        // Earlier calls' records count too. The later duplicate stays behind the first, so
        // findLayoutExtra never returns it.
        if (findLayoutExtra(extras, extra.column, extra.row) != nullptr) {
            reportError(String::format("second map extra at column %d row %d", extra.column, extra.row));
        }
        extras.push_back(extra);
    }
}

const MapLayoutExtra* findLayoutExtra(const std::vector<MapLayoutExtra>& extras, int32_t column, int32_t row) {
    for (const MapLayoutExtra& extra : extras) {
        if (extra.column == column && extra.row == row) {
            // Points into the vector, so it is valid only until the vector reallocates.
            return &extra;
        }
    }
    return nullptr;
}

std::string layoutExtrasText(int32_t table, const String& name) {
    DataTable* data = DataTables::getTable(table);
    const GameData* row = data != nullptr && !name.isEmpty() ? data->findByNameSilent(name) : nullptr;
    const CsvRow* record = row != nullptr ? row->getCsvRow() : nullptr;
    std::string extras;
    if (record == nullptr || record->getColumnCount() <= 2) {
        return extras;
    }
    // Copied, so the quote change below leaves the table's cell as it was: {'x':3} becomes {"x":3}
    // here alone.
    extras = record->getTextView(2);
    for (char& c : extras) {
        if (c == '\'' || c == '`') {
            c = '"';
        }
    }
    return extras;
}

} // namespace ql
