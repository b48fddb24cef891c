/*
 * Declares the columns of table 44 once, as an X-macro list, and expands that list into an enum of
 * column ids and an array of column names. Because both come from the same list, the id of a
 * column is also the index of its name. The second part maps the words of the Keyword column to
 * small numbers, bundled with the rules for comparing them and for handling a miss. Everything is
 * a compile-time constant in a header, so the constants are inline and can be included from
 * several source files.
 */
#pragma once

#include "data/RowColumns.h"

// The stored texts of table 44 (Table44Data.h): the column names and the two Keyword words.

namespace ql::table44_texts {

// Every column is read on the row's first line. Character, ProjectileN, Table04RowN, Table07RowN,
// Table17RowN and Table18RowN name rows of tables 16, 6, 4, 7, 17 and 18, LinkedSkin1 and LinkedSkin2 rows
// of table 29; Text2 is loaded but not read.
#define QL_TABLE44_COLUMNS(X) \
    X(Character, "Character") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") \
    X(Text5, "Text5") X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9") \
    X(Text10, "Text10") X(Text11, "Text11") X(Text12, "Text12") X(Text13, "Text13") X(Text14, "Text14") \
    X(Text15, "Text15") X(Text16, "Text16") X(Text17, "Text17") X(Text18, "Text18") X(Text19, "Text19") \
    X(Text20, "Text20") X(Text21, "Text21") X(Text22, "Text22") X(Text23, "Text23") X(Text24, "Text24") \
    X(Text25, "Text25") X(Text26, "Text26") X(Text27, "Text27") X(Text28, "Text28") X(Text29, "Text29") \
    X(Text30, "Text30") X(Text31, "Text31") X(Text32, "Text32") X(Text33, "Text33") X(Text34, "Text34") \
    X(Text35, "Text35") X(Text36, "Text36") X(Text37, "Text37") X(Text38, "Text38") X(Text39, "Text39") \
    X(Text40, "Text40") X(Text41, "Text41") X(Text42, "Text42") X(Text43, "Text43") X(Text44, "Text44") \
    X(Text45, "Text45") X(Text46, "Text46") X(Text47, "Text47") X(Text48, "Text48") X(Text49, "Text49") \
    X(Text50, "Text50") X(Text51, "Text51") X(Text52, "Text52") X(Text53, "Text53") X(Text54, "Text54") \
    X(Text55, "Text55") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Flag4, "Flag4") \
    X(Text56, "Text56") X(Text57, "Text57") X(Text58, "Text58") X(Text59, "Text59") X(Text60, "Text60") \
    X(Projectile1, "Projectile1") X(Projectile2, "Projectile2") X(Projectile3, "Projectile3") \
    X(Projectile4, "Projectile4") X(Projectile5, "Projectile5") X(Projectile6, "Projectile6") \
    X(Table17Row1, "Table17Row1") X(Table07Row1, "Table07Row1") X(Table07Row2, "Table07Row2") \
    X(Table07Row3, "Table07Row3") X(Table07Row4, "Table07Row4") X(Table07Row5, "Table07Row5") X(Flag5, "Flag5") \
    X(Flag6, "Flag6") X(Table07Row6, "Table07Row6") X(Table07Row7, "Table07Row7") X(Table07Row8, "Table07Row8") \
    X(Table07Row9, "Table07Row9") X(Table07Row10, "Table07Row10") X(Table07Row11, "Table07Row11") \
    X(Table07Row12, "Table07Row12") X(Table07Row13, "Table07Row13") X(Table07Row14, "Table07Row14") \
    X(Table07Row15, "Table07Row15") X(Table18Row1, "Table18Row1") X(Table18Row2, "Table18Row2") \
    X(Table04Row1, "Table04Row1") X(Table04Row2, "Table04Row2") X(Table04Row3, "Table04Row3") \
    X(Table04Row4, "Table04Row4") X(Table04Row5, "Table04Row5") X(Table04Row6, "Table04Row6") \
    X(Table04Row7, "Table04Row7") X(Table04Row8, "Table04Row8") X(Int1, "Int1") X(Table07Row16, "Table07Row16") \
    X(Table07Row17, "Table07Row17") X(Table07Row18, "Table07Row18") X(Table07Row19, "Table07Row19") \
    X(Keyword, "Keyword") X(Table07Row20, "Table07Row20") X(Table07Row21, "Table07Row21") \
    X(Table07Row22, "Table07Row22") X(Table07Row23, "Table07Row23") X(Table07Row24, "Table07Row24") \
    X(Table07Row25, "Table07Row25") X(Table07Row26, "Table07Row26") X(Table07Row27, "Table07Row27") \
    X(Table17Row2, "Table17Row2") X(Table17Row3, "Table17Row3") X(Table17Row4, "Table17Row4") \
    X(Table17Row5, "Table17Row5") X(Table17Row6, "Table17Row6") X(Table07Row28, "Table07Row28") \
    X(Table07Row29, "Table07Row29") X(Table07Row30, "Table07Row30") X(LinkedSkin1, "LinkedSkin1") \
    X(LinkedSkin2, "LinkedSkin2")

// Ids follow the order of the list, starting at 0 with Character, and not the number in a name:
// Text55 is 55, Flag1 is 56, and Text56 is 60 because four flags stand between. Inserting a column
// shifts the ids after it. kColumnCount comes last and so equals the number of columns.
enum Column : int { QL_TABLE44_COLUMNS(QL_COLUMN_ID) kColumnCount };
// Expanded from the same list as the enum, so kColumnNames[kText56] is "Text56". Adding a column
// to the macro updates both; a name edited here by hand would break that match.
inline constexpr const char* const kColumnNames[] = {QL_TABLE44_COLUMNS(QL_COLUMN_TEXT)};

// Keyword: compared byte for byte; any other text (or none) gives 0.
inline constexpr KeywordEntry kKeywordWords[] = {{"Primary", 1}, {"Secondary", 2}};
// The result 0 is what a miss gives, so a new word needs a number other than 0 to stay
// distinguishable from one.
inline constexpr KeywordList kKeywords = keywordList(kKeywordWords, KeywordCase::Exact, KeywordMiss::Silent, "table-44 keyword");

} // namespace ql::table44_texts
