#pragma once

#include "data/RowColumns.h"

// The stored texts of the tile kinds of the arena map (table 27, Table27Data.h): the column names.

namespace ql::table27_texts {

#define QL_TABLE27_COLUMNS(X)                                                                                \
    X(Symbol, "Symbol") /* the character by which the map layout names the tile kind */                     \
    X(Int1, "Int1") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Flag4, "Flag4")                  \
    X(Flag5, "Flag5") X(Flag6, "Flag6") X(Int2, "Int2") X(Int3, "Int3") X(Flag7, "Flag7") X(Int4, "Int4")    \
    X(KindName, "KindName") /* compared by the map view with its kind texts */                               \
    X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") X(Text5, "Text5") X(Text6, "Text6")                \
    X(Text7, "Text7") X(Text8, "Text8") X(Int5, "Int5") X(Int6, "Int6") X(Flag8, "Flag8") X(Flag9, "Flag9")  \
    X(Percent1, "Percent1") X(Percent2, "Percent2") X(Int7, "Int7") X(Int8, "Int8")                          \
    X(Percent3, "Percent3") X(Int9, "Int9") X(Text9, "Text9") X(Text10, "Text10") X(Int10, "Int10")          \
    X(Flag10, "Flag10") X(Int11, "Int11") X(Flag11, "Flag11")                                              \
    /* read by name, without a report when missing: the cell visual of a kind whose visual is its own */   \
    X(ModelName, "ModelName") X(PartName, "PartName") /* the part shown alone (empty: every part) */        \
    X(RotationStep, "RotationStep") /* whole degrees; 0: not turned */                                     \
    X(FlagLayer1, "FlagLayer1") /* the visual stands on layer 1 */                                        \
    X(EffectName, "EffectName") /* the effect row (table 7) a broken tile of the kind starts */          \
    X(ModelCount, "ModelCount") /* the editor palette's preview: 2 or 4 models laid out, else one */      \
    X(Sparkle, "Sparkle") /* a battle's tiles of the kind flash now and then (a sparkle wave) */          \
    X(Cycling, "Cycling") /* a battle's tiles of the kind play the 6-second cycle of their animation */  \
    X(BreakReaction, "BreakReaction") /* a hit cell flashes: 1 plainly, 2 strongly; 0 none */            \
    X(BreakPauseMs, "BreakPauseMs") /* after a reaction the cell takes no unforced hit for this long */  \
    X(ModelFile, "ModelFile") /* the model a kind shows as its own (ModelName then names how it is shown) */ \
    X(AffectsNeighbours, "AffectsNeighbours") /* its cells' looks follow their neighbours (the editor redraws them) */

enum Column : int { QL_TABLE27_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE27_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table27_texts
