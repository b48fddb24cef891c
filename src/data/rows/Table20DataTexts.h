#pragma once

#include "data/RowColumns.h"

// The stored texts of table 20 (Table20Data.h): the column names and the kind keywords.

namespace ql::table20_texts {

// Every column is read on the row's first line. Projectile, Projectile2, Projectile3, Character,
// Table17Row1/2, Table18Row, Effect1-5, Sound and Table20Row1-4 name rows of tables 6, 16, 17, 18, 7, 4
// and 20; AlternateForm1-3 (optional) the other forms of a form row, rows of table 20.
#define QL_TABLE20_COLUMNS(X) \
    X(Flag1, "Flag1") X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4") X(Int5, "Int5") \
    X(Int6, "Int6") X(Flag2, "Flag2") X(Int7, "Int7") X(Int8, "Int8") X(Int9, "Int9") X(Int10, "Int10") \
    X(Int11, "Int11") X(Int12, "Int12") X(Flag3, "Flag3") X(Flag4, "Flag4") X(Int13, "Int13") X(Int14, "Int14") \
    X(Int15, "Int15") X(Int16, "Int16") X(Int17, "Int17") X(Int18, "Int18") X(Projectile, "Projectile") \
    X(Character, "Character") X(Table17Row1, "Table17Row1") X(Table17Row2, "Table17Row2") X(Flag5, "Flag5") \
    X(Table18Row, "Table18Row") X(Int19, "Int19") X(Kind, "Kind") X(Effect1, "Effect1") X(Effect2, "Effect2") \
    X(Effect3, "Effect3") X(Effect4, "Effect4") X(Effect5, "Effect5") X(Sound, "Sound") X(Text1, "Text1") \
    X(Text2, "Text2") X(Flag6, "Flag6") X(Int20, "Int20") X(Int21, "Int21") X(Flag7, "Flag7") X(Flag8, "Flag8") \
    X(Flag9, "Flag9") X(Int22, "Int22") X(Table20Row1, "Table20Row1") X(Table20Row2, "Table20Row2") \
    X(Table20Row3, "Table20Row3") X(Table20Row4, "Table20Row4") X(Flag10, "Flag10") X(Int23, "Int23") \
    X(Flag11, "Flag11") X(Projectile2, "Projectile2") X(Projectile3, "Projectile3") X(Int24, "Int24") \
    X(Int25, "Int25") X(Int26, "Int26") X(Int27, "Int27") X(Int28, "Int28") X(Flag12, "Flag12") \
    X(Flag13, "Flag13") X(Text3, "Text3") X(Text4, "Text4") X(Int29, "Int29") \
    X(OneBarCharge, "OneBarCharge") X(AttackLength, "AttackLength") X(MustAim, "MustAim") \
    X(AlternateForm1, "AlternateForm1") X(AlternateForm2, "AlternateForm2") X(AlternateForm3, "AlternateForm3")

enum Column : int { QL_TABLE20_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE20_COLUMNS(QL_COLUMN_TEXT)};

// The 19 kinds, compared byte for byte; an unknown (or empty) Kind is reported and gives kind 0.
inline constexpr KeywordEntry kKindWords[] = {
    {"Kind0", 0}, {"Kind1", 1}, {"Kind2", 2}, {"Kind3", 3}, {"Kind4", 4}, {"Kind5", 5}, {"Kind6", 6}, {"Kind7", 7}, {"Kind8", 8}, {"Kind9", 9}, {"Kind10", 10}, {"Kind11", 11}, {"Kind12", 12}, {"Kind13", 13}, {"Kind14", 14}, {"Kind15", 15}, {"Kind16", 16}, {"Kind17", 17}, {"Kind18", 18}};
inline constexpr KeywordList kKinds = keywordList(kKindWords, KeywordCase::Exact, KeywordMiss::Error, "table-20 kind", true);

} // namespace ql::table20_texts
