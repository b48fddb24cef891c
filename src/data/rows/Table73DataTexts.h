#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-73 rows (Table73Data.h): the column names, the slot kinds, the number
// pattern and the messages.

#define QL_TABLE73_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Threshold, "Threshold") X(Value1, "Value1") X(Value2, "Value2") X(Value3, "Value3")      \
    X(Value4, "Value4") X(Value5, "Value5") X(Value6, "Value6") X(Value7, "Value7") X(Kind1, "Kind1")          \
    X(Kind2, "Kind2") X(Kind3, "Kind3") X(Kind4, "Kind4") X(Kind5, "Kind5") X(Kind6, "Kind6")                  \
    X(Kind7, "Kind7") X(Int2, "Int2") X(Int3, "Int3") X(Text1, "Text1") X(Text2, "Text2")                      \
    X(NumberText, "NumberText")

namespace ql::table73_texts {

enum Column : int { QL_TABLE73_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE73_COLUMNS(QL_COLUMN_TEXT)};

// The kinds of a slot (Kind1 .. Kind7), compared exactly; the code is the position in the list.
inline constexpr KeywordEntry kSlotKindWords[] = {{"Gold", 0},      {"Gems", 1},    {"Tokens", 2}, {"Chest", 3},
                                                  {"Character", 4}, {"Item", 5},    {"Boost", 6},  {"Title", 7}};
inline constexpr KeywordList kSlotKinds =
    keywordList(kSlotKindWords, KeywordCase::Exact, KeywordMiss::Silent, "slot kind");

// formatWithNumber: the number, then the text.
inline constexpr const char kNumberPattern[] = "%d %s";
// formatText2: where Text2's localized text takes Text1's.
inline constexpr const char kText1Token[] = "<TEXT1>";

// A slot kind that is not in the list: the text.
inline constexpr const char kUnknownSlotKind[] = "Data: unknown table-73 slot kind '%s'";
// A NumberText that is not a decimal number: the text, the row's name.
inline constexpr const char kBadNumberText[] = "Data: NumberText '%s' of table-73 row '%s' is not a number";

} // namespace ql::table73_texts
