/*
 * Turns a battle's variant into the text of its map. The variant picks a source; each source
 * except the custom map is reduced to a layout name, which one shared helper looks up and loads
 * together with its extras and route layers. A custom map instead goes through a reader that has
 * to be installed beforehand. A failure ends in an error text and a false result, so callers test
 * the result before using the layout.
 */
#include "battle/BattleMapSource.h"

#include <algorithm>

#include "battle/LocalBattle.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table54Data.h"

namespace ql {
namespace {

// A layout longer than this is cut (a map side is far shorter).
constexpr int kMaxLayoutLines = 200;

// Set once at start-up, before any battle loads its map.
MapTextReader gMapTextReader = nullptr;

// The layout named by the arena row's pairing with the game mode (table 54: a map row and a mode row per
// entry, and the layout's name); empty when no pairing gives the arena in that mode.
String pairedLayoutName(const GameData* arenaRow, int32_t gameMode) {
    DataTable* pairings = DataTables::getTable(54);
    // The class check makes the static_cast below valid: a table 54 with another row type counts
    // as no pairing.
    if (arenaRow == nullptr || pairings == nullptr || pairings->getRowClassId() != rowClassId<Table54Data>()) {
        return String();
    }
    for (int i = 0; i < pairings->rowCount(); ++i) {
        const auto* pairing = static_cast<const Table54Data*>(pairings->rowAt(i));
        if (pairing == nullptr) {
            continue;
        }
        // The two link columns are parallel: entry k of one belongs to entry k of the other, and
        // the same k picks the layout name. The first match in row order wins.
        for (int k = 0; k < pairing->linkedTable48Rows.count(); ++k) {
            const GameData* modeRow = pairing->linkedTable48Rows.rowAt(k);
            if (pairing->linkedTable47Rows.rowAt(k) == arenaRow && modeRow != nullptr &&
                modeRow->getIntByColumnName(String("Int1")) == gameMode) {
                return pairing->getText1At(k);
            }
        }
    }
    return String();
}

// Common path of the sources that have a name. An empty name and a name without layout text fail
// alike; `what` only words the error. On failure the name, extras and layers stay unset.
bool fromNamedLayout(const String& name, const char* what, BattleMapText& out) {
    out.layout = name.isEmpty() ? std::string() : layoutTextOfName(name);
    if (out.layout.empty()) {
        out.error = std::string("no layout for the ") + what;
        return false;
    }
    out.name = name;
    readLayoutExtrasOfName(name, out.extras);
    // Runs after the layout is filled, since the route layers are loaded against its text.
    out.layers = loadRouteLayers(name, out.layout, &out.layerExtras);
    return true;
}

} // namespace

BattleMapSource mapSourceOfVariant(int32_t variant) {
    switch (variant) {
    case 1:
    case 6:
    case 7:
    case 8: return BattleMapSource::kArenaRow;
    case 2: return BattleMapSource::kSettingsRow;
    case 3: return BattleMapSource::kIndexedRow;
    case 4: return BattleMapSource::kBuiltIn;
    case 5: return BattleMapSource::kCustomMap;
    default: return BattleMapSource::kNone;
    }
}

std::string layoutTextOfName(const String& name) {
    DataTable* layouts = DataTables::getTable(kBattleLayoutTable);
    const GameData* layout = layouts != nullptr ? layouts->findByNameSilent(name) : nullptr;
    const CsvRow* record = layout != nullptr ? layout->getCsvRow() : nullptr;
    std::string text;
    // A missing table, row or record gives zero lines and so an empty text, which callers take as
    // no layout.
    const int lines = record != nullptr ? std::min(record->getArraySize(1), kMaxLayoutLines) : 0;
    for (int line = 0; line < lines; ++line) {
        text += record->getStringAt(1, line).view();
        text += '\n';
    }
    return text;
}

void readLayoutExtrasOfName(const String& name, std::vector<MapLayoutExtra>& out) {
    const std::string text = layoutExtrasText(kBattleLayoutTable, name);
    // An empty text leaves `out` untouched.
    if (!text.empty()) {
        parseLayoutExtras(text, out);
    }
}

// Splits the property at commas, trims spaces and keeps the numeric parts in their order,
// duplicates included. For example "13, x,,14" gives 13 and 14.
std::vector<int32_t> mapRuleIdsOf(const GameData* arenaRow) {
    std::vector<int32_t> ids;
    const auto* location = dynamic_cast<const Table47Data*>(arenaRow);
    const String key(kMapRulesProperty);
    if (location == nullptr || !location->hasProperty(key)) {
        return ids;
    }
    const String value = location->getProperty(key);
    const std::string_view text = value.view();
    size_t start = 0;
    // Uses <= so that the empty part after a trailing comma is still visited and skipped; after
    // the last part, start is size + 1 and the loop ends.
    while (start <= text.size() && static_cast<int>(ids.size()) < kMaxMapRules) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // The digit limit also bounds the value at 999, so the sum below cannot overflow. A sign
        // fails the test, so "-5" is skipped.
        const bool digits = !part.empty() && static_cast<int>(part.size()) <= kMaxMapRuleDigits &&
                            std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (digits) {
            int32_t id = 0;
            for (const char ch : part) {
                id = id * 10 + (ch - '0');
            }
            ids.push_back(id);
        }
        start = end + 1;
    }
    return ids;
}

// A later call replaces the reader; a null one makes custom maps fail again.
void setMapTextReader(MapTextReader reader) { gMapTextReader = reader; }

MapTextReader mapTextReader() { return gMapTextReader; }

bool resolveBattleMap(const BattleMapRequest& request, BattleMapText& out) {
    // Clears everything first, so a reused result keeps no layers, rules or error from an earlier
    // battle.
    out = BattleMapText{};
    switch (mapSourceOfVariant(request.variant)) {
    case BattleMapSource::kNone: out.error = "the battle has no map source"; return false;
    case BattleMapSource::kArenaRow:
        if (!fromNamedLayout(pairedLayoutName(request.arenaRow, request.gameMode), "arena", out)) {
            return false;
        }
        // Rules are read only once the layout is found, so a failed request carries none.
        out.ruleIds = mapRuleIdsOf(request.arenaRow);
        return true;
    case BattleMapSource::kSettingsRow:
        return fromNamedLayout(request.settingsRow != nullptr ? request.settingsRow->getName() : String(), "settings row", out);
    case BattleMapSource::kIndexedRow: {
        DataTable* entries = DataTables::getTable(21);
        // An index outside the table gives no row, hence an empty name and the "indexed row"
        // error.
        const GameData* row = entries != nullptr && request.mapIndex >= 0 && request.mapIndex < entries->rowCount()
                                  ? entries->rowAt(request.mapIndex)
                                  : nullptr;
        return fromNamedLayout(row != nullptr ? row->getName() : String(), "indexed row", out);
    }
    case BattleMapSource::kBuiltIn: return fromNamedLayout(String(kBuiltInLayoutName), "fixed layout name", out);
    case BattleMapSource::kCustomMap:
        if (request.customMap == nullptr || request.customMap->empty()) {
            out.error = "no custom map";
            return false;
        }
        if (gMapTextReader == nullptr) {
            out.error = "no reader of map texts";
            return false;
        }
        if (!gMapTextReader(*request.customMap, request.gameMode, out.layout)) {
            // The reader may have written part of a grid before it failed; the clear keeps a
            // failed request without a layout.
            out.layout.clear();
            out.error = "the custom map is not a complete map text";
            return false;
        }
        // Only the layout is filled here: the name, extras, route layers and rules stay empty for
        // a custom map.
        return true;
    }
    return false;
}

} // namespace ql
