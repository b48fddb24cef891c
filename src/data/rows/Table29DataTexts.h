#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-29 rows (Table29Data.h): the column names, the item keywords and their
// separator.

#define QL_TABLE29_COLUMNS(X)                                                                                  \
    X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4") X(Ref1, "Ref1") X(Ref2, "Ref2")    \
    X(Ref3, "Ref3") X(Flag1, "Flag1") X(Ref4, "Ref4") X(Flag2, "Flag2") X(Int1, "Int1") X(Int2, "Int2")        \
    X(Int3, "Int3") X(Int4, "Int4") X(Int5, "Int5") X(Int6, "Int6") X(Ref5, "Ref5") X(Text6, "Text6")          \
    X(Keywords, "Keywords") X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9") X(Int7, "Int7")              \
    X(Text10, "Text10") X(Int8, "Int8") X(Int9, "Int9") X(Flag3, "Flag3")           \
    X(Int10, "Int10") X(Int11, "Int11") X(Flag4, "Flag4") X(AttackVoice, "AttackVoice") \
    X(OwnedBadge, "OwnedBadge") X(Companion, "Companion") X(CompanionFlag, "CompanionFlag")             \
    X(SharedView, "SharedView") X(ViewAnimation, "ViewAnimation") X(Count1, "Count1") X(Amount, "Amount")

namespace ql::table29_texts {

enum Column : int { QL_TABLE29_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE29_COLUMNS(QL_COLUMN_TEXT)};

// Read by name only (not looked up by the column loader).
inline constexpr const char kText5[] = "Text5";
inline constexpr const char kMaterialFile[] = "MaterialFile";
inline constexpr const char kTextureVariant[] = "TextureVariant";
// One label per listed table-57 row (Ref5), on the line of that row.
inline constexpr const char kListedLabel[] = "ListedLabel";

// The item keywords of the Keywords column: the code is the bit number in the row's keyword mask.
inline constexpr KeywordEntry kItemKeywordWords[] = {{"Attack", 0}, {"Defense", 1}, {"Speed", 2},
                                                     {"Health", 3}, {"Damage", 4},  {"Range", 5},
                                                     {"Heal", 6},   {"Shield", 7},  {"Special", 8}};
inline constexpr KeywordList kItemKeywordTexts =
    keywordList(kItemKeywordWords, KeywordCase::Exact, KeywordMiss::Silent, "item keyword");
// Between the keywords of the Keywords column ("Attack | Heal").
inline constexpr const char kKeywordSeparator[] = "|";

} // namespace ql::table29_texts
