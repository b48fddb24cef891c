#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 66 (Table66Data.h). Table47Row names a row of table 47; SplitText is a
// list of parts separated by kPartSeparator.
#define QL_TABLE66_COLUMNS(X)                                                                                  \
    X(Keyword, "Keyword") X(Table47Row, "Table47Row") X(SplitText, "SplitText") X(Text1, "Text1") X(Int1, "Int1")

namespace ql::table66_texts {

enum Column : int { QL_TABLE66_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE66_COLUMNS(QL_COLUMN_TEXT)};

// Keyword: any other text gives -1 without a report.
inline constexpr KeywordEntry kKeywordWords[] = {{"North", 0}, {"East", 1}, {"South", 2}, {"West", 3}};
inline constexpr KeywordList kKeywordList =
    keywordList(kKeywordWords, KeywordCase::Exact, KeywordMiss::Silent, "direction");

inline constexpr const char kPartSeparator[] = ";";

} // namespace ql::table66_texts
