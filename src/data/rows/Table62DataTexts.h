#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 62 (Table62Data.h). Table71Row names a row of table 71; Characters
// lists rows of table 16, one per line.
#define QL_TABLE62_COLUMNS(X)                                                                                  \
    X(Table71Row, "Table71Row") X(Characters, "Characters") X(Ordinal, "Ordinal") X(Int1, "Int1")              \
    X(Keyword, "Keyword") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4")

namespace ql::table62_texts {

enum Column : int { QL_TABLE62_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE62_COLUMNS(QL_COLUMN_TEXT)};

// Keyword: the two words that set isKeywordA and isKeywordB; any other text sets neither.
inline constexpr int32_t kKeywordA = 1;
inline constexpr int32_t kKeywordB = 2;
inline constexpr KeywordEntry kKeywordWords[] = {{"Primary", kKeywordA}, {"Secondary", kKeywordB}};
inline constexpr KeywordList kKeywordList =
    keywordList(kKeywordWords, KeywordCase::Exact, KeywordMiss::Silent, "keyword");

} // namespace ql::table62_texts
