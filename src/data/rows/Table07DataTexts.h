#pragma once

#include "data/RowColumns.h"

// The stored texts of the effect rows (table 7, Table07Data.h): column names and the child kind keywords.

namespace ql::table07_texts {

// Per-child columns hold one value per line of the record (child i on line i); ChildKind's array size is
// the number of children. The others are read on the first line.
#define QL_TABLE07_COLUMNS(X)                                                                                \
    X(ChildSpeed, "ChildSpeed")             /* per child: sprite speed, 0 = it does not move */             \
    X(Height, "Height")                     /* height offset in 1/300 units */                              \
    X(ChildFile, "ChildFile")               /* per child: clip file */                                      \
    X(ChildExport, "ChildExport")           /* per child: export name in ChildFile */                       \
    X(Looping, "Looping")                                                                                   \
    X(ChildLayer, "ChildLayer")             /* per child: a render layer keyword */                          \
    X(ChildOrientation, "ChildOrientation") /* per child: which of the scene's two orientations */          \
    X(ChildSound, "ChildSound")             /* per child: a table-4 row started with the child */           \
    X(Follow, "Follow")                                                                                     \
    X(TurnWithAnchor, "TurnWithAnchor")                                                                     \
    X(AnchorPoint, "AnchorPoint")           /* a named point of the anchor; empty = its position */         \
    X(ChildScale, "ChildScale")             /* per child: percent, 0 or empty = 100 */                      \
    X(ChildStartTime, "ChildStartTime")     /* per child: ms after the effect starts */                     \
    X(DurationAlt, "DurationAlt")           /* ms, when the creator asks for the alternative */             \
    X(Duration, "Duration")                 /* ms */                                                        \
    X(Int1, "Int1")                                                                                         \
    X(Int2, "Int2")                                                                                         \
    X(ChildKind, "ChildKind")               /* per child: a kKindWords keyword */                           \
    X(ChildParticle, "ChildParticle")       /* per child: particle effect definition */                     \
    X(Int3, "Int3")                                                                                         \
    X(Int4, "Int4")                                                                                         \
    X(ChildTextField, "ChildTextField")     /* per child: text field receiving the effect's text */         \
    X(ChildSubClip, "ChildSubClip")         /* per child: sub-clip holding ChildTextField; empty = clip */  \
    X(ChildEffect, "ChildEffect")           /* per child: the table-7 row an effect child plays */          \
    X(VariantEffect, "VariantEffect")       /* a table-7 row played instead when the variant is asked */    \
    X(AlternativeEffect, "AlternativeEffect") /* a table-7 row played instead under the alternative switch */ \
    X(ChildParticleAlt, "ChildParticleAlt") /* per child: the definition a mirrored start tries first */

enum Column : int { QL_TABLE07_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE07_COLUMNS(QL_COLUMN_TEXT)};

// Child kinds (compared ignoring ASCII case); any other text is an effect child without an effect row.
inline constexpr int32_t kKindClip = 0;
inline constexpr int32_t kKindSprite = 1;
inline constexpr int32_t kKindParticle = 2;
inline constexpr int32_t kKindEffect = 3;
inline constexpr KeywordEntry kKindWords[] = {
    {"Clip", kKindClip}, {"Sprite", kKindSprite}, {"Particle", kKindParticle}, {"Effect", kKindEffect}};
inline constexpr KeywordList kKinds = keywordList(kKindWords, KeywordCase::IgnoreCase, KeywordMiss::Silent, "effect kind");

// ChildLayer keywords are the render layer keywords of table 17 (table17_texts::kEffectLayerWords), read
// by parseEffectLayer (Table17Data.h).

} // namespace ql::table07_texts
