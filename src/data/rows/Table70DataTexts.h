#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 70 (Table70Data.h). Codes holds one word per line.
#define QL_TABLE70_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Flag2, "Flag2") X(Codes, "Codes") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3")

namespace ql::table70_texts {

enum Column : int { QL_TABLE70_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE70_COLUMNS(QL_COLUMN_TEXT)};

// Codes: any other text gives 0. A row needs at least one of each word.
inline constexpr int32_t kCodeA = 1;
inline constexpr int32_t kCodeB = 2;
inline constexpr KeywordEntry kCodeWords[] = {{"Left", kCodeA}, {"Right", kCodeB}};
inline constexpr KeywordList kCodeList = keywordList(kCodeWords, KeywordCase::Exact, KeywordMiss::Silent, "side");

} // namespace ql::table70_texts
