#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-23 rows (Table23Data.h): the column names, the two keyword vocabularies
// and the messages.

#define QL_TABLE23_COLUMNS(X)                                                                                  \
    X(Character, "Character") X(LinkedEntry, "LinkedEntry") X(Kind, "Kind") X(Param, "Param")                  \
    X(Keyword1, "Keyword1") X(Int1, "Int1") X(Int2, "Int2") X(Amount, "Amount") X(Amount2, "Amount2")          \
    X(Amount3, "Amount3") X(Target, "Target") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3")            \
    X(Text4, "Text4") X(Text5, "Text5") X(Text6, "Text6") X(Int3, "Int3") X(Flag1, "Flag1")                    \
    X(Disabled, "Disabled") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Int4, "Int4")    \
    X(SkinProjectile1, "SkinProjectile1") X(SkinProjectile2, "SkinProjectile2")                               \
    X(SkinExplosion, "SkinExplosion") X(SkinObject, "SkinObject") X(Step1, "Step1") X(Step2, "Step2")        \
    X(Step3, "Step3") X(Amount4, "Amount4")                                                                  \
    X(GadgetType, "GadgetType") X(GadgetEffect, "GadgetEffect") X(GadgetUses, "GadgetUses")                  \
    X(GadgetFull, "GadgetFull") X(IconFile, "IconFile") X(IconExport, "IconExport")                           \
    X(GadgetTargeting, "GadgetTargeting") X(GadgetRadius, "GadgetRadius") X(GadgetValue, "GadgetValue") \
    X(GadgetMode, "GadgetMode") X(GadgetShot, "GadgetShot") X(GadgetEffectOther, "GadgetEffectOther") X(GadgetAttackLength, "GadgetAttackLength") \
    X(Excluded, "Excluded") X(SkinProjectile3, "SkinProjectile3") X(SkinCharacter, "SkinCharacter")

