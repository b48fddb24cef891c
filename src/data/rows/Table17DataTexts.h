#pragma once

#include "data/RowColumns.h"

// The stored texts of table 17 (Table17Data): its columns, the type keywords, the render layer keywords
// that table 17, table 18 and the effect rows of table 7 share, and the messages. The data dictionary of
// table 17 is read from here.

namespace ql::table17_texts {

// Columns in loader order: X(id, column name). The first 38 are checked by type (Text, Int, Bool as their
// names say; TypeKeyword, Layer, Template and Table18Row are Text); the last five are references, reported
// once per file when missing.
#define QL_TABLE17_COLUMNS(X)                                                                                 \
    X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") X(Text5, "Text5")                 \
    X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3")     \
    X(Int4, "Int4") X(Int5, "Int5") X(Flag1, "Flag1") X(Int6, "Int6") X(Int7, "Int7") X(Int8, "Int8")         \
    X(Int9, "Int9") X(Int10, "Int10") X(TypeKeyword, "TypeKeyword") X(Layer, "Layer") X(Int11, "Int11")       \
    X(Int12, "Int12") X(Int13, "Int13") X(Int14, "Int14") X(Flag2, "Flag2") X(Int15, "Int15")                 \
    X(Flag3, "Flag3") X(Template, "Template") X(Flag4, "Flag4") X(Flag5, "Flag5") X(Flag6, "Flag6")           \
    X(Flag7, "Flag7") X(Flag8, "Flag8") X(Flag9, "Flag9") X(Int16, "Int16") X(Table18Row, "Table18Row")       \
    X(Int17, "Int17") X(Table07RowA, "Table07RowA") X(Table07RowB, "Table07RowB")                             \
    X(Projectile, "Projectile") X(Table18Row2, "Table18Row2") X(Table17Row, "Table17Row")

enum Column : int { QL_TABLE17_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE17_COLUMNS(QL_COLUMN_TEXT)};

// TypeKeyword (exact comparison; an unknown or empty keyword is reported and gives 0).
inline constexpr KeywordEntry kTypeWords[] = {
    {"Decoration", 0}, {"Obstacle", 1}, {"Building", 2}, {"Spawner", 3}, {"Turret", 4}, {"Trap", 5},
    {"Pickup", 6},     {"Aura", 9},     {"Shield", 7},   {"Portal", 8},  {"Healer", 10}, {"Totem", 11},
    {"Bomb", 12},      {"Mine", 13},    {"Wall", 14},    {"Gate", 15},   {"Bridge", 16}, {"Flag", 17},
    {"Beacon", 18},    {"Chest", 19},   {"Altar", 20},   {"Cage", 21},   {"Vent", 22},   {"Geyser", 23},
    {"Crystal", 24},   {"Tower", 25},   {"Nest", 26},    {"Idol", 27},   {"Orb", 28},    {"Storm", 32},
    {"Cloud", 29},     {"Pool", 30},    {"Fire", 31},    {"Ice", 33},    {"Poison", 34}, {"Mirror", 35},
    {"Clock", 36},
};
static_assert(sizeof(kTypeWords) / sizeof(kTypeWords[0]) == 37);
inline constexpr KeywordList kTypes =
    keywordList(kTypeWords, KeywordCase::Exact, KeywordMiss::Error, "table-17 type keyword", true);

// Render layers (ignoring ASCII case): no word gives layer 2, the default middle layer. Shared with the
// child layers of the effect rows (table 7) and the keyword of table 18.
inline constexpr KeywordEntry kEffectLayerWords[] = {
    {"Ground", 0}, {"Under", 1}, {"Over", 3}, {"Sky", 4}, {"Screen", 5},
};
// An unknown or empty layer is written to the debug log and gives layer 0.
inline constexpr KeywordList kEffectLayers =
    keywordList(kEffectLayerWords, KeywordCase::IgnoreCase, KeywordMiss::Debug, "render layer", true);

} // namespace ql::table17_texts
