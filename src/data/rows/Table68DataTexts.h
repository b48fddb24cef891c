#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 68 (Table68Data.h). Clip and ClipExport are a clip file and an export
// in it; Character and Item name rows of tables 16 and 29; ColourRed, ColourGreen and ColourBlue the
// palette's colour (bytes, 0 to 255; an empty cell or a missing column 0, unreported).
#define QL_TABLE68_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Clip, "Clip") X(ClipExport, "ClipExport") X(Text1, "Text1") X(Int1, "Int1")            \
    X(Int2, "Int2") X(Int3, "Int3") X(Character, "Character") X(Item, "Item") X(Keyword1, "Keyword1")   \
    X(ColourRed, "ColourRed") X(ColourGreen, "ColourGreen") X(ColourBlue, "ColourBlue")

namespace ql::table68_texts {

enum Column : int { QL_TABLE68_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE68_COLUMNS(QL_COLUMN_TEXT)};

// Keyword1: an empty cell or an unknown word (reported) gives -1, like "Unset".
inline constexpr KeywordEntry kKeyword1Words[] = {{"Unset", -1}, {"Front", 0}, {"Back", 1},
                                                  {"Left", 2},   {"Right", 3}, {"Center", 4}};
inline constexpr KeywordList kKeyword1List =
    keywordList(kKeyword1Words, KeywordCase::Exact, KeywordMiss::Error, "placement");

} // namespace ql::table68_texts