namespace ql::table23_texts {

enum Column : int { QL_TABLE23_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE23_COLUMNS(QL_COLUMN_TEXT)};

// The kinds of an entry (Kind column): 160 words with the codes 0 to 159, compared exactly. Kind 0 is the
// base entry of a character; an empty or unknown word gives it too, without a report. Kind 30 entries name
// a table-20 row in Target, kind 81 entries a table-50 row.
inline constexpr KeywordEntry kKindWords[] = {
    {"Base", 0}, {"Kind001", 1}, {"Kind002", 2}, {"Kind003", 3}, {"Kind004", 4}, {"Kind005", 5},
    {"Kind006", 6}, {"Kind007", 7}, {"Kind008", 8}, {"Kind009", 9}, {"Kind010", 10}, {"Kind011", 11},
    {"Kind012", 12}, {"Kind013", 13}, {"Kind014", 14}, {"Kind015", 15}, {"Kind016", 16}, {"Kind017", 17},
    {"Kind018", 18}, {"Kind019", 19}, {"Kind020", 20}, {"Kind021", 21}, {"Kind022", 22}, {"Kind023", 23},
    {"Kind024", 24}, {"Kind025", 25}, {"Kind026", 26}, {"Kind027", 27}, {"Kind028", 28}, {"Kind029", 29},
    {"Kind030", 30}, {"Kind031", 31}, {"Kind032", 32}, {"Kind033", 33}, {"Kind034", 34}, {"Kind035", 35},
    {"Kind036", 36}, {"Kind037", 37}, {"Kind038", 38}, {"Kind039", 39}, {"Kind040", 40}, {"Kind041", 41},
    {"Kind042", 42}, {"Kind043", 43}, {"Kind044", 44}, {"Kind045", 45}, {"Kind046", 46}, {"Kind047", 47},
    {"Kind048", 48}, {"Kind049", 49}, {"Kind050", 50}, {"Kind051", 51}, {"Kind052", 52}, {"Kind053", 53},
    {"Kind054", 54}, {"Kind055", 55}, {"Kind056", 56}, {"Kind057", 57}, {"Kind058", 58}, {"Kind059", 59},
    {"Kind060", 60}, {"Kind061", 61}, {"Kind062", 62}, {"Kind063", 63}, {"Kind064", 64}, {"Kind065", 65},
    {"Kind066", 66}, {"Kind067", 67}, {"Kind068", 68}, {"Kind069", 69}, {"Kind070", 70}, {"Kind071", 71},
    {"Kind072", 72}, {"Kind073", 73}, {"Kind074", 74}, {"Kind075", 75}, {"Kind076", 76}, {"Kind077", 77},
    {"Kind078", 78}, {"Kind079", 79}, {"Kind080", 80}, {"Kind081", 81}, {"Kind082", 82}, {"Kind083", 83},
    {"Kind084", 84}, {"Kind085", 85}, {"Kind086", 86}, {"Kind087", 87}, {"Kind088", 88}, {"Kind089", 89},
    {"Kind090", 90}, {"Kind091", 91}, {"Kind092", 92}, {"Kind093", 93}, {"Kind094", 94}, {"Kind095", 95},
    {"Kind096", 96}, {"Kind097", 97}, {"Kind098", 98}, {"Kind099", 99}, {"Kind100", 100}, {"Kind101", 101},
    {"Kind102", 102}, {"Kind103", 103}, {"Kind104", 104}, {"Kind105", 105}, {"Kind106", 106}, {"Kind107", 107},
    {"Kind108", 108}, {"Kind109", 109}, {"Kind110", 110}, {"Kind111", 111}, {"Kind112", 112}, {"Kind113", 113},
    {"Kind114", 114}, {"Kind115", 115}, {"Kind116", 116}, {"Kind117", 117}, {"Kind118", 118}, {"Kind119", 119},
    {"Kind120", 120}, {"Kind121", 121}, {"Kind122", 122}, {"Kind123", 123}, {"Kind124", 124}, {"Kind125", 125},
    {"Kind126", 126}, {"Kind127", 127}, {"Kind128", 128}, {"Kind129", 129}, {"Kind130", 130}, {"Kind131", 131},
    {"Kind132", 132}, {"Kind133", 133}, {"Kind134", 134}, {"Kind135", 135}, {"Kind136", 136}, {"Kind137", 137},
    {"Kind138", 138}, {"Kind139", 139}, {"Kind140", 140}, {"Kind141", 141}, {"Kind142", 142}, {"Kind143", 143},
    {"Kind144", 144}, {"Kind145", 145}, {"Kind146", 146}, {"Kind147", 147}, {"Kind148", 148}, {"Kind149", 149},
    {"Kind150", 150}, {"Kind151", 151}, {"Kind152", 152}, {"Kind153", 153}, {"Kind154", 154}, {"Kind155", 155},
    {"Kind156", 156}, {"Kind157", 157}, {"Kind158", 158}, {"Kind159", 159},
};
inline constexpr KeywordList kKinds = keywordList(kKindWords, KeywordCase::Exact, KeywordMiss::Silent, "entry kind");
inline constexpr int kKindCount = 160;
static_assert(sizeof(kKindWords) / sizeof(kKindWords[0]) == kKindCount);

// The Keyword1 vocabulary: the index (0 to 5) is the position in this list. Anything else, an empty cell
// included, is reported and gives 0.
inline constexpr KeywordEntry kKeyword1Words[] = {{"Common", 0}, {"Rare", 1},   {"SuperRare", 2},
                                                  {"Epic", 3},   {"Mythic", 4}, {"Legendary", 5}};
inline constexpr KeywordList kKeyword1Texts =
    keywordList(kKeyword1Words, KeywordCase::Exact, KeywordMiss::Error, "Keyword1", true);

// A row whose Character names no row of table 16: the row's name.
inline constexpr const char kMissingCharacter[] = "Data: table-23 row '%s' names no character";
// Param 4 and 5 entries need an Int4 of at least 1: the row's name, Param, Int4.
inline constexpr const char kInt4TooSmall[] =
    "Data: table-23 row '%s' of Param %d needs an Int4 of at least 1, has %d";
// Other entries need an Int4 of 0 or less: the row's name, Param, Int4.
inline constexpr const char kInt4NotAllowed[] =
    "Data: table-23 row '%s' of Param %d must have an Int4 of 0 or less, has %d";

} // namespace ql::table23_texts
