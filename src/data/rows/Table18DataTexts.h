#pragma once

#include "data/RowColumns.h"
#include "data/rows/Table17DataTexts.h"

// The stored texts of table 18 (Table18Data): its columns, the behaviour names that give a row its type
// code, and the messages. The data dictionary of table 18 is read from here.

namespace ql::table18_texts {

// Columns in loader order: X(id, column name). The first 19 are checked by type (Text, Bool, Int as
// their names say); the last four are references to tables 7 and 17, reported once per file when missing.
#define QL_TABLE18_COLUMNS(X)                                                                                 \
    X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") X(Text5, "Text5")                 \
    X(Flag1, "Flag1") X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4") X(Flag2, "Flag2")       \
    X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Flag3, "Flag3") X(Flag4, "Flag4")                 \
    X(Keyword, "Keyword") X(Template, "Template") X(Int5, "Int5")                                             \
    X(Table07RowA, "Table07RowA") X(Table17Row, "Table17Row") X(Table07RowB, "Table07RowB")                   \
    X(Table07RowC, "Table07RowC")

enum Column : int { QL_TABLE18_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE18_COLUMNS(QL_COLUMN_TEXT)};

// The type code of a row comes from its name (or its template's name), tested in this order; the first
// match wins. One entry is a prefix of the row's own name instead (kNamePrefix).
struct TypeName {
    const char* name; // null: the prefix test
    int32_t code;
};
inline constexpr const char kNamePrefix[] = "Deco_";
inline constexpr TypeName kTypeNames[] = {
    {"Barrier", 0},   {"Gate", 1},         {"Tower", 2},       {"Totem", 3},       {"Trap", 4},
    {"Mine", 5},      {"Beacon", 6},       {"Spawner", 25},    {"Shrine", 12},     {"Crystal", 14},
    {"Bush", 7},      {"Rock", 8},         {"Pit", 11},        {"Portal", 13},     {"Banner", 9},
    {"Torch", 10},    {"Fountain", 15},    {"Bridge", 16},     {"BridgeLong", 16}, {"Turret", 17},
    {"TurretHeavy", 17}, {"Wall", 18},     {"WallCorner", 18}, {"Cart", 19},       {"CartHeavy", 19},
    {"Cannon", 20},   {"CannonLarge", 20}, {"Flag", 21},       {"FlagLarge", 21},  {"Altar", 22},
    {"AltarLarge", 22}, {"Chest", 23},     {"ChestLarge", 23}, {"Well", 24},       {"Statue", 26},
    {"Tent", 27},     {"Pillar", 28},      {"Anvil", 29},      {nullptr, 30},      {"Lever", 31},
    {"Healer", 32},   {"HealerLarge", 32}, {"Cage", 33},       {"Drum", 34},       {"Lantern", 35},
    {"Orb", 36},      {"SpawnerLarge", 25}, {"Geyser", 37},    {"Vent", 38},       {"Sign", 39},
    {"Bell", 40},     {"Grave", 41},       {"Nest", 42},       {"Hive", 43},       {"Egg", 44},
    {"Idol", 45},     {"Mirror", 46},      {"Clock", 47},      {"Gong", 48},       {"GongLarge", 48},
    {"Throne", 49},   {"Tree", 50},
};
static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == 62);

// Keyword: the render layer words of table 17 (ignoring ASCII case); a text that is none of them (an empty
// one too) is written to the debug log and leaves the code as it was.
inline constexpr KeywordList kKeywords = keywordList(table17_texts::kEffectLayerWords, KeywordCase::IgnoreCase,
                                                     KeywordMiss::Debug, "table-18 keyword", true);

// A row whose name matches no entry: row name.
inline constexpr const char kUnknownName[] = "Data: table-18 row '%s' has no behaviour for its name";

} // namespace ql::table18_texts
