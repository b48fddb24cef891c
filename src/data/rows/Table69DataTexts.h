#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 69 (Table69Data.h). Text1 and Text2 are a clip file and an export in
// it. Codes, Texts4 and Texts5 go together, one entry per line.
#define QL_TABLE69_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Codes, "Codes")                  \
    X(Texts4, "Texts4") X(Texts5, "Texts5")

namespace ql::table69_texts {

enum Column : int { QL_TABLE69_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE69_COLUMNS(QL_COLUMN_TEXT)};

// Codes: any other text (an empty line too) gives 0.
inline constexpr KeywordEntry kCodeWords[] = {{"Attack", 1}, {"Defense", 2}, {"Speed", 3},
                                              {"Range", 4},  {"Health", 5},  {"Special", 6}};
inline constexpr KeywordList kCodeList = keywordList(kCodeWords, KeywordCase::Exact, KeywordMiss::Silent, "code");

} // namespace ql::table69_texts
