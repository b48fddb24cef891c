#pragma once

#include "data/RowColumns.h"

// The columns and keywords of table 52 (Table52Data.h). Clip and ClipExport are a clip file and an export
// in it; Character, Item and Sound name rows of tables 16, 29 and 4; Table53Rows lists rows of table 53,
// one per line. Keyword2 is the row's category. EventId is the home event the row belongs to (-1: none; an
// empty cell reads 0, which names event 0). KindFlag is 1 on the generic rows that stand for any character
// of their category.
#define QL_TABLE52_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Clip, "Clip") X(ClipExport, "ClipExport") X(Flag2, "Flag2") X(Flag3, "Flag3")          \
    X(Flag4, "Flag4") X(Flag5, "Flag5") X(Int1, "Int1") X(Character, "Character") X(Item, "Item")              \
    X(Table53Rows, "Table53Rows") X(Sound, "Sound") X(Keyword1, "Keyword1") X(Keyword2, "Keyword2")            \
    X(Keyword3, "Keyword3") X(EventId, "EventId") X(KindFlag, "KindFlag")

namespace ql::table52_texts {

enum Column : int { QL_TABLE52_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE52_COLUMNS(QL_COLUMN_TEXT)};

// The words of the three keyword columns; a word has the same spelling in every list it is in (its code
// may differ: None is 0 in the first two lists and -1 in the third).
inline constexpr const char kNone[] = "None";
inline constexpr const char kCommon[] = "Common";
inline constexpr const char kRare[] = "Rare";
inline constexpr const char kEpic[] = "Epic";
inline constexpr const char kLegendary[] = "Legendary";
inline constexpr const char kHidden[] = "Hidden";
inline constexpr const char kEvent[] = "Event";
inline constexpr const char kBronze[] = "Bronze";
inline constexpr const char kSilver[] = "Silver";
inline constexpr const char kGold[] = "Gold";
inline constexpr const char kSpecial[] = "Special";
inline constexpr const char kLimited[] = "Limited";
inline constexpr const char kSmall[] = "Small";
inline constexpr const char kMedium[] = "Medium";
inline constexpr const char kLarge[] = "Large";
inline constexpr const char kHuge[] = "Huge";
inline constexpr const char kGiant[] = "Giant";

inline constexpr KeywordEntry kKeyword1Words[] = {{kNone, 0},      {kCommon, 1}, {kRare, 2}, {kEpic, 3},
                                                  {kLegendary, 4}, {kHidden, 5}, {kEvent, 6}};
inline constexpr KeywordEntry kKeyword2Words[] = {{kNone, 0},   {kCommon, 1},    {kRare, 2},    {kEpic, 3},
                                                  {kBronze, 4}, {kSilver, 5},    {kGold, 6},    {kLegendary, 7},
                                                  {kSpecial, 8}, {kLimited, 9}};
inline constexpr KeywordEntry kKeyword3Words[] = {{kNone, -1}, {kSmall, 0}, {kMedium, 1},
                                                  {kLarge, 2}, {kHuge, 3},  {kGiant, 4}};
inline constexpr KeywordList kKeyword1List =
    keywordList(kKeyword1Words, KeywordCase::Exact, KeywordMiss::Error, "keyword");
inline constexpr KeywordList kKeyword2List =
    keywordList(kKeyword2Words, KeywordCase::Exact, KeywordMiss::Error, "category");
inline constexpr KeywordList kKeyword3List =
    keywordList(kKeyword3Words, KeywordCase::Exact, KeywordMiss::Error, "size");

} // namespace ql::table52_texts
