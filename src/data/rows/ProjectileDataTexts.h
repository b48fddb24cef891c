#pragma once

#include "data/RowColumns.h"

// The stored texts of table 6 (ProjectileData): its columns and keywords. The data dictionary of table 6
// is read from here.

namespace ql::projectile_texts {

// Columns in loader order: X(id, column name). Every column is checked by type: Int for IntN, Int18Ms,
// Int19Ms, Int21Ms, FlightParam, Percent1, Percent2, RepeatCount, Arc, KindCode and DelayTicks; Bool for
// FlagN and ArcFlag; Text for the others (texts, Keyword and the references Table07RowN, Table17RowN,
// Character, Table18Row, OtherProjectile and Template).
#define QL_PROJECTILE_COLUMNS(X)                                                                              \
    X(Int1, "Int1") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4")                   \
    X(Text5, "Text5") X(Table07Row1, "Table07Row1") X(Table07Row2, "Table07Row2")                             \
    X(Table07Row3, "Table07Row3") X(Table07Row4, "Table07Row4") X(Int2, "Int2") X(Int3, "Int3")               \
    X(FlightParam, "FlightParam") X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8")                       \
    X(Table17Row1, "Table17Row1") X(Table17Row2, "Table17Row2") X(Int4, "Int4")                               \
    X(Table17Row3, "Table17Row3") X(Character, "Character") X(Table18Row, "Table18Row")                       \
    X(Table07Row5, "Table07Row5") X(Flag1, "Flag1") X(Int5, "Int5") X(Flag2, "Flag2") X(Flag3, "Flag3")       \
    X(Keyword, "Keyword") X(Flag4, "Flag4") X(Flag5, "Flag5") X(Flag6, "Flag6") X(Int6, "Int6")               \
    X(Int7, "Int7") X(Int8, "Int8") X(Int9, "Int9") X(Int10, "Int10") X(OtherProjectile, "OtherProjectile")   \
    X(Template, "Template") X(Int11, "Int11") X(Int12, "Int12") X(Percent1, "Percent1")                       \
    X(Percent2, "Percent2") X(Int13, "Int13") X(Int14, "Int14") X(Flag7, "Flag7") X(Int15, "Int15")           \
    X(Int16, "Int16") X(Int17, "Int17") X(Int18Ms, "Int18Ms") X(Int19Ms, "Int19Ms") X(Int20, "Int20")         \
    X(Int21Ms, "Int21Ms") X(Int22, "Int22") X(Int23, "Int23") X(Text9, "Text9") X(Text10, "Text10")           \
    X(Text11, "Text11") X(Int24, "Int24") X(Int25, "Int25") X(Flag8, "Flag8") X(Int26, "Int26")               \
    X(Flag9, "Flag9") X(Int27, "Int27") X(Int28, "Int28") X(Flag10, "Flag10") X(RepeatCount, "RepeatCount")   \
    X(Int29, "Int29") X(Int30, "Int30") X(Flag11, "Flag11") X(Flag12, "Flag12") X(Int31, "Int31")             \
    X(Int32, "Int32") X(Flag13, "Flag13") X(Flag14, "Flag14") X(Int33, "Int33") X(Flag15, "Flag15")           \
    X(Int34, "Int34") X(Int35, "Int35") X(Int36, "Int36") X(Int37, "Int37") X(Int38, "Int38")                 \
    X(Int39, "Int39") X(Flag16, "Flag16") X(Int40, "Int40") X(Flag17, "Flag17") X(Flag18, "Flag18")           \
    X(Flag19, "Flag19") X(Int41, "Int41") X(Int42, "Int42") X(Int43, "Int43") X(Arc, "Arc")                   \
    X(Flag20, "Flag20") X(ArcFlag, "ArcFlag") X(KindCode, "KindCode") X(DelayTicks, "DelayTicks")             \
    X(Flag21, "Flag21") X(Int44, "Int44") X(Int45, "Int45") X(Int46, "Int46") X(Int47, "Int47")               \
    X(Flag22, "Flag22") X(Int48, "Int48") X(Int49, "Int49") X(Int50, "Int50") X(Int51, "Int51")               \
    X(Int52, "Int52") X(Int53, "Int53") X(Text12, "Text12") X(Text13, "Text13") X(Flag23, "Flag23")            \
    X(ImpactEffect, "ImpactEffect")

enum Column : int { QL_PROJECTILE_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_PROJECTILE_COLUMNS(QL_COLUMN_TEXT)};
static_assert(kColumnCount == 111);

// Keyword (exact comparison): codes 1 to 3; anything else, the empty cell included, gives 0 silently.
inline constexpr KeywordEntry kKeywordWords[] = {{"Pierce", 1}, {"Bounce", 2}, {"Chain", 3}};
inline constexpr KeywordList kKeywords =
    keywordList(kKeywordWords, KeywordCase::Exact, KeywordMiss::Silent, "projectile keyword");

} // namespace ql::projectile_texts
