#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/MapLayoutExtras.h"
#include "core/String.h"

// Where the arena of a battle comes from. The battle's variant names the source: the arena row, the battle
// settings row, a row of the entry table 21 chosen by index, the layout of a fixed name, or a map made on
// the device. A row's map is its layout in the battles' layout table (table 19): the arena row's through
// the mode's pairing (table 54), any other row's by the row's own name.

namespace ql {

class GameData;

enum class BattleMapSource : int32_t {
    kNone = 0,
    kArenaRow = 1,
    kSettingsRow = 2,
    kIndexedRow = 3,
    kBuiltIn = 4,
    kCustomMap = 5,
};

// The source of a variant: 0 none; 1, 6, 7 and 8 the arena row; 2 the settings row; 3 a table-21 row by
// index; 4 the layout of a fixed name (kBuiltInLayoutName); 5 the custom map; any other value none.
BattleMapSource mapSourceOfVariant(int32_t variant);

// What the map builder is given.
struct BattleMapRequest {
    int32_t variant = 0;
    int32_t gameMode = 0;
    int32_t mapIndex = 0;
    int32_t option = 0;
    const GameData* arenaRow = nullptr;
    const GameData* settingsRow = nullptr;
    const std::string* customMap = nullptr;
};

// The layout text of the map and its route layers; `error` says why there is none.
struct BattleMapText {
    std::string layout;
    std::vector<std::string> layers;
    // The layout row's extras (column 2; none from a map text) and those of each route layer row kept.
    std::vector<MapLayoutExtra> extras;
    std::vector<std::vector<MapLayoutExtra>> layerExtras;
    String name;
    std::string error;
    // The battle rules the map carries (mapRuleIdsOf the arena row; none from the other sources).
    std::vector<int32_t> ruleIds;
};

// An arena row (a location of table 47) lists the battle rules its map carries in its property
// kMapRulesProperty: decimal rule ids separated by ',' ("rules=13,14"). Parts that are not a whole number
// of at most kMaxMapRuleDigits digits are skipped; at most kMaxMapRules ids are taken. Any other row, or a
// location without the property, lists none.
inline constexpr const char* kMapRulesProperty = "rules";
inline constexpr int kMaxMapRules = 18;
inline constexpr int kMaxMapRuleDigits = 3;
std::vector<int32_t> mapRuleIdsOf(const GameData* arenaRow);

// The table of the battles' layouts (the map editor's templates are rows of table 55).
inline constexpr int32_t kBattleLayoutTable = 19;
// The layout a battle of source 4 plays on: an open arena with the start markers of both sides.
inline constexpr const char* kBuiltInLayoutName = "built_in_layout";

// Reads a map text written by the map editor (its header, rows, options and extras) into the plain grid
// the battle's map loader reads (one line per row); false when the text is not a complete grid. The
// battle does not know those texts: the layer that does installs its reader (installMapTextReader).
using MapTextReader = bool (*)(std::string_view mapText, int32_t gameModeKind, std::string& grid);
void setMapTextReader(MapTextReader reader);
MapTextReader mapTextReader();

// Finds the map of the request's source; false (with `error` set) when the source gives none. The custom
// map (source 5) is a map text read by the installed reader; without one it gives no map.
bool resolveBattleMap(const BattleMapRequest& request, BattleMapText& out);

// The layout text of a row of the battles' layout table (its lines, each ended by '\n'); empty without
// such a row.
std::string layoutTextOfName(const String& name);
// The extras of a row of the battles' layout table (its column 2, see layoutExtrasText), appended to
// `out`; a malformed text is reported and adds nothing.
void readLayoutExtrasOfName(const String& name, std::vector<MapLayoutExtra>& out);

} // namespace ql
